// FidoBase: a message area kept as a directory of numbered message files,
// n.msg, each a 190-byte header followed by the text up to its first NUL.
//
// The store keeps a bit map of the numbers present (rebuilt from the
// directory by OpenBase and when a commit finds its number taken), reads
// and patches the current message in place through a 4000-byte window, and
// writes a new message into a temporary file that CommitMessage renames to
// the next free number; the rename never replaces a file, so a message
// another process wrote in the meantime is never overwritten. New files are
// named "n.msg" in lower case; existing ones are found in any letter case.
// Numbers run from 1 to 31999; a new message takes the highest + 1, and 2
// at least, since tossers treat 1.msg as their high-water mark and never
// export it. A commit that would need 32000 stores nothing and fails with
// kNoNumberLeft.
//
// Files damaged by other programs are read as far as they go: a file
// shorter than a header has an empty text, and nothing is written back on
// the strength of such a header. Zones and points come from the INTL, TOPT
// and FMPT control lines of the text; netmail (mail kind 2) gets them
// written at the head of its text by SetDestAddress and SetOrigAddress.
//
// The object holds at most one file open between operations: the current
// message (from ReadHeader until the next ReadHeader, BeginNewMessage,
// DeleteMessage or Destroy) or the temporary file of the new message.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "msgbase/buffered_file.h"
#include "msgbase/fido_number_map.h"
#include "msgbase/message_base.h"

namespace brim {

// The store's error numbers (LastError; CommitMessage and OpenBase return them).
namespace fidoerr {
constexpr Error Fido(uint16_t code) { return {ErrorDomain::Fido, code}; }
inline constexpr Error kCreateFailed = Fido(1);       // CreateBase
inline constexpr Error kNoMessage = Fido(200);        // ReadHeader: no such message file
inline constexpr Error kNoDirectory = Fido(500);      // OpenBase
inline constexpr Error kOpenFailed = Fido(1000);      // ReadHeader
inline constexpr Error kNoTempName = Fido(1001);      // BeginNewMessage
inline constexpr Error kTempOpenFailed = Fido(1002);  // BeginNewMessage
inline constexpr Error kNoNumberLeft = Fido(1003);    // CommitMessage: 31999 is taken
}  // namespace fidoerr

class FidoBase : public MessageBase {
 public:
  static constexpr uint32_t kHeaderSize = 190;

  explicit FidoBase(StoreEnv& env);
  ~FidoBase() override;

  void Destroy() override;
  void SetBasePath(std::string_view path) override;
  Error OpenBase() override;
  Error CloseBase() override { return {}; }
  Error CreateBase(uint16_t maxMessages, uint16_t daysToKeep) override;
  bool BaseExists() override;
  // A Fido directory has no write lock.
  bool LockBase() override { return true; }
  bool UnlockBase() override { return true; }

  void SetDestAddress(const NetAddress& a) override;
  void SetOrigAddress(const NetAddress& a) override;
  void SetFromName(std::string_view name) override;
  void SetToName(std::string_view name) override;
  void SetSubject(std::string_view subject) override;
  void SetCost(uint16_t cost) override;
  void SetReplyTo(int32_t number) override;
  void SetNextReply(int32_t number) override;
  void SetDateText(std::string_view mmddyy) override;
  void SetTimeText(std::string_view hhmm) override;
  void MarkLocal(bool on) override { MarkFlag(MessageFlag::Local, on); }
  void MarkReceived(bool on) override { MarkFlag(MessageFlag::Received, on); }
  void MarkPrivate(bool on) override { MarkFlag(MessageFlag::Private, on); }
  void MarkCrash(bool on) override { MarkFlag(MessageFlag::Crash, on); }
  void MarkKillSent(bool on) override { MarkFlag(MessageFlag::KillSent, on); }
  void MarkSent(bool on) override { MarkFlag(MessageFlag::Sent, on); }
  void MarkFileAttached(bool on) override { MarkFlag(MessageFlag::FileAttached, on); }
  void MarkReceiptRequest(bool on) override { MarkFlag(MessageFlag::ReceiptRequest, on); }
  void MarkAuditRequest(bool on) override { MarkFlag(MessageFlag::AuditRequest, on); }
  void MarkIsReceipt(bool on) override { MarkFlag(MessageFlag::IsReceipt, on); }
  void MarkFileRequest(bool on) override { MarkFlag(MessageFlag::FileRequest, on); }

  void AppendText(std::string_view text) override;
  void AppendChar(uint8_t c) override;
  Error CommitMessage() override;

  uint8_t NextTextChar() override;
  bool TextEnded() override { return textEnded_; }
  // Lines of at most 254 bytes.
  void AppendNextLine(uint16_t width, std::string& out) override;

