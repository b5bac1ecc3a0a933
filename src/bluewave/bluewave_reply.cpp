/*
 * Takes a caller's uploaded reply packet, unpacks it and posts each reply its control file lists
 * as a new message in the area whose tag the reply names. ImportBlueWaveReply receives and unpacks
 * the packet and picks the control file: ".upi" when it is readable, else ".upl". It keeps the
 * text files the records name, then has PostBlueWaveReplies read the header and pass each whole
 * record through PostReply: FindArea, Draft, the WhyNotPosted check, then WriteReply and an
 * immediate commit. The control file is read twice, so KeepTextFiles must seek back to its start.
 * The current message base is closed before the first record and after the last.
 */
#include "bluewave/bluewave_reply.h"

#include <array>
#include <span>
#include <optional>
#include <string>
#include <string_view>

#include "bbs/access_check.h"
#include "bbs/area_table.h"
#include "bbs/open_area.h"
#include "bluewave/bluewave_offline.h"
#include "bluewave/bluewave_records.h"
#include "bluewave/bluewave_reply_records.h"
#include "bluewave/bluewave_reply_text.h"
#include "door/caller_io.h"
#include "door/debug_trace.h"
#include "door/logs.h"
#include "msgbase/file_access.h"
#include "msgbase/message_base.h"
#include "packet/offline_config.h"
#include "packet/reply_unpack.h"
#include "transfer/archivers.h"
#include "transfer/protocol.h"
#include "util/build_info.h"
#include "util/date_format.h"
#include "util/dates.h"
#include "util/strings.h"

