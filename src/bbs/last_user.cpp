/*
 * Reads the node's last-user file into a fixed 460-byte buffer, then decodes fields at fixed
 * offsets: three 36-byte text fields, a 16-bit lastread slot and a 32-bit key word whose bits
 * stand for key letters. Until ReadLastUser fills it, the zeroed record gives empty text and zero
 * numbers.
 */
#include "bbs/last_user.h"

#include <cstring>

#include "bbs/bbs_file.h"
#include "door/door_config.h"
#include "door/logs.h"
#include "door/terminal.h"
#include "util/bytes.h"
#include "util/date_format.h"
#include "util/strings.h"

namespace brim {
namespace {

std::string NodeText(uint16_t node) {
  // Only one-digit nodes get a leading zero: node 3 gives "03", node 12 gives "12" and node 100
  // gives "100".
  return (node < 10 ? "0" : "") + util::IntToStr(node);
}

std::string TextField(const LastUserRecord& record, size_t offset) {
  return util::FieldToString(record.bytes.data() + offset, lastuser::kTextWidth);
}

}  // namespace

std::string LastUserFileName(const std::string& lastUserPath, uint16_t node) {
  return lastUserPath + "\\lastus" + NodeText(node) + ".bbs";
}

void ReadLastUser(Terminal& term, const DoorConfig& config, uint16_t node,
                  LastUserRecord& record) {
  DebugLine(term.trace, "readlastuser");
  platform::FileHandle f;
  if (!OpenBbsFile(term.files, ReadModeOf(config),
                   LastUserFileName(config.LastUserPath, node), f))
    ErrorLog(term, "IO error on lastus" + NodeText(node) + ".bbs", 255, true);
  DebugLine(term.trace, "lastuser file reset");
  // Zeroing first leaves the tail zero when the file is shorter than the record.
  record.bytes.fill(0);
  ReadUpTo(term.files, f, record.bytes.data(), record.bytes.size());
  term.os.fs.Close(f);
}

std::string LastUserName(const LastUserRecord& record) { return TextField(record, lastuser::kName); }
std::string LastUserLocation(const LastUserRecord& record) { return TextField(record, lastuser::kLocation); }
std::string LastUserAlias(const LastUserRecord& record) { return TextField(record, lastuser::kAlias); }

uint16_t LastUserLastReadSlot(const LastUserRecord& record) {
  return util::GetU16(record.bytes, lastuser::kLastReadSlot);
}

uint32_t LastUserKeyWord(const LastUserRecord& record) {
  return util::GetU32(record.bytes, lastuser::kKeyWord);
}

bool LastUserHoldsKey(const LastUserRecord& record, char key) {
  // The NUL key is turned away first, because strchr would find the alphabet's terminator. 'C'
  // sits at index 10, so it tests bit 10.
  const char* at = key == '\0' ? nullptr : std::strchr(lastuser::kKeyAlphabet, key);
  if (!at) return false;
  return (LastUserKeyWord(record) >> (at - lastuser::kKeyAlphabet)) & 1u;
}

}  // namespace brim
