// make install's result: the files land under DESTDIR + PREFIX, and the
// installed door, wrappers and generator serve a remote caller on a sample
// BBS written by the installed generator, with nothing from the build tree.
#include <gtest/gtest.h>

#include <string>

#include "door/usage.h"
#include "e2e_support.h"
#include "support/temp_dir.h"

namespace brim::test {
namespace {

std::string BuildDir() {
  const std::string binary = BRIM_BINARY;
  return binary.substr(0, binary.rfind('/'));
}

TEST(Install, InstalledDoorServesTheSampleBbs) {
  if (!Installed({"cmake", "7zz", "rz"})) GTEST_SKIP() << "cmake, 7zz or lrzsz missing";
  TempDir destdir;
  ASSERT_EQ(test::Run("DESTDIR=" + destdir.path() + " cmake --install " + BuildDir() +
                " --prefix /opt/brim >/dev/null 2>&1; echo $?"),
            "0\n");
  const std::string prefix = destdir / "opt/brim";
  for (const char* file : {"bin/brim", "bin/brim-xfer", "bin/brim-lha", "bin/brim-sample-bbs"})
    EXPECT_EQ(test::Run("test -x " + prefix + "/" + file + " && echo yes"), "yes\n") << file;
  for (const char* file : {"share/man/man1/brim.1", "share/brim/ini.os2", "share/brim/Main.ans",
                           "share/brim/config.ans", "share/brim/protoarc.ans", "share/brim/qwk.inf",
                           "share/doc/brim/README.md"})
    EXPECT_EQ(test::Run("test -f " + prefix + "/" + file + " && echo yes"), "yes\n") << file;
  EXPECT_EQ(test::Run(prefix + "/bin/brim --help"), UsageText());

  // A BBS from the installed generator, with the installed screens, and the
  // installed door started on it by DOOR32.SYS; the caller takes a packet
  // through the installed brim-xfer.
  TempDir board;
  ASSERT_EQ(test::Run(prefix + "/bin/brim-sample-bbs " + board.path() + " >/dev/null; echo $?"), "0\n");
  ASSERT_EQ(test::Run("cp " + prefix + "/share/brim/*.ans " + prefix + "/share/brim/qwk.inf " + board.path() +
                " && echo ok"),
            "ok\n");
  board.Write("ini.os2", board.Read("ini.os2") + "[general]\nDropType=4\n");
  board.Write("door32.sys", "1\r\n1\r\n38400\r\nSample\r\n1\r\nSysop\r\nSYSOP\r\n100\r\n60\r\n0\r\n1\r\n");
  CallSetup setup;
  setup.binary = prefix + "/bin/brim";
  RemoteCall call(board, prefix + "/bin:/usr/bin:/bin", setup);
  ASSERT_TRUE(call.Expect("Brim Command: ")) << board.Read("stderr");
  call.Send("T");
  ASSERT_TRUE(call.Expect("QWK Command: "));
  call.Send("D");
  ASSERT_TRUE(call.Expect("Do you want to download these messages in QWK format ? ")) << call.Seen();
  call.Send("Y");
  ASSERT_TRUE(call.Expect("Automatic LOGOFF after download (y/N) ?"));
  call.Send("Y");
  board.MakeDir("inbox");
  EXPECT_EQ(call.RunOnLine(board / "inbox", {"rz"}), 0);
  EXPECT_EQ(call.ExitCode(), 0) << board.Read("stderr");
  EXPECT_NE(test::Run("unzip -l " + (board / "inbox/BRIMDEMO.QWK")).find(" messages.dat\n"), std::string::npos);
}

}  // namespace
}  // namespace brim::test
