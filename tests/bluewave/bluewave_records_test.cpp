/*
 * Checks byte for byte how the record encoders lay out the Blue Wave control file header, the area
 * records, the index records and the message headers. Each test fills a struct and encodes it. The
 * returned byte array is turned into a string and compared with an expected image, built by
 * overwriting a zero-filled string of the record's length. Multi-byte numbers are expected low
 * byte first, and text that is too long is cut to its field's width with no terminator.
 */
#include "bluewave/bluewave_records.h"

#include <gtest/gtest.h>

#include <string>

namespace brim {
namespace {

// Writes `bytes` into the fixture at `offset`.
void Put(std::string& s, size_t offset, const std::string& bytes) {
  // Replaces exactly bytes.size() bytes, so the image keeps the length it was made with as long as
  // offset plus size stays inside it.
  s.replace(offset, bytes.size(), bytes);
}

// Turns an encoded record into a string, so a mismatch prints as text and compares directly with
// an expected image.
template <size_t N>
std::string AsString(const std::array<uint8_t, N>& b) {
  return std::string(b.begin(), b.end());
}

TEST(BlueWaveRecords, InfHeaderByteForByte) {
  InfHeader h;
  h.readerFiles = {"WELCOME", "NEWS.TXT", "", "FILES.LST", ""};
  h.loginName = "Joe Caller";
  h.aliasName = "Joe";
  h.zone = 1;
  h.net = 234;
  h.node = 5;
  h.sysop = "Sy Sop";
  h.controlFlags = 0x0003;
  h.systemName = "Brim BBS";
  h.maxFreqs = 0x2A;
  h.netmailFlags = 0x1A92;
  h.packetId = "BRIMTEST";

  // The header is 1230 bytes, and every byte not Put below must stay zero. Numbers go low byte
  // first: net 234 is 0xEA and is written EA 00, and netmailFlags 0x1A92 becomes 92 1A.
  std::string want(1230, '\0');
  Put(want, 0, "\x03");
  Put(want, 1, "WELCOME");
  Put(want, 14, "NEWS.TXT");
  Put(want, 40, "FILES.LST");
  Put(want, 76, "Joe Caller");
  Put(want, 119, "Joe");
  Put(want, 184, std::string("\x01\x00\xEA\x00\x05\x00\x00\x00", 8));
  Put(want, 192, "Sy Sop");
  Put(want, 233, std::string("\x03\x00", 2));
  Put(want, 235, "Brim BBS");
  Put(want, 300, "\x2A");
  Put(want, 969, "\x92\x1A");
  Put(want, 976, std::string("\xCE\x04\x50\x00\x0E\x00\xBA\x00", 8));
  Put(want, 984, "\x01\x23\x23");
  Put(want, 987, "BRIMTEST");
  Put(want, 996, "\x01");
  Put(want, 1000, "\xD0\x07");
  EXPECT_EQ(AsString(EncodeInfHeader(h)), want);
}

TEST(BlueWaveRecords, InfHeaderValuesStopAtTheirFields) {
  InfHeader h;
  // Each reader file slot is 13 bytes from offset 1, so a 20-character name keeps 13 and the five
  // slots end at 66.
  h.readerFiles = {std::string(20, 'A'), std::string(20, 'B'), std::string(20, 'C'),
                   std::string(20, 'D'), std::string(20, 'E')};
  h.loginName = std::string(50, 'n');
  h.aliasName = std::string(50, 'a');
  h.sysop = std::string(50, 's');
  h.controlFlags = 0x0001;
  h.systemName = std::string(80, 'y');
  h.maxFreqs = 7;
  h.packetId = "LONGROOTNAME";
  const std::string got = AsString(EncodeInfHeader(h));

  EXPECT_EQ(got.substr(1, 65), std::string(13, 'A') + std::string(13, 'B') + std::string(13, 'C') +
                                   std::string(13, 'D') + std::string(13, 'E'));
  EXPECT_EQ(got.substr(66, 10), std::string(10, '\0'));
  // The login name and the alias each keep 43 bytes, from 76 and from 119, with no terminator
  // between them.
  EXPECT_EQ(got.substr(76, 86), std::string(43, 'n') + std::string(43, 'a'));
  EXPECT_EQ(got.substr(162, 22), std::string(22, '\0'));
  EXPECT_EQ(got.substr(192, 41), std::string(41, 's'));
  EXPECT_EQ(got.substr(233, 2), std::string("\x01\x00", 2));
  EXPECT_EQ(got.substr(235, 65), std::string(65, 'y'));
  EXPECT_EQ(got[300], '\x07');
  EXPECT_EQ(got.substr(301, 668), std::string(668, '\0'));
  // The packet id field holds nine bytes, 987 to 995, so LONGROOTNAME keeps LONGROOTN, and byte
  // 996 holds the same 0x01 as in the full header test.
  EXPECT_EQ(got.substr(987, 10), "LONGROOTN\x01");
}

TEST(BlueWaveRecords, InfAreaRecords) {
  struct Case {
    InfArea area;
    std::string want;  // 80 bytes
  };
  // Builds an 80-byte area record: the number as text at 0, the tag at 6, the title at 27 and, at
  // 77, the flags low byte first and then the network byte.
  auto record = [](const std::string& number, const std::string& tag, const std::string& title,
                   const std::string& tail) {
    std::string r(80, '\0');
    Put(r, 0, number);
    Put(r, 6, tag);
    Put(r, 27, title);
    Put(r, 77, tail);
    return r;
  };
  const std::vector<Case> cases = {
      {{1, "LOCAL", "Local chat", 0x0021, 0}, record("1", "LOCAL", "Local chat", std::string("\x21\x00\x00", 3))},
      {{12345, "UUCP", "Internet mail", 0x0871, 1},
       record("12345", "UUCP", "Internet mail", std::string("\x71\x08\x01", 3))},
      // A tag of 25 keeps 21, a description of 60 keeps 45.
      {{7, std::string(25, 'T'), std::string(60, 'd'), 0x0029, 0},
       record("7", std::string(21, 'T'), std::string(45, 'd'), std::string("\x29\x00\x00", 3))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.area.number);
    EXPECT_EQ(AsString(EncodeInfArea(c.area)), c.want);
  }
}

TEST(BlueWaveRecords, MixRecord) {
  // A 14-byte index record: the area number as text in six bytes, then the total, the personal
  // count and the 32-bit offset, all low byte first; 300 is 0x012C, written 2C 01.
  EXPECT_EQ(AsString(EncodeMix({42, 300, 0x0102, 0x00010203})),
            std::string("42\0\0\0\0\x2C\x01\x02\x01\x03\x02\x01\x00", 14));
  // A six-digit number fills its whole text field, leaving no room for a terminator.
  EXPECT_EQ(AsString(EncodeMix({123456, 0, 0, 0})), std::string("123456\0\0\0\0\0\0\0\0", 14));
}

TEST(BlueWaveRecords, FtiRecordByteForByte) {
  FtiRecord r;
  r.from = "Jane Caller";
  r.to = "Joe Caller";
  r.subject = "Your mail";
  r.date = "03-01-00 18:40:00";
  r.number = 0x1234;
  r.replyTo = 7;
  r.nextReply = 0xFFFF;
  r.datOffset = 0x01020304;
  r.length = 0x0A0B;
  r.flags = 0x0111;
  r.zone = 2;
  r.net = 345;
  r.node = 6;

  // A 186-byte header: from and to take 36 bytes each, the subject 72 and the date 20. The numbers
  // start at 164: a length of 0x0A0B becomes 0B 0A 00 00 as a 32-bit value, and net 345 (0x0159)
  // becomes 59 01.
  std::string want(186, '\0');
  Put(want, 0, "Jane Caller");
  Put(want, 36, "Joe Caller");
  Put(want, 72, "Your mail");
  Put(want, 144, "03-01-00 18:40:00");
  Put(want, 164, std::string("\x34\x12\x07\x00\xFF\xFF\x04\x03\x02\x01\x0B\x0A\x00\x00\x11\x01"
                             "\x02\x00\x59\x01\x06\x00",
                             22));
  EXPECT_EQ(AsString(EncodeFti(r)), want);
}

TEST(BlueWaveRecords, FtiTextsStopAtTheirFields) {
  FtiRecord r;
  r.from = std::string(40, 'f');
  r.to = std::string(40, 't');
  r.subject = std::string(80, 's');
  r.date = std::string(30, '9');
  r.number = 1;
  const std::string got = AsString(EncodeFti(r));
  EXPECT_EQ(got.substr(0, 72), std::string(36, 'f') + std::string(36, 't'));
  // The subject field spans 72 bytes but holds only 50 characters, so its last 22 stay zero. The
  // date keeps 20, and the number 1 follows it at 164.
  EXPECT_EQ(got.substr(72, 72), std::string(50, 's') + std::string(22, '\0'));
  EXPECT_EQ(got.substr(144, 22), std::string(20, '9') + std::string("\x01\x00", 2));
}

}  // namespace
}  // namespace brim
