// MessageBase: the one interface through which the door reads and writes a
// message area, whatever its store. The operations keep their fixed order;
// the few with a common behaviour are implemented here, the rest by each
// store. Messages are addressed by a store-defined message number, and the
// object keeps a current message: seeking moves it, reading and rewriting
// act on it. No operation stops the door: failures come back as a bool or a
// 16-bit error number (0 = success) and leave the object usable.
//
// Texts are byte strings (code page 437). Lines of a message's text end with
// 0x0D; 0x0A and 0x8D carry no content; the first 0x00 ends the text; a line
// beginning with 0x01 is a control line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "util/date_format.h"
#include "util/error.h"

namespace brim {

using NetAddress = util::NetAddress;

// Attribute bits; the Fido attribute word and the Squish attribute double
// word use the same values. EchoPending and Deleted have no bit of their own.
enum class MessageFlag : uint32_t {
  Private = 0x0001,
  Crash = 0x0002,
  Received = 0x0004,
  Sent = 0x0008,
  FileAttached = 0x0010,
  KillSent = 0x0080,
  Local = 0x0100,
  FileRequest = 0x0800,
  ReceiptRequest = 0x1000,
  IsReceipt = 0x2000,
  AuditRequest = 0x4000,
};

constexpr uint32_t FlagBit(MessageFlag f) { return static_cast<uint32_t>(f); }

// Mail kinds for SetMailKind.
inline constexpr int kMailNetmail = 2;

class MessageBase {
 public:
  virtual ~MessageBase() = default;

  // Releases buffers and closes what is still open.
  virtual void Destroy() {}
  // Squish: base name; Fido: directory.
  virtual void SetBasePath(std::string_view /*path*/) {}
  virtual Error OpenBase() = 0;
  virtual Error CloseBase() = 0;
  virtual Error CreateBase(uint16_t maxMessages, uint16_t daysToKeep) = 0;
  virtual bool BaseExists() = 0;
  virtual bool LockBase() = 0;
  // Writes back what the lock protected, then releases it.
  virtual bool UnlockBase() = 0;

  // Header of the message being written.
  virtual void SetDestAddress(const NetAddress& a) = 0;
  virtual void SetOrigAddress(const NetAddress& a) = 0;
  virtual void SetFromName(std::string_view name) = 0;
  virtual void SetToName(std::string_view name) = 0;
  virtual void SetSubject(std::string_view subject) = 0;
  virtual void SetCost(uint16_t /*cost*/) {}
  virtual void SetReplyTo(int32_t number) = 0;
  virtual void SetNextReply(int32_t number) = 0;
  virtual void SetDateText(std::string_view mmddyy) = 0;
  virtual void SetTimeText(std::string_view hhmm) = 0;
  virtual void MarkLocal(bool on) = 0;
  virtual void MarkReceived(bool on) = 0;
  virtual void MarkPrivate(bool on) = 0;
  virtual void MarkCrash(bool on) = 0;
  virtual void MarkKillSent(bool on) = 0;
  virtual void MarkSent(bool on) = 0;
  virtual void MarkFileAttached(bool on) = 0;
  virtual void MarkReceiptRequest(bool on) = 0;
  virtual void MarkAuditRequest(bool on) = 0;
  virtual void MarkIsReceipt(bool on) = 0;
  virtual void MarkFileRequest(bool on) = 0;

  // Text of the message being written.
  virtual void AppendText(std::string_view text);  // AppendChar per byte
  virtual void AppendChar(uint8_t c) = 0;
  virtual void AppendLine(std::string_view text);  // text, then 0x0D
  // The caller includes the leading 0x01.
  virtual void AppendControlLine(std::string_view text);
  // Stores the new message and makes it the current one.
  virtual Error CommitMessage() = 0;

