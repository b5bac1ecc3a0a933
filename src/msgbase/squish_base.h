// SquishBase: the MessageBase over a Squish message base, three files that
// share one base name B: B.SQD (a base header, then frames linked into a
// message chain and a free chain), B.SQI (one 12-byte record per message, in
// reading order) and B.SQL (one 4-byte lastread per user).
//
// The BBS, mail tools and other nodes use the same files at the same time.
// Every change happens under a one-byte region lock at offset 0 of the data
// file: LockBase re-reads the base header and the index, UnlockBase writes
// them back. Reading takes no lock; SeekFrom reloads the index.
//
// Bases come from other programs and may be damaged. Every length, offset
// and count read from a base is checked before use: a damaged message reads
// as an empty text and the door goes on, and nothing is written to a base
// whose header, index or frames failed their checks (kErrDamaged).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "msgbase/file_access.h"
#include "msgbase/message_base.h"
#include "msgbase/squish_layout.h"

namespace brim {


namespace squisherr {
constexpr Error Squish(uint16_t code) { return {ErrorDomain::Squish, code}; }
inline constexpr Error kNotLocked = Squish(5);       // the commit could not lock the base
inline constexpr Error kNoIndexFile = Squish(100);   // OpenBase: the index file did not open
inline constexpr Error kBaseOpen = Squish(176);      // CreateBase on an open base
inline constexpr Error kIndexSeek = Squish(300);     // seeking or truncating the index failed
inline constexpr Error kNoMemory = Squish(999);      // no index table
inline constexpr Error kHeaderLength = Squish(1001); // base header length out of range
inline constexpr Error kDamaged = Squish(1002);      // failed its checks; nothing written
}  // namespace squisherr

inline constexpr size_t kSquishTextMax = 34000;

class SquishBase : public MessageBase {
 public:
  explicit SquishBase(StoreEnv& env);
  ~SquishBase() override;
  SquishBase(const SquishBase&) = delete;
  SquishBase& operator=(const SquishBase&) = delete;

  void Destroy() override;
  void SetBasePath(std::string_view path) override;
  Error OpenBase() override;
  Error CloseBase() override;
  Error CreateBase(uint16_t maxMessages, uint16_t daysToKeep) override;
  bool BaseExists() override;
  bool LockBase() override;
  bool UnlockBase() override;

  void SetDestAddress(const NetAddress& a) override;
  void SetOrigAddress(const NetAddress& a) override;
  void SetFromName(std::string_view name) override;
  void SetToName(std::string_view name) override;
  void SetSubject(std::string_view subject) override;
  void SetReplyTo(int32_t number) override;
  void SetNextReply(int32_t number) override;
  void SetDateText(std::string_view mmddyy) override;
  void SetTimeText(std::string_view hhmm) override;
  void MarkLocal(bool on) override { Mark(MessageFlag::Local, on); }
  void MarkReceived(bool on) override { Mark(MessageFlag::Received, on); }
  void MarkPrivate(bool on) override { Mark(MessageFlag::Private, on); }
  void MarkCrash(bool on) override { Mark(MessageFlag::Crash, on); }
  void MarkKillSent(bool on) override { Mark(MessageFlag::KillSent, on); }
  void MarkSent(bool on) override { Mark(MessageFlag::Sent, on); }
  void MarkFileAttached(bool on) override { Mark(MessageFlag::FileAttached, on); }
  void MarkReceiptRequest(bool on) override { Mark(MessageFlag::ReceiptRequest, on); }
  void MarkAuditRequest(bool on) override { Mark(MessageFlag::AuditRequest, on); }
  void MarkIsReceipt(bool on) override { Mark(MessageFlag::IsReceipt, on); }
  void MarkFileRequest(bool on) override { Mark(MessageFlag::FileRequest, on); }

  void AppendChar(uint8_t c) override;
  Error CommitMessage() override;

  uint8_t NextTextChar() override;
  // From the text buffer, up to its first NUL, in one copy.
  void TakeText(std::string& out, size_t max) override;
  // ReadLine over the text buffer itself, without a call per byte.
  void AppendNextLine(uint16_t width, std::string& out) override;
  bool TextEnded() override { return textEnded_; }

