// Byte images of the BBS's files and the writer that puts them on disk.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "sample_bbs.h"

namespace brim::sample {
namespace {

namespace fs = std::filesystem;

// Writes v little-endian at byte offset at. If b is too short it first grows with NULs, so records
// can be filled at any offset.
void Put16(std::string& b, size_t at, uint16_t v) {
  if (b.size() < at + 2) b.resize(at + 2, '\0');
  b[at] = static_cast<char>(v & 0xFF);
  b[at + 1] = static_cast<char>(v >> 8);
}

void Put32(std::string& b, size_t at, uint32_t v) {
  // Low half at at, high half at at+2; either call may grow b.
  Put16(b, at, static_cast<uint16_t>(v));
  Put16(b, at + 2, static_cast<uint16_t>(v >> 16));
}

// A string heap of NUL-terminated strings. A string already present, also
// as the tail of a longer one, is shared.
class Heap {
 public:
  // Returns the offset of s in the heap. Searching for s with its NUL also finds it as the tail of
  // a longer string: with "NORMAL\0" at 0, Add("MAL") returns 3. An empty string matches the first
  // NUL in the heap, or becomes a lone NUL at 0. Offsets must fit in 16 bits.
  uint16_t Add(const std::string& s) {
    size_t at = bytes_.find(s + '\0');
    if (at == std::string::npos) {
      at = bytes_.size();
      bytes_ += s;
      bytes_ += '\0';
    }
    if (at > 0xFFFF) throw std::length_error("string heap beyond 16-bit offsets");
    return static_cast<uint16_t>(at);
  }
  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

// Creates missing parent directories, then truncates and writes. A failed open or write shows in
// the stream state and throws with the path.
void WriteFile(const fs::path& path, const std::string& bytes) {
  if (path.has_parent_path()) fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

// The record is a 66-byte fixed part, then one 8-byte entry per override, then the heap. String
// fields hold heap offsets counted from the heap's start. The override count goes at 2 and the
// heap size at 4; the size is written last, once every string has been added.
std::string AreaRecord(const SampleArea& a) {
  Heap heap;
  std::string r(66, '\0');
  Put16(r, 2, static_cast<uint16_t>(a.overrides.size()));
  Put16(r, 10, heap.Add(a.access));
  Put16(r, 12, heap.Add(a.path));
  Put16(r, 14, heap.Add(a.tag));
  Put16(r, 16, heap.Add(a.description));
  Put16(r, 18, heap.Add(a.origin));
  Put16(r, 24, a.attributes);
  // The two addresses fill 8-byte slots at 26 and 34, holding zone, net, node and point in two
  // bytes each.
  const util::NetAddress* addresses[] = {&a.primary, &a.secondary};
  for (size_t i = 0; i < 2; ++i) {
    Put16(r, 26 + 8 * i, addresses[i]->zone);
    Put16(r, 28 + 8 * i, addresses[i]->net);
    Put16(r, 30 + 8 * i, addresses[i]->node);
    Put16(r, 32 + 8 * i, addresses[i]->point);
  }
  Put16(r, 44, a.baseType);
  Put16(r, 52, heap.Add(a.barricade));
  // Each override entry holds its code at 0 and the heap offset of its access name at 4; the other
  // bytes stay zero.
  for (const SampleOverride& o : a.overrides) {
    std::string entry(8, '\0');
    Put16(entry, 0, o.code);
    Put16(entry, 4, heap.Add(o.access));
    r += entry;
  }
  Put16(r, 4, static_cast<uint16_t>(heap.bytes().size()));
  return r + heap.bytes();
}

}  // namespace

// A marker carries only a name and a start or end flag; WriteBbsFiles makes no directory for it.
SampleArea DivisionMarker(const std::string& name, bool start) {
  SampleArea a;
  a.tag = name;
  a.description = name;
  a.attributes = start ? attr::kDivisionStart : attr::kDivisionEnd;
  return a;
}

// The 829-byte fixed part stores its own size at 2 and heap offsets at the positions below. The
// heap follows directly, and its offsets count from its own start.
std::string EncodeSystemParams(const SampleSystem& s) {
  constexpr size_t kFixed = 829;
  Heap heap;
  std::string b(kFixed, '\0');
  b[0] = 1;  // identifier and version: whatever the BBS writes
  b[1] = 1;
  Put16(b, 2, kFixed);
  Put16(b, 547, heap.Add(s.sysopName));
  Put16(b, 549, heap.Add(s.systemName));
  Put16(b, 553, heap.Add(s.sysPath));
  Put16(b, 563, heap.Add(s.userFileLoc));
  Put16(b, 615, heap.Add(s.accessBase));
  Put16(b, 637, heap.Add(s.echoTossLog));
  Put16(b, 785, heap.Add(s.rootName));
  Put16(b, 807, heap.Add(s.attachPath));
  Put16(b, 823, heap.Add(s.areaBase));
  return b + heap.bytes();
}

// The index gets one 24-byte entry per area, with bytes 20 to 23 holding that area's record offset
// in data. Records vary in length, so the offset is taken before the record is appended.
void EncodeAreaFiles(const std::vector<SampleArea>& areas, std::string& index, std::string& data) {
  index.clear();
  data.clear();
  for (const SampleArea& a : areas) {
    std::string entry(24, '\0');
    Put32(entry, 20, static_cast<uint32_t>(data.size()));
    index += entry;
    data += AreaRecord(a);
  }
}

// A 12-byte header holds a fixed 32-bit value, the class count at 6 and the record size at 8. The
// 46-byte records follow, each with its level at 0 and name offset at 4, and then the heap.
std::string EncodeAccessClasses(const std::vector<SampleClass>& classes) {
  constexpr uint16_t kRecordSize = 46;
  Heap heap;
  std::string b(12, '\0');
  Put32(b, 0, 0x8F7C9321);
  Put16(b, 6, static_cast<uint16_t>(classes.size()));
  Put16(b, 8, kRecordSize);
  for (const SampleClass& c : classes) {
    std::string record(kRecordSize, '\0');
    Put16(record, 0, c.level);
    Put16(record, 4, heap.Add(c.name));
    b += record;
  }
  return b + heap.bytes();
}

std::string EncodeLastUser(const SampleLastUser& u) {
  std::string b(460, '\0');
  // 36-byte fields: at most 35 characters and the NUL.
  auto text = [&](size_t at, const std::string& s) {
    const size_t n = std::min<size_t>(s.size(), 35);
    // Equal counts make replace overwrite in place, so the record stays 460 bytes and the zero
    // fill supplies each NUL.
    b.replace(at, n, s, 0, n);
  };
  text(0, u.name);
  text(36, u.location);
  text(72, u.alias);
  Put16(b, 108, u.lastReadSlot);
  Put32(b, 196, u.keys);
  return b;
}

// Nodes below 10 get a leading zero: node 1 gives "lastus01.bbs" and node 12 gives "lastus12.bbs".
std::string LastUserFileBaseName(uint16_t node) {
  return "lastus" + std::string(node < 10 ? "0" : "") + std::to_string(node) + ".bbs";
}

// The binary files are written first; directories and attachment files come after the index and
// data are on disk.
void WriteBbsFiles(const SampleBbs& bbs) {
  const SampleSystem& s = bbs.system;
  WriteFile(bbs.prmPath, EncodeSystemParams(s));
  std::string index, data;
  EncodeAreaFiles(bbs.areas, index, data);
  WriteFile(s.areaBase + ".idx", index);
  WriteFile(s.areaBase + ".dat", data);
  WriteFile(s.accessBase + ".dat", EncodeAccessClasses(bbs.classes));
  for (const SampleLastUser& u : bbs.lastUsers)
    WriteFile(fs::path(bbs.lastUserPath) / LastUserFileBaseName(u.node), EncodeLastUser(u));
  fs::create_directories(s.sysPath);
  fs::create_directories(s.attachPath);
  for (const SampleArea& a : bbs.areas) {
    // Division markers have no path, so they are skipped.
    if (a.attributes & (attr::kDivisionStart | attr::kDivisionEnd)) continue;
    // A Fido area is its directory; a Squish base lives in its parent.
    fs::create_directories(a.baseType == 1 ? fs::path(a.path) : fs::path(a.path).parent_path());
    // An attached file takes the message subject as its name and is written only when absent, so a
    // rerun keeps an existing file.
    for (const SampleMessage& m : a.messages)
      if (m.fileAttached && !fs::exists(fs::path(s.attachPath) / m.subject))
        WriteFile(fs::path(s.attachPath) / m.subject,
                  "A file attached to a message of the sample BBS.\r\n");
  }
}

namespace {

// Archivers and the transfer driver as Debian provides them; brim-lha and
// brim-xfer are the wrappers in the project's tools/ directory, which must
// be on the PATH (or in the door's directory).
std::string ArchiverSections(const SampleBbs& bbs) {
  // Upper-cases the ASCII letters of the root name to form the reply-file name on the xrec line:
  // "brimdemo" gives "BRIMDEMO.REP".
  std::string rootName;
  for (char c : bbs.system.rootName)
    rootName += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  return "[compress]\n"
         "zipcompress=7zz\nzipadd=a -tzip\nzipuncompress=unzip\nzipunzip=-o\n"
         "arjcompress=arj\narjadd=a -e -m1\nunarj=e\n"
         "lhacompress=brim-lha\nlhaadd=a\nunlha=e\n"
         "rarcompress=rar\nraradd=a -y\nunrar=e -y\n"
         "[protocol]\n"
         "Protodriver=brim-xfer\n"
         "zsend=sz\nzrec=rz\nysend=sb\nyrec=rb\n"
         "xsend=sx\nxrec=rx " + rootName + ".REP\n";
}

// The bulletin keys of [general], each with a small file of its own.
std::string BulletinKeys(const SampleBbs& bbs) {
  // Each entry holds a reference into bbs, so the table is valid only during this call.
  const struct {
    const char* key;
    const std::string& path;
    const char* text;
  } bulletins[] = {
      {"Welcome", bbs.welcome, "Welcome to the Brim Sample BBS.\r\n"},
      {"Latest", bbs.latest, "News: the sample BBS now has topic areas.\r\n"},
      {"Logoff", bbs.logoff, "Thanks for calling the Brim Sample BBS.\r\n"},
      {"Files", bbs.newFiles, "NEWFILE.ZIP  A new file for the sample BBS.\r\n"},
  };
  std::string keys;
  for (const auto& b : bulletins) {
    // An empty path leaves out both the bulletin file and its key.
    if (b.path.empty()) continue;
    WriteFile(b.path, b.text);
    keys += std::string(b.key) + "=" + b.path + "\n";
  }
  return keys;
}

}  // namespace

// Writes ini.os2 under root. [general] holds the parameter file, the last-user directory and a
// newly created download directory. The bulletin keys follow, and building them also writes the
// bulletin files; the archiver sections come last.
void WriteDoorIni(const SampleBbs& bbs) {
  const std::string downloads = bbs.root + "/download";
  fs::create_directories(downloads);
  WriteFile(fs::path(bbs.root) / "ini.os2",
            "[general]\nPrmPath=" + bbs.prmPath + "\nLastUserPath=" + bbs.lastUserPath +
                "\nDstPath=" + downloads + "\n" + BulletinKeys(bbs) + ArchiverSections(bbs));
}

void WriteScreenFiles(const SampleBbs& bbs) {
  for (const ScreenFile& screen : ScreenFiles()) WriteFile(fs::path(bbs.root) / screen.name, screen.bytes);
}

void WriteSampleBbs(const SampleBbs& bbs) {
  WriteBbsFiles(bbs);
  WriteDoorIni(bbs);
  WriteScreenFiles(bbs);
  // Messages are written last, after WriteBbsFiles has created the area directories.
  WriteSampleMessages(bbs);
}

}  // namespace brim::sample
