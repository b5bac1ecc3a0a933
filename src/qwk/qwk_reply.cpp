#include "qwk/qwk_reply.h"

#include <optional>
#include <string>
#include <string_view>

#include "bbs/access_check.h"
#include "bbs/area_table.h"
#include "bbs/open_area.h"
#include "door/caller_io.h"
#include "door/debug_trace.h"
#include "door/logs.h"
#include "msgbase/file_access.h"
#include "msgbase/message_base.h"
#include "packet/offline_config.h"
#include "packet/reply_import.h"
#include "packet/reply_unpack.h"
#include "qwk/qwk_records.h"
#include "qwk/qwke.h"
#include "transfer/archivers.h"
#include "transfer/protocol.h"
#include "util/date_format.h"
#include "util/dates.h"
#include "util/strings.h"

namespace brim {
namespace {

constexpr size_t kFileNameWidth = 80;
constexpr size_t kNameWidth = 35;  // the To name of a posted reply
// Reply header fields the packet writer has no use for.
constexpr size_t kReference = 108, kReferenceWidth = 8;
constexpr size_t kOriginFlag = 127;
constexpr uint8_t kCr = 0x0D;

std::string FieldText(const QwkBlock& b, size_t offset, size_t width) {
  return std::string(reinterpret_cast<const char*>(b.data()) + offset, width);
}

// The non-blank characters of a field, joined: readers align numbers either way.
std::string NonBlank(const QwkBlock& b, size_t offset, size_t width) {
  std::string s;
  for (size_t i = offset; i < offset + width; ++i)
    if (b[i] != ' ') s += static_cast<char>(b[i]);
  return s;
}

// The message file block by block. Its size in whole blocks is known from
// the start, so that a count read from the file is checked before use.
class ReplyFile {
 public:
  ReplyFile(StoreEnv& files, SharedFile& file) : files_(files), file_(file) {
    uint64_t bytes = 0;
    if (files.fs.Size(file.handle, bytes) == platform::fserr::kOk) size_ = bytes;
  }

  bool AtEnd() const { return position_ * qwk::kBlockSize >= size_; }
  uint64_t WholeBlocksLeft() const {
    return AtEnd() ? 0 : (size_ - position_ * qwk::kBlockSize) / qwk::kBlockSize;
  }
  // The file ends in a block shorter than 128 bytes.
  bool EndsShort() const { return size_ % qwk::kBlockSize != 0; }
  // The next block; false when it could not be read whole.
  bool Read(QwkBlock& block) {
    uint32_t count = 0;
    const bool read = ReadShared(files_, file_, block, count).ok() && count == 1;
    ++position_;
    return read;
  }

