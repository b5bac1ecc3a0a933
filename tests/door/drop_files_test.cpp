/*
 * Tests how the door reads its command line and its drop files (DOOR.SYS and DORINFO<node>.DEF)
 * into a CallerInfo, and how initdoor starts a local or remote session from them. Each test builds
 * a TestDoor with a temporary directory, and DropDoor points the caller's dropPath there so
 * ReadDropFile finds the file written into it. ParseCommandLine, ReadDropFile and initdoor may end
 * the program, so ExitCodeOf turns that into a return value; a read that returns normally shows up
 * as -1. The tests check fields after full, truncated, malformed and random files, plus the
 * console messages, bells and clock time spent on failures.
 */
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "door/caller_info.h"
#include "door/caller_io.h"
#include "door/runtime_fixture.h"
#include "door/supervision.h"

namespace brim::test {
namespace {

// Appends the line end after every entry, the last one included, so {"a","b"} gives "a\r\nb\r\n";
// CR LF is the default, and tests pass "\n" to check bare line feeds too.
std::string Lines(const std::vector<std::string>& lines, const char* end = "\r\n") {
  std::string text;
  for (const std::string& l : lines) text += l + end;
  return text;
}

// A full DOOR.SYS as a BBS writes it.
std::vector<std::string> DoorSys() {
  // The entries the tests check are: index 0 port, 1 rate, 3 node, 4 locked rate, 9 user name, 10
  // location, 11 phone, 14 security level, 18 minutes left, 25 user record and 31 birth date. The
  // last entry lies past every line the reader takes.
  return {"COM2:",          "19200",       "8",        "3",          "38400",
          "Y",              "Y",           "Y",        "Y",          "JOHN DOE",
          "SPRINGFIELD, USA", "(555)123-4567-99", "555-000", "SECRET", "100",
          "5",              "01/01/99",    "3600",     "60",         "GR",
          "25",             "N",           "1,2",      "7",          "01/01/00",
          "42",             "Y",           "0",        "0",          "0",
          "0",              "07/04/76",    "after the last line"};
}

// Cuts the list to its first n entries, to model a drop file that ends early.
std::vector<std::string> First(std::vector<std::string> lines, size_t n) {
  lines.resize(n);
  return lines;
}

// A door whose drop file lies in its temporary directory.
struct DropDoor {
  // dropPath ends in a backslash because the reader appends the file name straight to it, as the
  // missing-file messages (dropPath + "DOOR.SYS") show.
  explicit DropDoor(std::vector<std::string> args = {}) : t(std::move(args)) {
    t.door.caller.dropPath = t.dir.path() + "\\";
    t.door.caller.localMode = false;  // as the command line leaves it
  }
  // Type 3 reads DOOR.SYS and type 2 reads DORINFO; the result is the exit code, or -1 when
  // ReadDropFile returns.
  int Read(uint8_t type) {
    return ExitCodeOf([&] { ReadDropFile(t.door.term, t.door.caller, type); });
  }
  TestDoor t;
  // Declared after t, so the reference binds to a member that is already constructed.
  CallerInfo& c = t.door.caller;
};

// Traced from the rows: /P and -P upper-case the path and add a trailing backslash, at any length.
// /N0 and a bare /N leave node 1. /N300 gives 44, which is 300 - 256. /Z turns underscores into
// spaces, upper-cases the name and cuts it to 30. /local counts as /L. Arguments without a leading
// / or -, and unknown switches, change nothing.
TEST(CommandLine, Parameters) {
  const std::string longPath = "/srv/bbs/nodes/" + std::string(200, 'x');  // any length
  const struct {
    std::vector<std::string> args;
    std::string dropPath, realName;
    int node, security;
    bool local;
  } cases[] = {
      {{}, "\\", "", 1, 0, false},
      {{"/pc:\\bbs"}, "C:\\BBS\\", "", 1, 0, false},
      {{"-PC:\\BBS\\"}, "C:\\BBS\\", "", 1, 0, false},
      {{"/P" + longPath}, "/SRV/BBS/NODES/" + std::string(200, 'X') + "\\", "", 1, 0, false},
      {{"/N0"}, "\\", "", 1, 0, false},
      {{"/N"}, "\\", "", 1, 0, false},
      {{"/N300"}, "\\", "", 44, 0, false},
      {{"-n12", "/s250"}, "\\", "", 12, 250, false},
      {{"/Zjohn_smith"}, "\\", "JOHN SMITH", 1, 0, false},
      {{"/Z" + std::string(40, 'a')}, "\\", std::string(30, 'A'), 1, 0, false},
      {{"/local"}, "\\", "", 1, 0, true},
      {{"L", "x/L", "/", "/Q7"}, "\\", "", 1, 0, false},
  };
  for (const auto& c : cases) {
    TestDoor t(c.args);
    ParseCommandLine(t.door.term, t.door.caller);
    // The first argument labels each failure; the row with no arguments shows as (none).
    const std::string name = c.args.empty() ? "(none)" : c.args[0];
    EXPECT_EQ(t.door.caller.dropPath, c.dropPath) << name;
    EXPECT_EQ(t.door.caller.realName, c.realName) << name;
    EXPECT_EQ(t.door.caller.node, c.node) << name;
    EXPECT_EQ(t.door.caller.securityLevel, c.security) << name;
    EXPECT_EQ(t.door.caller.localLogin, c.local) << name;
    // Parsing only records localLogin; localMode is left false whatever the switches.
    EXPECT_FALSE(t.door.caller.localMode) << name;
  }
}

// Each help spelling, even after a valid switch, writes the help to the console and the screen and
// ends the program with code 0.
TEST(CommandLine, HelpScreenEndsWithCodeZero) {
  for (const char* help : {"-?", "/?", "-h", "--help"}) {
    TestDoor t({"/N2", help});
    EXPECT_EQ(ExitCodeOf([&] { ParseCommandLine(t.door.term, t.door.caller); }), 0) << help;
    const std::string& text = t.console.messages;
    // 22 is the heading's length with its newlines: 1 + 19 + 2.
    EXPECT_EQ(text.substr(0, 22), "\n[command line help]\n\n") << help;
    EXPECT_NE(text.find("usage: brim [/L] [/N<node>] [/P<path>] [/S<level>] [/Z<real_name>]\n"),
              std::string::npos)
        << help;
    EXPECT_NE(text.find("  /?, -h, --help  this help\n"), std::string::npos) << help;
    // The leading newline puts the heading on screen row 2, and the low nibble of its attribute
    // (the foreground) is 11.
    EXPECT_EQ(t.door.term.screen.RowText(2).substr(0, 19), "[command line help]");
    EXPECT_EQ(t.door.term.screen.At(2, 2).attr & 0x0F, 11);
  }
  TestDoor notHelp({"-H", "--HELP", "/h"});  // door switches, not the Linux spellings
  // None of these is taken as help, so parsing returns and ExitCodeOf gives -1.
  EXPECT_EQ(ExitCodeOf([&] { ParseCommandLine(notHelp.door.term, notHelp.door.caller); }), -1);
}

// With /L, initdoor makes a local session. It sets a 999-minute limit, a zero phone, a fixed birth
// date and an empty user name, and it puts a status line on row 25 that ends the window at row 23.
TEST(LocalLogin, SysopAtTheKeyboard) {
  TestDoor t({"/L", "/S100", "/ZSYSOP"});
  initdoor(t.door.term, t.door.caller, t.door.config);
  const CallerInfo& c = t.door.caller;
  EXPECT_TRUE(c.localLogin);
  EXPECT_TRUE(c.localMode);
  EXPECT_EQ(c.timeLimit, 999);
  EXPECT_EQ(c.phone, "(000)000-0000");
  EXPECT_EQ(c.birthDate, "01/01/80");
  EXPECT_EQ(c.userName, "");
  EXPECT_EQ(MinutesLeft(t.door.term), 999);
  EXPECT_NE(t.door.term.screen.RowText(25).find("[Time] 999"), std::string::npos);
  EXPECT_EQ(t.door.term.screen.WindowBottom(), 23);
}

// A local login needs both /Z and a non-zero /S. initdoor names whatever is missing on the first
// console line, then shows the help and exits with code 0.
TEST(LocalLogin, WithoutNameOrLevelSaysWhatIsMissing) {
  const std::string name = "/Z<real_name> (the sysop's name)";
  const std::string level = "/S<level> (a security level other than 0)";
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"/L", "/S100"}, name},
      {{"/L", "/ZSYSOP"}, level},
      {{"/L", "/S0", "/ZX"}, level},
      {{"/L"}, name + " and " + level},
  };
  for (const auto& [args, missing] : cases) {
    TestDoor t(args);
    EXPECT_EQ(ExitCodeOf([&] { initdoor(t.door.term, t.door.caller, t.door.config); }), 0);
    const std::string& text = t.console.messages;
    // The text up to the first newline; when both are missing, the two requirements are joined by
    // "and".
    EXPECT_EQ(text.substr(0, text.find('\n')), "A local session (/L) needs " + missing + ".")
        << args.size();
    EXPECT_NE(text.find("[command line help]"), std::string::npos);
  }
}