  std::string FromName() override { return TextAt(0, 35); }
  std::string ToName() override { return TextAt(36, 35); }
  std::string Subject() override { return TextAt(72, 71); }
  uint16_t Cost() override { return U16At(170); }
  std::string DateText() override { return dateText_; }
  std::string TimeText() override { return timeText_; }
  int32_t ReplyTo() override { return U16At(184); }
  int32_t NextReply() override { return U16At(188); }
  int32_t MessageNumber() override { return current_; }
  void OrigAddress(NetAddress& out) override { out = orig_; }
  void DestAddress(NetAddress& out) override { out = dest_; }
  bool TestLocal() override { return TestFlag(MessageFlag::Local); }
  bool TestCrash() override { return TestFlag(MessageFlag::Crash); }
  bool TestKillSent() override { return TestFlag(MessageFlag::KillSent); }
  bool TestSent() override { return TestFlag(MessageFlag::Sent); }
  bool TestFileAttached() override { return TestFlag(MessageFlag::FileAttached); }
  bool TestReceiptRequest() override { return TestFlag(MessageFlag::ReceiptRequest); }
  bool TestAuditRequest() override { return TestFlag(MessageFlag::AuditRequest); }
  bool TestIsReceipt() override { return TestFlag(MessageFlag::IsReceipt); }
  bool TestFileRequest() override { return TestFlag(MessageFlag::FileRequest); }
  bool TestReceived() override { return TestFlag(MessageFlag::Received); }
  bool TestPrivate() override { return TestFlag(MessageFlag::Private); }
  // True when the current message's file has gone.
  bool TestDeleted() override;
  // A Fido directory keeps no echo mark.
  bool TestEchoPending() override { return true; }

  int32_t Bookmark() override { return current_; }
  void GoToBookmark(int32_t mark) override { current_ = mark; }
  void ReadHeader() override;
  void RewindText() override;
  void BeginNewMessage() override;
  void SeekFrom(int32_t n) override;
  void SeekNext() override;
  void SeekPrevious() override;
  bool AtMessage() override { return current_ != 0; }
  void FindAddressedFirst(std::string_view name, std::string_view alias) override;
  void FindAddressedNext() override;
  bool AddressedFound() override { return AtMessage(); }
  int32_t HighestNumber() override { return numbers_.Highest(); }
  void SetMailKind(int kind) override { mailKind_ = kind; }
  void RewriteHeader() override;
  void DeleteMessage() override;
  int32_t MessageCount() override { return numbers_.Count(); }
  int32_t LastReadOf(int32_t user) override;
  void SetLastReadOf(int32_t user, int32_t number) override;
  int32_t TextPosition() override { return static_cast<int32_t>(textPos_); }
  void SetTextPosition(int32_t position) override;

  // The zone of messages without an INTL line (1 unless set).
  void SetDefaultZone(uint16_t zone) { defaultZone_ = zone; }
  // The last error of ReadHeader, BeginNewMessage or CommitMessage.
  Error LastError() const { return lastError_; }

 private:
  std::string MessageName(int32_t n) const;  // "n.msg"; any letter case matches
  std::string NewMessageName(int32_t n) const;  // "n.msg", exactly
  void Rescan();
  void CloseMessageFile();
  void DropTempFile();
  // Closes the window; when the pending bytes cannot be written they are
  // given up, so that a failed close never leaves the store stuck.
  bool CloseWindow();
  void ScanText(uint32_t fileSize);

  // Header and text access through the window. Reads of what the file does
  // not hold give zeros; writes happen only into the new message or into a
  // current message whose header was read whole.
  bool CanWrite() const;
  uint32_t ReadBytes(uint32_t offset, std::span<uint8_t> out);
  bool WriteBytes(uint32_t offset, std::span<const uint8_t> data);
  bool WriteBytes(uint32_t offset, std::string_view data);
  void WriteU16(uint32_t offset, uint16_t value);
  void WriteU32(uint32_t offset, uint32_t value);
  void WriteText(uint32_t offset, std::string_view text, size_t maxChars);
  uint16_t U16At(uint32_t offset);
  std::string TextAt(uint32_t offset, size_t maxChars);
  void MarkFlag(MessageFlag flag, bool on);
  bool TestFlag(MessageFlag flag);

  void NetmailLines(bool destinationSide);
  void StartControlLine();

  StoreEnv& env_;
  std::string dir_;
  std::unique_ptr<BufferedFile> file_;
  bool messageOpen_ = false;
  bool headerWhole_ = false;  // the current message's file holds a whole header
  bool tempOpen_ = false;
  std::string tempName_;
  Error lastError_;
  // The first write to the new message that failed: its commit fails.
  Error writeError_;
  FidoNumberMap numbers_;
  int32_t current_ = 0;
  NetAddress dest_, orig_;
  uint16_t defaultZone_ = 1;
  std::string dateText_, timeText_;
  uint32_t textPos_ = kHeaderSize;
  uint32_t textLimit_ = kHeaderSize;
  bool textEnded_ = false;
  int mailKind_ = 0;
  std::string findName_, findAlias_;

  // The text reader's own window over the current message's text.
  static constexpr uint32_t kReadWindow = 255;
  uint8_t readWindow_[kReadWindow] = {};
  uint32_t readStart_ = 0, readCount_ = 0;
};

}  // namespace brim