  std::string FromName() override;
  std::string ToName() override;
  std::string Subject() override;
  uint16_t Cost() override { return 0; }
  std::string DateText() override;
  std::string TimeText() override;
  int32_t ReplyTo() override;
  int32_t NextReply() override;
  int32_t MessageNumber() override;
  void OrigAddress(NetAddress& out) override;
  void DestAddress(NetAddress& out) override;
  bool TestLocal() override { return Test(MessageFlag::Local); }
  bool TestCrash() override { return Test(MessageFlag::Crash); }
  bool TestKillSent() override { return Test(MessageFlag::KillSent); }
  bool TestSent() override { return Test(MessageFlag::Sent); }
  bool TestFileAttached() override { return Test(MessageFlag::FileAttached); }
  bool TestReceiptRequest() override { return Test(MessageFlag::ReceiptRequest); }
  bool TestAuditRequest() override { return Test(MessageFlag::AuditRequest); }
  bool TestIsReceipt() override { return Test(MessageFlag::IsReceipt); }
  bool TestFileRequest() override { return Test(MessageFlag::FileRequest); }
  bool TestReceived() override { return Test(MessageFlag::Received); }
  bool TestPrivate() override { return Test(MessageFlag::Private); }
  bool TestDeleted() override { return false; }
  bool TestEchoPending() override;

  int32_t Bookmark() override { return MessageNumber(); }
  void GoToBookmark(int32_t mark) override { SeekFrom(mark); }
  void ReadHeader() override;
  void RewindText() override;
  void BeginNewMessage() override;
  void SeekFrom(int32_t n) override;
  void SeekNext() override { ++position_; }
  void SeekPrevious() override { position_ = position_ > 1 ? position_ - 1 : 0; }
  bool AtMessage() override { return MessageNumber() >= 0; }
  void FindAddressedFirst(std::string_view name, std::string_view alias) override;
  void FindAddressedNext() override;
  bool AddressedFound() override { return position_ <= Count(); }
  int32_t HighestNumber() override;
  void SetMailKind(int /*kind*/) override {}
  void RewriteHeader() override;
  void DeleteMessage() override;
  void SetEchoPending(bool on) override;
  int32_t MessageCount() override;
  int32_t LastReadOf(int32_t user) override;
  void SetLastReadOf(int32_t user, int32_t number) override;
  int32_t DisplayNumber() override { return position_; }
  int32_t TextPosition() override { return textPos_; }
  void SetTextPosition(int32_t position) override;

  // B, as SetBasePath made it.
  const std::string& BaseName() const { return baseName_; }
  // The error of the last failed operation inside the store.
  Error LastError() const { return lastError_; }

 private:
  struct FreeEntry {
    uint32_t position = 0;
    uint32_t frameLength = 0;
  };
  // Where CommitMessage puts a new message.
  struct Room {
    uint32_t position = 0;
    uint32_t frameLength = 0;
    bool reused = false;
    squish::FrameHeader freeFrame;  // the reused frame as read
    size_t cacheEntry = 0;
  };

  struct TextCursor;  // the text buffer as ReadWrappedLine reads it

  void Mark(MessageFlag f, bool on);
  bool Test(MessageFlag f) const;
  uint32_t Attributes() const;
  void SetAttributes(uint32_t a);

