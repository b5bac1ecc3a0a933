// The real brim binary taking a hostile QWK reply packet from a remote
// caller: links to a file outside the BBS, to nothing and to one of the
// BBS's message bases, a directory named like the next packet and a large
// dot-file, unpacked by the real unzip. The reply is posted; a download in
// the same session and one in the next session go through; nothing outside
// the work directory changes but what posting and downloading write, and
// the work directory is empty after Q.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "e2e_support.h"
#include "sample_board.h"
#include "support/qwk_reply_file.h"

namespace brim::test {
namespace {

// A checksum of every file below `dir` but those a session may change: the
// work directory, the logs, the caller's settings, the record of posted
// replies, lastread pointers, the echo toss log, the area replies go to, and
// the caller's own files.
std::string Checksums(const std::string& dir, const std::string& postedBase) {
  return Run("cd " + dir + " && find . -type f -print0 | sort -z | xargs -0 md5sum | grep -v " +
             "-e ' ./work' -e '\\.LOG$' -e 'debug.txt' -e 'brimuser.dat' -e 'brimdupe.dat' " +
             "-e '\\.SQL$' -e 'LastRead$' -e 'echotoss' -e ' ./stderr' -e ' ./outbox' " +
             "-e ' ./inbox' -e '" + postedBase + "'");
}

std::string Checksum(const std::string& file) { return Run("md5sum " + file); }

// QWK format, D, yes, no automatic logoff; the packet is received with rz.
void Download(RemoteCall& call, const std::string& inbox) {
  call.Send("D");
  ASSERT_TRUE(call.Expect("Do you want to download these messages in QWK format ? ")) << call.Seen();
  call.Send("Y");
  ASSERT_TRUE(call.Expect("Automatic LOGOFF after download (y/N) ?"));
  call.Send("N");
  EXPECT_EQ(call.RunOnLine(inbox, {"rz", "-y"}), 0);
  // Keys sent as the transfer ends are dropped: the menu comes first.
  ASSERT_TRUE(call.Expect("QWK Command: ")) << call.Seen();
}

void Upload(RemoteCall& call, const std::string& outbox) {
  call.Send("U");
  ASSERT_TRUE(call.Expect("Start Sending Your Files Now Or Press Ctrl-X Many Times To Abort..."));
  EXPECT_EQ(call.RunOnLine(outbox, {"sz", "BRIMDEMO.REP"}), 0);
  ASSERT_TRUE(call.Expect("Posted on LOCAL")) << call.Seen();
  ASSERT_TRUE(call.Expect("1 reply posted, 0 not posted")) << call.Seen();
  ASSERT_TRUE(call.Expect("Press any key..."));
  call.Send(" ");
  ASSERT_TRUE(call.Expect("QWK Command: "));
}

TEST(HostilePacket, NothingOutsideTheWorkDirectoryChanges) {
  if (!Installed({"7zz", "sz", "rz", "unzip"})) GTEST_SKIP() << "7zz, lrzsz or unzip missing";
  SampleBoard board;
  // Every download finds the same mail, so that each one builds a packet.
  board.dir.Write("ini.os2", board.dir.Read("ini.os2") + "[general]\nsetlastread=FALSE\n");
  TempDir outside;
  outside.Write("victim", "the victim's data");
  const std::string work = board.dir / "work.1";
  const std::string base = board.Area("BRIM_CHAT").path + ".SQD";

  board.dir.MakeDir("outbox");
  board.dir.MakeDir("inbox");
  QwkReply local;
  local.conference = "1";
  local.subject = "Hello";
  local.text = "Hello, local callers.\xE3";
  board.dir.Write("outbox/BRIMDEMO.MSG", QwkReplyFile({local}));
  const std::string outbox = board.dir / "outbox";
  namespace fs = std::filesystem;
  fs::create_symlink(outside / "victim", outbox + "/messages.dat");
  fs::create_symlink(outside / "planted", outbox + "/control.dat");
  fs::create_symlink(fs::relative(base, board.dir.path()).string().insert(0, "../"),
                     outbox + "/door.id");
  board.dir.MakeDir("outbox/BRIMDEMO.QWK");
  board.dir.Write("outbox/BRIMDEMO.QWK/x", "x");
  board.dir.Write("outbox/.junk", std::string(1 << 20, 'j'));
  ASSERT_EQ(std::system(("cd " + outbox + " && 7zz a -tzip -snl BRIMDEMO.REP BRIMDEMO.MSG messages.dat " +
                         "control.dat door.id BRIMDEMO.QWK .junk >/dev/null")
                            .c_str()),
            0);
  const std::string postedBase = board.Area("LOCAL").path.substr(board.dir.path().size() + 1);
  const std::string before = Checksums(board.dir.path(), postedBase);
  const std::string victim = Checksum(outside / "victim");
  const std::string chat = Checksum(base);

  for (int session = 1; session <= 2; ++session) {
    SCOPED_TRACE("session " + std::to_string(session));
    RemoteCall call(board.dir, board.Path());
    // The second call starts in QWK mode: the first one's T is kept.
    if (session == 1) {
      ASSERT_TRUE(call.Expect("Brim Command: ")) << call.Seen();
      call.Send("T");
    }
    ASSERT_TRUE(call.Expect("QWK Command: ")) << call.Seen();
    if (session == 1) {
      ASSERT_NO_FATAL_FAILURE(Upload(call, outbox));
    }
    ASSERT_NO_FATAL_FAILURE(Download(call, board.dir / "inbox"));
    call.Send("Q");
    EXPECT_EQ(call.ExitCode(), 0) << board.dir.Read("stderr");
    EXPECT_TRUE(fs::is_empty(work));
    EXPECT_EQ(Checksums(board.dir.path(), postedBase), before);
    EXPECT_EQ(Checksum(outside / "victim"), victim);
    EXPECT_EQ(Checksum(base), chat);
    EXPECT_FALSE(outside.Exists("planted"));
    const std::string listing = brim::test::Run("unzip -l " + (board.dir / "inbox/BRIMDEMO.QWK"));
    EXPECT_NE(listing.find(" messages.dat\n"), std::string::npos) << listing;
    fs::remove(board.dir / "inbox/BRIMDEMO.QWK");
  }
}

}  // namespace
}  // namespace brim::test
