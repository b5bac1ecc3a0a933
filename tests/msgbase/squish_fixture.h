// A Squish base named "area" in a test door's directory, with helpers to
// post messages, read them back and look at the raw files.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "msgbase/squish_base.h"
#include "sample_bbs/sample_bbs.h"
#include "support/le_fields.h"
#include "support/test_door.h"

namespace brim::test {

struct PostArgs {
  std::string to = "Bob";
  std::string text = "Hello\r";
  std::string from = "Sysop";
  std::string subject = "Hi";
  std::string date = "03-05-00";
  std::string time = "12:34";
};

inline Error PostMessage(SquishBase& b, const PostArgs& a = {}) {
  b.BeginNewMessage();
  sample::FillNewMessage(
      b, {.from = a.from, .to = a.to, .subject = a.subject, .date = a.date, .time = a.time, .text = a.text});
  return b.CommitMessage();
}

// The current message's text as NextTextChar gives it.
inline std::string ReadText(SquishBase& b) {
  b.RewindText();
  std::string s;
  while (true) {
    uint8_t c = b.NextTextChar();
    if (b.TextEnded()) break;
    s.push_back(static_cast<char>(c));
  }
  return s;
}

// Identifiers of every message, in index order, from a fresh walk.
inline std::vector<int32_t> MessageNumbers(SquishBase& b) {
  std::vector<int32_t> ids;
  for (b.SeekFrom(0); b.AtMessage(); b.SeekNext()) ids.push_back(b.MessageNumber());
  return ids;
}

class SquishFixture : public ::testing::Test {
 protected:
  void CreateBase(uint16_t maxMessages = 0, uint16_t days = 0) {
    SquishBase b(t.door.store);
    b.SetBasePath("area");
    ASSERT_EQ(b.CreateBase(maxMessages, days), Error{});
  }
  void OpenBase() {
    base = std::make_unique<SquishBase>(t.door.store);
    base->SetBasePath("area");
    ASSERT_EQ(base->OpenBase(), Error{});
  }
  void CreateAndOpen(uint16_t maxMessages = 0) {
    CreateBase(maxMessages);
    OpenBase();
  }
  Error Post(const PostArgs& a) { return Post(*base, a); }
  Error Post(const std::string& to, const std::string& text) {
    PostArgs a;
    a.to = to;
    a.text = text;
    return Post(a);
  }
  static Error Post(SquishBase& b, const PostArgs& a) { return PostMessage(b, a); }
  static std::string Text(SquishBase& b) { return ReadText(b); }
  static std::vector<int32_t> Numbers(SquishBase& b) { return MessageNumbers(b); }
  std::string Sqd() const { return t.dir.Read("area.SQD"); }
  std::string Sqi() const { return t.dir.Read("area.SQI"); }

  TestDoor t;
  std::unique_ptr<SquishBase> base;
};

}  // namespace brim::test
