/*
 * Exercises BufferedFile, which holds a store file's bytes in a window whose size is given to its
 * constructor. The window moves on Seek or when it fills. The tests write pieces of uneven sizes,
 * rewrite fields in place, leave gaps past the end, and read results back both through the object
 * and straight from the directory the test door supplies. Pending bytes reach the file only on a
 * flush, on Close or in the destructor, so several checks read the directory before and after
 * those points. The faulty door limits free space to make flushes fail, then lifts the limit.
 */
#include "msgbase/buffered_file.h"

#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

#include "support/faulty_file_system.h"
#include "support/test_door.h"
#include "util/bytes.h"

namespace brim {
namespace {

using test::FaultyDoor;
using test::TestDoor;
using util::AsBytes;

// Builds n letters that do not simply repeat every 26 bytes, so a byte at a wrong offset shows up;
// for example i=0 gives 'A', i=1 gives 'H', and i=26 gives (182+1)%26=1, so 'B' rather than 'A'
// again.
std::string Pattern(size_t n) {
  std::string s;
  for (size_t i = 0; i < n; ++i) s += static_cast<char>('A' + (i * 7 + i / 26) % 26);
  return s;
}

// Reads `piece` bytes at a time until a read returns fewer. A length that is an exact multiple of
// `piece` therefore ends with a read of zero bytes. 10007 bytes in pieces of 77 take 129 full
// reads and a last read of 74.
std::string ReadAll(BufferedFile& f, size_t piece) {
  std::string out;
  std::vector<uint8_t> buf(piece);
  uint32_t got = 0;
  do {
    EXPECT_TRUE(f.Read(buf, got).ok());
    out.append(buf.begin(), buf.begin() + got);
  } while (got == piece);
  return out;
}

// Pieces of awkward sizes written one after the other, as a message header
// and its text are, then read back in other pieces across the windows.
TEST(BufferedFile, SequentialWriteThenReadAcrossWindows) {
  // A 16-byte window makes every 333-byte write span many windows, while a 4000-byte window holds
  // several writes and moves only a few times.
  for (uint32_t window : {16u, 4000u}) {
    TestDoor t;
    const std::string data = Pattern(10007);
    {
      BufferedFile f(t.door.store, window);
      ASSERT_TRUE(f.Open("1.msg").ok());
      EXPECT_TRUE(f.Write(AsBytes(data.substr(0, 190))).ok());
      // The last piece starts at 190+29*333=9847, and substr cuts it to 160 bytes, so the loop
      // needs no special end case.
      for (size_t at = 190; at < data.size(); at += 333)
        EXPECT_TRUE(f.Write(AsBytes(data.substr(at, 333))).ok());
      EXPECT_EQ(f.Position(), data.size());
      EXPECT_TRUE(f.Close().ok());
    }
    // Read straight from the directory after Close, so this shows every window was flushed at its
    // own offset.
    EXPECT_EQ(t.dir.Read("1.msg"), data) << window;

    BufferedFile f(t.door.store, window);
    // The name differs in letter case from the one written, and the open is expected to find the
    // file anyway.
    ASSERT_TRUE(f.OpenIfExists("1.MSG").ok());
    EXPECT_EQ(ReadAll(f, 77), data) << window;
    // Bytes 3995..4004 straddle offset 4000, so a 4000-byte window starting at 0 would have to be
    // left partway through this read.
    ASSERT_TRUE(f.Seek(3995).ok());
    std::vector<uint8_t> buf(10);
    uint32_t got = 0;
    ASSERT_TRUE(f.Read(buf, got).ok());
    EXPECT_EQ(std::string(buf.begin(), buf.begin() + got), data.substr(3995, 10)) << window;
  }
}

TEST(BufferedFile, HeaderFieldsRewrittenInPlace) {
  TestDoor t;
  std::string data = Pattern(5000);
  t.dir.Write("7.msg", data);
  BufferedFile f(t.door.store, 4000);
  ASSERT_TRUE(f.Open("7.msg").ok());
  ASSERT_TRUE(f.Seek(186).ok());
  ASSERT_TRUE(f.Write(AsBytes("\x01\x02\x03\x04")).ok());
  ASSERT_TRUE(f.Seek(4184).ok());  // a field across the edge of the window that starts at 186
  // With the window covering 186..4185, bytes 4184 and 4185 fall inside it and 4186 and 4187 fall
  // past it, so one write must reach both sides of the edge.
  ASSERT_TRUE(f.Write(AsBytes("wxyz")).ok());
  data.replace(186, 4, "\x01\x02\x03\x04");
  data.replace(4184, 4, "wxyz");

  // Pending bytes are seen before they reach the file.
  ASSERT_TRUE(f.Seek(0).ok());
  // Reading before Close checks that both rewritten fields come back from the unflushed window as
  // well as from the file.
  EXPECT_EQ(ReadAll(f, 1000), data);
  EXPECT_TRUE(f.Close().ok());
  EXPECT_EQ(t.dir.Read("7.msg"), data);
}

TEST(BufferedFile, AppendingToAnExistingFileKeepsItsBytes) {
  TestDoor t;
  t.dir.Write("2.msg", "header and text");
  BufferedFile f(t.door.store, 4000);
  ASSERT_TRUE(f.Open("2.msg").ok());
  // 15 is the current end, so this write extends the file without clearing its first 15 bytes.
  ASSERT_TRUE(f.Seek(15).ok());
  ASSERT_TRUE(f.Write(AsBytes(", more")).ok());
  EXPECT_TRUE(f.Close().ok());
  EXPECT_EQ(t.dir.Read("2.msg"), "header and text, more");
}

TEST(BufferedFile, GapPastTheEndIsZeros) {
  TestDoor t;
  BufferedFile f(t.door.store, 16);
  ASSERT_TRUE(f.Open("gap").ok());
  ASSERT_TRUE(f.Write(AsBytes(std::string(16, 'X'))).ok());  // fills and leaves the first window
  // Bytes 16..19 were never written and must read back as NUL. The second gap, 22..39, gives the
  // 18 NULs expected below, for a file of 42 bytes.
  ASSERT_TRUE(f.Seek(20).ok());
  ASSERT_TRUE(f.Write(AsBytes("cd")).ok());
  ASSERT_TRUE(f.Seek(40).ok());
  ASSERT_TRUE(f.Write(AsBytes("ef")).ok());
  EXPECT_TRUE(f.Close().ok());
  EXPECT_EQ(t.dir.Read("gap"), std::string(16, 'X') + std::string(4, '\0') + "cd" +
                                   std::string(18, '\0') + "ef");
}

TEST(BufferedFile, ReadAtAndPastTheEnd) {
  TestDoor t;
  t.dir.Write("f", "abc");
  BufferedFile f(t.door.store, 4000);
  ASSERT_TRUE(f.Open("f").ok());
  std::vector<uint8_t> buf(10, '.');
  // got starts at 99, so the checks prove that Read sets it rather than leaving it alone.
  uint32_t got = 99;
  ASSERT_TRUE(f.Read(buf, got).ok());
  EXPECT_EQ(got, 3u);
  ASSERT_TRUE(f.Read(buf, got).ok());
  EXPECT_EQ(got, 0u);
  // Reading past the end returns nothing and, as the last check shows, does not grow the file.
  ASSERT_TRUE(f.Seek(500).ok());
  ASSERT_TRUE(f.Read(buf, got).ok());
  EXPECT_EQ(got, 0u);
  EXPECT_TRUE(f.Close().ok());
  EXPECT_EQ(t.dir.Read("f"), "abc");
}

TEST(BufferedFile, OpenCreatesOpenIfExistsDoesNot) {
  TestDoor t;
  BufferedFile f(t.door.store, 4000);
  EXPECT_FALSE(f.OpenIfExists("none").ok());
  EXPECT_FALSE(t.dir.Exists("none"));
  EXPECT_TRUE(f.Open("made").ok());
  EXPECT_TRUE(t.dir.Exists("made"));
  // Open on a missing name creates an empty file, while OpenIfExists above failed and made
  // nothing.
  EXPECT_EQ(f.RawSize(), 0);
}

TEST(BufferedFile, DestroyingFlushes) {
  TestDoor t;
  {
    BufferedFile f(t.door.store, 4000);
    ASSERT_TRUE(f.Open("tmp").ok());
    ASSERT_TRUE(f.Write(AsBytes("pending")).ok());
    // The bytes are still held in the window, so nothing has reached the file before the
    // destructor runs.
    EXPECT_EQ(t.dir.Read("tmp"), "");
  }
  EXPECT_EQ(t.dir.Read("tmp"), "pending");
}

// A write that fails keeps its bytes and says so; once the disk has room,
// nothing is missing.
TEST(BufferedFile, FailedFlushIsReportedAndNothingIsLost) {
  FaultyDoor t;
  BufferedFile f(t.door.store, 16);
  ASSERT_TRUE(f.Open("m").ok());
  ASSERT_TRUE(f.Write(AsBytes("0123456789")).ok());
  // From here the faulty file system has no room, so any flush fails.
  t.fs.bytesFree = 0;
  EXPECT_FALSE(f.Seek(1000).ok());  // moving the window needs a flush
  // Close reports the file error that the faulty system produced, and the file stays open with its
  // ten bytes still pending.
  EXPECT_EQ(f.Close(), Error::File(112));
  EXPECT_TRUE(f.IsOpen());
  EXPECT_FALSE(f.Open("other").ok());  // the pending close fails it

  // Once the limit is lifted, a retried Close flushes the same ten bytes, which shows the failures
  // dropped none.
  t.fs.bytesFree.reset();
  EXPECT_TRUE(f.Close().ok());
  EXPECT_FALSE(f.IsOpen());
  EXPECT_EQ(t.base.dir.Read("m"), "0123456789");
}

TEST(BufferedFile, WriteThatFailsMidwayFails) {
  FaultyDoor t;
  BufferedFile f(t.door.store, 16);
  ASSERT_TRUE(f.Open("m").ok());
  // Room for 20 bytes cannot take 40, so a flush inside the Write fails, and Close still has bytes
  // it cannot write.
  t.fs.bytesFree = 20;
  EXPECT_FALSE(f.Write(AsBytes(std::string(40, 'x'))).ok());
  EXPECT_FALSE(f.Close().ok());
}

// Another program cuts the file short while it is open: reads and writes
// end instead of waiting for bytes that are gone.
TEST(BufferedFile, FileCutShortByAnotherProgram) {
  TestDoor t;
  t.dir.Write("cut", Pattern(100));
  BufferedFile f(t.door.store, 16);
  ASSERT_TRUE(f.Open("cut").ok());
  // Cuts the file to 10 bytes behind the back of the open BufferedFile.
  ASSERT_EQ(truncate((t.dir / "cut").c_str(), 10), 0);
  ASSERT_TRUE(f.Seek(50).ok());
  std::vector<uint8_t> buf(20);
  uint32_t got = 99;
  // Reading at 50, past the new end, returns zero bytes instead of waiting for the 90 bytes that
  // were there.
  ASSERT_TRUE(f.Read(buf, got).ok());
  EXPECT_EQ(got, 0u);
  ASSERT_TRUE(f.Seek(50).ok());
  // Writing at 50 fills 10..49 with NULs, giving 10 + 40 + 3 = 53 bytes.
  EXPECT_TRUE(f.Write(AsBytes("end")).ok());
  EXPECT_TRUE(f.Close().ok());
  EXPECT_EQ(t.dir.Read("cut"), Pattern(10) + std::string(40, '\0') + "end");
}

}  // namespace
}  // namespace brim
