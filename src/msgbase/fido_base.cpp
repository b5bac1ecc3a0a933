/*
 * Keeps messages as numbered *.msg files in one directory, tracked by a number map that Rescan
 * builds. One BufferedFile window serves either the message being read or the temporary file of a
 * new message. ReadHeader reads the header fields at fixed offsets, and ScanText finds the text's
 * end and its zones and points. BeginNewMessage, the setters and AppendText fill the temporary
 * file, and CommitMessage renames it to a free number, failing as a whole if any write failed.
 * LastRead holds a 16-bit entry per user.
 */
#include "msgbase/fido_base.h"

#include <algorithm>
#include <array>
#include <limits>

#include "msgbase/fido_fields.h"
#include "msgbase/file_access.h"
#include "util/bytes.h"
#include "util/dates.h"
#include "util/strings.h"

namespace brim {
namespace {

// ScanText reads the text in chunks of this same size.
constexpr uint32_t kWindowSize = 4000;
// SetBasePath cuts the path to this length before adding its separator, so dir_ holds at most 111
// characters.
constexpr size_t kMaxDirectory = 110;
constexpr uint16_t kMaxLineWidth = 254;
constexpr int32_t kFirstNewNumber = 2;

// Header offsets.
constexpr uint32_t kFrom = 0, kTo = 36, kSubject = 72, kDateField = 144, kTimeInField = 155;
constexpr uint32_t kDestNode = 166, kOrigNode = 168, kCost = 170, kOrigNet = 172, kDestNet = 174;
constexpr uint32_t kDateWritten = 176, kDateArrived = 180, kReplyTo = 184, kAttributes = 186,
                   kNextReply = 188;
constexpr size_t kDateFieldWidth = 20;

}  // namespace

// file_ is held by pointer so that a BufferedFile whose Close failed can be replaced by a fresh
// one.
FidoBase::FidoBase(StoreEnv& env)
    : env_(env), file_(std::make_unique<BufferedFile>(env, kWindowSize)) {}

FidoBase::~FidoBase() { Destroy(); }

void FidoBase::Destroy() {
  CloseMessageFile();
  DropTempFile();
}

// "mail/net" becomes "mail/net\", while "mail/net/" is kept as it is.
void FidoBase::SetBasePath(std::string_view path) {
  dir_ = util::Cut(path, kMaxDirectory);
  // Linux paths may already end in "/"; the path layer takes either separator.
  if (!dir_.empty() && dir_.back() != '\\' && dir_.back() != '/') dir_ += '\\';
}

Error FidoBase::OpenBase() {
  // The directory is rescanned before the check, so the number map matches the directory as it is
  // at open.
  Rescan();
  return DirectoryExists(env_, dir_) ? Error{} : fidoerr::kNoDirectory;
}

// Both arguments are ignored; only the directory is made.
Error FidoBase::CreateBase(uint16_t, uint16_t) {
  return MakePath(env_, dir_) ? Error{} : fidoerr::kCreateFailed;
}

bool FidoBase::BaseExists() { return DirectoryExists(env_, dir_); }

// Names are matched in any letter case; asking for the spelling that Linux
// tossers and this store write finds those files at the first try.
std::string FidoBase::MessageName(int32_t n) const { return dir_ + std::to_string(n) + ".msg"; }

// Linux mail tossers open only the lower-case spelling.
std::string FidoBase::NewMessageName(int32_t n) const { return MessageName(n); }

void FidoBase::Rescan() {
  numbers_.Clear();
  for (const auto& entry :
       env_.fs.Search(dir_ + "*.MSG", platform::attr::kReadOnly | platform::attr::kArchive)) {
    numbers_.Record(fido::MessageNumberOfName(entry.name));
  }
}

// ---- files ----

bool FidoBase::CloseWindow() {
  // Resetting readCount_ empties NextTextChar's cache, which must not outlive the file. If the
  // close fails, the old object is destroyed, which closes its handle, and a fresh one takes its
  // place; false is returned.
  readCount_ = 0;
  if (!file_->IsOpen()) return true;
  if (file_->Close().ok()) return true;
  file_ = std::make_unique<BufferedFile>(env_, kWindowSize);
  return false;
}

void FidoBase::CloseMessageFile() {
  if (messageOpen_) CloseWindow();
  messageOpen_ = false;
  headerWhole_ = false;
}

void FidoBase::DropTempFile() {
  if (!tempOpen_) return;
  CloseWindow();
  EraseFile(env_, tempName_);
  tempOpen_ = false;
}

// Writes go to the temporary file of a new message, or to an existing message only when its file
// holds a whole header. Flag changes therefore never write header bytes into a file that is too
// short to have one.
bool FidoBase::CanWrite() const {
  return file_->IsOpen() && (tempOpen_ || (messageOpen_ && headerWhole_));
}

uint32_t FidoBase::ReadBytes(uint32_t offset, std::span<uint8_t> out) {
  // The buffer is zeroed first, so a short or failed read leaves zeros: two bytes asked where one
  // remains give 1, and the second byte is 0.
  std::fill(out.begin(), out.end(), uint8_t{0});
  uint32_t got = 0;
  if (!file_->IsOpen() || !file_->Seek(offset).ok() || !file_->Read(out, got).ok()) return 0;
  return got;
}

bool FidoBase::WriteBytes(uint32_t offset, std::span<const uint8_t> data) {
  if (!CanWrite()) return false;
  // Any write may change bytes that the text cache holds, so the cache is emptied.
  readCount_ = 0;
  Error err = file_->Seek(offset);
  if (err.ok()) err = file_->Write(data);
  // Only the first write failure is kept, so a later success cannot hide it from CommitMessage.
  if (!err.ok() && writeError_.ok()) writeError_ = err;
  return err.ok();
}

bool FidoBase::WriteBytes(uint32_t offset, std::string_view data) {
  return WriteBytes(offset, util::AsBytes(data));
}

void FidoBase::WriteU16(uint32_t offset, uint16_t value) {
  std::array<uint8_t, 2> b;
  util::PutU16(b, 0, value);
  WriteBytes(offset, b);
}

void FidoBase::WriteU32(uint32_t offset, uint32_t value) {
  std::array<uint8_t, 4> b;
  util::PutU32(b, 0, value);
  WriteBytes(offset, b);
}

void FidoBase::WriteText(uint32_t offset, std::string_view text, size_t maxChars) {
  // The text is cut to maxChars and NUL-terminated: 35 characters plus NUL fill the 36 bytes from
  // kFrom to kTo, and 71 plus NUL fill the 72 bytes from kSubject to kDateField.
  std::string field = util::Cut(text, maxChars);
  field.push_back('\0');
  WriteBytes(offset, field);
}

uint16_t FidoBase::U16At(uint32_t offset) {
  std::array<uint8_t, 2> b;
  ReadBytes(offset, b);
  return util::GetU16(b, 0);
}

std::string FidoBase::TextAt(uint32_t offset, size_t maxChars) {
  // maxChars must not exceed 72, the size of this buffer.
  std::array<uint8_t, 72> b;
  ReadBytes(offset, std::span(b).first(maxChars));
  return util::FieldToString(b.data(), maxChars);
}

// ---- header ----

void FidoBase::SetDestAddress(const NetAddress& a) {
  // The full address is kept for the netmail control lines; the header stores only net and node.
  dest_ = a;
  WriteU16(kDestNet, a.net);
  WriteU16(kDestNode, a.node);
  NetmailLines(true);
}

void FidoBase::SetOrigAddress(const NetAddress& a) {
  orig_ = a;
  WriteU16(kOrigNet, a.net);
  WriteU16(kOrigNode, a.node);
  NetmailLines(false);
}

// The header has no room for zones and points. The INTL line needs both
// zones, so it is written by whichever address comes second.
void FidoBase::NetmailLines(bool destinationSide) {
  if (mailKind_ != kMailNetmail) return;
  const NetAddress& own = destinationSide ? dest_ : orig_;
  const NetAddress& other = destinationSide ? orig_ : dest_;
  if (own.point != 0) {
    StartControlLine();
    AppendLine(destinationSide ? fido::ToptLine(own.point) : fido::FmptLine(own.point));
  }
  // INTL waits until the other address has a zone. If the destination is set first, the origin
  // still has zone 0 and no INTL is written; the later SetOrigAddress writes it with both zones.
  if (other.zone != 0) {
    StartControlLine();
    AppendLine(fido::IntlLine(dest_, orig_));
  }
}

void FidoBase::StartControlLine() {
  // A control line must begin a line. At the very start of the text nothing is needed; otherwise a
  // CR is added unless the previous byte already is one.
  if (textPos_ == kHeaderSize) return;
  std::array<uint8_t, 1> before;
  ReadBytes(textPos_ - 1, before);
  if (before[0] != 0x0D) AppendChar(0x0D);
}

void FidoBase::SetFromName(std::string_view name) { WriteText(kFrom, name, 35); }
void FidoBase::SetToName(std::string_view name) { WriteText(kTo, name, 35); }
void FidoBase::SetSubject(std::string_view subject) { WriteText(kSubject, subject, 71); }
void FidoBase::SetCost(uint16_t cost) { WriteU16(kCost, cost); }
// Only the low 16 bits are stored: 70000 is written as 4464.
void FidoBase::SetReplyTo(int32_t number) { WriteU16(kReplyTo, static_cast<uint16_t>(number)); }
void FidoBase::SetNextReply(int32_t number) {
  WriteU16(kNextReply, static_cast<uint16_t>(number));
}

void FidoBase::SetDateText(std::string_view mmddyy) {
  // The first 8 characters are kept for the DateWritten stamp that CommitMessage computes.
  dateText_ = util::Cut(mmddyy, 8);
  WriteBytes(kDateField, fido::DateFieldDatePart(mmddyy));
}

// Only HH:MM is taken, so that a longer text never runs past the field.
void FidoBase::SetTimeText(std::string_view hhmm) {
  timeText_ = util::Cut(hhmm, 5);
  WriteBytes(kTimeInField, fido::DateFieldTimePart(hhmm));
}

void FidoBase::MarkFlag(MessageFlag flag, bool on) {
  const uint32_t bit = FlagBit(flag);
  // The 16-bit attribute word is changed one byte at a time. A bit in the low byte patches
  // kAttributes; a high bit such as 0x0100 patches kAttributes + 1 with mask 0x01.
  const uint32_t offset = (bit & 0xFF) != 0 ? kAttributes : kAttributes + 1;
  const uint8_t mask = static_cast<uint8_t>((bit & 0xFF) != 0 ? bit : bit >> 8);
  std::array<uint8_t, 1> b;
  if (!CanWrite() || ReadBytes(offset, b) != 1) return;
  b[0] = on ? static_cast<uint8_t>(b[0] | mask) : static_cast<uint8_t>(b[0] & ~mask);
  WriteBytes(offset, b);
}

bool FidoBase::TestFlag(MessageFlag flag) { return (U16At(kAttributes) & FlagBit(flag)) != 0; }

// A message counts as deleted once the file for its number no longer exists.
bool FidoBase::TestDeleted() { return !FileExists(env_, MessageName(current_)); }

void FidoBase::RewriteHeader() {
  // The setters already wrote into the window; the flush pushes those bytes to the file, and its
  // error is dropped.
  if (messageOpen_ && headerWhole_) Ignore(file_->Flush());
}

// ---- reading ----

void FidoBase::ReadHeader() {
  // Both kinds of open file share one window, so both are closed before another message is opened.
  CloseMessageFile();
  DropTempFile();
  lineWrap_ = 0;
  lastError_ = {};
  uint32_t size = 0;
  const std::string name = MessageName(current_);
  if (!file_->OpenIfExists(name).ok()) {
    // An existing file that would not open is told apart from a number that has no file.
    lastError_ = FileExists(env_, name) ? fidoerr::kOpenFailed : fidoerr::kNoMessage;
  } else {
    messageOpen_ = true;
    int64_t raw = file_->RawSize();
    // Text positions are 32-bit signed through the interface.
    size = static_cast<uint32_t>(
        std::clamp<int64_t>(raw, 0, std::numeric_limits<int32_t>::max()));
    // A RawSize of -1 clamps to 0, so headerWhole_ is false and the message cannot be patched.
    headerWhole_ = size >= kHeaderSize;
  }
  // When the open failed, ReadBytes gives zeros, so every header field of a missing message reads
  // as 0.
  dest_ = {defaultZone_, U16At(kDestNet), U16At(kDestNode), 0};
  orig_ = {defaultZone_, U16At(kOrigNet), U16At(kOrigNode), 0};
  std::array<uint8_t, kDateFieldWidth> field;
  ReadBytes(kDateField, field);
  fido::DateTexts texts = fido::ReadDateField(
      std::string_view(reinterpret_cast<const char*>(field.data()), field.size()));
  if (!lastError_.ok()) texts = fido::ReadDateField("");
  dateText_ = texts.date;
  timeText_ = texts.time;
  textLimit_ = kHeaderSize;
  // ScanText runs only on an opened file. Otherwise textLimit_ stays at the header's end and the
  // text reads as empty.
  if (lastError_.ok()) ScanText(size);
  textPos_ = kHeaderSize;
  textEnded_ = false;
  readCount_ = 0;
}

// Finds the end of the text and takes zones and points from its control
// lines, wherever they stand.
void FidoBase::ScanText(uint32_t fileSize) {
  // Zones start at the default zone and points at 0, until control lines say otherwise.
  fido::Addressing a{defaultZone_, defaultZone_, 0, 0};
  std::string line;
  std::array<uint8_t, kWindowSize> chunk;
  uint32_t pos = kHeaderSize;
  uint32_t end = std::max(fileSize, kHeaderSize);
  bool done = false;
  while (!done && pos < end) {
    uint32_t want = std::min<uint32_t>(kWindowSize, end - pos);
    uint32_t got = ReadBytes(pos, std::span(chunk).first(want));
    if (got == 0) {
      end = pos;  // a read failure ends the text here
      break;
    }
    for (uint32_t i = 0; i < got; ++i) {
      uint8_t c = chunk[i];
      // The first NUL ends the text, and textLimit_ becomes its offset in the file.
      if (c == 0x00) {
        end = pos + i;
        done = true;
        break;
      }
      // Each CR completes a line for ApplyControlLine. Bytes past kMaxText in one line are
      // dropped.
      if (c == 0x0D) {
        fido::ApplyControlLine(line, a);
        line.clear();
      } else if (line.size() < util::kMaxText) {
        line.push_back(static_cast<char>(c));
      }
    }
    if (!done) pos += got;
  }
  // A final line without a CR is still applied.
  if (!line.empty()) fido::ApplyControlLine(line, a);
  textLimit_ = end;
  dest_.zone = a.destZone;
  orig_.zone = a.origZone;
  dest_.point = a.destPoint;
  orig_.point = a.origPoint;
}

void FidoBase::RewindText() {
  textPos_ = kHeaderSize;
  textEnded_ = false;
  lineWrap_ = 0;
}

uint8_t FidoBase::NextTextChar() {
  if (textPos_ >= textLimit_) {
    textEnded_ = true;
    return 0;
  }
  // The cache is refilled from textPos_ whenever the position lies outside it. A refill reads up
  // to kReadWindow bytes but never past textLimit_.
  if (textPos_ < readStart_ || textPos_ - readStart_ >= readCount_) {
    readStart_ = textPos_;
    readCount_ = ReadBytes(textPos_, std::span(readWindow_).first(
                                         std::min(kReadWindow, textLimit_ - textPos_)));
    if (readCount_ == 0) {
      textEnded_ = true;
      return 0;
    }
  }
  uint8_t c = readWindow_[textPos_ - readStart_];
  // textPos_ does not advance at a NUL or at the end, so further calls keep returning 0.
  if (c == 0x00) {
    textEnded_ = true;
    return 0;
  }
  ++textPos_;
  return c;
}

void FidoBase::AppendNextLine(uint16_t width, std::string& out) {
  // Lines are never asked wider than 254 characters.
  MessageBase::AppendNextLine(std::min(width, kMaxLineWidth), out);
}

void FidoBase::SetTextPosition(int32_t position) {
  // Positions inside the header are moved to the text's start. Positions past textLimit_ simply
  // read as the end.
  textPos_ = position < static_cast<int32_t>(kHeaderSize) ? kHeaderSize
                                                          : static_cast<uint32_t>(position);
}

// ---- moving ----

void FidoBase::SeekFrom(int32_t n) {
  if (n < 1) n = 1;
  // If n itself has no file, the next higher number is taken. The search loop treats 0 as no
  // message.
  current_ = numbers_.Contains(n) ? n : numbers_.NextAfter(n);
}

void FidoBase::SeekNext() { current_ = numbers_.NextAfter(current_); }

// Stops at "no message" below the lowest number instead of going negative.
void FidoBase::SeekPrevious() { current_ = numbers_.PreviousBefore(current_); }

void FidoBase::FindAddressedFirst(std::string_view name, std::string_view alias) {
  findName_ = util::UpperCase(util::Cut(name, 35));
  findAlias_ = util::UpperCase(util::Cut(alias, 35));
  current_ = 0;
  FindAddressedNext();
}

void FidoBase::FindAddressedNext() {
  // The search resumes after the current message. At the highest number it asks beyond it, so no
  // number is visited twice.
  SeekFrom(current_ < FidoNumberMap::kHighestNumber ? current_ + 1
                                                    : FidoNumberMap::kHighestNumber + 1);
  while (current_ != 0) {
    ReadHeader();
    std::string to = util::UpperCase(ToName());
    // The To name is compared in upper case with the name or the alias, and messages already
    // received are passed over.
    if ((to == findName_ || to == findAlias_) && !TestReceived()) return;
    SeekNext();
  }
}

void FidoBase::DeleteMessage() {
  CloseMessageFile();
  // The file is closed first, so the erase does not meet an open handle. current_ keeps the
  // deleted number.
  if (current_ == 0) return;
  EraseFile(env_, MessageName(current_));
  numbers_.Remove(current_);
}

// ---- writing ----

void FidoBase::BeginNewMessage() {
  lastError_ = {};
  writeError_ = {};
  textPos_ = kHeaderSize;
  textEnded_ = false;
  dest_ = {};
  orig_ = {};
  dateText_.clear();
  timeText_.clear();
  if (tempOpen_) {
    DropTempFile();
  } else {
    CloseMessageFile();
  }
  // The temporary file is made inside the base directory, so the later rename stays within one
  // directory.
  tempName_ = TempFileName(env_, dir_);
  if (tempName_.empty()) {
    lastError_ = fidoerr::kNoTempName;
  } else if (file_->Open(tempName_).ok()) {
    tempOpen_ = true;
  } else {
    lastError_ = fidoerr::kTempOpenFailed;
  }
  const std::array<uint8_t, kHeaderSize> header{};
  // A zeroed header is written first so that every setter patches bytes that already exist. When
  // the open failed, CanWrite refuses the write and the error waits for CommitMessage.
  WriteBytes(0, header);
}

void FidoBase::AppendText(std::string_view text) {
  // textPos_ advances only when the write was accepted.
  if (WriteBytes(textPos_, text)) textPos_ += static_cast<uint32_t>(text.size());
}

void FidoBase::AppendChar(uint8_t c) {
  WriteBytes(textPos_, std::span<const uint8_t>(&c, 1));
  ++textPos_;
}

// Succeeds only when every byte of the message reached its file.
Error FidoBase::CommitMessage() {
  // Without a temporary file there is nothing to store: the failure of
  // BeginNewMessage stands, and no number is taken.
  if (!tempOpen_) {
    if (lastError_.ok()) lastError_ = fidoerr::kTempOpenFailed;
    return lastError_;
  }
  // The NUL ends the text, and the date stamps are written before the close pushes everything to
  // the file.
  AppendChar(0x00);
  WriteU32(kDateArrived, util::PackDateTime(util::FromClock(env_.clock.Now())));
  WriteU32(kDateWritten, fido::DateWrittenStamp(dateText_, timeText_));
  const Error closed = file_->IsOpen() ? file_->Close() : Error{};
  // The failed object is replaced so that later messages get a working window.
  if (!closed.ok()) file_ = std::make_unique<BufferedFile>(env_, kWindowSize);
  readCount_ = 0;
  // A failed write or close discards the whole message: the temporary file is erased and no number
  // is taken.
  if (!writeError_.ok() || !closed.ok()) {
    tempOpen_ = false;
    EraseFile(env_, tempName_);
    return lastError_ = !writeError_.ok() ? writeError_ : closed;
  }
  // The rename refuses to replace a file, so a number another process took
  // since the last rescan is skipped rather than overwritten.
  // Tossers keep their high-water mark in 1.msg and never export it: a new
  // message takes 2 at least.
  int32_t n = std::max(numbers_.Highest() + 1, kFirstNewNumber);
  Error err;
  while (true) {
    if (n > FidoNumberMap::kHighestNumber) {
      err = fidoerr::kNoNumberLeft;
      break;
    }
    err = Error::File(env_.fs.RenameNoReplace(tempName_, NewMessageName(n)));
    // Only a name that is already taken causes a retry. Any other rename error ends the loop.
    if (err != Error::File(platform::fserr::kFileExists)) break;
    Rescan();
    // The next try is after both the tried number and whatever the rescan found: if 8 was taken
    // and the rescan shows 9, the next try is 10.
    n = std::max(n + 1, numbers_.Highest() + 1);
  }
  tempOpen_ = false;
  if (!err.ok()) {
    EraseFile(env_, tempName_);
    return lastError_ = err;
  }
  // The map learns the new number at once, and the committed message becomes the current one.
  numbers_.Record(n);
  current_ = n;
  return {};
}

// ---- lastread ----

namespace {
// Keeps 2 * (user + 1) within 32 bits.
constexpr int32_t kMaxLastReadUser = 0x7FFFFFFE;
}  // namespace

int32_t FidoBase::LastReadOf(int32_t user) {
  // Each user has two bytes at offset 2 * user, so user 3 reads bytes 6-7. A negative user, a
  // number beyond the limit, or a file too short gives 0.
  if (user < 0 || user > kMaxLastReadUser) return 0;
  const std::string name = dir_ + "LastRead";
  const int64_t offset = 2 * static_cast<int64_t>(user);
  if (FileSizeOf(env_, name) < offset + 2) return 0;
  std::array<uint8_t, 2> b{};
  if (!ReadFileAt(env_, name, b, static_cast<uint32_t>(offset)).ok()) return 0;
  return util::GetU16(b, 0);
}

// Stored as the low 16 bits of the number.
void FidoBase::SetLastReadOf(int32_t user, int32_t number) {
  if (user < 0 || user > kMaxLastReadUser) return;
  const std::string name = dir_ + "LastRead";
  const uint32_t offset = 2 * static_cast<uint32_t>(user);
  // A file too short for this user is extended first; when that fails, nothing is written.
  if (FileSizeOf(env_, name) < static_cast<int64_t>(offset) + 2 &&
      !ExtendFile(env_, name, offset + 2).ok()) {
    return;
  }
  std::array<uint8_t, 2> b{};
  if (!ReadFileAt(env_, name, b, offset).ok()) return;
  // Only this user's two bytes are read and written back, so other entries are left unchanged. A
  // number of 65537 is stored as 1.
  util::PutU16(b, 0, static_cast<uint16_t>(number));
  Ignore(WriteFileAt(env_, name, b, offset));
}

}  // namespace brim