 private:
  StoreEnv& files_;
  SharedFile& file_;
  uint64_t size_ = 0;
  uint64_t position_ = 0;  // in blocks
};

// The reply link: the number in the reference field, when there is one.
int32_t ReferenceNumber(const QwkBlock& header) {
  const std::string text = util::TrimBlanks(FieldText(header, kReference, kReferenceWidth));
  int32_t n = 0;
  if (text.empty() || !util::IsDigits(text) || !util::TryStrToInt(text, n)) return 0;
  return n;
}

// The name the area's rule chooses; empty in a local area that takes
// neither real names nor aliases.
std::string FromName(const CallerAreas& c, int area) {
  if (AreaIsEchomail(c.areas, area) || AreaIsNetmail(c.areas, area))
    return PostingName(AreaUsesRealNames(c.areas, area, c.rules.sysop) ? c.user.name : c.user.alias);
  return RealOrAliasName(c, area).value_or("");
}

// A text block's bytes up to its first NUL, with the reader's line ends
// turned into the message base's.
std::string TextPiece(const QwkBlock& block) {
  std::string piece;
  for (uint8_t c : block) {
    if (c == 0) break;
    piece += static_cast<char>(c == qwk::kLineEnd ? kCr : c);
  }
  return piece;
}

// The reply's text blocks, joined. Readers pad the last block with blanks
// and often end the text with an empty or blank line: none of that is
// text, so the text ends with its last line that holds something. False
// when a block could not be read.
bool ReadReplyText(ReplyFile& reply, uint32_t count, std::string& text) {
  QwkBlock block;
  for (uint32_t i = 0; i < count; ++i) {
    if (!reply.Read(block)) return false;
    text += TextPiece(block);
  }
  const size_t last = text.find_last_not_of(std::string{' ', static_cast<char>(kCr)});
  text.resize(last == std::string::npos ? 0 : last + 1);
  if (!text.empty()) text += static_cast<char>(kCr);
  return true;
}

void ApplyControlMessage(OfflineConfig& config, int area, std::string_view subject) {
  if (const auto kind = ControlCommand(subject)) return config.Apply(AreaChange{*kind, area});
  if (config.Allowed())
    config.Report("Control message \"" + util::TrimBlanks(subject) + "\" for area " +
                  util::IntToStr(area) + " not understood: nothing changed");
}

// Readers mark a private reply "*" (or "+", not yet read) in its status.
bool AskedPrivate(const QwkBlock& header) {
  return header[qwk::kStatus] == '*' || header[qwk::kStatus] == '+';
}

ReplyDraft Draft(const CallerAreas& c, const QwkBlock& header, int area, std::string text) {
  ReplyDraft d;
  d.area = area;
  d.from = FromName(c, area);
  d.to = util::Cut(util::TrimBlanks(util::FieldToString(header.data() + qwk::kTo, qwk::kNameWidth)),
                   kNameWidth);
  d.subject = util::TrimBlanks(util::FieldToString(header.data() + qwk::kSubject, qwk::kNameWidth));
  d.text = std::move(text);
  d.replyTo = ReferenceNumber(header);
  // A reader has no field for a netmail address: the reply goes back to
  // where the message it answers came from.
  d.addressFromReplied = AreaIsNetmail(c.areas, area) && !AreaIsEchomail(c.areas, area);
  return d;
}

enum class Outcome { Next, Stop };

void WriteReply(CallerAreas& c, const ReplyDraft& d, const QwkBlock& header, bool internet,
                ReplyRandom& random) {
  MessageBase& base = *c.open.currentBase;
  const int area = d.area;
  const bool echo = AreaIsEchomail(c.areas, area);
  const bool netmail = d.addressFromReplied;
  const NetAddress primary = c.areas.entries[static_cast<size_t>(area) - 1].primaryAddress;
  base.BeginNewMessage();
  base.MarkLocal(true);
  if (echo || netmail) {
    base.SetMailKind(netmail ? kMailNetmail : 1);
    base.SetEchoPending(true);
    base.SetReplyTo(d.replyTo);
    base.SetOrigAddress(primary);
    if (netmail) base.SetDestAddress(*d.dest);
  } else {
    base.SetMailKind(0);
  }
  if (internet) {
    base.MarkPrivate(true);
    base.MarkKillSent(false);
    base.MarkReceived(false);
    base.MarkLocal(true);
  } else if (AskedPrivate(header) && AreaAllowsPrivate(c.areas, area, c.rules.sysop)) {
    base.MarkPrivate(true);
  }
  base.SetFromName(*d.from);
  base.SetToName(d.to);
  base.SetSubject(d.subject);
  base.SetDateText(FieldText(header, qwk::kDate, qwk::kDateWidth));
  base.SetTimeText(FieldText(header, qwk::kTime, qwk::kTimeWidth));
  if (echo || netmail) {
    base.AppendLine("\x01PID: Brim");
    const std::string address = util::AddressText(primary);
    base.AppendLine(MsgIdLine(address, IdentifierSeed(c.term.os.clock, random) + address));
    if (!d.repliedId.empty()) base.AppendLine(ReplyIdLine(d.repliedId));
  }
  base.AppendText(d.text);
  // Echomail must end with an origin line; elsewhere the reader asks for one.
  if (echo || header[kOriginFlag] == '*')
    base.AppendLine(" * Origin: " + AreaOrigin(c.areas, area) + " (" + util::AddressText(primary) +
                    ")");
  base.AppendChar(kCr);
}

// One reply whose conference and block count were checked. A control
// message changes the caller's areas instead of being posted.
Outcome PostReply(ImportContext& ctx, const QwkBlock& header, int area, uint32_t textBlocks,
                  ReplyFile& reply, ReplyRandom& random, ImportTally& tally,
                  OfflineConfig& config) {
  CallerAreas& c = ctx.caller;
  std::string text;
  if (!ReadReplyText(reply, textBlocks, text)) {
    ReportNotPosted(c.term, tally, "QWK", AreaTag(c.areas, area),
                    "the packet ends inside it; the rest is not read");
    return Outcome::Stop;
  }
  const LongFields longFields = TakeLongFieldLines(text);
  ReplyDraft d = Draft(c, header, area, std::move(text));
  if (longFields.to) d.to = util::Cut(*longFields.to, kNameWidth);
  if (longFields.subject) d.subject = *longFields.subject;
  if (IsControlMessage(d.to)) {
    ApplyControlMessage(config, area, d.subject);
    return Outcome::Next;
  }
  const bool internet = !d.to.empty() && d.to[0] == '@';
  if (internet) LogLine(c.term, "QWK- Internet mail not yet available");
  if (const auto why = WhyNotPosted(ctx, d)) {
    ReportNotPosted(c.term, tally, "QWK", ReplyPlace(c.areas, d), *why);
    return Outcome::Next;
  }
  WriteReply(c, d, header, internet, random);
  const uint16_t committed = c.open.currentBase->CommitMessage().code();
  ReportPosting(ctx, d, committed, "QWK",
                " QWK Posted " + FieldText(header, qwk::kSubject, qwk::kNameWidth) + " on " +
                    c.open.areaTag,
                tally);
  return Outcome::Next;
}

// QWK unpacks with fixed arguments, not the configured ones.
std::string UnarchiveArguments(int32_t archiver, const std::string& packet) {
  const Archiver& a = ArchiverOrZip(archiver);
  return a.qwkExtract + packet + a.extractTail;
}

// QWKE's list of area changes, read once: it goes when it was applied.
void ApplyToDoorFile(Terminal& term, OfflineConfig& config) {
  if (!FileExists(term.files, qwk::kToDoorFile)) return;
  std::string text;
  if (ReadReaderFile(term, qwk::kToDoorFile, text)) {
    config.Apply(ParseToDoorText(text), qwk::kToDoorFile);
  } else {
    AreaChangeFile unreadable;
    unreadable.damaged = true;
    unreadable.problem = "it cannot be read";
    config.Apply(unreadable, qwk::kToDoorFile);
  }
  EraseFile(term.files, qwk::kToDoorFile);
}

void NoMessageFile(Terminal& term) {
  LogLine(term, "Can't find uploaded message !!");
  PrintLine(term, "No message file in package!!");
  PressAnyKey(term);
}

}  // namespace

bool PostReplyMessages(ImportContext& ctx, SharedFile& file, ReplyRandom& random,
                       ImportTally& tally, OfflineConfig& config) {
  CallerAreas& c = ctx.caller;
  Terminal& term = c.term;
  ReplyFile reply(term.files, file);
  QwkBlock block;
  reply.Read(block);  // the reader's identification
  CloseAndDispose(c.open.currentBase);  // each area is opened afresh
  const ActivityLogHeldOpen log(term);
  while (!reply.AtEnd()) {
    if (!reply.Read(block)) block.fill(' ');
    const int32_t area = util::StrToInt(NonBlank(block, qwk::kNumber, qwk::kNumberWidth));
    if (area < 1 || area > AreaCount(c.areas)) {
      LogLine(term, "Error  converting  Board  number");
      LogLine(term, "Base Number was " + util::IntToStr(area));
      ReportNotPosted(term, tally, "QWK", "conference " + util::IntToStr(area),
                      "no such area; the rest of the packet is not read");
      return false;
    }
    // Without a sound count the next reply cannot be found.
    const std::string countText = NonBlank(block, qwk::kBlocks, qwk::kBlocksWidth);
    int16_t blocks = 0;
    if (!util::ParseInt16(countText, blocks) || blocks < 1 ||
        static_cast<uint64_t>(blocks - 1) > reply.WholeBlocksLeft()) {
      // A count that the file's last, cut-off block would have met is a
      // damaged file, not a damaged count.
      const bool shortBlock = blocks > 1 && reply.EndsShort() &&
                              static_cast<uint64_t>(blocks - 1) == reply.WholeBlocksLeft() + 1;
      LogLine(term, (shortBlock ? "Short last block" : "Bad block count " + countText) +
                        " in reply to base " + util::IntToStr(area));
      ReportNotPosted(term, tally, "QWK", AreaTag(c.areas, area),
                      "its length is damaged; the rest of the packet is not read");
      break;
    }
    if (PostReply(ctx, block, area, static_cast<uint32_t>(blocks - 1), reply, random, tally,
                  config) ==
        Outcome::Stop)
      break;
  }
  CloseAndDispose(c.open.currentBase);
  return true;
}

void ImportQwkReply(ImportContext& ctx, ReplyRandom& random) {
  Terminal& term = ctx.caller.term;
  StoreEnv& files = term.files;
  ClearScreen(term);
  NewLine(term);
  NewLine(term);
  const std::string replyName =
      util::Cut(ctx.params.rootName + qwk::kReplyExtension, kFileNameWidth);
  const std::string messageName = util::Cut(ctx.params.rootName + ".msg", kFileNameWidth);
  PrintLine(term, "Upload your REP File now.");
  ReceiveFile(term, ctx.config, ctx.transfer, ctx.caller.user.protocol, replyName);
  if (!FileExists(files, replyName)) {
    PrintLine(term, "I can't find Uploaded REP file !!!");
    NewLine(term);
    PressAnyKey(term);
    return;
  }
  UnpackedReply unpacked(term, ctx.config.UnpackLimit, ctx.transfer);
  const int32_t archiver = ctx.caller.user.archiver;
  if (!unpacked.Unpack(replyName, [&](const std::string& packet) {
        return UnarchiveArguments(archiver, packet);
      }))
    return;
  unpacked.Keep(messageName);
  unpacked.Keep(qwk::kToDoorFile);
  OfflineConfig config(ctx.caller, ctx.config.noconfig);
  SharedFile file;
  file.name = messageName;
  bool opened = ReplyFileReadable(term, messageName);
  if (const Error err = opened ? OpenShared(files, file, qwk::kBlockSize,
                                            platform::kModeRead | platform::kNoFollow)
                               : Error{};
      !err.ok()) {
    DebugLine(term.trace, "error " + util::IntToStr(err.code()) + " opening " + messageName);
    opened = false;
  }
  if (!opened) {
    // A reader may send area changes alone.
    ApplyToDoorFile(term, config);
    config.Show();
    return NoMessageFile(term);
  }
  ImportTally tally;
  PostReplyMessages(ctx, file, random, tally, config);
  CloseQuiet(files, file);
  ApplyToDoorFile(term, config);
  EraseFile(files, replyName);
  EraseFile(files, messageName);
  ShowImportSummary(term, tally, config.Reported());
}

}  // namespace brim