// The port number also becomes the port handle. The 16-character phone line is cut to 14
// characters, which drops its last two.
TEST(DoorSys, FullFile) {
  DropDoor d;
  d.t.dir.Write("DOOR.SYS", Lines(DoorSys()));
  EXPECT_EQ(d.Read(3), -1);
  EXPECT_EQ(d.c.comPort, 2);
  EXPECT_EQ(d.c.portHandle, 2u);
  EXPECT_FALSE(d.c.localMode);
  EXPECT_EQ(d.c.baudRate, 19200);
  EXPECT_EQ(d.c.node, 3);
  EXPECT_EQ(d.c.lockedRate, 38400);
  EXPECT_EQ(d.c.userName, "JOHN DOE");
  EXPECT_EQ(d.c.location, "SPRINGFIELD, USA");
  EXPECT_EQ(d.c.phone, "(555)123-4567-");
  EXPECT_EQ(d.c.securityLevel, 100);
  EXPECT_EQ(d.c.timeLimit, 60);
  EXPECT_EQ(d.c.userRecord, 42);
  EXPECT_EQ(d.c.birthDate, "07/04/76");
}

// Traced from the rows: "COM" with one or two digits and a colon gives that port. COM0, a missing
// colon, three digits, a non-digit or an empty line gives port 0 and local mode.
TEST(DoorSys, PortLine) {
  const struct {
    const char* line;
    int comPort;
    bool local;
  } cases[] = {
      {"COM0:", 0, true}, {"COM2:", 2, false}, {"COM12:", 12, false}, {"COM2", 0, true},
      {"COM123:", 0, true}, {":", 0, true},   {"", 0, true},           {"COMx:", 0, true},
  };
  for (const auto& c : cases) {
    DropDoor d;
    auto lines = DoorSys();
    lines[0] = c.line;
    d.t.dir.Write("door.sys", Lines(lines));  // found whatever its letter case
    EXPECT_EQ(d.Read(3), -1) << c.line;
    EXPECT_EQ(d.c.comPort, c.comPort) << c.line;
    EXPECT_EQ(d.c.portHandle, static_cast<uint32_t>(c.comPort)) << c.line;
    EXPECT_EQ(d.c.localMode, c.local) << c.line;
  }
}

