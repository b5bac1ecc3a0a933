#include "session/upload_command.h"

#include <string>

#include "bluewave/bluewave_reply.h"
#include "door/logs.h"
#include "qwk/qwk_reply.h"
#include "session/debug_trace.h"
#include "session/door_context.h"
#include "session/work_directory.h"
#include "util/strings.h"

namespace brim {
namespace {

constexpr size_t kReplyNameWidth = 20;

// Message identifiers of two uploads must not repeat, on any node.
uint32_t RandomSeed(Door& door) {
  const platform::ClockReading now = door.os.clock.Now();
  const uint32_t moment =
      ((((now.day * 24u + now.hour) * 60u + now.minute) * 60u + now.second) * 100u) +
      now.hundredths;
  return moment ^ (uint32_t{door.caller.node} << 24);
}

}  // namespace

void UploadCommand(Door& door) {
  const bool blueWave = door.session.packetType == PacketType::BlueWave;
  const std::string replyName =
      util::Cut(door.params.rootName + (blueWave ? ".new" : ".rep"), kReplyNameWidth);
  if (!door.caller.localMode) CleanWorkDirectory(door);
  LogLine(door, "Uploaded " + replyName);
  if (door.os.fs.ChangeDir(door.session.workDir) != platform::fserr::kOk) {
    DebugLine(door, "Error changing to work dir.");
    return;
  }
  ReplyRandom random(RandomSeed(door));
  if (blueWave)
    ImportBlueWaveReply(door, random);
  else
    ImportQwkReply(door, random);
}

}  // namespace brim
