// The demo BBS: what the README's demo and the end-to-end tests run on.
#include <string>

#include "sample_bbs.h"

namespace brim::sample {
namespace {

constexpr char kCaller[] = "SYSOP";  // the demo runs "brim /L /S100 /ZSYSOP"
// kBoss is the primary address of the netmail, echo and generated areas. kBossPoint, point 1 of
// the same node, serves only as the echo area's secondary.
const util::NetAddress kBoss{1, 234, 5, 0};
const util::NetAddress kBossPoint{1, 234, 5, 1};

// Takes each field by value and moves it into the message; the flags keep the SampleMessage
// defaults.
SampleMessage Message(std::string from, std::string to, std::string subject, std::string date,
                      std::string time, std::string text) {
  SampleMessage m;
  m.from = std::move(from);
  m.to = std::move(to);
  m.subject = std::move(subject);
  m.date = std::move(date);
  m.time = std::move(time);
  m.text = std::move(text);
  return m;
}

// Takes its argument by value so it can wrap a Message call directly.
SampleMessage Private(SampleMessage m) {
  m.isPrivate = true;
  return m;
}

// The 36-character start grows by 15 characters until it reaches at least 300: 18 steps give 306,
// and ".\r" brings it to 308.
std::string LongLine() {
  std::string line = "This line is longer than any screen:";
  while (line.size() < 300) line += " and it goes on";
  return line + ".\r";
}

SampleArea LocalArea(const std::string& msg) {
  SampleArea a;
  a.tag = "LOCAL";
  a.description = "Local chat";
  a.path = msg + "/local";
  a.attributes = attr::kPrivate | attr::kPublic | attr::kRealNames;
  a.access = "Normal";
  // The list covers a public welcome with a byte above 127 in its text, a private message to the
  // caller, a private message to someone else and an over-wide line.
  a.messages = {
      Message("Sysop", "All", "Welcome", "02-28-00", "09:15",
              "Welcome to the sample BBS.\r\nThis area is\x8d for local chat.\r\n"),
      Private(Message("Jane Caller", kCaller, "Your mail", "03-01-00", "18:40",
                      "Hello Sysop,\rthis one is private and for you alone.\r")),
      Private(Message("Jane Caller", "Bob Reader", "Not for you", "03-01-00", "18:45",
                      "A private message to somebody else.\r")),
      Message("Bob Reader", "All", "Wide text", "03-02-00", "07:05", LongLine()),
  };
  SampleMessage gone = Message("Bob Reader", "All", "Never mind", "03-02-00", "07:06",
                               "This message has been deleted.\r");
  // The deleted message is flagged on a copy and appended, so it comes fifth and last.
  gone.deleted = true;
  a.messages.push_back(gone);
  return a;
}

SampleArea NetmailArea(const std::string& msg) {
  SampleArea a;
  a.tag = "NETMAIL";
  a.description = "Private netmail";
  a.path = msg + "/netmail";
  a.attributes = attr::kPrivate | attr::kNetmail | attr::kRealNames;
  a.access = "Normal";
  a.primary = kBoss;
  // The texts begin with control lines marked by byte 1 before the body, and every line ends in a
  // bare CR.
  SampleMessage note =
      Private(Message("Far Away", kCaller, "Netmail for you", "03-03-00", "22:10",
                      "\x01INTL 1:234/5 2:345/6\r\x01MSGID: 2:345/6 1a2b3c4d\r"
                      "Greetings from another net.\r"));
  SampleMessage attached =
      Private(Message("Far Away", kCaller, "brimdemo.txt", "03-03-00", "22:12",
                      "\x01MSGID: 2:345/6 1a2b3c4e\rThe file is attached.\r"));
  // The subject "brimdemo.txt" becomes the file's name in the attach directory when WriteBbsFiles
  // writes it.
  attached.fileAttached = true;
  a.messages = {note, attached};
  return a;
}

SampleArea EchoArea(const std::string& msg) {
  SampleArea a;
  a.tag = "BRIM_CHAT";
  a.description = "Brim chat echo";
  a.path = msg + "/brimchat";
  a.attributes = attr::kPrivate | attr::kPublic | attr::kEchomail | attr::kAliases;
  // The override lets the Normal class in although the area names Extra.
  a.access = "Extra";
  a.overrides = {{404, "Normal"}};
  a.origin = "Brim Sample BBS - the demo";
  a.primary = kBoss;
  a.secondary = kBossPoint;
  // The two echo messages form a reply pair: the second's REPLY line names the first's MSGID. Each
  // ends with a tear line, origin, SEEN-BY and PATH.
  a.messages = {
      Message("Echo Writer", "All", "Offline readers", "03-04-00", "12:00",
              "\x01MSGID: 1:234/10 00c0ffee\r\x01PID: SampleEdit 1.0\r"
              "Which offline reader do you use?\r---\r"
              " * Origin: Another board (1:234/10)\r"
              "SEEN-BY: 234/5 10\r\x01PATH: 234/10\r"),
      Message("Echo Reader", "Echo Writer", "Re: Offline readers", "03-04-00", "13:30",
              "\x01MSGID: 1:234/11 00c0fff0\r\x01REPLY: 1:234/10 00c0ffee\r"
              "The one that reads Blue Wave packets.\r---\r"
              " * Origin: Yet another board (1:234/11)\r"
              "SEEN-BY: 234/5 10 11\r\x01PATH: 234/11\r"),
  };
  return a;
}

SampleArea FidoArea(const std::string& msg) {
  SampleArea a;
  a.tag = "FIDO_LOCAL";
  a.description = "Local area in Fido messages";
  a.path = msg + "/fidolocal";
  // WriteBbsFiles makes the path itself the directory for baseType 1; other areas get the parent
  // of their path.
  a.baseType = 1;
  a.attributes = attr::kPrivate | attr::kPublic | attr::kRealNames;
  a.access = "Normal";
  a.messages = {
      Message("Sysop", "All", "Fido format", "02-27-00", "10:00",
              "This area keeps one file per message.\r"),
      Private(Message("Bob Reader", kCaller, "Question", "03-02-00", "08:00",
                      "Can you read this in your packet?\r")),
  };
  return a;
}

SampleArea SysopArea(const std::string& msg) {
  SampleArea a;
  a.tag = "SYSOP_ONLY";
  a.description = "For the Sysop class";
  a.path = msg + "/sysop";
  a.attributes = attr::kPrivate | attr::kPublic | attr::kRealNames;
  // Only the Sysop class is named for access, and no override opens the area to other classes.
  a.access = "Sysop";
  a.messages = {Message("Sysop", "All", "Staff notes", "03-01-00", "23:00",
                        "Only the Sysop class reads this area.\r")};
  return a;
}

}  // namespace

// Everything lives under root/bbs: the parameter file, last-user files in the same directory, and
// messages under msg/. Area and access bases are named without an extension, and WriteBbsFiles
// adds .idx or .dat. The nine system values are positional, so their order must follow the
// SampleSystem fields.
SampleBbs DefaultSample(const std::string& root) {
  const std::string bbsDir = root + "/bbs";
  const std::string msg = bbsDir + "/msg";
  SampleBbs b;
  b.root = root;
  b.prmPath = bbsDir + "/system.prm";
  b.lastUserPath = bbsDir;
  b.system = {"Sysop",          "Brim Sample BBS",         bbsDir + "/",
              bbsDir + "/user", bbsDir + "/access",        bbsDir + "/echotoss.log",
              "BRIMDEMO",       bbsDir + "/attach/",       bbsDir + "/marea"};
  // The Echomail division start sits between the netmail area and the echo area.
  b.areas = {LocalArea(msg),  NetmailArea(msg), DivisionMarker("Echomail", true),
             EchoArea(msg),   FidoArea(msg),    SysopArea(msg)};
  // Levels run from 0 to 100; area access and overrides refer to these names.
  b.classes = {{0, "Twit"}, {10, "Normal"}, {30, "Privil"}, {50, "Extra"}, {100, "Sysop"}};
  // Entries are node, name, location, alias, last-read slot and keys; node 12 gives the two-digit
  // file name lastus12.bbs.
  b.lastUsers = {
      {1, kCaller, "Brimtown", "Sysop", 0, 0x0101},  // keys 1 and A
      {2, "Jane Caller", "Springfield", "Janie", 1, 0x0001},
      {3, "Bob Reader", "Shelbyville", "", 2, 0},
      {12, "Night Owl", "Ogdenville", "Owl", 3, 0x0100},
  };
  return b;
}

// Adds four bulletin paths, so WriteDoorIni writes their files and keys, plus 24 topic areas.
SampleBbs DemoSample(const std::string& root) {
  SampleBbs b = DefaultSample(root);
  const std::string bulletins = root + "/bbs/bulletins/";
  b.welcome = bulletins + "welcome.txt";
  b.latest = bulletins + "news.txt";
  b.logoff = bulletins + "goodbye.txt";
  b.newFiles = bulletins + "newfiles.txt";
  // Enough areas for a second page in the area menus.
  for (int n = 1; n <= 24; ++n) {
    // Two-digit numbers keep tags and paths in order, TOPIC_01 to TOPIC_24.
    const std::string number = (n < 10 ? "0" : "") + std::to_string(n);
    SampleArea a;
    a.tag = "TOPIC_" + number;
    a.description = "Topic " + number;
    a.path = root + "/bbs/msg/topic" + number;
    a.attributes = attr::kPublic | attr::kEchomail | attr::kAliases;
    a.access = "Normal";
    a.primary = kBoss;
    a.messages = {Message("Sysop", "All", "Topic " + number, "03-05-00", "10:00",
                          "The first message on topic " + number + ".\r")};
    b.areas.push_back(std::move(a));
  }
  return b;
}

// Adds a single area of count generated messages on top of the default sample.
SampleBbs LargeSample(const std::string& root, int count) {
  SampleBbs b = DefaultSample(root);
  SampleArea a;
  a.tag = "BENCH";
  a.description = "Many messages";
  a.path = root + "/bbs/msg/bench";
  a.attributes = attr::kPrivate | attr::kPublic | attr::kEchomail | attr::kAliases;
  a.access = "Normal";
  a.primary = kBoss;
  for (int i = 1; i <= count; ++i) {
    const std::string n = std::to_string(i);
    std::string text = "\x01MSGID: 1:234/10 " + n + "\r";
    for (int line = 0; line < 12; ++line)
      text += "Line " + std::to_string(line + 1) + " of generated message " + n + ".\r";
    text += "SEEN-BY: 234/5 10\r";
    // Every tenth message (i = 10, 20, ...) is private and addressed to SYSOP. Writers cycle
    // through Writer 1 to Writer 49 and then Writer 0.
    SampleMessage m = Message("Writer " + std::to_string(i % 50), i % 10 == 0 ? "SYSOP" : "All",
                              "Message " + n, "03-04-00", "12:00", std::move(text));
    m.isPrivate = i % 10 == 0;
    a.messages.push_back(std::move(m));
  }
  b.areas.push_back(std::move(a));
  return b;
}

SampleBbs ManyAreasSample(const std::string& root, int areas, int messagesEach) {
  SampleBbs b = DefaultSample(root);
  for (int n = 1; n <= areas; ++n) {
    std::string number = std::to_string(n);
    // Pads to four digits, so 7 becomes "0007"; numbers of four or more digits stay as they are.
    number.insert(0, number.size() < 4 ? 4 - number.size() : 0, '0');
    SampleArea a;
    a.tag = "GEN" + number;
    a.description = "Generated area " + number;
    // A lower-case path: the store's own CreateBase adds ".SQD", as a BBS
    // configured that way leaves it.
    a.path = root + "/bbs/msg/gen" + number;
    a.attributes = attr::kPublic | attr::kEchomail;
    a.access = "Normal";
    a.primary = kBoss;
    for (int i = 1; i <= messagesEach; ++i)
      a.messages.push_back(Message("Writer " + std::to_string(i), "All",
                                   "Message " + std::to_string(i) + " in " + a.tag, "03-04-00",
                                   "12:00", "Text of message " + std::to_string(i) + ".\r"));
    b.areas.push_back(std::move(a));
  }
  return b;
}

}  // namespace brim::sample
