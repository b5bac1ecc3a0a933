// One line of a message's text, wrapped at a width: the one algorithm every
// store's ReadLine runs, over a cursor the store provides. Any store can
// offer its virtual per-byte operations; Squish offers its text buffer, so
// that packing a large base costs no call per byte.
//
// A Cursor has: uint8_t Next() (the next byte, or 0 and ended), bool Ended(),
// int32_t Position() and void SetPosition(int32_t).
#pragma once

#include <cstdint>
#include <string>

#include "util/strings.h"

namespace brim {

// The width is tested before the byte is looked at, so a line of exactly
// `width` bytes before its carriage return comes back as wrapped and the
// carriage return makes an empty line of its own. Readers of the packets
// written from these lines rely on that. `lineWrap` is 1 while the last
// line was cut at the width.
template <typename Cursor>
std::string ReadWrappedLine(Cursor& text, uint16_t width, uint8_t& lineWrap) {
  std::string line;
  if (text.Ended()) return line;
  // A returned line holds at most 255 bytes; a wider request wraps there
  // instead of losing the rest.
  const size_t w = width < util::kMaxText ? width : util::kMaxText;
  bool continuation = lineWrap != 0;
  lineWrap = 1;
  size_t cut = 0;
  int32_t afterSpace = text.Position();
  int32_t pending = text.Position();
  bool carriageReturn = false;
  uint8_t c = text.Next();
  while (!carriageReturn && line.size() < w && !text.Ended()) {
    if (c == 0x00 || c == 0x0A || c == 0x8D) {
      // no content
    } else if (c == 0x0D) {
      carriageReturn = true;
      lineWrap = 0;
    } else if (c == ' ') {
      if (line.empty() && continuation) {
        continuation = false;  // at most one leading space is dropped
      } else {
        line.push_back(' ');
        cut = line.size();
        afterSpace = text.Position();
      }
    } else {
      line.push_back(static_cast<char>(c));
    }
    if (!carriageReturn) {
      pending = text.Position();
      c = text.Next();
    }
  }
  if (carriageReturn || text.Ended()) return line;
  if (cut == 0) {
    text.SetPosition(pending);
    return line;
  }
  text.SetPosition(afterSpace);
  line.resize(cut);  // ends with the space
  return line;
}

}  // namespace brim
