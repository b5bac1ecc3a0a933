#include "msgbase/message_base.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace brim {
namespace {

// A store that only has a text: exercises the common line reader through
// NextTextChar, TextEnded, TextPosition and SetTextPosition.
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

  uint16_t OpenBase() override { return 0; }
  uint16_t CloseBase() override { return 0; }
  uint16_t CreateBase(uint16_t, uint16_t) override { return 0; }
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
  uint16_t CommitMessage() override { return 0; }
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

 private:
  std::string text_;
  size_t pos_ = 0;
  bool ended_ = false;
};

struct Line {
  std::string text;
  bool wrapped;
};

struct ReaderCase {
  const char* name;
  std::string text;
  uint16_t width;
  std::vector<Line> lines;  // then an empty line, after which the text has ended
};

class LineReaderTest : public ::testing::TestWithParam<ReaderCase> {};

TEST_P(LineReaderTest, ReadsLinesInOrder) {
  const ReaderCase& c = GetParam();
  TextOnlyBase base(c.text);
  for (size_t i = 0; i < c.lines.size(); ++i) {
    SCOPED_TRACE("line " + std::to_string(i + 1));
    EXPECT_EQ(base.ReadLine(c.width), c.lines[i].text);
    EXPECT_EQ(base.LastLineWrapped(), c.lines[i].wrapped);
  }
  EXPECT_EQ(base.ReadLine(c.width), "");
  EXPECT_TRUE(base.TextEnded());
}

INSTANTIATE_TEST_SUITE_P(
    EdgeCases, LineReaderTest,
    ::testing::Values(
        // The width is tested before the carriage return is looked at.
        ReaderCase{"ExactWidthNoSpace", "abcde\rxyz\r", 5,
                   {{"abcde", true}, {"", false}, {"xyz", false}}},
        ReaderCase{"ExactWidthWithSpace", "ab cd\rxyz\r", 5,
                   {{"ab ", true}, {"cd", false}, {"xyz", false}}},
        ReaderCase{"LongerCutAfterLastSpace", "one two three four\r", 11,
                   {{"one two ", true}, {"three four", false}}},
        ReaderCase{"LongerWithoutSpace", "abcdefghij\r", 4,
                   {{"abcd", true}, {"efgh", true}, {"ij", false}}},
        ReaderCase{"LineFeedsAndSoftReturnsDropped", "ab\x8d\ncd\r\nef\r", 78,
                   {{"abcd", false}, {"ef", false}}},
        ReaderCase{"LastLineWithoutReturn", "first\rlast", 78,
                   {{"first", false}, {"last", true}}},
        ReaderCase{"NulEndsText", std::string("one\rtwo\0three\r", 14), 78,
                   {{"one", false}, {"two", true}}},
        // At most one leading space of a continuation line is dropped.
        ReaderCase{"ContinuationWithTwoSpaces", "abcde  fgh\r", 5,
                   {{"abcde", true}, {" fgh", false}}},
        ReaderCase{"LeadingSpaceKeptAfterReturn", "ab\r  cd\r", 78,
                   {{"ab", false}, {"  cd", false}}},
        ReaderCase{"EmptyText", "", 78, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LineReaderTest, ReturnedLineHoldsAtMost255Bytes) {
  TextOnlyBase base(std::string(300, 'x') + "\r");
  EXPECT_EQ(base.ReadLine(400).size(), 255u);
  EXPECT_EQ(base.ReadLine(400), std::string(45, 'x'));
}

TEST(LineReaderTest, VisibleLineSkipsControlLinesButStopsAtEmptyLine) {
  TextOnlyBase base("\x01MSGID: 1:2/3 1\r\x01PID: x\r\rbody\r");
  EXPECT_EQ(base.ReadVisibleLine(78), "");
  EXPECT_EQ(base.ReadVisibleLine(78), "body");

  TextOnlyBase direct("\x01INTL 1:2/3 1:2/4\rhello\r");
  EXPECT_EQ(direct.ReadVisibleLine(78), "hello");
}

TEST(LineReaderTest, AppendLineAndControlLineEndWithReturn) {
  TextOnlyBase base("");
  base.AppendText("ab");
  base.AppendLine("cd");
  base.AppendControlLine("\x01PID: x");
  EXPECT_EQ(base.appended, "abcd\r\x01PID: x\r");
}

}  // namespace
}  // namespace brim
