// The message area table: every area of the BBS's area index, numbered from
// 1 in index order, with its attribute tests and strings.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "util/date_format.h"

namespace brim {

struct Door;

struct AreaEntry {
  uint16_t overrideCount = 0;
  uint16_t heapSize = 0;
  uint16_t accessOfs = 0, pathOfs = 0, tagOfs = 0, descOfs = 0, originOfs = 0;
  uint16_t attributes = 0;
  util::NetAddress primaryAddress, secondaryAddress;
  uint16_t baseType = 0;
  uint16_t barricadeOfs = 0;
  std::vector<uint8_t> heap;  // the area's string heap
};

struct AreaTable {
  std::vector<AreaEntry> entries;  // entries[n - 1] is area n
  int Count() const { return static_cast<int>(entries.size()); }
};

}  // namespace brim