// A file cut after n lines keeps only the fields whose lines were read. Minutes left need 19
// lines, the user record 26 and the birth date 32. Each length is tried with both CR LF and bare
// LF line ends.
TEST(DoorSys, EarlyEnds) {
  const struct {
    size_t lines;
    int timeLimit, userRecord;
    const char* birthDate;
  } cases[] = {
      {10, 0, 0, ""}, {19, 60, 0, ""}, {25, 60, 0, ""}, {26, 60, 42, ""}, {31, 60, 42, ""},
      {32, 60, 42, "07/04/76"},
  };
  for (const auto& c : cases) {
    for (const char* end : {"\r\n", "\n"}) {
      DropDoor d;
      d.t.dir.Write("DOOR.SYS", Lines(First(DoorSys(), c.lines), end));
      EXPECT_EQ(d.Read(3), -1) << c.lines;
      EXPECT_EQ(d.c.timeLimit, c.timeLimit) << c.lines;
      EXPECT_EQ(d.c.userRecord, c.userRecord) << c.lines;
      EXPECT_EQ(d.c.birthDate, c.birthDate) << c.lines;
    }
  }
  // No line end after the last line, and a DOS end-of-file mark.
  DropDoor d;
  d.t.dir.Write("DOOR.SYS", Lines(First(DoorSys(), 18)) + "60");
  d.Read(3);
  EXPECT_EQ(d.c.timeLimit, 60);
  DropDoor z;
  z.t.dir.Write("DOOR.SYS", Lines(First(DoorSys(), 19)) + "\x1a" + "junk\r\n");
  z.Read(3);
  EXPECT_EQ(z.c.timeLimit, 60);
  EXPECT_EQ(z.c.userRecord, 0);
}

