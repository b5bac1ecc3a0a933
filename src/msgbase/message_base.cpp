/*
 * Builds the MessageBase operations every store can share out of that store's own per-byte and
 * seek calls: text is appended a byte at a time, copied and wrapped by pulling bytes through
 * NextTextChar, and the last message is found with the store's seeks.
 */
#include "msgbase/message_base.h"

#include "msgbase/wrapped_line.h"

namespace brim {

void MessageBase::AppendText(std::string_view text) {
  for (char c : text) AppendChar(static_cast<uint8_t>(c));
}

void MessageBase::AppendLine(std::string_view text) {
  AppendText(text);
  AppendChar(0x0D);
}

void MessageBase::AppendControlLine(std::string_view text) { AppendLine(text); }

namespace {

// The store's own per-byte operations, for any store.
struct VirtualCursor {
  MessageBase& base;
  uint8_t Next() { return base.NextTextChar(); }
  bool Ended() { return base.TextEnded(); }
  int32_t Position() { return base.TextPosition(); }
  void SetPosition(int32_t p) { base.SetTextPosition(p); }
};

}  // namespace

void MessageBase::TakeText(std::string& out, size_t max) {
  for (size_t n = 0; n < max; ++n) {
    const uint8_t c = NextTextChar();
    // The end is tested after each read, so the 0 that NextTextChar gives at the end is never
    // appended.
    if (TextEnded()) return;
    out.push_back(static_cast<char>(c));
  }
}

void MessageBase::AppendNextLine(uint16_t width, std::string& out) {
  VirtualCursor text{*this};
  ReadWrappedLine(text, width, lineWrap_, out);
}

std::string MessageBase::ReadVisibleLine(uint16_t width) {
  std::string line = ReadLine(width);
  while (!line.empty() && static_cast<uint8_t>(line[0]) == 0x01 && !TextEnded())
    line = ReadLine(width);
  return line;
}

int32_t MessageBase::LastMessageNumber() {
  SeekFrom(HighestNumber());
  // With no message at the highest number, the one before it is the last; with none at all, 0.
  if (!AtMessage()) SeekPrevious();
  return AtMessage() ? MessageNumber() : 0;
}

}  // namespace brim
