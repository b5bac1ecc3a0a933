// SquishBase: names, files, the base header, the index, reading messages,
// the search by name and the lastread file. Writing is in squish_commit.cpp.
#include "msgbase/squish_base.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "msgbase/wrapped_line.h"
#include "util/bytes.h"
#include "util/dates.h"
#include "util/strings.h"

namespace brim {

using namespace squish;
using util::GetU16;
using util::GetU32;
using util::PutU16;
using util::PutU32;

namespace {

constexpr size_t kFreeCacheEntries = 500;
// Bytes of the from and to name fields and of the subject field in a message header; search names
// are cut to the same length, so they compare with what a header can hold.
constexpr size_t kNameField = 35;
constexpr size_t kSubjectField = 72;

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// A leading separator, or a letter and a colon such as "C:", makes a path absolute; "C:BASE"
// counts too, so nothing is put in front of it.
bool IsAbsolute(std::string_view p) {
  if (!p.empty() && IsSeparator(p[0])) return true;
  return p.size() >= 2 && p[1] == ':' &&
         ((p[0] >= 'A' && p[0] <= 'Z') || (p[0] >= 'a' && p[0] <= 'z'));
}

}  // namespace

SquishBase::SquishBase(StoreEnv& env)
    : env_(env),
      lengths_(env.squishLengths),
      freeCache_(kFreeCacheEntries),
      text_(kSquishTextMax) {}

SquishBase::~SquishBase() { Destroy(); }

// Leaves the object as before OpenBase: files closed, lock flag cleared, table freed and no
// current text.
void SquishBase::Destroy() {
  CloseDataFile();
  CloseIndexFile();
  locked_ = false;
  table_.clear();
  table_.shrink_to_fit();
  hasTable_ = false;
  indexStamp_.reset();
  freeCacheLoaded_ = false;
  textLength_ = 0;
  textEnded_ = true;
}

// Made absolute so that the door may change its directory while the base is
// open. Only the last component loses its extension: directories may hold
// dots on this host.
void SquishBase::SetBasePath(std::string_view path) {
  std::string b(path);
  if (!IsAbsolute(b)) b = env_.fs.CurrentDir() + "/" + b;
  size_t nameStart = 0;
  // Example: "C:\MAIL\ECHO.V2\BASE.SQD" keeps "ECHO.V2", because the dot search starts after the
  // last separator, and becomes "C:\MAIL\ECHO.V2\BASE"; the colon test at index 1 sets the name
  // start for "C:BASE.SQD".
  for (size_t i = 0; i < b.size(); ++i)
    if (IsSeparator(b[i]) || (i == 1 && b[i] == ':')) nameStart = i + 1;
  size_t dot = b.find('.', nameStart);
  if (dot != std::string::npos) b.resize(dot);
  baseName_ = util::Cut(b, util::kMaxText);
}

// ---- files and the base header ------------------------------------------

Error SquishBase::OpenDataFile() {
  if (dataOpen_) return {};
  data_.name = baseName_ + ".SQD";
  RETURN_IF_ERROR(OpenShared(env_, data_, 1));
  dataOpen_ = true;
  return ReadBaseHeader();
}

Error SquishBase::OpenIndexFile() {
  if (indexOpen_) return {};
  index_.name = baseName_ + ".SQI";
  RETURN_IF_ERROR(OpenShared(env_, index_, kIndexRecordBytes));
  indexOpen_ = true;
  return {};
}

void SquishBase::CloseDataFile() {
  if (dataOpen_) CloseQuiet(env_, data_);
  dataOpen_ = false;
}

void SquishBase::CloseIndexFile() {
  if (indexOpen_) CloseQuiet(env_, index_);
  indexOpen_ = false;
}

Error SquishBase::ReadBaseHeader() {
  headerSound_ = false;
  std::array<uint8_t, 2> first{};
  uint32_t got = 0;
  Error err = SeekTo(env_, data_, 0);
  if (err.ok()) err = ReadShared(env_, data_, first, got);
  if (!err.ok()) return lastError_ = err;
  uint16_t length = GetU16(first, 0);
  // A zero length field means the header does not say, so the length last learned is used; one
  // over base::kMaxLength is refused before it could overrun header_.
  if (length == 0) length = lengths_.baseHeader;
  if (length > base::kMaxLength) return lastError_ = squisherr::kHeaderLength;
  lengths_.baseHeader = length;
  headerLength_ = length;
  header_.fill(0);
  // A file shorter than two bytes leaves header_ all zero and headerSound_ false, yet the call
  // still succeeds; Writable then refuses every change.
  bool complete = got == first.size();
  if (complete) {
    err = SeekTo(env_, data_, 0);
    if (err.ok()) err = ReadShared(env_, data_, std::span(header_.data(), length), got);
    if (!err.ok()) lastError_ = err;
    complete = err.ok() && got == length;
  }
  uint16_t frameSize = GetU16(header_, base::kFrameHeaderSize);
  // A zero frame header size is replaced in header_ itself, so a later WriteBaseHeader stores the
  // value that was used.
  if (frameSize == 0) {
    frameSize = lengths_.frameHeader;
    PutU16(header_, base::kFrameHeaderSize, frameSize);
  }
  lengths_.frameHeader = frameSize;
  frameHeaderSize_ = frameSize;
  headerSound_ = complete && length >= base::kMinLength && frameSize >= kFrameHeaderBytes;
  return {};
}

Error SquishBase::WriteBaseHeader() {
  RETURN_IF_ERROR(SeekTo(env_, data_, 0));
  // The window may hold the bytes about to be overwritten; dropping it keeps later reads from
  // seeing the old ones.
  DropWindow();
  return WriteShared(env_, data_, std::span(header_.data(), headerLength_));
}

uint32_t SquishBase::Field(size_t off) const { return GetU32(header_, off); }
void SquishBase::SetField(size_t off, uint32_t v) { PutU32(header_, off, v); }

uint64_t SquishBase::DataSize() {
  uint64_t size = 0;
  // A data file that is not open, or whose size cannot be read, counts as empty, so FrameInFile
  // then rejects every position.
  if (!dataOpen_ || env_.fs.Size(data_.handle, size) != 0) return 0;
  return size;
}

// A frame header (and `extra` bytes after it) at `position` lies after the
// base header and inside the data file.
bool SquishBase::FrameInFile(uint32_t position, uint64_t extra) {
  return FrameFits(position, extra, DataSize());
}

bool SquishBase::FrameFits(uint32_t position, uint64_t extra, uint64_t dataSize) const {
  // Example: with headerLength_ 100 and frameHeaderSize_ 30, a frame at 100 with extra 50 ends at
  // 180, inside a 200-byte file but not a 150-byte one; a frame at 99 would overlap the header.
  if (position < headerLength_) return false;
  uint64_t end = uint64_t{position} + frameHeaderSize_ + extra;
  return end <= UINT32_MAX && end <= dataSize;
}

bool SquishBase::ReadFrame(uint32_t position, FrameHeader& out) {
  std::array<uint8_t, kFrameHeaderBytes> b{};
  uint32_t got = 0;
  // Only kFrameHeaderBytes are read even when the base declares a larger frame header; a short
  // read counts as failure.
  if (!FrameInFile(position) || !SeekTo(env_, data_, position).ok() ||
      !ReadShared(env_, data_, b, got).ok() || got != b.size())
    return false;
  out = DecodeFrameHeader(b);
  return true;
}

bool SquishBase::ReadFrameOfType(uint32_t position, uint16_t type, FrameHeader& out) {
  return ReadFrame(position, out) && out.type == type;
}

bool SquishBase::WriteAt(uint32_t position, const uint8_t* bytes, size_t count) {
  DropWindow();
  Error err = SeekTo(env_, data_, position);
  if (err.ok()) err = WriteShared(env_, data_, std::span(bytes, count));
  if (err.ok()) return true;
  lastError_ = err;
  // Only the first write failure since LockBase is kept, and ReleaseLock returns it even when
  // later steps succeed.
  if (writeError_.ok()) writeError_ = err;
  return false;
}

bool SquishBase::WriteFrame(uint32_t position, const FrameHeader& h) {
  std::array<uint8_t, kFrameHeaderBytes> b{};
  EncodeFrameHeader(h, b);
  return WriteAt(position, b.data(), b.size());
}

// ---- the index -----------------------------------------------------------

// Only the records the header counts are ever used, and no more than the
// data file could hold frames for, so a damaged count or index file cannot
// make the table outgrow the base.
void SquishBase::LoadIndex() {
  table_.clear();
  hasTable_ = false;
  indexStamp_.reset();
  dirtyFrom_ = SIZE_MAX;
  uint64_t bytes = 0;
  if (!indexOpen_ || env_.fs.Size(index_.handle, bytes) != 0) bytes = 0;
  uint64_t records = bytes / kIndexRecordBytes;
  // More records on disk than the header counts, or an end position past the data file, marks the
  // base damaged for Writable.
  indexOverCount_ = records > Field(base::kMessageCount);
  endPastFile_ = Field(base::kEndPosition) > DataSize();
  records = std::min<uint64_t>(records, Field(base::kMessageCount));
  // Each message needs at least a frame header and a message header in the data file, which bounds
  // how many records can be real.
  records = std::min<uint64_t>(records, DataSize() / (kFrameHeaderBytes + kMessageHeaderBytes) + 1);
  try {
    table_.resize(records * kIndexRecordBytes);
  } catch (const std::bad_alloc&) {
    lastError_ = squisherr::kNoMemory;
    return;
  }
  hasTable_ = true;
  if (records == 0) return;
  if (!SeekTo(env_, index_, 0).ok()) {
    lastError_ = squisherr::kIndexSeek;
    // The table is emptied but hasTable_ stays true, so Count reads 0 until the next load.
    table_.clear();
    return;
  }
  uint32_t got = 0;
  if (Error err = ReadShared(env_, index_, table_, got); !err.ok()) lastError_ = err;
  // got counts whole records, since the index was opened with kIndexRecordBytes per record; a
  // short read shrinks the table to what arrived.
  table_.resize(size_t{got} * kIndexRecordBytes);
  // Only a complete read is stamped; otherwise the stamp stays empty and the next lock or seek
  // reads the index again.
  if (got == records) indexStamp_ = CurrentIndexStamp();
}

// Leaves the file as a full rewrite would, but writes only the records that
// changed since the index was read under the lock.
Error SquishBase::SaveIndex() {
  if (!hasTable_) return lastError_ = squisherr::kNoMemory;
  size_t count = std::min<size_t>(Field(base::kMessageCount), TableRecords());
  // The truncation drops records past the header's count, so a lowered count also shortens the
  // index file.
  if (env_.fs.Truncate(index_.handle, uint64_t{count} * kIndexRecordBytes) != 0)
    return lastError_ = squisherr::kIndexSeek;
  if (dirtyFrom_ < count) {
    // Example: count 10 with dirtyFrom_ 7 seeks to record 7, the index position being in records,
    // and writes records 7 to 9, three records.
    if (!SeekTo(env_, index_, static_cast<uint32_t>(dirtyFrom_)).ok())
      return lastError_ = squisherr::kIndexSeek;
    std::span<const uint8_t> changed(table_.data() + dirtyFrom_ * kIndexRecordBytes,
                                     (count - dirtyFrom_) * kIndexRecordBytes);
    if (Error err = WriteShared(env_, index_, changed); !err.ok()) return lastError_ = err;
  }
  dirtyFrom_ = SIZE_MAX;
  return {};
}

IndexRecord SquishBase::Record(size_t i) const {
  return DecodeIndexRecord(table_, i * kIndexRecordBytes);
}

void SquishBase::SetRecord(size_t i, const IndexRecord& r) {
  EncodeIndexRecord(r, table_, i * kIndexRecordBytes);
  MarkIndexDirty(i);
}

// The lowest changed record wins, so one write from there covers every change.
void SquishBase::MarkIndexDirty(size_t from) { dirtyFrom_ = std::min(dirtyFrom_, from); }

int32_t SquishBase::Count() const {
  uint64_t n = std::min<uint64_t>(Field(base::kMessageCount), TableRecords());
  return static_cast<int32_t>(std::min<uint64_t>(n, INT32_MAX));
}

// Changes are made only under the lock, to a base whose header and index
// passed their checks.
bool SquishBase::Writable() {
  if (!locked_ || !headerSound_ || !hasTable_) return false;
  // The header's count must equal the table exactly, and no extra records may lie on disk.
  if (Field(base::kMessageCount) != TableRecords() || indexOverCount_) return false;
  if (Field(base::kEndPosition) < headerLength_ || endPastFile_) return false;
  // The first and last frame pointers must be both zero, an empty chain, or both set.
  return (Field(base::kFirstFrame) == 0) == (Field(base::kLastFrame) == 0);
}

// ---- opening, closing, creating -------------------------------------------

Error SquishBase::OpenBase() {
  DropWindow();
  // Without an index file the data file is not opened at all.
  if (!OpenIndexFile().ok()) return squisherr::kNoIndexFile;
  const Error result = OpenDataFile();
  // The index is loaded whatever the data file's result, and that result is the one returned.
  LoadIndex();
  return result;
}

Error SquishBase::CloseBase() {
  DropWindow();
  CloseDataFile();
  CloseIndexFile();
  locked_ = false;
  return {};
}

bool SquishBase::BaseExists() { return FileExists(env_, baseName_ + ".SQD"); }

Error SquishBase::CreateBase(uint16_t maxMessages, uint16_t daysToKeep) {
  if (dataOpen_) return squisherr::kBaseOpen;
  size_t lastSeparator = baseName_.find_last_of("\\/");
  // Directories up to the last separator are made first; the base name itself becomes three files
  // beside them.
  if (lastSeparator != std::string::npos) MakePath(env_, baseName_.substr(0, lastSeparator + 1));
  std::array<uint8_t, base::kCreatedLength> h{};
  PutU16(h, base::kLength, base::kCreatedLength);
  PutU16(h, base::kFrameHeaderSize, kFrameHeaderBytes);
  PutU32(h, base::kNextIdentifier, 1);
  util::StringToField(baseName_, 78, h.data() + base::kBaseName);
  PutU32(h, base::kMaxMessages, maxMessages);
  PutU16(h, base::kDaysToKeep, daysToKeep);
  // The end position equals the created header's length, so the first frame goes right after the
  // header.
  PutU32(h, base::kEndPosition, base::kCreatedLength);
  RETURN_IF_ERROR(WriteFileStart(env_, baseName_ + ".SQD", h));
  // Empty data only makes sure the index and lastread files exist.
  RETURN_IF_ERROR(WriteFileStart(env_, baseName_ + ".SQI", {}));
  return WriteFileStart(env_, baseName_ + ".SQL", {});
}

// ---- locking ----------------------------------------------------------------

bool SquishBase::LockBase() {
  // A second LockBase neither locks again nor rereads the header.
  if (locked_) return true;
  DropWindow();
  // The lock is a single byte at offset 0 of the data file, and a base whose data file is not open
  // is never locked.
  locked_ = dataOpen_ && LockRegion(env_, data_, 0, 1).ok();
  writeError_ = {};
  if (dataOpen_) {
    if (Error err = ReadBaseHeader(); !err.ok()) lastError_ = err;
  }
  // The header as found under the lock; ReleaseLock writes header_ back only when it differs from
  // this copy.
  headerAtLock_ = header_;
  // A large index is read again only when another writer changed the base
  // since this object last read or wrote it.
  if (hasTable_ && indexStamp_ && *indexStamp_ == CurrentIndexStamp())
    endPastFile_ = Field(base::kEndPosition) > DataSize();
  else
    LoadIndex();
  // The free cache is marked unread, so its next use loads it under this lock.
  freeCacheLoaded_ = false;
  return locked_;
}

SquishBase::IndexStamp SquishBase::CurrentIndexStamp() {
  uint64_t bytes = 0;
  if (!indexOpen_ || env_.fs.Size(index_.handle, bytes) != 0) bytes = UINT64_MAX;
  return {Field(base::kMessageCount), Field(base::kEndPosition), Field(base::kNextIdentifier),
          bytes};
}

std::optional<SquishBase::IndexStamp> SquishBase::StampOnDisk() {
  std::array<uint8_t, base::kMinLength> h{};
  uint32_t got = 0;
  uint64_t bytes = 0;
  // Only the first base::kMinLength header bytes are read, enough for the stamp's three fields;
  // any failure gives no stamp, and SeekFrom then reloads.
  if (!dataOpen_ || !indexOpen_ || !SeekTo(env_, data_, 0).ok() ||
      !ReadShared(env_, data_, h, got).ok() || got != h.size() ||
      env_.fs.Size(index_.handle, bytes) != 0)
    return std::nullopt;
  return IndexStamp{GetU32(h, base::kMessageCount), GetU32(h, base::kEndPosition),
                    GetU32(h, base::kNextIdentifier), bytes};
}

bool SquishBase::UnlockBase() {
  return locked_ ? ReleaseLock().ok() : true;
}

Error SquishBase::ReleaseLock() {
  // A write failure recorded since the lock comes first; later errors only fill a result that is
  // still empty.
  Error result = writeError_;
  // A base that fails Writable's checks is never written back, though its lock is still released.
  if (Writable()) {
    if (!std::equal(header_.begin(), header_.begin() + headerLength_, headerAtLock_.begin())) {
      const Error header = WriteBaseHeader();
      if (result.ok()) result = header;
    }
    const Error index = SaveIndex();
    if (result.ok()) result = index;
  }
  // What this object wrote is what the next lock finds, unless someone
  // writes in between; after a failure the index is read again.
  if (result.ok() && hasTable_)
    indexStamp_ = CurrentIndexStamp();
  else
    indexStamp_.reset();
  const Error unlocked = UnlockRegion(env_, data_, 0, 1);
  // locked_ stays true only when the unlock failed for a reason other than a file system without
  // locks.
  locked_ = !(unlocked.ok() || unlocked.code() == platform::fserr::kNoLocks);
  if (result.ok() && locked_) result = unlocked;
  if (!result.ok()) lastError_ = result;
  return result;
}

// ---- moving through the base --------------------------------------------------

// Under the lock the table already is the file plus this object's own
// changes, which a reload would lose. Outside it, a large index is read
// again only when the base on disk is no longer the one it was read from:
// a reply import looks up the message each reply answers.
void SquishBase::SeekFrom(int32_t n) {
  DropWindow();
  if (!locked_ && !(hasTable_ && indexStamp_ && StampOnDisk() == indexStamp_)) LoadIndex();
  position_ = 1;
  while (position_ <= Count() && int64_t{Record(position_ - 1).identifier} < n) ++position_;
}

int32_t SquishBase::MessageNumber() {
  if (position_ < 1 || position_ > Count()) return -1;
  return static_cast<int32_t>(Record(position_ - 1).identifier);
}

int32_t SquishBase::HighestNumber() {
  // The next identifier minus one; a zero field wraps to -1 through the cast.
  return static_cast<int32_t>(Field(base::kNextIdentifier) - 1);
}

int32_t SquishBase::MessageCount() {
  std::array<uint8_t, base::kCreatedLength> h{};
  // Read afresh from the data file by name, not from header_, so it needs no OpenBase; any failure
  // gives 0.
  if (!ReadFileStart(env_, baseName_ + ".Sqd", h).ok()) return 0;
  return static_cast<int32_t>(GetU32(h, base::kMessageCount));
}

void SquishBase::ClearCurrent() {
  frame_ = {};
  message_.fill(0);
  framePosition_ = 0;
  identifier_ = 0;
  currentSound_ = false;
}

// A record or frame that fails its checks leaves an empty header, and
// RewindText then gives an empty text.
void SquishBase::ReadHeader() {
  ClearCurrent();
  if (position_ < 1 || position_ > Count()) return;
  IndexRecord r = Record(position_ - 1);
  framePosition_ = r.framePosition;
  identifier_ = r.identifier;
  // The file's end is checked by what the window holds.
  if (frameHeaderSize_ < kFrameHeaderBytes ||
      !FrameFits(framePosition_, kMessageHeaderBytes, UINT32_MAX))
    return;
  const size_t headers = frameHeaderSize_ + kMessageHeaderBytes;
  const std::span<const uint8_t> bytes = WindowAt(framePosition_, headers);
  // Fewer bytes than both headers means the frame runs past the file's end.
  if (bytes.size() < headers) return;
  FrameHeader f = DecodeFrameHeader(bytes.first<kFrameHeaderBytes>());
  // A message length shorter than the message header leaves no room for it, and RewindText
  // subtracts that header from the length.
  if (f.messageLength < kMessageHeaderBytes) return;
  frame_ = f;
  std::copy_n(bytes.begin() + frameHeaderSize_, kMessageHeaderBytes, message_.begin());
  currentSound_ = true;
}

std::span<const uint8_t> SquishBase::WindowAt(uint64_t position, size_t need) {
  // Example: a window holding bytes 1000 to 1999 serves position 1900 with need 50, but need 150
  // reaches 2050 and reads a new window starting at 1900.
  if (position < windowStart_ || position + need > windowStart_ + window_.size()) {
    window_.clear();
    const uint64_t size = DataSize();
    if (position >= size || position > UINT32_MAX) return {};
    // The object's first read uses kFirstWindowSize, later ones kWindowSize, never less than need;
    // the file's end can still make the span shorter, which callers check.
    const uint64_t wanted = std::max(need, windowReads_++ == 0 ? kFirstWindowSize : kWindowSize);
    window_.resize(static_cast<size_t>(std::min<uint64_t>(wanted, size - position)));
    uint32_t got = 0;
    Error err = SeekTo(env_, data_, static_cast<uint32_t>(position));
    if (err.ok()) err = ReadShared(env_, data_, window_, got);
    if (!err.ok()) {
      lastError_ = err;
      window_.clear();
      return {};
    }
    window_.resize(got);
    windowStart_ = position;
  }
  return std::span<const uint8_t>(window_).subspan(static_cast<size_t>(position - windowStart_));
}

void SquishBase::RewindText() {
  textLength_ = 0;
  textPos_ = 1;
  textEnded_ = true;
  lineWrap_ = 0;
  if (!currentSound_) return;
  // ReadHeader made messageLength at least kMessageHeaderBytes, so this cannot wrap; text beyond
  // kSquishTextMax is not read.
  uint32_t want = std::min<uint32_t>(frame_.messageLength - kMessageHeaderBytes, kSquishTextMax);
  const uint64_t at = uint64_t{framePosition_} + frameHeaderSize_ + kMessageHeaderBytes;
  const std::span<const uint8_t> bytes = WindowAt(at, want);
  if (bytes.size() < want) {
    env_.diagnostics.Sysop("Read Error in QVMSGSQU READTEXT");
    return;
  }
  std::copy_n(bytes.begin(), want, text_.begin());
  textLength_ = want;
  // Control information longer than the text leaves nothing to read.
  textPos_ = static_cast<int32_t>(std::min<uint64_t>(frame_.controlLength, want) + 1);
  textEnded_ = false;
}

uint8_t SquishBase::NextTextChar() {
  // A 0 byte is not consumed, so every call after it also ends the text.
  if (textPos_ < 1 || static_cast<size_t>(textPos_) > textLength_ || text_[textPos_ - 1] == 0) {
    textEnded_ = true;
    return 0;
  }
  return text_[textPos_++ - 1];
}

namespace {

int32_t ClampedTextPosition(int32_t p) {
  // 0 and kSquishTextMax + 1 both read as ended, so a stored position never indexes outside text_.
  return std::clamp<int32_t>(p, 0, static_cast<int32_t>(kSquishTextMax) + 1);
}

}  // namespace

void SquishBase::TakeText(std::string& out, size_t max) {
  // Same result as MessageBase::TakeText, but copied in one append up to the first 0 byte or the
  // text's end.
  if (textPos_ < 1 || static_cast<size_t>(textPos_) > textLength_) {
    textEnded_ = true;
    return;
  }
  const uint8_t* from = text_.data() + (textPos_ - 1);
  const size_t left = textLength_ - static_cast<size_t>(textPos_ - 1);
  const auto* nul = static_cast<const uint8_t*>(std::memchr(from, 0, left));
  const size_t n = std::min(nul ? static_cast<size_t>(nul - from) : left, max);
  out.append(reinterpret_cast<const char*>(from), n);
  textPos_ += static_cast<int32_t>(n);
  // Ending exactly at max leaves textEnded_ unset until a later call finds nothing, as the
  // byte-by-byte version does.
  if (n < max) textEnded_ = true;
}

// A copy of the text position that the line's bytes cannot alias, so that
// it stays in registers; AppendNextLine stores it back.
struct SquishBase::TextCursor {
  const uint8_t* text;
  size_t length;
  int32_t position;
  bool ended;

