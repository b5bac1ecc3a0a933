#include "transfer/archivers.h"

#include <array>

#include "door/door_config.h"

namespace brim {
namespace {

using C = DoorConfig;

// Only Zip has an unarchiver of its own; the others extract with the
// archiver program. Arj takes its list file after "!".
constexpr std::array<Archiver, 4> kArchivers = {{
    {archiver::kZip, 'Z', "[Z] Zip ", "Zip", "ZIP", &C::zipcompress, &C::zipadd,
     &C::zipuncompress, " @", &C::zipunzip, "-o ", ""},
    {archiver::kLha, 'L', "[L] Lha ", "Lha", "LHA", &C::lhacompress, &C::lhaadd, nullptr, " @",
     &C::unlha, " e /m ", ""},
    {archiver::kArj, 'A', "[A] Arj ", "Arj", "ARJ", &C::arjcompress, &C::arjadd, nullptr, " !",
     &C::unarj, " e ", " -y"},
    {archiver::kRar, 'R', "[R] Rar ", "Rar", "RAR", &C::rarcompress, &C::raradd, nullptr, " @",
     &C::unrar, " e ", ""},
}};

}  // namespace

std::span<const Archiver> Archivers() { return kArchivers; }

const Archiver* FindArchiver(int32_t choice) {
  for (const Archiver& a : kArchivers)
    if (a.choice == (choice & 0xFF)) return &a;
  return nullptr;
}

const Archiver& ArchiverOrZip(int32_t choice) {
  const Archiver* found = FindArchiver(choice);
  return found ? *found : kArchivers[0];
}

}  // namespace brim
