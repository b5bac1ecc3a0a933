// Message files damaged in random ways: reading them must never crash,
// never hang and never read outside what the file holds.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "msgbase/fido_base.h"
#include "support/test_door.h"

namespace brim {
namespace {

using std::string_literals::operator""s;

// Builds a valid message. Seed 0 uses the first date form; seed 1 uses the weekday form and adds a
// PATH line, a 5000-byte line and text after a NUL. Bytes 166, 174 and 186 set the destination
// node, the low byte of the destination net and Received.
std::string Seed(int which) {
  std::string header(190, '\0');
  header.replace(0, 10, "Joe Caller");
  header.replace(36, 5, "SYSOP");
  header.replace(72, 7, "Subject");
  header.replace(144, 19, which == 0 ? "01 Jan 99  12:34:56" : "Mon  1 Jan 99 12:34");
  header[166] = 100;
  header[174] = static_cast<char>(250);
  header[186] = 0x04;
  std::string text = "\x01INTL 2:250/100 1:100/5\r\x01TOPT 7\r\x01" "FMPT 3\r" +
                     std::string(300, 'x') + "\r\nwords and more words \x8D here\r";
  if (which == 1) text += "\x01PATH: 250/100\r" + std::string(5000, 'y') + "\r\0tail"s;
  return header + text;
}

TEST(FidoFuzz, DamagedMessagesReadSafely) {
  test::TestDoor t;
  t.dir.MakeDir("area");
  const std::string seeds[] = {Seed(0), Seed(1)};
  // A fixed seed damages the files the same way on every run, so a failure can be repeated.
  std::mt19937 rng(20240611);
  for (int round = 0; round < 1500; ++round) {
    std::string bytes = seeds[round % 2];
    // Each round cuts the seed to a random length, possibly empty, then flips up to 12 single
    // bits.
    bytes.resize(std::uniform_int_distribution<size_t>(0, bytes.size())(rng));
    int flips = std::uniform_int_distribution<int>(0, 12)(rng);
    for (int f = 0; f < flips && !bytes.empty(); ++f) {
      // Mostly in the header, where the fields are.
      size_t limit = (rng() % 4 != 0) ? std::min<size_t>(bytes.size(), 200) : bytes.size();
      size_t at = std::uniform_int_distribution<size_t>(0, limit - 1)(rng);
      bytes[at] = static_cast<char>(bytes[at] ^ (1 << (rng() % 8)));
    }
    t.dir.Write("area/1.MSG", bytes);

    FidoBase base(t.door.store);
    base.SetBasePath(t.dir / "area");
    ASSERT_EQ(base.OpenBase(), Error{});
    base.SeekFrom(1);
    base.ReadHeader();
    // Whatever the bytes, the header must keep within 35, 35 and 71 characters and give fixed date
    // and time widths.
    EXPECT_LE(base.FromName().size(), 35u);
    EXPECT_LE(base.ToName().size(), 35u);
    EXPECT_LE(base.Subject().size(), 71u);
    EXPECT_EQ(base.DateText().size(), 8u);
    EXPECT_EQ(base.TimeText().size(), 5u);
    NetAddress a;
    base.OrigAddress(a);
    base.DestAddress(a);
    (void)base.Cost();
    (void)base.ReplyTo();
    (void)base.NextReply();
    (void)base.TestPrivate();

    const uint16_t width = static_cast<uint16_t>(std::uniform_int_distribution<int>(1, 300)(rng));
    size_t total = 0;
    int lines = 0;
    // The 20000-line cap turns a reader that never ends into a failure instead of a hang.
    while (!base.TextEnded() && lines < 20000) {
      std::string line = base.ReadVisibleLine(width);
      EXPECT_LE(line.size(), 254u);
      total += line.size();
      ++lines;
    }
    EXPECT_TRUE(base.TextEnded()) << "reader did not finish, round " << round;
    // Showing the text may drop bytes but never adds any.
    EXPECT_LE(total, bytes.size());

    base.RewindText();
    size_t chars = 0;
    // One step per byte, plus one, is enough to reach the end.
    while (!base.TextEnded() && chars <= bytes.size()) {
      base.NextTextChar();
      ++chars;
    }
    EXPECT_TRUE(base.TextEnded());

    base.MarkReceived(true);
    base.RewriteHeader();
    base.FindAddressedFirst("SYSOP", "");
    base.Destroy();
    // A file too short for a header must come through the rewrite and Destroy unchanged.
    if (bytes.size() < 190) {
      EXPECT_EQ(t.dir.Read("area/1.MSG"), bytes) << "a short file was written to";
    }
  }
}

}  // namespace
}  // namespace brim
