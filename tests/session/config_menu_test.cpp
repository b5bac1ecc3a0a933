/*
 * Tests the door's configure menu and the package-size parser it uses. MenuDoor starts a door with
 * the sample screen files and a caller on a socket pair. Run sends all the keys before the menu
 * starts, then collects everything the menu draws. Each test checks the settings changed, the
 * screens shown and the lines written to the activity log.
 */
#include "session/config_menu.h"

#include <gtest/gtest.h>

#include <string>

#include "bbs/user_settings.h"
#include "door/runtime_fixture.h"
#include "sample_bbs/sample_bbs.h"
#include "session_test_support.h"

namespace brim {
namespace {

using test::Count;

TEST(PackageSize, LongestNumberAtTheStart) {
  const struct {
    const char* typed;
    int16_t size;
  } cases[] = {
      {"12x", 12}, {"abc", 500}, {"", 500},    {"0", 0},     {"9999", 9999}, {"-5", -5},
      {"-", 500},  {"1-2", 1},   {" 7", 7},    {"7 ", 7},    {"+3", 3},      {"x12", 500},
  };
  // Leading blanks and one sign are allowed and the digits are read up to the first non-digit.
  // With no digits at all, as in "abc", "-" or "x12", the size is 500.
  for (const auto& c : cases) EXPECT_EQ(PackageSizeFromText(c.typed), c.size) << c.typed;
}

// A door with the screen files in its start directory and a caller on a
// socket pair, so that every screen it draws can be counted.
struct MenuDoor {
  MenuDoor() {
    for (const sample::ScreenFile& f : sample::ScreenFiles()) t.dir.Write(f.name, f.bytes);
    t.door.session.startDir = t.dir.path();
    // The caller must be connected before StartCall, and the keys are queued before the menu reads
    // them.
    t.ConnectCaller();
    test::StartCall(t);
  }
  std::string Run(const std::string& keys, void (*menu)(Door&)) {
    t.caller->Send(keys);
    test::CallerReader reader(*t.caller);
    menu(t.door);
    return reader.Stop();
  }
  // The log file exists only once something has been logged, so its absence reads as empty.
  std::string Log() const { return t.dir.Exists("Brim1.LOG") ? t.dir.Read("Brim1.LOG") : ""; }
  test::TestDoor t;
};

TEST(ConfigureMenu, PackageSizeIsForThisSession) {
  const struct {
    const char* typed;
    int16_t size;
    const char* shown;
  } cases[] = {
      {"12x\r", 12, "Maximum set to - 12"},
      {"abc\r", 500, "Maximum set to - 500"},
      {"\r", 500, "Maximum set to - 500"},
      {"0\r", 0, "Maximum set to - 0"},
      {"12345\r", 1234, "Maximum set to - 1234"},  // the field holds 4
  };
  for (const auto& c : cases) {
    MenuDoor m;
    UserSettings before = m.t.door.user;
    // The l entry asks for the size; the following blank and q leave the menu.
    const std::string out = m.Run(std::string("l") + c.typed + " q", ConfigureMenu);
    EXPECT_EQ(m.t.door.session.maxMessages, c.size) << c.typed;
    EXPECT_NE(out.find(std::string("\x1b[14;15H") + c.shown), std::string::npos) << c.typed;
    EXPECT_NE(out.find("This is valid for "), std::string::npos);
    // The size goes only into the session: the saved user settings encode the same as before.
    EXPECT_EQ(EncodeUserSettings(m.t.door.user), EncodeUserSettings(before));
    EXPECT_NE(m.Log().find("% Set package size\r\n"), std::string::npos);
  }
}

TEST(ConfigureMenu, QLeavesAndOtherKeysRedraw) {
  MenuDoor m;
  const std::string out = m.Run("x\r7q", ConfigureMenu);
  // Four prompts: the first and one after each of x, Enter and 7, none of which is a command.
  EXPECT_EQ(Count(out, "Configure Command: "), 4u);
  EXPECT_EQ(Count(out, "Your Settings"), 4u);  // config.ans each time
  EXPECT_EQ(m.Log(), "");
}

TEST(ConfigureMenu, BulletinFilesAreAskedInOrder) {
  MenuDoor m;
  m.t.door.user.includeWelcome = true;  // the answer counts, not the old value
  // After o, the answers come in prompt order: Y for latest, n for welcome, Y for logoff, and
  // Enter for new files. Q then leaves the menu.
  const std::string out = m.Run("oYnY\rQ", ConfigureMenu);
  EXPECT_TRUE(m.t.door.user.includeLatest);
  EXPECT_FALSE(m.t.door.user.includeWelcome);
  EXPECT_TRUE(m.t.door.user.includeLogoff);
  EXPECT_FALSE(m.t.door.user.includeNewFiles);  // Enter takes the default, No
  const size_t latest = out.find("\x1b[10;20HDO you want the LATEST INFO file included ? ");
  const size_t welcome = out.find("\x1b[11;20HDO you want the WELCOME file included ? ");
  const size_t logoff = out.find("\x1b[12;20HDO you want the LOGOFF file included ? ");
  const size_t files = out.find("\x1b[13;20HDO you want the list of NEW files included ? ");
  EXPECT_LT(latest, welcome);
  EXPECT_LT(welcome, logoff);
  EXPECT_LT(logoff, files);
  EXPECT_NE(files, std::string::npos);
  EXPECT_NE(m.Log().find("% Picked files\r\n"), std::string::npos);
  EXPECT_EQ(Count(out, "Configure Command: "), 2u);
}

// Each bar starts on the saved answer: Enter alone keeps all four.
TEST(ConfigureMenu, BulletinBarsStartOnTheSavedAnswers) {
  MenuDoor m;
  m.t.door.user.includeLatest = true;
  m.t.door.user.includeLogoff = true;
  m.Run("o\r\r\r\rQ", ConfigureMenu);
  EXPECT_TRUE(m.t.door.user.includeLatest);
  EXPECT_FALSE(m.t.door.user.includeWelcome);
  EXPECT_TRUE(m.t.door.user.includeLogoff);
  EXPECT_FALSE(m.t.door.user.includeNewFiles);
}

TEST(ConfigureMenu, EveryEntryIsLogged) {
  const struct {
    const char* keys;  // the entry, its own menu's answer, then Q
    const char* line;
    int32_t protocol, archiver;
  } cases[] = {
      {"sxq", "% Picked Protocol\r\n", 1, 2},
      {"paq", "% Picked Archiver\r\n", 0, 4},
      {"dqq", "% Set default areas\r\n", 0, 2},
      {"rqq", "% Reset messages\r\n", 0, 2},
  };
  for (const auto& c : cases) {
    MenuDoor m;
    m.t.door.user.archiver = 2;
    // Setting up a compressor and Xmodem gives the archiver and protocol menus a choice to take.
    m.t.door.config.arjcompress = "sh";  // any program on the PATH will do
    m.t.door.config.xsend = m.t.door.config.xrec = "sx";  // Xmodem is set up
    m.Run(c.keys, ConfigureMenu);
    EXPECT_NE(m.Log().find(c.line), std::string::npos) << c.keys;
    // Only s with x changes the protocol (to 1), and only p with a changes the archiver (to 4); d
    // and r leave both as set.
    EXPECT_EQ(m.t.door.user.protocol, c.protocol) << c.keys;
    EXPECT_EQ(m.t.door.user.archiver, c.archiver) << c.keys;
  }
}

}  // namespace
}  // namespace brim