// Twelve lines leave timeLimit at 0, so a call started with it has run out at once. The first
// GetKey exits with code 0 and shows "time's up!" on row 1.
TEST(DoorSys, ShortFileLeavesNoTime) {
  DropDoor d;
  d.t.dir.Write("DOOR.SYS", Lines(First(DoorSys(), 12)));
  d.Read(3);
  StartCall(d.t, d.c.timeLimit);
  EXPECT_EQ(ExitCodeOf([&] { GetKey(d.t.door.term); }), 0);
  EXPECT_NE(d.t.door.term.screen.RowText(1).find("time's up!"), std::string::npos);
}

// For both types, a missing file exits with code 4 after one console line naming the full path,
// one bell and 450 ms on the clock.
TEST(DropFile, Missing) {
  for (uint8_t type : {3, 2}) {
    DropDoor d;
    EXPECT_EQ(d.Read(type), 4);
    const std::string name = type == 3 ? "DOOR.SYS" : "DORINFO1.DEF";
    EXPECT_EQ(d.t.console.messages, "unable to find " + d.c.dropPath + name + "\n");
    EXPECT_EQ(d.t.console.bells, 1);
    EXPECT_EQ(d.t.clock.ElapsedMs(), 450);
  }
  // Without /P, dropPath is a lone backslash, so the message names \DOOR.SYS.
  TestDoor root;
  ParseCommandLine(root.door.term, root.door.caller);  // no /P: the root directory
  EXPECT_EQ(ExitCodeOf([&] { ReadDropFile(root.door.term, root.door.caller, 3); }), 4);
  EXPECT_EQ(root.console.messages, "unable to find \\DOOR.SYS\n");
}

// Index 3 is the port, 4 the rate, 6 and 7 the first and last name, 8 the location, 10 the
// security level and 11 the minutes left. The last entry lies past what the reader uses.
std::vector<std::string> Dorinfo() {
  return {"SAMPLE BBS", "SYS",  "OP",         "COM1", "2400 BAUD,N,8,1", "0",
          "JOHN",       "DOE",  "SPRINGFIELD", "1",   "50",              "45",
          "beyond"};
}

// Minutes left are clamped to 0..32767, so large or overlong numbers give 32767 and negative ones
// give 0. 32767 is the largest int16_t, the type StartCall stores the shown minutes in.
TEST(DoorSys, TimeLeftIsClampedToWhatTheSessionCanCount) {
  const struct {
    const char* line;
    int minutes;
  } cases[] = {{"32767", 32767}, {"32768", 32767}, {"40000", 32767}, {"99999999", 32767}, {"-5", 0}};
  for (const auto& c : cases) {
    DropDoor d;
    auto lines = DoorSys();
    lines[18] = c.line;
    d.t.dir.Write("DOOR.SYS", Lines(lines));
    d.Read(3);
    EXPECT_EQ(d.c.timeLimit, c.minutes) << c.line;
  }
  DropDoor d;
  auto lines = DoorSys();
  lines[18] = "40000";
  d.t.dir.Write("DOOR.SYS", Lines(lines));
  d.Read(3);
  StartCall(d.t, d.c.timeLimit);
  EXPECT_EQ(MinutesLeft(d.t.door.term), 32767);  // not a time already up
}

