// One line of a message's text, wrapped at a width: the one algorithm every
// store's ReadLine runs, over a cursor the store provides. Any store can
// offer its virtual per-byte operations; Squish offers its text buffer, so
// that packing a large base costs no call per byte.
//
// A Cursor has: uint8_t Next() (the next byte, or 0 and ended), bool Ended(),
// int32_t Position() and void SetPosition(int32_t). A cursor over a buffer
// may also offer TextRun CopyRun(char* out, size_t max): it copies the bytes
// that follow for as long as IsTextRunByte takes them, at most `max`, and
// moves past them, so that the words and blanks of a line cost no trip
// through the loop per byte.
#pragma once

#include <cstdint>
#include <string>

#include "msgbase/text_run.h"
#include "util/strings.h"

namespace brim {

// The width is tested before the byte is looked at, so a line of exactly
// `width` bytes before its carriage return comes back as wrapped and the
// carriage return makes an empty line of its own. Readers of the packets
// written from these lines rely on that. `lineWrap` is 1 while the last
// line was cut at the width.
// The line is appended to `out`; its bytes gather in a local array first,
// which keeps the loop free of string bookkeeping.
template <typename Cursor>
void ReadWrappedLine(Cursor& text, uint16_t width, uint8_t& lineWrap, std::string& out) {
  if (text.Ended()) return;
  // A returned line holds at most 255 bytes; a wider request wraps there
  // instead of losing the rest.
  const size_t w = width < util::kMaxText ? width : util::kMaxText;
  char bytes[util::kMaxText];
  size_t size = 0;
  bool continuation = lineWrap != 0;
  lineWrap = 1;
  size_t cut = 0;
  int32_t afterSpace = text.Position();
  int32_t pending = text.Position();
  bool carriageReturn = false;
  // Once the line holds a byte, no blank is dropped: what follows up to the
  // next special byte goes in as one run.
  auto copyRun = [&] {
    if constexpr (requires { text.CopyRun(bytes, size_t{}); }) {
      const int32_t start = text.Position();
      const TextRun run = text.CopyRun(bytes + size, w - size);
      if (run.lastBlank) {
        cut = size + *run.lastBlank + 1;
        afterSpace = start + static_cast<int32_t>(*run.lastBlank) + 1;
      }
      size += run.count;
    }
  };
  uint8_t c = text.Next();
  while (!carriageReturn && size < w && !text.Ended()) {
    if (c == 0x00 || c == 0x0A || c == 0x8D) {
      // no content
    } else if (c == 0x0D) {
      carriageReturn = true;
      lineWrap = 0;
    } else if (c == ' ') {
      if (size == 0 && continuation) {
        continuation = false;  // at most one leading space is dropped
      } else {
        bytes[size++] = ' ';
        cut = size;
        afterSpace = text.Position();
        copyRun();
      }
    } else {
      bytes[size++] = static_cast<char>(c);
      copyRun();
    }
    if (!carriageReturn) {
      pending = text.Position();
      c = text.Next();
    }
  }
  if (!carriageReturn && !text.Ended()) {
    if (cut == 0) {
      text.SetPosition(pending);
    } else {
      text.SetPosition(afterSpace);
      size = cut;  // ends with the space
    }
  }
  out.append(bytes, size);
}

}  // namespace brim
