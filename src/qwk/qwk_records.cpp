/*
 * Builds the fixed 128-byte blocks of messages.dat and reads a message's packed text. Every block
 * starts as all blanks and fields are copied in at their offsets, so shorter values stay
 * blank-padded and longer ones are cut at their width.
 */
#include "qwk/qwk_records.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "msgbase/message_base.h"
#include "util/bytes.h"
#include "util/strings.h"

namespace brim {

namespace {

constexpr std::string_view kBanner =
    "Produced by Qmail...Copyright (c) 1987 by Sparkware.  All Rights Reserved";

QwkBlock BlankBlock() {
  QwkBlock b;
  b.fill(' ');
  return b;
}

void PutText(QwkBlock& b, size_t offset, size_t width, std::string_view text) {
  const size_t n = std::min(width, text.size());
  // No terminator is written and text past the width is dropped: a 30-character subject keeps only
  // its first 25 characters.
  std::copy_n(text.begin(), n, b.begin() + static_cast<std::ptrdiff_t>(offset));
}

}  // namespace

QwkBlock QwkBannerBlock() {
  QwkBlock b = BlankBlock();
  PutText(b, 0, qwk::kBlockSize, kBanner);
  return b;
}

QwkBlock EncodeQwkHeader(const QwkHeader& h) {
  QwkBlock b = BlankBlock();
  b[qwk::kStatus] = h.isPrivate ? '*' : ' ';
  PutText(b, qwk::kNumber, qwk::kNumberWidth, util::IntToStr(h.number));
  PutText(b, qwk::kDate, qwk::kDateWidth, h.date);
  PutText(b, qwk::kTime, qwk::kTimeWidth, h.time);
  PutText(b, qwk::kTo, qwk::kNameWidth, h.to);
  PutText(b, qwk::kFrom, qwk::kNameWidth, h.from);
  PutText(b, qwk::kSubject, qwk::kNameWidth, h.subject);
  PutText(b, qwk::kBlocks, qwk::kBlocksWidth, util::IntToStr(h.blocks));
  b[qwk::kActiveFlag] = qwk::kActive;
  util::PutU16(b, qwk::kConference, h.conference);
  return b;
}

uint32_t QwkBlockCount(size_t textLength) {
  // Text shorter than one block still counts as a whole block, and a leftover adds one more. For
  // example, 50 bytes gives 1 + 1 + 1 = 3 blocks, 128 gives 1 + 0 + 1 = 2, and 300 gives 2 + 1 + 1
  // = 4.
  const size_t whole = std::max<size_t>(textLength / qwk::kBlockSize, 1);
  const size_t partial = textLength % qwk::kBlockSize != 0 ? 1 : 0;
  return static_cast<uint32_t>(whole + partial + 1);
}

void ReadQwkText(MessageBase& base, std::string& text) {
  text.clear();
  base.RewindText();
  // The loop stops once the text reaches kTextMax, but the last line read can pass that limit, so
  // the text is cut back after the loop.
  while (!base.TextEnded() && text.size() < qwk::kTextMax) {
    const size_t start = text.size();
    base.AppendNextLine(qwk::kLineWidth, text);
    const std::string_view line = std::string_view(text).substr(start);
    // Once the text is used up the reader gives one empty line more; it
    // stands for nothing in the message. The control lines start at
    // SEEN-BY; a line that only mentions them is text.
    if ((line.empty() && base.TextEnded()) || line.starts_with("SEEN-BY:")) {
      text.resize(start);
      break;
    }
    // Each kept line gets the 0xE3 line end, so two 10-character lines pack to 22 bytes.
    text.push_back(static_cast<char>(qwk::kLineEnd));
  }
  if (text.size() > qwk::kTextMax) text.resize(qwk::kTextMax);
}

}  // namespace brim