// A remote node left in local mode waits for keys nobody types: the BBS's
// log gets one line on why.
TEST(DropFile, LocalModeOrAnEarlyEndIsToldOnStandardError) {
  auto dorinfo = Dorinfo();
  // A rate of 0 makes a DORINFO session local, as COM0: does for DOOR.SYS.
  dorinfo[4] = "0 BAUD";
  auto com0 = DoorSys();
  com0[0] = "COM0:";
  const struct {
    uint8_t type;
    const char* name;
    std::vector<std::string> lines;
    std::string message;  // after the drop file's path
  } cases[] = {
      {3, "DOOR.SYS", DoorSys(), ""},
      {3, "DOOR.SYS", First(DoorSys(), 19), ""},
      {3, "DOOR.SYS", First(DoorSys(), 12), " ends before line 13\n"},
      {3, "DOOR.SYS", {}, " ends before line 1\n"},
      {3, "DOOR.SYS", com0, "Local mode chosen by "},
      {2, "DORINFO1.DEF", Dorinfo(), ""},
      {2, "DORINFO1.DEF", First(Dorinfo(), 5), " ends before line 6\n"},
      {2, "DORINFO1.DEF", dorinfo, "Local mode chosen by "},
  };
  for (const auto& c : cases) {
    DropDoor d;
    d.t.dir.Write(c.name, Lines(c.lines));
    EXPECT_EQ(d.Read(c.type), -1);
    const std::string file = d.c.dropPath + c.name;
    // The expected console text is empty, or the local-mode words followed by the path, or the
    // path followed by the early-end words naming the first missing line.
    const std::string expected = c.message.empty()                 ? ""
                                 : c.message.starts_with("Local") ? c.message + file + "\n"
                                                                   : file + c.message;
    EXPECT_EQ(d.t.console.messages, expected) << c.name << " " << c.lines.size();
  }
}

// COM1 gives port 1 but handle 0, standard input. The locked rate is 38400 though the file has no
// line for it.
TEST(Dorinfo, FullFile) {
  DropDoor d;
  d.t.dir.Write("DORINFO1.DEF", Lines(Dorinfo()));
  EXPECT_EQ(d.Read(2), -1);
  EXPECT_EQ(d.c.comPort, 1);
  EXPECT_EQ(d.c.portHandle, 0u);  // standard input
  EXPECT_FALSE(d.c.localMode);
  EXPECT_EQ(d.c.baudRate, 2400);
  EXPECT_EQ(d.c.lockedRate, 38400);
  EXPECT_EQ(d.c.userName, "JOHN DOE");
  EXPECT_EQ(d.c.location, "SPRINGFIELD");
  EXPECT_EQ(d.c.securityLevel, 50);
  EXPECT_EQ(d.c.timeLimit, 45);
}

TEST(Dorinfo, Lines) {
  // Replaces one line of a full file and returns the door on the heap. Each returned DropDoor
  // lives until the end of the full expression that uses it.
  const auto read = [](size_t index, const std::string& value) {
    auto d = std::make_unique<DropDoor>();
    auto lines = Dorinfo();
    lines[index] = value;
    d->t.dir.Write("DORINFO1.DEF", Lines(lines));
    EXPECT_EQ(d->Read(2), -1) << value;
    return d;
  };
  EXPECT_EQ(read(7, "")->c.userName, "JOHN");  // no trailing blank
  // 29 A's, a space and DOE would make 33 characters; the name is cut to 30, which keeps the
  // space.
  EXPECT_EQ(read(6, std::string(29, 'A'))->c.userName, std::string(29, 'A') + " ");
  // COM0, an empty port line and LOCAL all choose local mode.
  for (const char* port : {"COM0", "", "LOCAL"}) EXPECT_TRUE(read(3, port)->c.localMode) << port;
  const struct {
    const char* line;
    int baud;
    bool local;
  } rates[] = {{"0 BAUD", 0, true}, {"  9600  ", 9600, false}, {"", 0, true}};
  for (const auto& r : rates) {
    auto d = read(4, r.line);
    EXPECT_EQ(d->c.baudRate, r.baud) << r.line;
    EXPECT_EQ(d->c.localMode, r.local) << r.line;
    EXPECT_EQ(d->c.lockedRate, 38400) << r.line;
  }
}

// With /N12 the reader looks only for DORINFO12.DEF, so DORINFO1.DEF alone gives the missing-file
// exit 4.
TEST(Dorinfo, NodeNamesTheFile) {
  DropDoor d({"/N12"});
  ParseCommandLine(d.t.door.term, d.t.door.caller);
  // ParseCommandLine reset dropPath to a lone backslash, so it is pointed back at the temporary
  // directory.
  d.c.dropPath = d.t.dir.path() + "\\";
  d.t.dir.Write("DORINFO1.DEF", Lines(Dorinfo()));
  EXPECT_EQ(d.Read(2), 4);
  d.t.dir.Write("DORINFO12.DEF", Lines(Dorinfo()));
  EXPECT_EQ(d.Read(2), -1);
  EXPECT_EQ(d.c.timeLimit, 45);
}

