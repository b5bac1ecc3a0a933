#include "session/upload_command.h"

#include <string>

#include "door/caller_io.h"
#include "door/debug_trace.h"
#include "door/logs.h"
#include "msgbase/file_access.h"
#include "packet/packet_name.h"
#include "session/door_context.h"
#include "session/packet_contexts.h"
#include "session/packet_formats.h"
#include "session/work_directory.h"
#include "transfer/protocol.h"
#include "util/strings.h"

namespace brim {
namespace {

// Message identifiers of two uploads must not repeat, on any node.
uint32_t RandomSeed(Door& door) {
  const platform::ClockReading now = door.os.clock.Now();
  const uint32_t moment =
      ((((now.day * 24u + now.hour) * 60u + now.minute) * 60u + now.second) * 100u) +
      now.hundredths;
  return moment ^ (uint32_t{door.caller.node} << 24);
}

// The reply packets of the caller's format and of the other one.
struct ReplyNames {
  std::string current, other;  // e.g. ROOT.new, ROOT.rep
  // Both, the current format's first: "ROOT.NEW or ROOT.REP".
  std::string Either() const { return util::UpperCase(current) + " or " + util::UpperCase(other); }
};

// The caller's program may send either packet: the import follows the
// packet that came (in any letter case), and the current format when both
// or neither did.
bool ImportAsOther(Door& door, const ReplyNames& names) {
  const bool current = FileExists(door.store, names.current), other = FileExists(door.store, names.other);
  return other && !current;
}

// Remote: the packet is received here, before the format is known; the
// import then finds it in the work directory.
void ReceiveReplyPacket(Door& door, const ReplyNames& names) {
  ClearScreen(door.term);
  NewLine(door.term);
  NewLine(door.term);
  PrintLine(door.term, "Upload your reply packet now (" + names.Either() + ").");
  ReceiveFile(door.term, door.config, door.transfer, door.user.protocol, names.Either());
  door.transfer.replyReceived = true;
}

// Local: nothing is received; the sysop is told where the packet belongs.
bool LocalPacketThere(Door& door, const ReplyNames& names) {
  if (FileExists(door.store, names.current) || FileExists(door.store, names.other)) return true;
  ClearScreen(door.term);
  NewLine(door.term);
  PrintLine(door.term, "Local session: nothing is received.");
  PrintLine(door.term, "Copy " + names.Either() + " into");
  PrintLine(door.term, door.os.fs.HostPath(door.session.workDir));
  PrintLine(door.term, "and press U again.");
  LogLine(door.term, "No reply packet in the work directory");
  NewLine(door.term);
  PressAnyKey(door.term);
  return false;
}

}  // namespace

void UploadCommand(Door& door) {
  const PacketFormat& current = FormatOf(door.session.packetType);
  const PacketFormat& other = OtherFormat(door.session.packetType);
  const std::string& root = door.params.rootName;
  const ReplyNames names{ReplyPacketName(current, root), ReplyPacketName(other, root)};
  if (!door.caller.localMode) CleanWorkDirectory(door);
  LogLine(door.term, "Uploaded " + names.current);
  if (door.os.fs.ChangeDir(door.session.workDir) != platform::fserr::kOk) {
    DebugLine(door.debug, "Error changing to work dir.");
    return;
  }
  if (door.caller.localMode) {
    if (!LocalPacketThere(door, names)) return;
  } else {
    ReceiveReplyPacket(door, names);
  }
  ReplyRandom random(RandomSeed(door));
  ImportContext import = ImportContextOf(door);
  (ImportAsOther(door, names) ? other : current).ImportReply(import, random);
  door.transfer.replyReceived = false;
}

}  // namespace brim
