/*
 * Loads ini.os2 once into an IniFile and fills door.config from it, one section at a time.
 * ConfigReader wraps the lookups: Text cuts values to a width, and OnlyIf and Unless turn a value
 * into a flag by exact comparison. ReadGeneral needs the start directory for its path defaults.
 * The drive table is read last and handed to the file system. A missing file gives every default.
 */
#include "session/read_configuration.h"

#include "session/door_context.h"
#include "session/ini_file.h"
#include "util/strings.h"

namespace brim {

namespace {

constexpr std::string_view kConfigFile = "ini.os2";
// The width text values are cut to; paths pass kMaxText instead.
constexpr size_t kShortText = 80;

class ConfigReader {
 public:
  explicit ConfigReader(const IniFile& ini) : ini_(ini) {}

  std::string Text(std::string_view section, std::string_view key, std::string_view def,
                   size_t width = kShortText) const {
    return util::Cut(ini_.ReadString(section, key, def), width);
  }
  int16_t Integer(std::string_view section, std::string_view key, int16_t def) const {
    return ini_.ReadInteger(section, key, def);
  }
  // Each flag compares its value with its own exact, case-sensitive word.
  bool OnlyIf(std::string_view section, std::string_view key, std::string_view def,
              std::string_view on) const {
    // For example, setlastread defaults to "TRUE", so a missing key leaves it on, while "true"
    // turns it off.
    return ini_.ReadString(section, key, def) == on;
  }
  bool Unless(std::string_view section, std::string_view key, std::string_view def,
              std::string_view off1, std::string_view off2) const {
    const std::string v = ini_.ReadString(section, key, def);
    // On unless the value is one of the two off words; for example, immediate is off when missing
    // or "false" and on for "no".
    return v != off1 && v != off2;
  }

