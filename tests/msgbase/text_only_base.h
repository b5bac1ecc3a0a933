// A MessageBase that only has a text: exercises the common operations
// (the line reader above all) and stands in for a store where a test needs
// one that fails on purpose.
#pragma once

#include <string>
#include <utility>

#include "msgbase/message_base.h"

namespace brim::test {

class TextOnlyBase : public MessageBase {
 public:
  explicit TextOnlyBase(std::string text) : text_(std::move(text)) {}

  uint8_t NextTextChar() override {
    if (pos_ >= text_.size() || text_[pos_] == '\0') {
      ended_ = true;
      return 0;
    }
    return static_cast<uint8_t>(text_[pos_++]);
  }
  bool TextEnded() override { return ended_; }
  int32_t TextPosition() override { return static_cast<int32_t>(pos_); }
  void SetTextPosition(int32_t p) override { pos_ = static_cast<size_t>(p); }

  Error OpenBase() override { return {}; }
  Error CloseBase() override { return closeResult; }
  Error CreateBase(uint16_t, uint16_t) override { return {}; }
  bool BaseExists() override { return true; }
  bool LockBase() override { return true; }
  bool UnlockBase() override { return true; }
  void SetDestAddress(const NetAddress&) override {}
  void SetOrigAddress(const NetAddress&) override {}
  void SetFromName(std::string_view) override {}
  void SetToName(std::string_view) override {}
  void SetSubject(std::string_view) override {}
  void SetReplyTo(int32_t) override {}
  void SetNextReply(int32_t) override {}
  void SetDateText(std::string_view) override {}
  void SetTimeText(std::string_view) override {}
  void MarkLocal(bool) override {}
  void MarkReceived(bool) override {}
  void MarkPrivate(bool) override {}
  void MarkCrash(bool) override {}
  void MarkKillSent(bool) override {}
  void MarkSent(bool) override {}
  void MarkFileAttached(bool) override {}
  void MarkReceiptRequest(bool) override {}
  void MarkAuditRequest(bool) override {}
  void MarkIsReceipt(bool) override {}
  void MarkFileRequest(bool) override {}
  void AppendChar(uint8_t c) override { appended.push_back(static_cast<char>(c)); }
  Error CommitMessage() override { return {}; }
  std::string FromName() override { return {}; }
  std::string ToName() override { return {}; }
  std::string Subject() override { return {}; }
  uint16_t Cost() override { return 0; }
  std::string DateText() override { return {}; }
  std::string TimeText() override { return {}; }
  int32_t ReplyTo() override { return 0; }
  int32_t NextReply() override { return 0; }
  int32_t MessageNumber() override { return 0; }
  void OrigAddress(NetAddress&) override {}
  void DestAddress(NetAddress&) override {}
  bool TestLocal() override { return false; }
  bool TestCrash() override { return false; }
  bool TestKillSent() override { return false; }
  bool TestSent() override { return false; }
  bool TestFileAttached() override { return false; }
  bool TestReceiptRequest() override { return false; }
  bool TestAuditRequest() override { return false; }
  bool TestIsReceipt() override { return false; }
  bool TestFileRequest() override { return false; }
  bool TestReceived() override { return false; }
  bool TestPrivate() override { return false; }
  bool TestDeleted() override { return false; }
  bool TestEchoPending() override { return false; }
  int32_t Bookmark() override { return 0; }
  void GoToBookmark(int32_t) override {}
  void ReadHeader() override {}
  void RewindText() override {}
  void BeginNewMessage() override {}
  void SeekFrom(int32_t) override {}
  void SeekNext() override {}
  void SeekPrevious() override {}
  bool AtMessage() override { return false; }
  void FindAddressedFirst(std::string_view, std::string_view) override {}
  void FindAddressedNext() override {}
  bool AddressedFound() override { return false; }
  int32_t HighestNumber() override { return 0; }
  void SetMailKind(int) override {}
  void RewriteHeader() override {}
  void DeleteMessage() override {}
  int32_t MessageCount() override { return 0; }
  int32_t LastReadOf(int32_t) override { return 0; }
  void SetLastReadOf(int32_t, int32_t) override {}

  std::string appended;
  Error closeResult;

 private:
  std::string text_;
  size_t pos_ = 0;
  bool ended_ = false;
};

}  // namespace brim::test
