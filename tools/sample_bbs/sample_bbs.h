// The sample-BBS generator's writers: a compact description of a BBS and the
// code that writes its files, as the BBS itself would leave them for the
// door: the system parameter file, the area index and data files, the
// access class file, the per-node last-user records, the directories of
// the message areas, attached files, and an "ini.os2" for the door.
//
// Every path in the description is a host path (the door passes Linux
// absolute paths through unchanged). The writers create what they write,
// parents included, and replace files that exist.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "util/date_format.h"

namespace brim {
class MessageBase;
}

namespace brim::sample {

// The strings of the system parameter file.
struct SampleSystem {
  std::string sysopName, systemName, sysPath, userFileLoc;
  std::string accessBase;   // without ".dat"
  std::string echoTossLog;
  std::string rootName;
  std::string attachPath;   // ends in "/"
  std::string areaBase;     // without ".idx" / ".dat"
};

// A message for an area's base, written through the door's stores.
struct SampleMessage {
  std::string from, to, subject;
  std::string date;  // MM-DD-YY
  std::string time;  // HH:MM
  std::string text;  // lines end with CR; control lines start with 0x01
  bool isPrivate = false;
  bool fileAttached = false;  // the subject names a file in attachPath
  bool deleted = false;
};

// An access override of an area: the option code and its access string.
struct SampleOverride {
  uint16_t code = 0;
  std::string access;
};

struct SampleArea {
  std::string tag, description;
  std::string path;  // Fido: the directory; Squish: the base name
  uint16_t baseType = 0;  // 1 Fido, anything else Squish
  uint16_t attributes = 0;
  std::string access;  // class name, optionally "/" and keys
  std::vector<SampleOverride> overrides;
  std::string barricade;  // barricade file name; empty for none
  std::string origin;     // origin line text; empty: the BBS name
  util::NetAddress primary, secondary;
  std::vector<SampleMessage> messages;
};

// Area attribute bits the samples use.
namespace attr {
inline constexpr uint16_t kPrivate = 0x0001, kPublic = 0x0002, kNetmail = 0x0008;
inline constexpr uint16_t kEchomail = 0x0010, kAnyName = 0x0040, kRealNames = 0x0100;
inline constexpr uint16_t kAliases = 0x0200, kDivisionStart = 0x4000, kDivisionEnd = 0x8000;
}  // namespace attr

// A division marker entry: keeps a number in the area table, is no area.
SampleArea DivisionMarker(const std::string& name, bool start);

struct SampleClass {
  uint16_t level = 0;
  std::string name;
};

struct SampleLastUser {
  uint16_t node = 1;
  std::string name, location, alias;  // at most 35 characters each
  uint16_t lastReadSlot = 0;
  uint32_t keys = 0;  // bit n: letter n + 1 of "12345678ABCDEFGHIJKLMNOPQRSTUVWX"
};

struct SampleBbs {
  std::string root;          // the generator's target directory
  std::string prmPath;       // the system parameter file
  std::string lastUserPath;  // directory of the last-user files
  SampleSystem system;
  std::vector<SampleArea> areas;  // area n is areas[n - 1]
  std::vector<SampleClass> classes;
  std::vector<SampleLastUser> lastUsers;
  // Bulletins for ini.os2 (Welcome, Latest, Logoff, Files): host paths of
  // files the writer makes; empty ones are left out of ini.os2.
  std::string welcome, latest, logoff, newFiles;
};

// The demo BBS under root + "/bbs": local, netmail and echomail Squish
// areas, a Fido area, an area for the Sysop class only and a division
// marker; a few classes; last-user records for "SYSOP" on node 1 and for
// other callers on nodes 2, 3 and 12.
SampleBbs DefaultSample(const std::string& root);
// What `make demo` runs: the default sample with the four bulletins set up
// and enough further areas that the area menus page.
SampleBbs DemoSample(const std::string& root);
// The default sample and one more echomail area, "BENCH", with `count`
// generated messages.
SampleBbs LargeSample(const std::string& root, int count);
// The default sample and `areas` more echomail Squish areas, "GEN0001" on,
// of `messagesEach` short messages, whose bases lie under lower-case names
// (so the store leaves "gen0001.SQD": mixed case, as real BBSes have them).
SampleBbs ManyAreasSample(const std::string& root, int areas, int messagesEach);

// File images, byte for byte.
std::string EncodeSystemParams(const SampleSystem& system);
void EncodeAreaFiles(const std::vector<SampleArea>& areas, std::string& index,
                     std::string& data);
std::string EncodeAccessClasses(const std::vector<SampleClass>& classes);
std::string EncodeLastUser(const SampleLastUser& user);
// "lastus" + node (two digits at least) + ".bbs".
std::string LastUserFileBaseName(uint16_t node);

// A screen file of the door, by name, byte for byte.
struct ScreenFile {
  std::string name;
  std::string bytes;
};
// The door's screen files: Main.ans, config.ans, protoarc.ans, qwk.inf.
std::vector<ScreenFile> ScreenFiles();

// The BBS's own files: parameter file, area files, access classes,
// last-user records, area directories, attached files.
void WriteBbsFiles(const SampleBbs& bbs);
// root + "/ini.os2" with PrmPath and LastUserPath pointing at the BBS.
void WriteDoorIni(const SampleBbs& bbs);
// The messages of every area, written into its message base.
void WriteSampleMessages(const SampleBbs& bbs);
// Gives the message `base` has begun m's names, subject, date, time, its
// private and attached marks and its text; the caller adds the rest and
// commits it. Anything that writes a described message goes through here.
void FillNewMessage(MessageBase& base, const SampleMessage& m);
// The screen files into root, the door's start directory.
void WriteScreenFiles(const SampleBbs& bbs);
// All of the above.
void WriteSampleBbs(const SampleBbs& bbs);

}  // namespace brim::sample
