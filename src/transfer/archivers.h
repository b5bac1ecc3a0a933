// What the door knows of each archiver, in one table: the number a caller's
// settings store, the picker's letter and texts, the configuration keys of
// its programs and arguments, and how each packet format's reply is
// unpacked with it. Everything that differs between archivers reads it.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace brim {

struct DoorConfig;

namespace archiver {
inline constexpr int32_t kZip = 0, kLha = 2, kRar = 3, kArj = 4;  // 1 is unused
}

struct Archiver {
  int32_t choice;          // as stored in the caller's settings
  char key;                // the picker's letter
  const char* label;       // the picker's row, e.g. "[Z] Zip "
  const char* name;        // e.g. "Zip", for "not available"
  const char* statusName;  // e.g. "ZIP", on the main menu
  std::string DoorConfig::*compress;  // the archiver program
  std::string DoorConfig::*add;       // its arguments for adding the list
  // The separate unarchiver program; null when the archiver extracts.
  std::string DoorConfig::*uncompress;
  const char* listMarker;  // between the packet and the list file's name
  // Extracting a reply packet: Blue Wave puts the configured arguments and
  // a blank before the packet's name, QWK these fixed ones; both add the
  // tail after it.
  std::string DoorConfig::*extract;
  const char* qwkExtract;
  const char* extractTail;
};

// Every archiver, in the order the picker offers them.
std::span<const Archiver> Archivers();

// The archiver of a stored choice, judged by its low byte as stored
// settings are; null for a number that names none.
const Archiver* FindArchiver(int32_t choice);
// As FindArchiver, with Zip for a number that names none.
const Archiver& ArchiverOrZip(int32_t choice);

}  // namespace brim
