#include "session/upload_command.h"

#include <string>

#include "bluewave/bluewave_reply.h"
#include "door/caller_io.h"
#include "door/logs.h"
#include "msgbase/file_access.h"
#include "qwk/qwk_reply.h"
#include "session/debug_trace.h"
#include "session/door_context.h"
#include "session/work_directory.h"
#include "transfer/protocol.h"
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

struct ReplyNames {
  std::string qwk, blueWave;  // ROOT.rep, ROOT.new
  // Both, the current format's first: "ROOT.REP or ROOT.NEW".
  std::string Either(bool blueWaveFirst) const {
    const std::string q = util::UpperCase(qwk), b = util::UpperCase(blueWave);
    return blueWaveFirst ? b + " or " + q : q + " or " + b;
  }
};

// The caller's program may send either packet: the import follows the
// packet that came (in any letter case), and the current format when both
// or neither did.
bool ImportAsQwk(Door& door, const ReplyNames& names, bool blueWave) {
  const bool qwk = FileExists(door.store, names.qwk), bw = FileExists(door.store, names.blueWave);
  if (qwk != bw) return qwk;
  return !blueWave;
}

// Remote: the packet is received here, before the format is known; the
// import then finds it in the work directory.
void ReceiveReplyPacket(Door& door, const ReplyNames& names, bool blueWave) {
  ClearScreen(door);
  NewLine(door);
  NewLine(door);
  PrintLine(door, "Upload your reply packet now (" + names.Either(blueWave) + ").");
  ReceiveFile(door, names.Either(blueWave));
  door.transfer.replyReceived = true;
}

// Local: nothing is received; the sysop is told where the packet belongs.
bool LocalPacketThere(Door& door, const ReplyNames& names, bool blueWave) {
  if (FileExists(door.store, names.qwk) || FileExists(door.store, names.blueWave)) return true;
  ClearScreen(door);
  NewLine(door);
  PrintLine(door, "Local session: nothing is received.");
  PrintLine(door, "Copy " + names.Either(blueWave) + " into");
  PrintLine(door, door.os.fs.HostPath(door.session.workDir));
  PrintLine(door, "and press U again.");
  LogLine(door, "No reply packet in the work directory");
  NewLine(door);
  PressAnyKey(door);
  return false;
}

}  // namespace

void UploadCommand(Door& door) {
  const bool blueWave = door.session.packetType == PacketType::BlueWave;
  const std::string& root = door.params.rootName;
  const ReplyNames names{util::Cut(root + ".rep", kReplyNameWidth),
                         util::Cut(root + ".new", kReplyNameWidth)};
  if (!door.caller.localMode) CleanWorkDirectory(door);
  LogLine(door, "Uploaded " + (blueWave ? names.blueWave : names.qwk));
  if (door.os.fs.ChangeDir(door.session.workDir) != platform::fserr::kOk) {
    DebugLine(door, "Error changing to work dir.");
    return;
  }
  if (door.caller.localMode) {
    if (!LocalPacketThere(door, names, blueWave)) return;
  } else {
    ReceiveReplyPacket(door, names, blueWave);
  }
  ReplyRandom random(RandomSeed(door));
  const bool qwk = ImportAsQwk(door, names, blueWave);
  if (qwk)
    ImportQwkReply(door, random);
  else
    ImportBlueWaveReply(door, random);
  door.transfer.replyReceived = false;
}

}  // namespace brim
