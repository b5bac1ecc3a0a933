// The archiver choice, finding programs and archiving over the list file,
// with small scripts standing in for the archivers.
#include "transfer/archiving.h"

#include <gtest/gtest.h>

#include <string>

#include "door/caller_io.h"
#include "transfer/external_programs.h"
#include "transfer_fixture.h"

namespace brim::test {
namespace {

class Archiving : public TransferTest {
 protected:
  Archiving() {
    t.dir.Write("protoarc.ans", "|07");
    auto& c = t.door.config;
    c.zipcompress = "zipper";
    c.zipuncompress = "unzipper";
    c.lhacompress = "lhaer";
    c.rarcompress = "rarer";
    c.arjcompress = "arjer";
    for (const char* name : {"zipper", "unzipper", "lhaer", "rarer", "arjer"}) Program(name);
  }
};

TEST_F(Archiving, PickArchiverKeysAndPrograms) {
  const struct {
    const char* keys;
    int32_t archiver;
    const char *program, *unarchiver;
  } cases[] = {
      {"z", 0, "zipper", "unzipper"}, {"L", 2, "lhaer", "lhaer"}, {"r", 3, "rarer", "rarer"},
      {"a", 4, "arjer", "arjer"},     {"x1 R", 3, "rarer", "rarer"},
      // Enter, Q and ESC keep the current choice.
      {"\r", 3, "rarer", "rarer"},   {"q", 3, "rarer", "rarer"},   {"\x1b", 3, "rarer", "rarer"},
  };
  for (const auto& c : cases) {
    t.console.PushKeys(std::string(c.keys) + "Z");
    PickArchiverChoice();
    EXPECT_EQ(t.door.user.archiver, c.archiver) << c.keys;
    EXPECT_EQ(t.door.transfer.archiverProgram, t.dir / "bin/" + c.program) << c.keys;
    EXPECT_EQ(t.door.transfer.unarchiverProgram, t.dir / "bin/" + c.unarchiver) << c.keys;
    EXPECT_TRUE(t.console.KeyPressed()) << c.keys;  // the key after the choice stays unread
    t.console.ReadKey();
  }
  const std::string screen = ScreenText();
  EXPECT_NE(screen.find("Pick  Your  Default  Archiver."), std::string::npos);
  EXPECT_NE(screen.find("[R] Rar (current)"), std::string::npos);
}

// Rar without its program: not offered, R says so and keeps the choice; a
// stored Rar choice is asked again at start-up instead of ending the call.
TEST_F(Archiving, AnArchiverWithoutItsProgramIsNotOffered) {
  t.door.config.rarcompress = "rar";
  t.door.user.archiver = archiver::kLha;
  t.console.PushKeys("rq");
  PickArchiverChoice();
  EXPECT_EQ(t.door.user.archiver, archiver::kLha);
  const std::string screen = ScreenText();
  EXPECT_EQ(screen.find("[R] Rar"), std::string::npos);
  EXPECT_NE(screen.find("[L] Lha (current)"), std::string::npos);
  EXPECT_NE(screen.find("Rar is not available on this BBS."), std::string::npos);

  t.door.user.archiver = archiver::kRar;
  t.console.PushKeys("\rA");  // Enter cannot keep a choice that does not work
  ResolveChoice();
  EXPECT_EQ(t.door.user.archiver, archiver::kArj);
  EXPECT_EQ(t.door.transfer.archiverProgram, t.dir / "bin/arjer");
}

TEST_F(Archiving, ResolveArchiverAsksOnlyForAnInvalidChoice) {
  const struct {
    int32_t stored;
    const char* keys;
    int32_t archiver;
  } cases[] = {
      {1, "l", 2}, {5, "a", 4}, {-1, "z", 0}, {0x104, "", 4}, {3, "", 3}, {2, "", 2},
  };
  for (const auto& c : cases) {
    t.door.user.archiver = c.stored;
    t.console.PushKeys(c.keys);
    ResolveChoice();
    EXPECT_EQ(t.door.user.archiver, c.archiver) << c.stored;
    EXPECT_FALSE(t.console.KeyPressed()) << c.stored;
    EXPECT_FALSE(t.door.transfer.archiverProgram.empty());
  }
}

// Only Zip has an unarchiver of its own: a missing one stops Zip callers,
// and nobody else.
TEST_F(Archiving, MissingProgramsStopTheDoor) {
  SocketPair& caller = t.ConnectCaller();
  StartCall(t);
  t.door.config.zipuncompress = "pkunzip.exe";
  t.door.user.archiver = archiver::kLha;
  ResolveChoice();
  EXPECT_EQ(t.door.transfer.unarchiverProgram, t.dir / "bin/lhaer");

  // With no other archiver to offer, a Zip caller without the unarchiver
  // cannot go on.
  for (std::string* other : {&t.door.config.lhacompress, &t.door.config.rarcompress,
                             &t.door.config.arjcompress})
    *other = "absent";
  t.door.user.archiver = archiver::kZip;
  EXPECT_EQ(ExitCodeOf([&] { ResolveChoice(); }), 255);
  FlushOutput(t.door.term);
  EXPECT_EQ(caller.Receive(), " Please advise SYSOP pkunzip.exe is missing.\r\n");
  const std::string log = t.dir.Read("ERROR.LOG");
  EXPECT_NE(log.find("ERROR : Cannot find pkunzip.exe\r\nExiting At ErrorLevel 255\r\n"),
            std::string::npos);
  EXPECT_EQ(ExitCodeOf([&] { FindProgram(t.door.term, "rar.exe"); }), 255);
}

TEST_F(Archiving, FindProgramLooksHereFirstThenThePath) {
  t.dir.Write("work/zipper", "#!/bin/sh\n");
  EXPECT_EQ(FindProgram(t.door.term, "zipper"), work() + "/zipper");
  EXPECT_EQ(FindProgram(t.door.term, "ARJER"), t.dir / "bin/arjer");
  EXPECT_EQ(FindProgram(t.door.term, "sh"), "/usr/bin/sh");
}

TEST_F(Archiving, CommandLines) {
  const struct {
    int32_t archiver;
    const char* list;
    const char* program;
    const char* args;
  } cases[] = {
      {archiver::kZip, "qwklist", "zipper", "[-a][BBS.QWK][@qwklist]"},
      {archiver::kLha, "qwklist", "lhaer", "[a][/m][BBS.QWK][@qwklist]"},
      {archiver::kRar, "bluelist", "rarer", "[a][/y][BBS.QWK][@bluelist]"},
      {archiver::kArj, "qwklist", "arjer", "[a][/m1][BBS.QWK][!qwklist]"},
      {archiver::kArj, "bluelist", "arjer", "[a][/m1][BBS.QWK][!bluelist]"},
  };
  t.door.session.packetName = "BBS.QWK";
  for (const auto& c : cases) {
    t.door.user.archiver = c.archiver;
    ResolveChoice();
    Program(c.program, "echo made > BBS.QWK");
    EXPECT_TRUE(Archive(c.list)) << c.program;
    const Record r = Recorded(c.program);
    EXPECT_EQ(r.args, c.args);
    EXPECT_EQ(r.cwd, work());
    EXPECT_EQ(r.stdinTarget, "/dev/null");
  }
  EXPECT_NE(ScreenText().find("Archiving your package...Please Wait..."), std::string::npos);
}

// Archivers add to an archive that is there already: last session's
// packet must go first. And an archiver that made nothing has failed,
// whatever its exit status; one that made the packet but complained has not.
TEST_F(Archiving, OldPacketGoesFirstAndThePacketMustExistAfterwards) {
  t.door.session.packetName = "BBS.QWK";
  ResolveChoice();
  t.dir.Write("work/bbs.qwk", "last session's packet");
  t.dir.Write("work/BBS.QWK", "and another spelling");
  Program("zipper", "ls > ../seen; echo new > BBS.QWK", 1);
  EXPECT_TRUE(Archive("qwklist"));
  EXPECT_EQ(t.dir.Read("seen"), "");
  EXPECT_EQ(t.dir.Read("work/BBS.QWK"), "new\n");

  const struct {
    const char* body;
    int status;
  } failures[] = {{"", 0}, {"", 2}, {"echo made > OTHER.QWK", 0}};
  for (const auto& f : failures) {
    Program("zipper", f.body, f.status);
    EXPECT_FALSE(Archive("qwklist")) << f.body << f.status;
    EXPECT_FALSE(t.dir.Exists("work/BBS.QWK"));
  }

  t.door.transfer.archiverProgram = t.dir / "bin/nothing";
  EXPECT_FALSE(Archive("qwklist"));
}

// Archivers' messages go to the debug trace, never to the caller.
TEST_F(Archiving, ArchiverOutputGoesToTheDebugTrace) {
  SocketPair& caller = t.ConnectCaller();
  StartCall(t);
  t.door.session.packetName = "BBS.QWK";
  ResolveChoice();
  Program("zipper", "echo adding; echo warning >&2; echo x > BBS.QWK");
  EXPECT_TRUE(Archive("qwklist"));
  FlushOutput(t.door.term);
  EXPECT_EQ(caller.Receive().find("adding"), std::string::npos);

  DebugOn();
  EXPECT_TRUE(Archive("qwklist"));
  EXPECT_EQ(DebugText(), "adding\nwarning\n");
  EXPECT_TRUE(Unarchive("-o BBS.REP"));
  EXPECT_EQ(Recorded("unzipper").args, "[-o][BBS.REP]");
  FlushOutput(t.door.term);
  EXPECT_EQ(caller.Receive().find("adding"), std::string::npos);
}

}  // namespace
}  // namespace brim::test
