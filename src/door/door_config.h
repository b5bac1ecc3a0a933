// DoorConfig: every key of "ini.os2", read once at start-up and kept for the
// whole run. Nothing is reported: a missing file, section or key, an empty
// value or a malformed number gives the key's default.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "platform/file_system.h"

namespace brim {

inline constexpr int16_t kDefaultUnpackLimit = 32;  // megabytes

struct DoorConfig {
  // [general]
  int16_t ReadMode = 64;
  int16_t WriteMode = 66;
  bool setlastread = true;
  uint8_t DropType = 2;
  int16_t SysSec = 255;
  std::string Welcome, Latest, Logoff, Files;
  std::string BBSCity, BBSPhone;
  int16_t MainZone = 0, mainnet = 0, mainnode = 0;
  int16_t bluefreqs = 1;
  // The most megabytes a reply packet may unpack to; far above any real
  // reply packet, low enough that a crafted one cannot fill the disk.
  int16_t UnpackLimit = kDefaultUnpackLimit;
  std::string WorkDirectory;  // default startDir + "\work"
  std::string LogPath;        // default startDir; ends in "\" (or "/")
  std::string LogFile = "Brim";  // at most 6 characters
  std::string DstPath;        // default startDir
  std::string PrmPath = "c:\\max\\max.prm";
  std::string LastUserPath;
  // [compress]
  std::string zipcompress = "pkzip.exe", zipadd = "-a";
  std::string zipuncompress = "pkunzip.exe", zipunzip = "-)";
  std::string arjcompress = "arj.exe", arjadd = "a /m1", unarj = "e";
  std::string lhacompress = "lha.exe", lhaadd = "a /m", unlha = "e";
  std::string rarcompress = "rar.exe", raradd = "a /y", unrar = "e";
  // [mail]
  bool noconfig = true, netcrash = false, mailattach = false, KillSent = false;
  bool hold = false, immediate = false, freq = false, direct = false;
  std::string UUCPBASE;
  // [general]
  bool Debug = false, CheckBarricades = false, CheckKeys = false;
  // [protocol]
  std::string zsend, zrec, xsend, xrec, ysend, yrec, Protodriver;
  // [general]
  bool Desqview = false;
  // Text to the caller as UTF-8 instead of code page 437 (TRUE in any case).
  bool Utf8Output = false;
  // [drives]: drive letter to host directory.
  std::map<char, std::string> drives;
};

// The modes the configuration gives for opening the BBS's files (ReadMode)
// and the files the door writes (WriteMode).
inline platform::OpenMode ReadModeOf(const DoorConfig& c) {
  return static_cast<platform::OpenMode>(c.ReadMode);
}
inline platform::OpenMode WriteModeOf(const DoorConfig& c) {
  return static_cast<platform::OpenMode>(c.WriteMode);
}

}  // namespace brim
