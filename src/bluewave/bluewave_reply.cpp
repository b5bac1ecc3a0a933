#include "bluewave/bluewave_reply.h"

#include <array>
#include <span>
#include <optional>
#include <string>
#include <string_view>

#include "bbs/access_check.h"
#include "bbs/area_table.h"
#include "bluewave/bluewave_offline.h"
#include "bluewave/bluewave_records.h"
#include "bluewave/bluewave_reply_records.h"
#include "bluewave/bluewave_reply_text.h"
#include "door/caller_io.h"
#include "door/logs.h"
#include "msgbase/file_access.h"
#include "msgbase/message_base.h"
#include "packet/offline_config.h"
#include "bbs/open_area.h"
#include "packet/reply_unpack.h"
#include "util/build_info.h"
#include "door/debug_trace.h"
#include "session/door_context.h"
#include "transfer/archivers.h"
#include "transfer/protocol.h"
#include "util/date_format.h"
#include "util/dates.h"
#include "util/strings.h"

namespace brim {
namespace {

constexpr size_t kTraceWidth = 50;
constexpr uint8_t kCr = 0x0D;
// The system's number for a read that met the end of the file.
constexpr uint16_t kReadPastEnd = 38;
constexpr char kPidLine[] = "\x01PID: BRIM ";
constexpr char kOwnTear[] = "--- BRIM  ";

// What the control file's header tells about all of its replies.
struct ReplyForm {
  bool newer = true;
  std::string tearText;  // the reader's; empty: the door's own tear line
};

std::string PacketFile(const Door& door, std::string_view extension) {
  return door.params.rootName + std::string(extension);
}

std::string TwoDigits(uint16_t n) { return util::PadLeft(util::IntToStr(n), 2, '0'); }

// The first area, in area-number order, whose tag is the reply's tag; 0
// when none is. Division markers carry no tag and match nothing.
int FindArea(Door& door, std::string_view tag) {
  const std::string wanted = util::UpperCase(util::TrimBlanks(tag));
  for (int n = 1; n <= AreaCount(door); ++n) {
    const std::string candidate = AreaTag(door, n);
    DebugLine(door, "echotag is " + candidate);
    if (!wanted.empty() && !AreaIsDivision(door, n) && util::UpperCase(candidate) == wanted)
      return n;
  }
  return 0;
}

void SetWritten(MessageBase& base, int32_t seconds) {
  const util::DateTime t = util::UnixToDateTime(seconds);
  base.SetDateText(TwoDigits(t.month) + "-" + TwoDigits(t.day) + "-" + TwoDigits(t.year % 100));
  base.SetTimeText(TwoDigits(t.hour) + ":" + TwoDigits(t.minute) + ":" + TwoDigits(t.second));
}

void AddressNetmail(MessageBase& base, const ReplyRecord& r) {
  const uint16_t net = r.netmailAttributes;
  if (net & bw::netflag::kCrash) base.MarkCrash(true);
  if (net & bw::netflag::kKillSent) base.MarkKillSent(true);
  if (net & bw::netflag::kHold) base.MarkCrash(false);
  if (net & bw::netflag::kImmediate) base.MarkCrash(true);
  base.SetDestAddress(r.dest);
}

// An area without a secondary address has all four numbers 0; that is no
// address to show.
std::string OriginLine(Door& door, int area) {
  const AreaEntry& entry = door.areas.entries[static_cast<size_t>(area) - 1];
  std::string origin = AreaOrigin(door, area);
  if (origin.empty()) origin = door.params.systemName;
  const std::string primary = util::AddressText(entry.primaryAddress);
  const std::string second = util::AddressText(entry.secondaryAddress);
  DebugLine(door, "primary add " + util::Cut(primary, kTraceWidth));
  DebugLine(door, "second add " + util::Cut(second, kTraceWidth));
  std::string address = primary;
  if (second != primary && entry.secondaryAddress != NetAddress{}) address += " " + second;
  const std::string line = " * Origin: " + origin + " (" + address + ")";
  DebugLine(door, line);
  return line;
}

// The reply's lines; a missing text file leaves it without text.
std::string ReplyText(Door& door, const std::string& name) {
  std::string text;
  if (ReadReplyText(door, name, text)) return text;
  LogLine(door, "BW UPLOAD " + name + " *** missing ***");
  DebugLine(door, "bw upload file " + name + "missing");
  return text;
}

ReplyDraft Draft(Door& door, const ReplyRecord& r, const ReplyForm& form, int area) {
  ReplyDraft d;
  d.area = area;
  d.areaName = util::UpperCase(util::TrimBlanks(r.tag));
  d.to = r.to;
  d.subject = util::TrimBlanks(r.subject);
  if (form.newer) d.replyTo = r.replyTo;
  if (area == 0) return d;
  d.from = RealOrAliasName(door, area);
  if ((r.attributes & bw::replyattr::kNetmail) != 0 && AreaIsNetmail(door, area)) d.dest = r.dest;
  d.text = ReplyText(door, r.textFile);
  return d;
}

void WriteReply(Door& door, const ReplyDraft& d, const ReplyRecord& r, const ReplyForm& form,
                ReplyRandom& random) {
  MessageBase& base = *door.open.currentBase;
  const int area = d.area;
  const NetAddress primary = door.areas.entries[static_cast<size_t>(area) - 1].primaryAddress;
  const bool netmail = AreaIsNetmail(door, area);
  const bool mail = netmail || AreaIsEchomail(door, area);
  base.BeginNewMessage();
  base.MarkLocal(true);
  if (mail) {
    base.SetMailKind(netmail ? kMailNetmail : 1);
    base.SetEchoPending(true);
    if (form.newer) base.SetReplyTo(d.replyTo);
    base.SetOrigAddress(primary);
  } else {
    base.SetMailKind(0);
  }
  base.MarkPrivate((r.attributes & bw::replyattr::kPrivate) != 0 && AreaAllowsPrivate(door, area, CallerIsSysop(door)));
  if (d.dest) {
    AddressNetmail(base, r);
  } else {
    base.MarkKillSent(false);
    base.MarkReceived(false);
  }
  base.SetFromName(*d.from);
  if (!d.to.empty()) base.SetToName(d.to);
  base.SetSubject(d.subject);
  SetWritten(base, r.written);
  if (mail) {
    base.AppendLine(kPidLine);
    base.AppendLine(MsgIdLine(util::AddressTextNoPoint(primary), IdentifierSeed(door, random)));
    if (!d.repliedId.empty()) base.AppendLine(ReplyIdLine(d.repliedId));
  }
  base.AppendText(d.text);
  if (form.newer)
    base.AppendLine(form.tearText.empty() ? std::string(kOwnTear) + kDoorVersion
                                          : "--- " + form.tearText);
  base.AppendLine(OriginLine(door, area));
  base.AppendChar(kCr);
}

void PostReply(Door& door, const ReplyRecord& r, const ReplyForm& form, ReplyRandom& random,
               ImportTally& tally) {
  const int area = FindArea(door, r.tag);
  if (area == 0) {
    LogLine(door, "Error  converting  Board  number -1");
    LogLine(door, "! B/W ERROR: Couldn't match " + util::UpperCase(r.tag));
  }
  ReplyDraft d = Draft(door, r, form, area);
  if (const auto why = WhyNotPosted(door, d)) {
    ReportNotPosted(door, tally, "B/W", ReplyPlace(door, d), *why);
  } else {
    WriteReply(door, d, r, form, random);
    const uint16_t committed = door.open.currentBase->CommitMessage().code();
    DebugLine(door, "Msg write error " + util::IntToStr(committed));
    ReportPosting(door, d, committed, "B/W", "Posted message on " + door.open.areaTag, tally);
  }
  CloseAndDispose(door.open.currentBase);
}

enum class Read { Whole, End, Failed };

// One header or record; `error` tells why one could not be read whole.
template <size_t N>
Read ReadRecord(Door& door, SharedFile& file, std::array<uint8_t, N>& bytes, uint16_t& error) {
  bytes.fill(0);
  uint32_t got = 0;
  const Error err = ReadShared(door.store, file, bytes, got);
  if (err.ok() && got == N) return Read::Whole;
  if (err.ok() && got == 0) return Read::End;
  error = err.ok() ? kReadPastEnd : err.code();
  return Read::Failed;
}

void TraceHeader(Door& door, const UplHeader& h) {
  DebugLine(door, "readername " + util::Cut(h.readerName, kTraceWidth));
  DebugLine(door, "loginname " + util::Cut(h.loginName, kTraceWidth));
  DebugLine(door, "alias " + util::Cut(h.alias, kTraceWidth));
  DebugLine(door, "tearline " + util::Cut(h.tearLine, kTraceWidth));
}

// Records follow until the end of the file. A record cut short, or one
// that could not be read, is not posted: its missing bytes would be taken
// from the reply before it.
template <size_t N, typename Decode>
void PostRecords(Door& door, SharedFile& file, const ReplyForm& form, Decode decode,
                 ReplyRandom& random, ImportTally& tally) {
  std::array<uint8_t, N> bytes;
  uint16_t error = 0;
  while (true) {
    const Read read = ReadRecord(door, file, bytes, error);
    if (read == Read::End) return;
    if (read == Read::Failed) {
      DebugLine(door, form.newer ? "io error blockread uploadfile " + util::IntToStr(error)
                                 : "io error blockread uploadfile");
      return;
    }
    PostReply(door, decode(bytes), form, random, tally);
  }
}

std::string ExtractArguments(const Door& door, const std::string& packet) {
  const Archiver& a = ArchiverOrZip(door.user.archiver);
  return door.config.*a.extract + " " + packet + a.extractTail;
}

void Erase(Door& door, const std::string& name) {
  if (!EraseFile(door.store, name)) DebugLine(door, "erase of " + name + " failed");
}

// The reader's area changes: the ".olc", or the older ".pdq" only when
// there is no ".olc". Both go once read, so that they are never applied
// twice.
void ApplyReaderSelection(Door& door, OfflineConfig& config) {
  const std::string olc = PacketFile(door, ".olc"), pdq = PacketFile(door, ".pdq");
  const bool newer = FileExists(door.store, olc);
  const std::string& name = newer ? olc : pdq;
  if (!newer && !FileExists(door.store, pdq)) return;
  std::string bytes;
  AreaSelectionFile wish;
  if (!ReadReaderFile(door, name, bytes)) {
    wish.damaged = true;
    wish.problem = "it cannot be read";
  } else if (newer) {
    wish = ParseOlc(bytes);
  } else {
    wish = ParsePdq(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
  }
  config.Apply(wish, util::UpperCase(name));
  for (const std::string& file : {olc, pdq})
    if (FileExists(door.store, file)) Erase(door, file);
}

void NoControlFile(Door& door) {
  LogLine(door, "Can't find uploaded UPL or UPI file");
  PrintLine(door, "No UPL or UPI file in package!!");
  PressAnyKey(door);
}

// The text files the control file's records name, taken from the unpacked
// packet; the control file is read again from its start afterwards.
template <size_t HeaderSize, size_t RecordSize, typename Decode>
void KeepTextFiles(Door& door, UnpackedReply& unpacked, SharedFile& control, Decode decode) {
  std::array<uint8_t, HeaderSize> header;
  std::array<uint8_t, RecordSize> record;
  uint16_t error = 0;
  if (ReadRecord(door, control, header, error) == Read::Whole) {
    while (ReadRecord(door, control, record, error) == Read::Whole) {
      const std::string name = decode(record).textFile;
      if (IsBareFileName(name)) unpacked.Keep(name);
    }
  }
  Ignore(SeekTo(door.store, control, 0));
}

}  // namespace

void PostBlueWaveReplies(Door& door, SharedFile& control, bool newer, ReplyRandom& random,
                         ImportTally& tally) {
  ReplyForm form;
  form.newer = newer;
  uint16_t error = 0;
  if (newer) {
    DebugLine(door, "handling new type of upload");
    UplHeaderBytes header;
    if (ReadRecord(door, control, header, error) != Read::Whole) return;
    const UplHeader h = DecodeUplHeader(header);
    TraceHeader(door, h);
    form.tearText = h.tearLine;
    PostRecords<bw::kUplRecordSize>(door, control, form, DecodeUplRecord, random, tally);
  } else {
    DebugLine(door, "handling old type of upload");
    std::array<uint8_t, bw::kUpiHeaderSize> header;
    if (ReadRecord(door, control, header, error) != Read::Whole) return;
    PostRecords<bw::kUpiRecordSize>(door, control, form, DecodeUpiRecord, random, tally);
  }
}

void ImportBlueWaveReply(Door& door, ReplyRandom& random) {
  ClearScreen(door);
  NewLine(door);
  NewLine(door);
  const std::string packet = PacketFile(door, bw::kReplyExtension);
  PrintLine(door, "Start your upload of your NEW File.");
  ReceiveFile(door, door.config, door.transfer, door.user.protocol, packet);
  DebugLine(door, "in upload - directory is " + door.os.fs.CurrentDir());
  if (!FileExists(door.store, packet)) {
    PrintLine(door, "Can't find Uploaded NEW file !!!");
    LogLine(door, "Can't find uploaded NEW file");
    NewLine(door);
    PressAnyKey(door);
    return;
  }
  UnpackedReply unpacked(door);
  if (!unpacked.Unpack(packet, [&](const std::string& name) {
        return ExtractArguments(door, name);
      }))
    return;
  const std::string upl = PacketFile(door, ".upl"), upi = PacketFile(door, ".upi");
  for (const std::string& name : {upl, upi, PacketFile(door, ".olc"), PacketFile(door, ".pdq")})
    unpacked.Keep(name);
  OfflineConfig config(door);
  const bool older = ReplyFileReadable(door, upi);
  SharedFile control;
  control.name = older ? upi : upl;
  bool opened = older || ReplyFileReadable(door, upl);
  if (const Error err = opened ? OpenShared(door.store, control, 1, platform::kModeRead | platform::kNoFollow) : Error{};
      !err.ok()) {
    DebugLine(door, "error " + util::IntToStr(err.code()) + " opening " + control.name);
    opened = false;
  }
  if (!opened) {
    // A reader may send area changes alone.
    ApplyReaderSelection(door, config);
    config.Show();
    return NoControlFile(door);
  }
  if (older)
    KeepTextFiles<bw::kUpiHeaderSize, bw::kUpiRecordSize>(door, unpacked, control, DecodeUpiRecord);
  else
    KeepTextFiles<bw::kUplHeaderSize, bw::kUplRecordSize>(door, unpacked, control, DecodeUplRecord);
  ImportTally tally;
  PostBlueWaveReplies(door, control, !older, random, tally);
  CloseQuiet(door.store, control);
  ApplyReaderSelection(door, config);
  Erase(door, packet);
  Erase(door, control.name);
  Erase(door, upi);
  ShowImportSummary(door, tally, config.Reported());
}

}  // namespace brim