 private:
  const IniFile& ini_;
};

void ReadGeneral(const ConfigReader& r, const std::string& startDir, DoorConfig& c) {
  c.ReadMode = r.Integer("general", "ReadMode", 64);
  c.WriteMode = r.Integer("general", "WriteMode", 66);
  c.setlastread = r.OnlyIf("general", "setlastread", "TRUE", "TRUE");
  // The integer is converted to 8 bits, so 300 would become 44.
  c.DropType = static_cast<uint8_t>(r.Integer("general", "DropType", 2));
  // The key really ends in a blank, so "SysSec=100" is not read.
  c.SysSec = r.Integer("General", "SysSec ", 255);
  c.Welcome = r.Text("general", "Welcome", "");
  c.Latest = r.Text("general", "Latest", "");
  c.Logoff = r.Text("general", "Logoff", "");
  c.Files = r.Text("general", "Files", "");
  c.BBSCity = r.Text("general", "BBSCity", "");
  c.BBSPhone = r.Text("general", "BBSPhone", "");
  c.MainZone = r.Integer("general", "MainZone", 0);
  c.mainnet = r.Integer("general", "mainnet", 0);
  c.mainnode = r.Integer("general", "mainnode", 0);
  c.bluefreqs = r.Integer("general", "bluefreqs", 1);
  c.UnpackLimit = r.Integer("general", "UnpackLimit", kDefaultUnpackLimit);
  // Zero or a negative limit falls back to the default, as an unparseable one does.
  if (c.UnpackLimit < 1) c.UnpackLimit = kDefaultUnpackLimit;
  c.WorkDirectory = r.Text("general", "WorkDirectory", startDir + "\\work", util::kMaxText);
  c.LogPath = r.Text("general", "LogPath", startDir);
  // The log name is LogPath + LogFile + node; a Linux path ending in "/"
  // already ends in a separator.
  if (!c.LogPath.empty() && c.LogPath.back() != '\\' && c.LogPath.back() != '/') c.LogPath += '\\';
  // Cut to 80 by Text, then to 6: "BrimDoor" gives "BrimDo".
  c.LogFile = util::Cut(r.Text("general", "LogFile", "Brim"), 6);
  c.DstPath = r.Text("general", "DstPath", startDir, util::kMaxText);
  c.PrmPath = r.Text("general", "PrmPath", "c:\\max\\max.prm", util::kMaxText);
  c.LastUserPath = r.Text("general", "LastUserPath", "", util::kMaxText);
}

void ReadCompress(const ConfigReader& r, DoorConfig& c) {
  // Archiver programs and their switches, each cut to 80 characters.
  c.zipcompress = r.Text("compress", "zipcompress", "pkzip.exe");
  c.zipadd = r.Text("compress", "zipadd", "-a");
  c.zipuncompress = r.Text("compress", "zipuncompress", "pkunzip.exe");
  c.zipunzip = r.Text("compress", "zipunzip", "-)");
  c.arjcompress = r.Text("compress", "arjcompress", "arj.exe");
  c.arjadd = r.Text("compress", "arjadd", "a /m1");
  c.unarj = r.Text("compress", "unarj", "e");
  c.lhacompress = r.Text("compress", "lhacompress", "lha.exe");
  c.lhaadd = r.Text("compress", "lhaadd", "a /m");
  c.unlha = r.Text("compress", "unlha", "e");
  c.rarcompress = r.Text("compress", "rarcompress", "rar.exe");
  c.raradd = r.Text("compress", "raradd", "a /y");
  c.unrar = r.Text("compress", "unrar", "e");
}

void ReadMail(const ConfigReader& r, DoorConfig& c) {
  c.noconfig = r.OnlyIf("mail", "noconfig", "TRUE", "TRUE");
  // netcrash and direct are off only for "FALSE"; "false" leaves them on.
  c.netcrash = r.Unless("mail", "netcrash", "FALSE", "FALSE", "FALSE");
  // Only lowercase "true" turns mailattach on, while KillSent and hold need "TRUE".
  c.mailattach = r.OnlyIf("mail", "mailattach", "false", "true");
  c.KillSent = r.OnlyIf("mail", "KillSent", "FALSE", "TRUE");
  c.hold = r.OnlyIf("mail", "hold", "false", "TRUE");
  // immediate and freq are off for either "FALSE" or "false".
  c.immediate = r.Unless("mail", "immediate", "false", "FALSE", "false");
  c.freq = r.Unless("mail", "freq", "false", "FALSE", "false");
  c.direct = r.Unless("mail", "direct", "FALSE", "FALSE", "FALSE");
  c.UUCPBASE = r.Text("mail", "UUCPBASE", "");
}

void ReadProtocol(const ConfigReader& r, DoorConfig& c) {
  // Transfer commands default to empty text.
  c.zsend = r.Text("protocol", "zsend", "");
  c.zrec = r.Text("protocol", "zrec", "");
  c.xsend = r.Text("protocol", "xsend", "");
  c.xrec = r.Text("protocol", "xrec", "");
  c.ysend = r.Text("protocol", "ysend", "");
  c.yrec = r.Text("protocol", "yrec", "");
  c.Protodriver = r.Text("protocol", "Protodriver", "");
}

// "C=/srv/bbs" in [drives]: where the DOS drive letters of the BBS's
// files live on this host. Blanks around the directory are dropped, since a
// host directory name ending in a blank is never what was meant.
std::map<char, std::string> ReadDrives(const IniFile& ini) {
  std::map<char, std::string> drives;
  // Each letter is its own one-letter key, looked up from the [drives] line onward, so "c=/srv"
  // counts for C.
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    std::string dir = util::TrimBlanks(ini.ReadString("drives", std::string(1, letter), ""));
    if (!dir.empty()) drives[letter] = dir;
  }
  return drives;
}

}  // namespace

void ReadConfiguration(Door& door) {
  IniFile ini;
  // The result is ignored: a missing file leaves ini empty, so every value takes its default.
  IniFile::Load(door.os.fs, kConfigFile, ini);
  const ConfigReader r(ini);
  DoorConfig& c = door.config;
  // Needs door.session.startDir set, for the WorkDirectory, LogPath and DstPath defaults.
  ReadGeneral(r, door.session.startDir, c);
  ReadCompress(r, c);
  ReadMail(r, c);
  // Debug defaults to "NO" and is on only for the exact word "TRUE".
  c.Debug = r.OnlyIf("general", "Debug", "NO", "TRUE");
  c.CheckBarricades = r.OnlyIf("general", "CheckBarricades", "FALSE", "TRUE");
  c.CheckKeys = r.OnlyIf("general", "CheckKeys", "FALSE", "TRUE");
  ReadProtocol(r, c);
  // Unlike the other flags, these two compare upper-cased, so "true" or "True" also counts.
  c.Desqview = util::UpperCase(ini.ReadString("general", "Desqview", "FALSE")) == "TRUE";
  c.Utf8Output = util::UpperCase(ini.ReadString("general", "Utf8Output", "FALSE")) == "TRUE";
  c.drives = ReadDrives(ini);
  // Hands the drive table to the file system; nothing before this line can use it.
  door.os.fs.SetDrives(c.drives);
}

}  // namespace brim
