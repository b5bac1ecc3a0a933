/*
 * Checks the file names built for each PacketFormat. Download names join the root to a format
 * extension followed by the sequence: QWK gives .QWK for packet 1 and .QW plus the number after
 * that, and BlueWave gives the weekday's two lower-case letters plus the number. Reply names, each
 * format's list file, and OtherFormat switching between the two formats are checked too.
 */
#include "session/packet_formats.h"

#include <gtest/gtest.h>

#include <string>

#include "packet/packet_name.h"

namespace brim {
namespace {

TEST(PacketFormats, DownloadPacketNames) {
  const struct {
    PacketType type;
    uint16_t sequence;
    uint8_t weekday;  // 0 Sunday
    const char* name;
  } cases[] = {
      {PacketType::Qwk, 1, 0, "BRIMTEST.QWK"},      {PacketType::Qwk, 2, 0, "BRIMTEST.QW2"},
      {PacketType::Qwk, 10, 3, "BRIMTEST.QW10"},    {PacketType::Qwk, 65535, 0, "BRIMTEST.QW65535"},
      {PacketType::BlueWave, 1, 0, "BRIMTEST.su1"}, {PacketType::BlueWave, 1, 1, "BRIMTEST.mo1"},
      {PacketType::BlueWave, 2, 2, "BRIMTEST.tu2"}, {PacketType::BlueWave, 3, 3, "BRIMTEST.we3"},
      {PacketType::BlueWave, 1, 4, "BRIMTEST.th1"}, {PacketType::BlueWave, 12, 5, "BRIMTEST.fr12"},
      {PacketType::BlueWave, 1, 6, "BRIMTEST.sa1"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(DownloadPacketName(FormatOf(c.type), "BRIMTEST", c.sequence, c.weekday), c.name);
  // The name has room for 80 bytes; a longer root name is cut.
  EXPECT_EQ(DownloadPacketName(FormatOf(PacketType::Qwk), std::string(78, 'R'), 1, 0),
            std::string(78, 'R') + ".Q");
}

TEST(PacketFormats, ReplyAndListFileNames) {
  const PacketFormat& qwk = FormatOf(PacketType::Qwk);
  const PacketFormat& blueWave = FormatOf(PacketType::BlueWave);
  // QWK replies end in .rep and BlueWave replies in .new. With an 18-byte root, BlueWave's
  // extension is cut to .n.
  EXPECT_EQ(ReplyPacketName(qwk, "BRIMTEST"), "BRIMTEST.rep");
  EXPECT_EQ(ReplyPacketName(blueWave, "BRIMTEST"), "BRIMTEST.new");
  EXPECT_EQ(ReplyPacketName(blueWave, "ABCDEFGHIJKLMNOPQR"), "ABCDEFGHIJKLMNOPQR.n");
  EXPECT_EQ(qwk.ListFile(), "qwklist");
  EXPECT_EQ(blueWave.ListFile(), "bluelist");
  // OtherFormat returns the same objects FormatOf gives, compared by address.
  EXPECT_EQ(&OtherFormat(PacketType::Qwk), &blueWave);
  EXPECT_EQ(&OtherFormat(PacketType::BlueWave), &qwk);
}

}  // namespace
}  // namespace brim
