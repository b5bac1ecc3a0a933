#include "msgbase/message_base.h"

#include "util/strings.h"

namespace brim {

void MessageBase::AppendText(std::string_view text) {
  for (char c : text) AppendChar(static_cast<uint8_t>(c));
}

void MessageBase::AppendLine(std::string_view text) {
  AppendText(text);
  AppendChar(0x0D);
}

void MessageBase::AppendControlLine(std::string_view text) { AppendLine(text); }

// The width is tested before the byte is looked at, so a line of exactly
// `width` bytes before its carriage return comes back as wrapped and the
// carriage return makes an empty line of its own. Readers of the packets
// written from these lines rely on that.
std::string MessageBase::ReadLine(uint16_t width) {
  std::string line;
  if (TextEnded()) return line;
  // A returned line holds at most 255 bytes; a wider request wraps there
  // instead of losing the rest.
  const size_t w = width < util::kMaxText ? width : util::kMaxText;
  bool continuation = lineWrap_ != 0;
  lineWrap_ = 1;
  size_t cut = 0;
  int32_t afterSpace = TextPosition();
  int32_t pending = TextPosition();
  bool carriageReturn = false;
  uint8_t c = NextTextChar();
  while (!carriageReturn && line.size() < w && !TextEnded()) {
    if (c == 0x00 || c == 0x0A || c == 0x8D) {
      // no content
    } else if (c == 0x0D) {
      carriageReturn = true;
      lineWrap_ = 0;
    } else if (c == ' ') {
      if (line.empty() && continuation) {
        continuation = false;  // at most one leading space is dropped
      } else {
        line.push_back(' ');
        cut = line.size();
        afterSpace = TextPosition();
      }
    } else {
      line.push_back(static_cast<char>(c));
    }
    if (!carriageReturn) {
      pending = TextPosition();
      c = NextTextChar();
    }
  }
  if (carriageReturn || TextEnded()) return line;
  if (cut == 0) {
    SetTextPosition(pending);
    return line;
  }
  SetTextPosition(afterSpace);
  line.resize(cut);  // ends with the space
  return line;
}

std::string MessageBase::ReadVisibleLine(uint16_t width) {
  std::string line = ReadLine(width);
  while (!line.empty() && static_cast<uint8_t>(line[0]) == 0x01 && !TextEnded())
    line = ReadLine(width);
  return line;
}

int32_t MessageBase::LastMessageNumber() {
  SeekFrom(HighestNumber());
  if (!AtMessage()) SeekPrevious();
  return AtMessage() ? MessageNumber() : 0;
}

}  // namespace brim