  // Text of the current message.
  virtual uint8_t NextTextChar() = 0;
  virtual bool TextEnded() = 0;
  // Appends the next bytes NextTextChar would give, until `max` were
  // appended or the text ends (which TextEnded then says).
  virtual void TakeText(std::string& out, size_t max);
  // Appends the next line, wrapped at `width` (see msgbase/wrapped_line.h),
  // to `out`: a packet writer builds a text without a string per line.
  virtual void AppendNextLine(uint16_t width, std::string& out);
  std::string ReadLine(uint16_t width) {
    std::string line;
    AppendNextLine(width, line);
    return line;
  }
  // The next line that is not a control line; an empty line stops it.
  virtual std::string ReadVisibleLine(uint16_t width);
  // Whether the last line ReadLine gave was cut at the width.
  virtual bool LastLineWrapped() { return lineWrap_ != 0; }

  // Header of the current message (after ReadHeader).
  virtual std::string FromName() = 0;
  virtual std::string ToName() = 0;
  virtual std::string Subject() = 0;
  virtual uint16_t Cost() = 0;
  virtual std::string DateText() = 0;  // MM-DD-YY
  virtual std::string TimeText() = 0;  // HH:MM (Fido) or HH:MM:SS (Squish)
  virtual int32_t ReplyTo() = 0;
  virtual int32_t NextReply() = 0;
  virtual int32_t FurtherReply() { return 0; }
  virtual void SetFurtherReply(int32_t /*number*/) {}
  virtual int32_t MessageNumber() = 0;
  virtual void OrigAddress(NetAddress& out) = 0;
  virtual void DestAddress(NetAddress& out) = 0;
  virtual bool TestLocal() = 0;
  virtual bool TestCrash() = 0;
  virtual bool TestKillSent() = 0;
  virtual bool TestSent() = 0;
  virtual bool TestFileAttached() = 0;
  virtual bool TestReceiptRequest() = 0;
  virtual bool TestAuditRequest() = 0;
  virtual bool TestIsReceipt() = 0;
  virtual bool TestFileRequest() = 0;
  virtual bool TestReceived() = 0;
  virtual bool TestPrivate() = 0;
  virtual bool TestDeleted() = 0;
  virtual bool TestEchoPending() = 0;

  // Moving through the base.
  virtual int32_t Bookmark() = 0;
  virtual void GoToBookmark(int32_t mark) = 0;
  virtual void ReadHeader() = 0;
  virtual void RewindText() = 0;
  virtual void BeginNewMessage() = 0;
  // Current message := the first whose number is at least n.
  virtual void SeekFrom(int32_t n) = 0;
  virtual void SeekNext() = 0;
  virtual void SeekPrevious() = 0;
  virtual bool AtMessage() = 0;
  // Messages not yet received addressed to either name (upper case).
  virtual void FindAddressedFirst(std::string_view name, std::string_view alias) = 0;
  virtual void FindAddressedNext() = 0;
  virtual bool AddressedFound() = 0;
  virtual int32_t HighestNumber() = 0;
  virtual void SetMailKind(int kind) = 0;
  virtual uint16_t SubAreaNumber() { return 0; }
  virtual void RewriteHeader() = 0;
  virtual void DeleteMessage() = 0;
  virtual void SetEchoPending(bool /*on*/) {}
  virtual int32_t MessageCount() = 0;
  virtual int32_t LastReadOf(int32_t user) = 0;
  virtual void SetLastReadOf(int32_t user, int32_t number) = 0;
  // The number shown to the caller.
  virtual int32_t DisplayNumber() { return MessageNumber(); }
  virtual int32_t TextPosition() { return 0; }
  virtual void SetTextPosition(int32_t /*position*/) {}
  // Number of the last existing message, 0 if none.
  virtual int32_t LastMessageNumber();

 protected:
  // 1 when the last line ReadLine gave did not end with 0x0D; RewindText
  // (and the Fido store's ReadHeader) clear it.
  uint8_t lineWrap_ = 0;
};

}  // namespace brim
