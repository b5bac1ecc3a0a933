// Checks a Squish base from its raw files, independently of the store: the
// header's counts, both chains (links both ways, frame types, no loops),
// the index against the message chain, identifiers increasing, frames
// inside the file and not overlapping. Returns the problems found.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "squish_fixture.h"

namespace brim::test {

// Returns an empty vector for a sound base. A data file shorter than 256 bytes gives one problem
// and no further checks. The header is read at these offsets: count at 4, next identifier at 20,
// message chain head and tail at 104 and 108, free chain head and tail at 112 and 116, end
// position at 120 and frame header size at 130.
inline std::vector<std::string> CheckSquishBase(const std::string& sqd, const std::string& sqi) {
  std::vector<std::string> problems;
  auto fail = [&](std::string p) { problems.push_back(std::move(p)); };
  if (sqd.size() < 256) return {"data file shorter than its header"};
  const uint32_t count = U32At(sqd, 4);
  const uint32_t nextId = U32At(sqd, 20);
  const uint32_t end = U32At(sqd, 120);
  const uint32_t frameSize = U16At(sqd, 130);
  // Each index record takes 12 bytes, so a count of 3 needs exactly 36. Widening to size_t keeps
  // the product from wrapping.
  if (sqi.size() != size_t{count} * 12) fail("index records differ from the message count");
  if (end > sqd.size()) fail("end position beyond the file");

  std::map<uint32_t, uint32_t> extents;  // frame position -> end of frame
  // Follows each frame's next link at +4 from first until it reaches 0. The previous link at +8
  // must name the frame before it, or 0 for the head. Returns the frame positions in chain order.
  auto walk = [&](uint32_t first, uint32_t last, uint16_t type, const char* chain) {
    std::vector<uint32_t> frames;
    std::set<uint32_t> seen;
    uint32_t prev = 0;
    for (uint32_t p = first; p != 0;) {
      // A position seen before means the chain loops, so the walk stops instead of circling
      // forever.
      if (!seen.insert(p).second) {
        fail(std::string(chain) + " chain loops");
        break;
      }
      // A frame header inside the base header or running past the file is not read, and its links
      // are not followed.
      if (p < 256 || size_t{p} + frameSize > sqd.size()) {
        fail(std::string(chain) + " frame outside the file");
        break;
      }
      if (U16At(sqd, p + 24) != type) fail(std::string(chain) + " frame of the wrong type");
      if (U32At(sqd, p + 8) != prev) fail(std::string(chain) + " previous link broken");
      // The frame header size plus the frame length at +12 gives the end. For example, a frame at
      // 256 with a 28-byte header and length 242 ends at 526.
      const uint32_t frameEnd = p + frameSize + U32At(sqd, p + 12);
      if (frameEnd > end) fail(std::string(chain) + " frame beyond the end position");
      if (U32At(sqd, p + 16) > U32At(sqd, p + 12)) fail("message longer than its frame");
      // Both walks fill the same map, so the overlap check below covers message and free frames
      // together.
      extents[p] = frameEnd;
      frames.push_back(p);
      prev = p;
      p = U32At(sqd, p + 4);
    }
    // On a normal finish, prev is the chain's final frame, and an empty chain must have 0 as its
    // last frame.
    if (prev != last) fail(std::string(chain) + " chain does not end at its last frame");
    return frames;
  };
  const auto messages = walk(U32At(sqd, 104), U32At(sqd, 108), 0, "message");
  walk(U32At(sqd, 112), U32At(sqd, 116), 1, "free");
  if (messages.size() != count) fail("message chain length differs from the count");

  uint32_t lastEnd = 0;
  // The map yields frames in ascending position, so each must start at or after the previous
  // frame's end.
  for (const auto& [start, stop] : extents) {
    if (start < lastEnd) fail("frames overlap");
    lastEnd = stop;
  }

  std::set<uint32_t> chained(messages.begin(), messages.end());
  uint32_t lastId = 0;
  // A trailing partial record is skipped here; its size was already reported above.
  for (size_t i = 0; i + 12 <= sqi.size(); i += 12) {
    if (!chained.count(U32At(sqi, i))) fail("index record names no message frame");
    const uint32_t id = U32At(sqi, i + 4);
    // lastId starts at 0, so the first identifier must be at least 1.
    if (id <= lastId) fail("identifiers not increasing");
    if (id >= nextId) fail("identifier not below the next identifier");
    lastId = id;
  }
  return problems;
}

}  // namespace brim::test