namespace brim {
namespace {

// Trace lines cut header texts and addresses to this many characters.
constexpr size_t kTraceWidth = 50;
// Written after the origin line as the last character of every posted text.
constexpr uint8_t kCr = 0x0D;
// The system's number for a read that met the end of the file.
constexpr uint16_t kReadPastEnd = 38;
// Written only in mail areas, as the first line ahead of the MSGID line.
constexpr char kPidLine[] = "\x01PID: BRIM ";
// Used only in the newer form when the reader sent no tear line; kDoorVersion follows it directly.
constexpr char kOwnTear[] = "--- BRIM  ";

// What the control file's header tells about all of its replies.
struct ReplyForm {
  // False for the older ".upi" form, whose records carry no reply link and whose header gives no
  // tear line, so WriteReply then writes neither a reply link nor a tear line.
  bool newer = true;
  std::string tearText;  // the reader's; empty: the door's own tear line
};

// Plain concatenation: root "PKT" with ".upl" gives "PKT.upl".
std::string PacketFile(std::string_view rootName, std::string_view extension) {
  return std::string(rootName) + std::string(extension);
}

// Zero-pads to two places: 7 gives "07".
std::string TwoDigits(uint16_t n) { return util::PadLeft(util::IntToStr(n), 2, '0'); }

// The first area, in area-number order, whose tag is the reply's tag; 0
// when none is. Division markers carry no tag and match nothing.
int FindArea(const AreaTable& areas, DebugTrace& trace, std::string_view tag) {
  // Only the wanted tag is trimmed; candidates are compared upper-cased but untrimmed. A blank tag
  // leaves `wanted` empty, so every area fails the test and the result is 0.
  const std::string wanted = util::UpperCase(util::TrimBlanks(tag));
  for (int n = 1; n <= AreaCount(areas); ++n) {
    const std::string candidate = AreaTag(areas, n);
    DebugLine(trace, "echotag is " + candidate);
    if (!wanted.empty() && !AreaIsDivision(areas, n) && util::UpperCase(candidate) == wanted)
      return n;
  }
  return 0;
}

// Date as MM-DD-YY, keeping only the last two digits of the year, and time as HH:MM:SS: 9 h 5 min
// 3 s gives "09:05:03".
void SetWritten(MessageBase& base, int32_t seconds) {
  const util::DateTime t = util::UnixToDateTime(seconds);
  base.SetDateText(TwoDigits(t.month) + "-" + TwoDigits(t.day) + "-" + TwoDigits(t.year % 100));
  base.SetTimeText(TwoDigits(t.hour) + ":" + TwoDigits(t.minute) + ":" + TwoDigits(t.second));
}

// The flags are applied in this order, so Hold cancels a Crash, but Immediate sets crash again:
// Crash|Hold gives no crash, and Hold|Immediate gives crash.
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
std::string OriginLine(const AreaTable& areas, const SystemParams& params, DebugTrace& trace,
                       int area) {
  // Areas are numbered from 1, so area n is entries[n-1]. The caller must pass an area of 1 or
  // more.
  const AreaEntry& entry = areas.entries[static_cast<size_t>(area) - 1];
  std::string origin = AreaOrigin(areas, area);
  if (origin.empty()) origin = params.systemName;
  const std::string primary = util::AddressText(entry.primaryAddress);
  const std::string second = util::AddressText(entry.secondaryAddress);
  DebugLine(trace, "primary add " + util::Cut(primary, kTraceWidth));
  DebugLine(trace, "second add " + util::Cut(second, kTraceWidth));
  std::string address = primary;
  // The secondary address is shown only when its text differs from the primary's and it is not all
  // zeros, giving for example "(1:2/3 1:2/4)".
  if (second != primary && entry.secondaryAddress != NetAddress{}) address += " " + second;
  const std::string line = " * Origin: " + origin + " (" + address + ")";
  DebugLine(trace, line);
  return line;
}

// The reply's lines; a missing text file leaves it without text.
std::string ReplyText(Terminal& term, const std::string& name) {
  // On a missing file the empty string is returned, so the reply goes on with no text lines rather
  // than being dropped here.
  std::string text;
  if (ReadReplyText(term, name, text)) return text;
  LogLine(term, "BW UPLOAD " + name + " *** missing ***");
  DebugLine(term.trace, "bw upload file " + name + "missing");
  return text;
}

// With area 0 the draft holds only the tag, recipient, subject and reply link. No sender is looked
// up and no text file is read. `dest` is filled only when the record asks for netmail and the area
// is a netmail area; WriteReply relies on that.
ReplyDraft Draft(CallerAreas& c, const ReplyRecord& r, const ReplyForm& form, int area) {
  ReplyDraft d;
  d.area = area;
  d.areaName = util::UpperCase(util::TrimBlanks(r.tag));
  d.to = r.to;
  d.subject = util::TrimBlanks(r.subject);
  if (form.newer) d.replyTo = r.replyTo;
  if (area == 0) return d;
  d.from = RealOrAliasName(c, area);
  if ((r.attributes & bw::replyattr::kNetmail) != 0 && AreaIsNetmail(c.areas, area)) d.dest = r.dest;
  d.text = ReplyText(c.term, r.textFile);
  return d;
}

void WriteReply(ImportContext& ctx, const ReplyDraft& d, const ReplyRecord& r,
                const ReplyForm& form, ReplyRandom& random) {
  CallerAreas& c = ctx.caller;
  MessageBase& base = *c.open.currentBase;
  const int area = d.area;
  // The area's primary address is used both as the origin address and in the MSGID line.
  const NetAddress primary = c.areas.entries[static_cast<size_t>(area) - 1].primaryAddress;
  const bool netmail = AreaIsNetmail(c.areas, area);
  const bool mail = netmail || AreaIsEchomail(c.areas, area);
  base.BeginNewMessage();
  base.MarkLocal(true);
  if (mail) {
    // Netmail areas get kMailNetmail, echomail areas kind 1, and all other areas kind 0.
    base.SetMailKind(netmail ? kMailNetmail : 1);
    base.SetEchoPending(true);
    if (form.newer) base.SetReplyTo(d.replyTo);
    base.SetOrigAddress(primary);
  } else {
    base.SetMailKind(0);
  }
  // A private flag from the reader is kept only where the area allows private messages for this
  // caller's sysop standing.
  base.MarkPrivate((r.attributes & bw::replyattr::kPrivate) != 0 && AreaAllowsPrivate(c.areas, area, c.rules.sysop));
  // Netmail flags and the destination are set only when Draft filled `dest`. Otherwise kill-sent
  // and received are cleared.
  if (d.dest) {
    AddressNetmail(base, r);
  } else {
    base.MarkKillSent(false);
    base.MarkReceived(false);
  }
  base.SetFromName(*d.from);
  // An empty recipient is never passed to the base.
  if (!d.to.empty()) base.SetToName(d.to);
  base.SetSubject(d.subject);
  SetWritten(base, r.written);
  if (mail) {
    base.AppendLine(kPidLine);
    // The MSGID uses the primary address without its point part, and a seed taken from the clock
    // and `random`.
    base.AppendLine(MsgIdLine(util::AddressTextNoPoint(primary), IdentifierSeed(c.term.os.clock, random)));
    if (!d.repliedId.empty()) base.AppendLine(ReplyIdLine(d.repliedId));
  }
  base.AppendText(d.text);
  // The reader's tear line comes first; when it is empty the door's own tear line and version are
  // written.
  if (form.newer)
    base.AppendLine(form.tearText.empty() ? std::string(kOwnTear) + kDoorVersion
                                          : "--- " + form.tearText);
  base.AppendLine(OriginLine(c.areas, ctx.params, c.term.trace, area));
  base.AppendChar(kCr);
}

void PostReply(ImportContext& ctx, const ReplyRecord& r, const ReplyForm& form,
               ReplyRandom& random, ImportTally& tally) {
  CallerAreas& c = ctx.caller;
  const int area = FindArea(c.areas, c.term.trace, r.tag);
  // An unmatched tag is only logged here. The draft still goes through the check and report path
  // below.
  if (area == 0) {
    LogLine(c.term, "Error  converting  Board  number -1");
    LogLine(c.term, "! B/W ERROR: Couldn't match " + util::UpperCase(r.tag));
  }
  ReplyDraft d = Draft(c, r, form, area);
  if (const auto why = WhyNotPosted(ctx, d)) {
    ReportNotPosted(c.term, tally, "B/W", ReplyPlace(c.areas, d), *why);
  } else {
    WriteReply(ctx, d, r, form, random);
    // Each reply is committed on its own. The result code is traced whatever it is, and
    // ReportPosting receives it to decide how the reply is counted.
    const uint16_t committed = c.open.currentBase->CommitMessage().code();
    DebugLine(c.term.trace, "Msg write error " + util::IntToStr(committed));
    ReportPosting(ctx, d, committed, "B/W", "Posted message on " + c.open.areaTag, tally);
  }
}

// Whole: all N bytes. End: no bytes at all, the clean end of the file. Failed: a short read or a
// system error.
enum class Read { Whole, End, Failed };

// One header or record; `error` tells why one could not be read whole.
template <size_t N>
Read ReadRecord(StoreEnv& files, SharedFile& file, std::array<uint8_t, N>& bytes,
                uint16_t& error) {
  // Zeroing means bytes that were never read are 0, not left over from the previous record.
  bytes.fill(0);
  uint32_t got = 0;
  const Error err = ReadShared(files, file, bytes, got);
  if (err.ok() && got == N) return Read::Whole;
  if (err.ok() && got == 0) return Read::End;
  // A short read with no system error is given kReadPastEnd. For example, 100 of 320 bytes read
  // reports kReadPastEnd.
  error = err.ok() ? kReadPastEnd : err.code();
  return Read::Failed;
}

void TraceHeader(DebugTrace& trace, const UplHeader& h) {
  DebugLine(trace, "readername " + util::Cut(h.readerName, kTraceWidth));
  DebugLine(trace, "loginname " + util::Cut(h.loginName, kTraceWidth));
  DebugLine(trace, "alias " + util::Cut(h.alias, kTraceWidth));
  DebugLine(trace, "tearline " + util::Cut(h.tearLine, kTraceWidth));
}

// Records follow until the end of the file. A record cut short, or one
// that could not be read, is not posted: its missing bytes would be taken
// from the reply before it. The areas the replies go to are opened afresh
// for the first and closed after the last.
template <size_t N, typename Decode>
void PostRecords(ImportContext& ctx, SharedFile& file, const ReplyForm& form, Decode decode,
                 ReplyRandom& random, ImportTally& tally) {
  // One buffer serves every record. ReadRecord clears it before each read.
  std::array<uint8_t, N> bytes;
  uint16_t error = 0;
  CloseAndDispose(ctx.caller.open.currentBase);
  const ActivityLogHeldOpen log(ctx.caller.term);
  while (true) {
    const Read read = ReadRecord(ctx.caller.term.files, file, bytes, error);
    if (read == Read::End) break;
    if (read == Read::Failed) {
      // The error number is traced only in the newer form.
      DebugLine(ctx.caller.term.trace, form.newer ? "io error blockread uploadfile " + util::IntToStr(error)
                                 : "io error blockread uploadfile");
      break;
    }
    PostReply(ctx, decode(bytes), form, random, tally);
  }
  CloseAndDispose(ctx.caller.open.currentBase);
}

// `a.extract` selects which DoorConfig string holds the extraction arguments. The result is that
// string, a blank, the packet name, then the archiver's tail.
std::string ExtractArguments(const DoorConfig& config, int32_t archiver, const std::string& packet) {
  const Archiver& a = ArchiverOrZip(archiver);
  return config.*a.extract + " " + packet + a.extractTail;
}

void Erase(Terminal& term, const std::string& name) {
  // A failed erase is only traced; the import goes on.
  if (!EraseFile(term.files, name)) DebugLine(term.trace, "erase of " + name + " failed");
}

// The reader's area changes: the ".olc", or the older ".pdq" only when
// there is no ".olc". Both go once read, so that they are never applied
// twice.
void ApplyReaderSelection(Terminal& term, std::string_view rootName, OfflineConfig& config) {
  const std::string olc = PacketFile(rootName, ".olc"), pdq = PacketFile(rootName, ".pdq");
  const bool newer = FileExists(term.files, olc);
  const std::string& name = newer ? olc : pdq;
  // With neither file present, nothing is applied and nothing is erased.
  if (!newer && !FileExists(term.files, pdq)) return;
  std::string bytes;
  AreaSelectionFile wish;
  // An unreadable file still reaches Apply, marked damaged with a reason, so that its failure can
  // be reported.
  if (!ReadReaderFile(term, name, bytes)) {
    wish.damaged = true;
    wish.problem = "it cannot be read";
  } else if (newer) {
    wish = ParseOlc(bytes);
  } else {
    wish = ParsePdq(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
  }
  // The file name is passed upper-cased.
  config.Apply(wish, util::UpperCase(name));
  // Both files go even when only the ".olc" was read, so a leftover ".pdq" cannot be applied on a
  // later import.
  for (const std::string& file : {olc, pdq})
    if (FileExists(term.files, file)) Erase(term, file);
}

void NoControlFile(Terminal& term) {
  LogLine(term, "Can't find uploaded UPL or UPI file");
  PrintLine(term, "No UPL or UPI file in package!!");
  PressAnyKey(term);
}

// The text files the control file's records name, taken from the unpacked
// packet; the control file is read again from its start afterwards.
template <size_t HeaderSize, size_t RecordSize, typename Decode>
void KeepTextFiles(StoreEnv& files, UnpackedReply& unpacked, SharedFile& control,
                   Decode decode) {
  std::array<uint8_t, HeaderSize> header;
  std::array<uint8_t, RecordSize> record;
  uint16_t error = 0;
  // Names are collected only when the header is whole. The loop stops at the first record that is
  // not whole.
  if (ReadRecord(files, control, header, error) == Read::Whole) {
    while (ReadRecord(files, control, record, error) == Read::Whole) {
      const std::string name = decode(record).textFile;
      // Names that are not bare are not kept; ReadReplyText refuses them anyway.
      if (IsBareFileName(name)) unpacked.Keep(name);
    }
  }
  // The seek back to the start lets PostBlueWaveReplies read the header again. A seek error is
  // ignored.
  Ignore(SeekTo(files, control, 0));
}

}  // namespace

void PostBlueWaveReplies(ImportContext& ctx, SharedFile& control, bool newer,
                         ReplyRandom& random, ImportTally& tally) {
  StoreEnv& files = ctx.caller.term.files;
  DebugTrace& trace = ctx.caller.term.trace;
  ReplyForm form;
  form.newer = newer;
  uint16_t error = 0;
  if (newer) {
    DebugLine(trace, "handling new type of upload");
    UplHeaderBytes header;
    // A header that is not whole ends the import with nothing posted and nothing traced.
    if (ReadRecord(files, control, header, error) != Read::Whole) return;
    const UplHeader h = DecodeUplHeader(header);
    TraceHeader(trace, h);
    // An empty tear line here makes WriteReply use the door's own tear line.
    form.tearText = h.tearLine;
    PostRecords<bw::kUplRecordSize>(ctx, control, form, DecodeUplRecord, random, tally);
  } else {
    DebugLine(trace, "handling old type of upload");
    std::array<uint8_t, bw::kUpiHeaderSize> header;
    // The older header is read only to skip past it; none of its fields are used.
    if (ReadRecord(files, control, header, error) != Read::Whole) return;
    PostRecords<bw::kUpiRecordSize>(ctx, control, form, DecodeUpiRecord, random, tally);
  }
}

void ImportBlueWaveReply(ImportContext& ctx, ReplyRandom& random) {
  Terminal& term = ctx.caller.term;
  StoreEnv& files = term.files;
  const std::string& root = ctx.params.rootName;
  ClearScreen(term);
  NewLine(term);
  NewLine(term);
  const std::string packet = PacketFile(root, bw::kReplyExtension);
  PrintLine(term, "Start your upload of your NEW File.");
  // Whether the transfer worked is judged only by whether the packet file exists afterwards.
  ReceiveFile(term, ctx.config, ctx.transfer, ctx.caller.user.protocol, packet);
  DebugLine(term.trace, "in upload - directory is " + term.os.fs.CurrentDir());
  if (!FileExists(files, packet)) {
    PrintLine(term, "Can't find Uploaded NEW file !!!");
    LogLine(term, "Can't find uploaded NEW file");
    NewLine(term);
    PressAnyKey(term);
    return;
  }
  UnpackedReply unpacked(term, ctx.config.UnpackLimit, ctx.transfer);
  const int32_t archiver = ctx.caller.user.archiver;
  // If unpacking fails, the import ends and the packet file stays.
  if (!unpacked.Unpack(packet, [&](const std::string& name) {
        return ExtractArguments(ctx.config, archiver, name);
      }))
    return;
  const std::string upl = PacketFile(root, ".upl"), upi = PacketFile(root, ".upi");
  for (const std::string& name : {upl, upi, PacketFile(root, ".olc"), PacketFile(root, ".pdq")})
    unpacked.Keep(name);
  OfflineConfig config(ctx.caller, ctx.config.noconfig);
  // ".upi" is tested first, so when both control files are present the older form is used.
  const bool older = ReplyFileReadable(term, upi);
  SharedFile control;
  control.name = older ? upi : upl;
  // When neither file is readable no open is tried and `opened` stays false. An open error also
  // clears it.
  bool opened = older || ReplyFileReadable(term, upl);
  if (const Error err = opened ? OpenShared(files, control, 1,
                                            platform::kModeRead | platform::kNoFollow)
                               : Error{};
      !err.ok()) {
    DebugLine(term.trace, "error " + util::IntToStr(err.code()) + " opening " + control.name);
    opened = false;
  }
  if (!opened) {
    // A reader may send area changes alone.
    ApplyReaderSelection(term, root, config);
    config.Show();
    return NoControlFile(term);
  }
  // The text files must be kept before posting, since PostReply reads them.
  if (older)
    KeepTextFiles<bw::kUpiHeaderSize, bw::kUpiRecordSize>(files, unpacked, control, DecodeUpiRecord);
  else
    KeepTextFiles<bw::kUplHeaderSize, bw::kUplRecordSize>(files, unpacked, control, DecodeUplRecord);
  ImportTally tally;
  PostBlueWaveReplies(ctx, control, !older, random, tally);
  // The control file is closed before it is erased.
  CloseQuiet(files, control);
  // Area changes are applied only after every reply has been handled.
  ApplyReaderSelection(term, root, config);
  Erase(term, packet);
  Erase(term, control.name);
  // The ".upi" is erased by name as well; a ".upl" is erased only when it was the control file.
  Erase(term, upi);
  ShowImportSummary(term, tally, config.Reported());
}

}  // namespace brim
