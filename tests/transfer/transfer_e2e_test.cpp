// The sample configuration with the real programs: archivers packing and
// unpacking real files, and lrzsz moving a packet over a socket pair
// through the shipped driver script.
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "sample_bbs/sample_bbs.h"
#include "session/read_configuration.h"
#include "transfer/archiving.h"
#include "transfer/external_programs.h"
#include "transfer/protocol.h"
#include "transfer_fixture.h"

namespace brim::test {
namespace {

// Runs the door's archiving and transfer calls on the sample BBS configuration with the real
// archivers and lrzsz programs, comparing files byte for byte. The fixture writes the sample BBS,
// reads its configuration with the sample root as the current directory, then enters the work
// directory where the packet is built and programs run. Archive tests pack the files named in
// qwklist, copy the packet under its reply name into a directory of its own and unpack it there.
// Transfer tests fork a real lrzsz program, or a hand-written canceller, onto the caller's end of
// the socket pair, then check both the door's result and the file that arrived.
std::string ReadHost(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Bytes of every value, line ends included, so that no tool may touch them.
std::string Binary(size_t size, unsigned seed) {
  std::string s(size, '\0');
  for (size_t i = 0; i < size; ++i) {
    // Each byte is bits 16 to 23 of the next seed, so a given size and seed give the same bytes on
    // every run.
    seed = seed * 1103515245u + 12345u;
    s[i] = static_cast<char>(seed >> 16);
  }
  return s;
}

// A program on the caller's side of the connection, in `dir`.
pid_t SpawnCaller(int fd, const std::string& dir, std::vector<std::string> argv) {
  std::vector<char*> args;
  for (auto& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    // The caller's program reads and writes its end of the socket as stdin and stdout; stderr goes
    // to /dev/null so its messages cannot enter the transfer stream.
    dup2(fd, 0);
    dup2(fd, 1);
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 2);
    // Closes every other inherited descriptor, the door's socket end among them, so the caller's
    // program does not hold the door's files open.
    for (int i = 3; i < 1024; ++i) close(i);
    // 126 for a missing directory and 127 for a failed exec are both non-zero, so a test waiting
    // for 0 fails.
    if (chdir(dir.c_str()) != 0) _exit(126);
    execvp(args[0], args.data());
    _exit(127);
  }
  return pid;
}

int WaitExit(pid_t pid) {
  int status = 0;
  // A failed wait or a death by signal gives -1, which no test accepts as success.
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// The door on the sample BBS, configured from its ini.os2, with the
// project's tools on the PATH beside Debian's.
class SampleTransfer : public TransferTest {
 protected:
  SampleTransfer() {
    t.env = platform::FixedEnvironment(std::string(BRIM_SOURCE_DIR) + "/tools:/usr/bin:/bin", {});
    const std::string root = t.dir / "bbs-root";
    sample::WriteSampleBbs(sample::DefaultSample(root));
    // Configuration is read from the sample root; work is entered only after it.
    t.fs->ChangeDir(root);
    t.door.session.startDir = root;
    ReadConfiguration(t.door);
    t.fs->ChangeDir(work());
    t.door.session.packetName = "BRIMDEMO.QWK";
    t.door.session.packetType = PacketType::Qwk;
  }
};

TEST_F(SampleTransfer, ArchiversPackAndUnpackThePacket) {
  const std::string files[][2] = {{"MESSAGES.DAT", Binary(70000, 1)},
                                  {"CONTROL.DAT", "Brim Sample BBS\r\nBrimtown\r\n"},
                                  {"DOOR.ID", "DOOR = Brim\r\n"}};
  t.dir.MakeDir("bulletins");
  t.dir.Write("bulletins/WELCOME", "Welcome to the sample BBS.\r\n");
  std::string list;
  for (const auto& f : files) {
    t.dir.Write("work/" + f[0], f[1]);
    list += f[0] + "\n";
  }
  // The packet files are named relative to work, the bulletin by full path; archivers store it as
  // plain WELCOME, as checked after unpacking.
  t.dir.Write("work/qwklist", list + t.dir / "bulletins/WELCOME" + "\n");

  // The reply imports' extraction lines for each archiver.
  const struct {
    int32_t archiver;
    const char* unpack;
    const char* tail;
  } cases[] = {
      {archiver::kZip, "-o ", ""},
      {archiver::kArj, " e ", " -y"},
      {archiver::kLha, " e /m ", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.archiver);
    t.door.user.archiver = c.archiver;
    ResolveChoice();
    ASSERT_TRUE(Archive("qwklist"));

    const std::string unpack = "unpack" + std::to_string(c.archiver);
    t.dir.MakeDir(unpack);
    // Unpacking in a fresh directory keeps the extracted files apart from the originals in work,
    // so each comparison sees only what came out of the packet.
    t.dir.Write(unpack + "/BRIMDEMO.REP", t.dir.Read("work/BRIMDEMO.QWK"));
    t.fs->ChangeDir(t.dir / unpack);
    // For Arj this gives " e BRIMDEMO.REP -y".
    EXPECT_TRUE(Unarchive(std::string(c.unpack) + "BRIMDEMO.REP" + c.tail));
    for (const auto& f : files) EXPECT_EQ(ReadHost(t.fs->HostPath(f[0])), f[1]) << f[0];
    EXPECT_EQ(ReadHost(t.fs->HostPath("WELCOME")), "Welcome to the sample BBS.\r\n");
    t.fs->ChangeDir(work());
  }

  // Zip, as any offline reader would list it.
  t.door.user.archiver = archiver::kZip;
  ResolveChoice();
  ASSERT_TRUE(Archive("qwklist"));
  const std::string listing = t.dir / "listing";
  // The listing comes from unzip itself, not from the door, so it shows what a reader would see.
  ASSERT_EQ(std::system(("unzip -l " + work() + "/BRIMDEMO.QWK > " + listing).c_str()), 0);
  const std::string shown = t.dir.Read("listing");
  for (const char* name : {" MESSAGES.DAT\n", " CONTROL.DAT\n", " DOOR.ID\n", " WELCOME\n"})
    EXPECT_NE(shown.find(name), std::string::npos) << name << shown;
  EXPECT_NE(shown.find("4 files"), std::string::npos) << shown;
}

TEST_F(SampleTransfer, PacketGoesToTheCallersReceiver) {
  const struct {
    int32_t protocol;
    const char* receiver;
  } cases[] = {{protocol::kZmodem, "rz"}, {protocol::kYmodem, "rb"}};
  const std::string packet = Binary(300000, 7);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.receiver);
    SocketPair& caller = t.ConnectCaller();
    StartCall(t);
    t.door.user.protocol = c.protocol;
    // Send must find it under the upper-case name, which is the name the receiver saves.
    t.dir.Write("work/brimdemo.qwk", packet);  // as an archiver may spell it
    const std::string inbox = t.dir / ("inbox-" + std::string(c.receiver));
    t.dir.MakeDir("inbox-" + std::string(c.receiver));
    const pid_t receiver = SpawnCaller(caller.callerFd(), inbox, {c.receiver});
    EXPECT_TRUE(Send("brimdemo.qwk"));
    EXPECT_EQ(WaitExit(receiver), 0);
    EXPECT_TRUE(ReadHost(inbox + "/BRIMDEMO.QWK") == packet);
    // Removed so the next protocol's round starts with no packet left in work.
    t.fs->Delete("BRIMDEMO.QWK");
  }
}

TEST_F(SampleTransfer, CallerCancelsTheDownload) {
  SocketPair& caller = t.ConnectCaller();
  StartCall(t);
  t.dir.Write("work/BRIMDEMO.QWK", Binary(300000, 3));
  // The caller's program answers the sender's first header with Ctrl-X.
  const int fd = caller.callerFd();
  const pid_t canceller = fork();
  if (canceller == 0) {
    std::string seen;
    char buf[512];
    // Reads until the bytes that open the sender's first header arrive; a closed connection first
    // makes the canceller exit with 1.
    while (seen.find("\x18" "B00") == std::string::npos) {
      ssize_t n = read(fd, buf, sizeof buf);
      if (n <= 0) _exit(1);
      seen.append(buf, static_cast<size_t>(n));
    }
    // Ten Ctrl-X and ten backspaces; sizeof minus one leaves out the string's closing NUL.
    const char cancel[] = "\x18\x18\x18\x18\x18\x18\x18\x18\x18\x18\b\b\b\b\b\b\b\b\b\b";
    _exit(write(fd, cancel, sizeof cancel - 1) == sizeof cancel - 1 ? 0 : 1);
  }
  EXPECT_FALSE(Send("BRIMDEMO.QWK"));
  EXPECT_EQ(WaitExit(canceller), 0);
}

TEST_F(SampleTransfer, ReplyComesFromTheCallersSender) {
  SocketPair& caller = t.ConnectCaller();
  StartCall(t);
  const std::string outbox = t.dir / "outbox";
  t.dir.MakeDir("outbox");
  const std::string reply = Binary(50000, 11);
  t.dir.Write("outbox/BRIMDEMO.REP", reply);
  // sz runs in outbox, so the reply it sends is the file written there; the door saves it in work.
  const pid_t sender = SpawnCaller(caller.callerFd(), outbox, {"sz", "BRIMDEMO.REP"});
  EXPECT_TRUE(Receive("BRIMDEMO.REP"));
  EXPECT_EQ(WaitExit(sender), 0);
  EXPECT_TRUE(ReadHost(t.fs->HostPath("BRIMDEMO.REP")) == reply);
}

}  // namespace
}  // namespace brim::test