// Type 1 reads neither file: the read returns and timeLimit and userName keep their initial
// values.
TEST(DropFile, OtherTypesReadNothing) {
  DropDoor d;
  d.t.dir.Write("DOOR.SYS", Lines(DoorSys()));
  d.t.dir.Write("DORINFO1.DEF", Lines(Dorinfo()));
  EXPECT_EQ(d.Read(1), -1);
  EXPECT_EQ(d.c.timeLimit, 0);
  EXPECT_EQ(d.c.userName, "");
}

// With type 3 and -P., initdoor reads DOOR.SYS from the current directory and opens the port for
// COM1. It clears only the local screen and draws the user and time fields on row 25; raw writes
// then reach the caller.
TEST(InitDoor, RemoteCall) {
  TestDoor t;
  SocketPair& caller = t.ConnectCaller();
  t.door.term.port.reset();  // initdoor opens it on the drop file's handle
  t.door.config.DropType = 3;
  auto lines = DoorSys();
  lines[0] = "COM1:";
  t.dir.Write("DOOR.SYS", Lines(lines));
  t.env = platform::FixedEnvironment("/usr/bin", {"-P."});  // ".\DOOR.SYS"
  initdoor(t.door.term, t.door.caller, t.door.config);
  EXPECT_FALSE(t.door.caller.localMode);
  ASSERT_NE(t.door.term.port, nullptr);
  FlushOutput(t.door.term);
  EXPECT_EQ(caller.Receive(), "");  // the screen is cleared locally only
  EXPECT_EQ(ScreenText(t, 2, 25, 15), "[User] JOHN DOE");
  EXPECT_EQ(ScreenText(t, 53, 25, 9), "[Time] 60");
  WriteRaw(t.door.term, "hello");
  FlushOutput(t.door.term);
  EXPECT_EQ(caller.Receive(), "hello");
}

// When the platform gives no port, InitPort exits with code 5 after one console message and one
// bell.
TEST(InitDoor, PortThatCannotBeOpened) {
  TestDoor t;  // its port opener gives no port
  t.door.caller.localMode = false;
  EXPECT_EQ(ExitCodeOf([&] { InitPort(t.door.term, t.door.config.Utf8Output, 38400, 8, 'N', 1); }), 5);
  EXPECT_EQ(t.console.messages, "error initializing fossil driver!\n");
  EXPECT_EQ(t.console.bells, 1);
}

// The fixed seed makes the rounds repeat. pick takes six values, so about one byte in six is a
// newline and one in six a colon, to exercise line splitting and port parsing. Every file must be
// read as both types without exiting, with the string fields kept within their limits.
TEST(DropFile, RandomBytes) {
  std::mt19937 random(77);
  std::uniform_int_distribution<int> length(0, 9000), byte(0, 255), pick(0, 5);
  for (int round = 0; round < 150; ++round) {
    DropDoor d;
    std::string junk;
    const int n = length(random);
    for (int i = 0; i < n; ++i) {
      const int p = pick(random);
      junk += p == 0 ? '\n' : p == 1 ? ':' : static_cast<char>(byte(random));
    }
    d.t.dir.Write("DOOR.SYS", junk);
    d.t.dir.Write("DORINFO1.DEF", junk);
    EXPECT_EQ(d.Read(3), -1);
    EXPECT_LE(d.c.userName.size(), 30u);
    EXPECT_LE(d.c.phone.size(), 14u);
    EXPECT_LE(d.c.birthDate.size(), 8u);
    // The DOOR.SYS junk may have set another node; with 1, type 2 looks for DORINFO1.DEF.
    d.c.node = 1;
    EXPECT_EQ(d.Read(2), -1);
    EXPECT_LE(d.c.userName.size(), 30u);
    EXPECT_LE(d.c.location.size(), 30u);
  }
}

}  // namespace
}  // namespace brim::test