  Error OpenDataFile();
  Error OpenIndexFile();
  void CloseDataFile();
  void CloseIndexFile();
  Error ReadBaseHeader();
  Error WriteBaseHeader();
  uint32_t Field(size_t off) const;
  void SetField(size_t off, uint32_t v);
  uint64_t DataSize();
  bool FrameInFile(uint32_t position, uint64_t extra = 0);
  bool FrameFits(uint32_t position, uint64_t extra, uint64_t dataSize) const;
  bool ReadFrame(uint32_t position, squish::FrameHeader& out);
  bool ReadFrameOfType(uint32_t position, uint16_t type, squish::FrameHeader& out);
  bool WriteFrame(uint32_t position, const squish::FrameHeader& h);
  bool WriteAt(uint32_t position, const uint8_t* bytes, size_t count);
  // The data file's bytes from `position` on, `need` of them unless the
  // file ends first; the window is read anew when it does not hold them.
  std::span<const uint8_t> WindowAt(uint64_t position, size_t need);
  void DropWindow() {
    window_.clear();
    windowReads_ = 0;
  }
  // Says whether the index read under an earlier lock still stands: no
  // writer changed the count, the end, the next identifier or the index
  // file's length since.
  struct IndexStamp {
    uint32_t count = 0, end = 0, nextIdentifier = 0;
    uint64_t indexBytes = 0;
    bool operator==(const IndexStamp&) const = default;
  };
  IndexStamp CurrentIndexStamp();
  // The stamp of the header on disk, read without changing this object's
  // copy; none when it cannot be read.
  std::optional<IndexStamp> StampOnDisk();
  void LoadIndex();
  Error SaveIndex();
  // Writes back what the lock protected and releases it: the first failure.
  Error ReleaseLock();
  size_t TableRecords() const { return table_.size() / squish::kIndexRecordBytes; }
  squish::IndexRecord Record(size_t i) const;
  void SetRecord(size_t i, const squish::IndexRecord& r);
  void MarkIndexDirty(size_t from);
  int32_t Count() const;
  bool Writable();
  void ClearCurrent();

  Error CommitLocked();
  bool FindRoom(uint32_t needed, Room& room);
  bool ChooseFreeFrame(uint32_t needed, Room& room);
  void BuildFreeCache();
  void UnlinkFreeFrame(const Room& room);
  void RememberFreeFrame(uint32_t position, uint32_t frameLength);
  void Purge();
  Error DeleteByIdentifier(uint32_t identifier);
  void BuildDates();

  StoreEnv& env_;
  SquishLengths& lengths_;
  std::string baseName_;
  Error lastError_;
  // The first write that failed since the lock was taken: the commit fails
  // with it rather than report a message the base does not hold.
  Error writeError_;

  SharedFile data_;
  SharedFile index_;
  bool dataOpen_ = false;
  bool indexOpen_ = false;

  std::array<uint8_t, squish::base::kMaxLength> header_{};
  std::array<uint8_t, squish::base::kMaxLength> headerAtLock_{};
  uint16_t headerLength_ = 256;
  uint32_t frameHeaderSize_ = 28;
  bool headerSound_ = false;

  // The index as its file image: loading and saving move bytes only.
  std::vector<uint8_t> table_;
  bool hasTable_ = false;
  std::optional<IndexStamp> indexStamp_;  // of the table, when it matches the files
  // Found when the index was last loaded, before the table is cut to the
  // header's count; either makes the base read-only.
  bool indexOverCount_ = false;  // the index file holds more records than counted
  bool endPastFile_ = false;     // the end position lies beyond the data file
  size_t dirtyFrom_ = SIZE_MAX;  // first record changed since the index was read
  int32_t position_ = 0;         // 1-based index position

  std::vector<FreeEntry> freeCache_;
  bool freeCacheLoaded_ = false;
  size_t freeCacheUsed_ = 0;

  bool locked_ = false;

  squish::FrameHeader frame_;
  squish::MessageHeaderBytes message_{};
  // Bytes of the data file from windowStart_ on, read ahead: messages read
  // in file order then cost no read of their own. Every write, lock, open
  // and new walk drops it, so it is never older than the walk reading it.
  // The first read after a drop is small, since one message may be all that
  // is wanted (the message a reply answers); a walk's later reads are large.
  std::vector<uint8_t> window_;
  uint64_t windowStart_ = 0;
  int windowReads_ = 0;
  static constexpr size_t kFirstWindowSize = 4 * 1024;
  static constexpr size_t kWindowSize = 64 * 1024;
  uint32_t framePosition_ = 0;
  uint32_t identifier_ = 0;
  bool currentSound_ = false;

  std::vector<uint8_t> text_;
  int32_t textPos_ = 0;  // 1-based: the byte NextTextChar gives next
  size_t textLength_ = 0;
  bool textEnded_ = true;

  std::string dateText_;
  std::string timeText_;

  std::string findName_;
  std::string findAlias_;
  uint32_t findNameHash_ = 0;
  uint32_t findAliasHash_ = 0;
};

}  // namespace brim