  uint8_t Next() {
    if (position < 1 || static_cast<size_t>(position) > length || text[position - 1] == 0) {
      ended = true;
      return 0;
    }
    return text[position++ - 1];
  }
  bool Ended() const { return ended; }
  int32_t Position() const { return position; }
  void SetPosition(int32_t p) { position = ClampedTextPosition(p); }
  TextRun CopyRun(char* out, size_t max) {
    if (position < 1 || static_cast<size_t>(position) > length) return {};
    const size_t from = static_cast<size_t>(position) - 1;
    const TextRun run = CopyTextRun(text + from, std::min(length - from, max), out);
    position += static_cast<int32_t>(run.count);
    return run;
  }
};

void SquishBase::AppendNextLine(uint16_t width, std::string& out) {
  // The cursor starts from the object's state, and its final position and end flag are stored
  // back, so ReadLine and NextTextChar go on from one place.
  TextCursor cursor{text_.data(), textLength_, textPos_, textEnded_};
  ReadWrappedLine(cursor, width, lineWrap_, out);
  textPos_ = cursor.position;
  textEnded_ = cursor.ended;
}

void SquishBase::SetTextPosition(int32_t position) { textPos_ = ClampedTextPosition(position); }

// ---- header values --------------------------------------------------------------

uint32_t SquishBase::Attributes() const { return GetU32(message_, msg::kAttributes); }
void SquishBase::SetAttributes(uint32_t a) { PutU32(message_, msg::kAttributes, a); }

void SquishBase::Mark(MessageFlag f, bool on) {
  uint32_t a = Attributes();
  SetAttributes(on ? (a | FlagBit(f)) : (a & ~FlagBit(f)));
}

bool SquishBase::Test(MessageFlag f) const { return (Attributes() & FlagBit(f)) != 0; }

// Echo pending is the absence of the kScanned bit: a header with every attribute clear counts as
// pending.
bool SquishBase::TestEchoPending() { return (Attributes() & kScanned) == 0; }

void SquishBase::SetEchoPending(bool on) {
  uint32_t a = Attributes();
  SetAttributes(on ? (a & ~kScanned) : (a | kScanned));
}

std::string SquishBase::FromName() {
  return util::FieldToString(message_.data() + msg::kFrom, kNameField);
}
std::string SquishBase::ToName() {
  return util::FieldToString(message_.data() + msg::kTo, kNameField);
}
std::string SquishBase::Subject() {
  return util::FieldToString(message_.data() + msg::kSubject, kSubjectField);
}
void SquishBase::SetFromName(std::string_view name) {
  util::StringToField(name, kNameField, message_.data() + msg::kFrom);
}
void SquishBase::SetToName(std::string_view name) {
  util::StringToField(name, kNameField, message_.data() + msg::kTo);
}
void SquishBase::SetSubject(std::string_view subject) {
  util::StringToField(subject, kSubjectField, message_.data() + msg::kSubject);
}

std::string SquishBase::DateText() {
  return util::PackedDateText(SwapHalves(GetU32(message_, msg::kDateWritten)));
}
std::string SquishBase::TimeText() {
  return util::PackedTimeText(SwapHalves(GetU32(message_, msg::kDateWritten)));
}
// Date and time are kept as text, cut to 8 characters, rather than placed in message_ now.
void SquishBase::SetDateText(std::string_view mmddyy) { dateText_ = util::Cut(mmddyy, 8); }
void SquishBase::SetTimeText(std::string_view hhmm) { timeText_ = util::Cut(hhmm, 8); }

int32_t SquishBase::ReplyTo() { return util::GetI32(message_, msg::kReplyTo); }
int32_t SquishBase::NextReply() { return util::GetI32(message_, msg::kReplies); }
// The int32 is stored bit for bit, so ReplyTo reads a negative number back unchanged.
void SquishBase::SetReplyTo(int32_t n) { PutU32(message_, msg::kReplyTo, static_cast<uint32_t>(n)); }
void SquishBase::SetNextReply(int32_t n) {
  PutU32(message_, msg::kReplies, static_cast<uint32_t>(n));
}

namespace {
NetAddress GetAddress(std::span<const uint8_t> b, size_t off) {
  return {GetU16(b, off), GetU16(b, off + 2), GetU16(b, off + 4), GetU16(b, off + 6)};
}
void PutAddress(std::span<uint8_t> b, size_t off, const NetAddress& a) {
  PutU16(b, off, a.zone);
  PutU16(b, off + 2, a.net);
  PutU16(b, off + 4, a.node);
  PutU16(b, off + 6, a.point);
}
}  // namespace

void SquishBase::OrigAddress(NetAddress& out) { out = GetAddress(message_, msg::kOrigAddress); }
void SquishBase::DestAddress(NetAddress& out) { out = GetAddress(message_, msg::kDestAddress); }
void SquishBase::SetOrigAddress(const NetAddress& a) { PutAddress(message_, msg::kOrigAddress, a); }
void SquishBase::SetDestAddress(const NetAddress& a) { PutAddress(message_, msg::kDestAddress, a); }

// ---- search by name -------------------------------------------------------------

void SquishBase::FindAddressedFirst(std::string_view name, std::string_view alias) {
  position_ = 0;
  // Under the lock the table already holds this object's changes, so it is reloaded only outside
  // it.
  if (!locked_) LoadIndex();
  findName_ = util::UpperCase(util::Cut(name, kNameField));
  findAlias_ = util::UpperCase(util::Cut(alias, kNameField));
  findNameHash_ = NameHash(findName_);
  findAliasHash_ = NameHash(findAlias_);
  FindAddressedNext();
}

void SquishBase::FindAddressedNext() {
  ++position_;
  while (true) {
    while (position_ <= Count()) {
      uint32_t h = Record(position_ - 1).hash;
      // Index hashes let most messages be skipped without reading their headers.
      if (h == findNameHash_ || h == findAliasHash_) break;
      ++position_;
    }
    // When the search runs out, position_ lies past Count(), which MessageNumber reports as -1.
    if (position_ > Count()) return;
    ReadHeader();
    std::string to = util::UpperCase(ToName());
    // A matching hash is not enough: the upper-cased to name must equal one of the names, and
    // received messages are passed over.
    if (!TestReceived() && (to == findName_ || to == findAlias_)) return;
    ++position_;
  }
}

// ---- lastread file ----------------------------------------------------------------

int32_t SquishBase::LastReadOf(int32_t user) {
  if (user < 0) return 0;
  std::string name = baseName_ + ".Sql";
  // Four bytes per user: user 3 reads offset 12 and needs a file of at least 16 bytes; a missing
  // file's size of -1 also fails that test and gives 0.
  uint64_t offset = uint64_t{4} * static_cast<uint32_t>(user);
  if (FileSizeOf(env_, name) < static_cast<int64_t>(offset + 4)) return 0;
  std::array<uint8_t, 4> b{};
  if (!ReadFileAt(env_, name, b, static_cast<uint32_t>(offset)).ok()) return 0;
  return util::GetI32(b, 0);
}

void SquishBase::SetLastReadOf(int32_t user, int32_t number) {
  if (user < 0) return;
  std::string name = baseName_ + ".Sql";
  uint64_t offset = uint64_t{4} * static_cast<uint32_t>(user);
  // An offset that would not fit the 32-bit file calls is skipped.
  if (offset + 4 > UINT32_MAX) return;
  // A short file is first extended with zero bytes, so users between the old end and this one read
  // 0.
  if (FileSizeOf(env_, name) < static_cast<int64_t>(offset + 4) &&
      !ExtendFile(env_, name, static_cast<uint32_t>(offset + 4)).ok())
    return;
  std::array<uint8_t, 4> b{};
  PutU32(b, 0, static_cast<uint32_t>(number));
  Ignore(WriteFileAt(env_, name, b, static_cast<uint32_t>(offset)));
}

}  // namespace brim
