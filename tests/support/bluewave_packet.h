// Reads the files of a Blue Wave packet for tests, by the record layouts
// alone (offsets written out here, not taken from the writer): the ".fti"
// message headers, the ".mix" area index, the ".inf" area list, and the
// texts of ".dat". Text fields come back up to their first NUL; every byte
// after it must be zero.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/le_fields.h"

namespace brim::test {

struct BwFti {
  std::string from, to, subject, date;
  uint16_t number = 0, replyTo = 0, nextReply = 0;
  uint32_t offset = 0, length = 0;
  uint16_t flags = 0, zone = 0, net = 0, node = 0;
};

struct BwMix {
  std::string area;
  uint16_t total = 0, personal = 0;
  uint32_t ftiOffset = 0;
};

struct BwInfArea {
  std::string number, tag, title;
  uint16_t flags = 0;
  uint8_t network = 0;
};

// A zero-filled text field: its text, with the test failing when anything
// but zeros follows the first NUL.
inline std::string BwText(const std::string& s, size_t off, size_t width) {
  const std::string field = s.substr(off, width);
  const size_t end = field.find('\0');
  if (end == std::string::npos) return field;
  EXPECT_EQ(field.substr(end), std::string(width - end, '\0')) << "field at " << off;
  return field.substr(0, end);
}

inline std::vector<BwFti> ReadFti(const std::string& file) {
  EXPECT_EQ(file.size() % 186, 0u);
  std::vector<BwFti> out;
  for (size_t at = 0; at + 186 <= file.size(); at += 186) {
    const std::string r = file.substr(at, 186);
    BwFti h;
    h.from = BwText(r, 0, 36);
    h.to = BwText(r, 36, 36);
    h.subject = BwText(r, 72, 72);
    h.date = BwText(r, 144, 20);
    h.number = U16At(r, 164);
    h.replyTo = U16At(r, 166);
    h.nextReply = U16At(r, 168);
    h.offset = U32At(r, 170);
    h.length = U32At(r, 174);
    h.flags = U16At(r, 178);
    h.zone = U16At(r, 180);
    h.net = U16At(r, 182);
    h.node = U16At(r, 184);
    out.push_back(h);
  }
  return out;
}

inline std::vector<BwMix> ReadMix(const std::string& file) {
  EXPECT_EQ(file.size() % 14, 0u);
  std::vector<BwMix> out;
  for (size_t at = 0; at + 14 <= file.size(); at += 14) {
    const std::string r = file.substr(at, 14);
    out.push_back({BwText(r, 0, 6), U16At(r, 6), U16At(r, 8), U32At(r, 10)});
  }
  return out;
}

inline std::vector<BwInfArea> ReadInfAreas(const std::string& file) {
  std::vector<BwInfArea> out;
  if (file.size() < 1230) {
    ADD_FAILURE() << ".inf of " << file.size() << " bytes";
    return out;
  }
  EXPECT_EQ((file.size() - 1230) % 80, 0u);
  for (size_t at = 1230; at + 80 <= file.size(); at += 80) {
    const std::string r = file.substr(at, 80);
    out.push_back({BwText(r, 0, 6), BwText(r, 6, 21), BwText(r, 27, 50), U16At(r, 77),
                   static_cast<uint8_t>(r[79])});
  }
  return out;
}

// The text of a message in ".dat": after the blank its header points at.
inline std::string DatText(const std::string& dat, const BwFti& h) {
  if (size_t{h.offset} + 1 + h.length > dat.size()) {
    ADD_FAILURE() << "text at " << h.offset << " of " << h.length << " bytes runs past .dat";
    return {};
  }
  EXPECT_EQ(dat[h.offset], ' ');
  return dat.substr(size_t{h.offset} + 1, h.length);
}

}  // namespace brim::test
