#include "bbs/edit_field.h"

#include <gtest/gtest.h>

#include <string>

#include "door/caller_io.h"
#include "door/runtime_fixture.h"
#include "platform/console.h"

namespace brim::test {
namespace {

const std::string B = "\xB0";

std::string Fill(size_t n) {
  std::string s;
  for (size_t i = 0; i < n; ++i) s += B;
  return s;
}

// Edits `start` in a field of `max` at the top left with the keys given.
// After Enter the field shows the answer alone: its shading is blanked and
// the cursor stands after the field.
struct Edit {
  std::string start;
  uint8_t max;
  std::string keys;
  std::string result;
};

TEST(EditField, KeysEditTheTextAndTheField) {
  const Edit cases[] = {
      {"", 5, "\r", ""},
      {"ab", 5, "\r", "ab"},
      {"abcdef", 4, "\r", "abcd"},  // cut to the field
      {"", 5, "12\b3\r", "13"},
      {"", 3, "\b\b1\r", "1"},  // nothing before the cursor
      {"abc", 5, "\b\b\b\b\r", ""},
      {"abc", 5, "\x1b" "x\r", "x"},
      {"", 3, "\x1b\x1b" "7\r", "7"},  // ESC on nothing
      {"", 3, "12345\r", "123"},  // a full field refuses
      {"12", 3, "\b4\r", "14"},
      // 32 to 134 are characters; other keys change nothing
      {"", 6, " \x86\x87\x1f\xff\x7f\r", " \x86"},
  };
  for (const auto& c : cases) {
    TestDoor t;
    StartCall(t);
    t.console.PushKeys(c.keys);
    std::string text = c.start;
    EditField(t.door.term, text, c.max);
    EXPECT_EQ(text, c.result) << c.start << " / " << c.keys;
    const std::string shown = c.result + std::string(c.max - c.result.size(), ' ');
    EXPECT_EQ(ScreenText(t, 1, 1, c.max + 1), shown + " ") << c.start << " / " << c.keys;
    EXPECT_EQ(t.door.term.screen.WhereX(), c.max + 1) << c.start << " / " << c.keys;
  }
}

TEST(EditField, CursorKeysAreIgnored) {
  TestDoor t;
  StartCall(t);
  t.console.PushKeys("ab");
  t.console.PushExtended(platform::scan::kLeft);
  t.console.PushExtended(platform::scan::kHome);
  t.console.PushKeys("c\r");
  std::string text;
  EditField(t.door.term, text, 5);
  EXPECT_EQ(text, "abc");
  EXPECT_EQ(ScreenText(t, 1, 1, 5), "abc  ");
}

TEST(EditField, CallerSeesTheFieldAndItsEdits) {
  TestDoor t;
  SocketPair& caller = t.ConnectCaller();
  StartCall(t);
  // A remote DEL is an editing key, not a character.
  caller.Send("ab\x7f\bc\r");
  std::string text;
  EditField(t.door.term, text, 4);
  EXPECT_EQ(text, "ac");
  FlushOutput(t.door.term);
  EXPECT_EQ(caller.Receive(), Fill(4) + "\x1b[4Dab\x1b[D" + B + "\x1b[Dc  ");
}

}  // namespace
}  // namespace brim::test
