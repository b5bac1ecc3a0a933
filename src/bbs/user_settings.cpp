#include "bbs/user_settings.h"

#include <algorithm>

#include "msgbase/file_access.h"
#include "door/debug_trace.h"
#include "session/door_context.h"
#include "util/bytes.h"
#include "util/dates.h"
#include "util/strings.h"

namespace brim {
namespace {

using namespace userfile;
using platform::fserr::kOk;

constexpr uint32_t kFormatByteMask = 0xFF00;  // kPacketFormat within the archiver field

void PutText(UserRecord& r, size_t at, const std::string& text) {
  const size_t n = std::min(text.size(), kNameWidth);
  r[at] = static_cast<uint8_t>(n);
  std::copy_n(text.begin(), n, r.begin() + static_cast<std::ptrdiff_t>(at + 1));
}

std::string GetText(std::span<const uint8_t> r, size_t at) {
  const size_t n = std::min<size_t>(r[at], kNameWidth);
  return std::string(reinterpret_cast<const char*>(r.data() + at + 1), n);
}

int32_t Now(Door& door) { return util::DateTimeToUnix(util::FromClock(door.os.clock.Now())); }

// Reads record after record; false at the end of the whole records.
bool ReadRecord(platform::FileSystem& fs, platform::FileHandle& f, UserRecord& r, bool& failed) {
  size_t done = 0;
  while (done < r.size()) {
    size_t got = 0;
    if (fs.Read(f, r.data() + done, r.size() - done, got) != kOk) {
      failed = true;
      return false;
    }
    if (got == 0) return false;  // the end, or a record cut short
    done += got;
  }
  return true;
}

// Where a record goes that is added: after the last whole record, so that
// a broken tail never shifts the records that follow it.
uint32_t WholeRecords(platform::FileSystem& fs, platform::FileHandle& f) {
  uint64_t size = 0;
  fs.Size(f, size);
  return static_cast<uint32_t>(size / kRecordSize);
}

// The very first caller: the file is made with this caller's record and
// area 1 as the default area.
void CreateUserFile(Door& door, UserSettings& user) {
  auto& fs = door.os.fs;
  user.lastDate = Now(door);
  user.areas[0] = 1;
  // Another node may have made it meanwhile; never empty a file that is there.
  if (FileExists(door.store, kFileName)) return;
  platform::FileHandle f;
  if (fs.Create(kFileName, static_cast<platform::OpenMode>(door.config.WriteMode), f) != kOk) return;
  const UserRecord r = EncodeUserSettings(user);
  if (fs.Write(f, r.data(), r.size()) == kOk) door.session.userRecordIndex = 0;
  fs.Close(f);
}

// A caller the file does not know yet starts with no default area.
void AppendUser(Door& door, UserSettings& user) {
  auto& fs = door.os.fs;
  platform::FileHandle f;
  if (fs.Open(kFileName, platform::kModeReadWrite, f) != kOk) return;
  const uint32_t index = WholeRecords(fs, f);
  user.lastDate = Now(door);
  const UserRecord r = EncodeUserSettings(user);
  if (fs.Seek(f, uint64_t{index} * kRecordSize) == kOk && fs.Write(f, r.data(), r.size()) == kOk)
    door.session.userRecordIndex = static_cast<int32_t>(index);
  fs.Close(f);
}

}  // namespace

UserRecord EncodeUserSettings(const UserSettings& u) {
  UserRecord r{};
  PutText(r, kName, u.name);
  PutText(r, kAlias, u.alias);
  util::PutU16(r, kLevel, static_cast<uint16_t>(u.level));
  util::PutU32(r, kLastDate, static_cast<uint32_t>(u.lastDate));
  for (size_t i = 0; i < kAreaSlots; ++i)
    util::PutU16(r, kAreas + 2 * i, static_cast<uint16_t>(u.areas[i]));
  util::PutU32(r, kArchiver, static_cast<uint32_t>(u.archiver) & ~kFormatByteMask);
  r[kPacketFormat] = u.qwkPackets ? kQwkFormat : 0;
  util::PutU32(r, kProtocol, static_cast<uint32_t>(u.protocol));
  r[kWelcome] = u.includeWelcome ? 1 : 0;
  r[kLatest] = u.includeLatest ? 1 : 0;
  r[kLogoff] = u.includeLogoff ? 1 : 0;
  r[kNewFiles] = u.includeNewFiles ? 1 : 0;
  return r;
}

UserSettings DecodeUserSettings(std::span<const uint8_t, kRecordSize> r) {
  UserSettings u;
  u.name = GetText(r, kName);
  u.alias = GetText(r, kAlias);
  u.level = util::GetI16(r, kLevel);
  u.lastDate = util::GetI32(r, kLastDate);
  for (size_t i = 0; i < kAreaSlots; ++i) u.areas[i] = util::GetI16(r, kAreas + 2 * i);
  u.archiver = static_cast<int32_t>(util::GetU32(r, kArchiver) & ~kFormatByteMask);
  u.qwkPackets = r[kPacketFormat] == kQwkFormat;
  u.protocol = util::GetI32(r, kProtocol);
  u.includeWelcome = r[kWelcome] != 0;
  u.includeLatest = r[kLatest] != 0;
  u.includeLogoff = r[kLogoff] != 0;
  u.includeNewFiles = r[kNewFiles] != 0;
  return u;
}

// An empty field never matches: callers started without a real name (every
// remote caller without /Z) would otherwise all share, and overwrite, the
// first record whose name is empty.
bool SameCaller(const UserSettings& a, const UserSettings& b) {
  auto same = [](const std::string& x, const std::string& y) {
    return !x.empty() && util::EqualsIgnoreCase(x, y);
  };
  return same(a.name, b.name) || same(a.alias, b.alias);
}

void LoadUserSettings(Door& door, UserSettings& user) {
  auto& fs = door.os.fs;
  door.session.userRecordIndex = -1;

  platform::FileHandle f;
  const auto mode = static_cast<platform::OpenMode>(door.config.ReadMode);
  const uint16_t err = Retry(door.store.retry.settingsOpen, door.os.clock,
                             [&] { return fs.Open(kFileName, mode, f); });

  if (err == platform::fserr::kNotFound) {
    CreateUserFile(door, user);
  } else if (err != kOk) {
    // There but out of reach: the session goes on with the prepared record,
    // and the file stays as it is.
    DebugLine(door, "could not open userfile, error " + util::IntToStr(err));
  } else {
    UserRecord r;
    bool failed = false;
    for (int32_t index = 0; ReadRecord(fs, f, r, failed); ++index) {
      const UserSettings stored = DecodeUserSettings(r);
      if (SameCaller(stored, user)) {
        user = stored;
        door.session.userRecordIndex = index;
        break;
      }
    }
    fs.Close(f);
    // A read that failed part-way may have missed the caller's record; a
    // second record for the caller would then hide the first one's settings.
    if (door.session.userRecordIndex < 0 && !failed) AppendUser(door, user);
  }
}

void SaveUserSettings(Door& door, const UserSettings& user) {
  const int32_t loaded = door.session.userRecordIndex;
  if (loaded < 0) {
    DebugLine(door, "user record was not loaded, not saved");
    return;
  }
  SharedFile file{kFileName, {}, 1};
  if (!OpenShared(door.store, file, kRecordSize).ok()) {
    DebugLine(door, "could not reset userfile");
    return;
  }
  // The record the settings came from, while it is still this caller's;
  // failing that the first record of the caller; failing that a new one.
  int32_t firstMatch = -1, target = -1;
  UserRecord r;
  uint32_t got = 0;
  bool readOk = true;
  for (int32_t index = 0; (readOk = ReadShared(door.store, file, r, got).ok()) && got == 1; ++index) {
    if (!SameCaller(DecodeUserSettings(r), user)) continue;
    if (firstMatch < 0) firstMatch = index;
    if (index == loaded) {
      target = index;
      break;
    }
  }
  if (target < 0) target = firstMatch;
  if (target < 0 && readOk) target = static_cast<int32_t>(WholeRecords(door.os.fs, file.handle));
  if (target >= 0) {
    const UserRecord out = EncodeUserSettings(user);
    Error err = SeekTo(door.store, file, static_cast<uint32_t>(target));
    if (err.ok()) err = WriteShared(door.store, file, out);
    if (!err.ok()) DebugLine(door, "could not write userfile, error " + util::IntToStr(err.code()));
  } else {
    DebugLine(door, "could not read userfile, not saved");
  }
  CloseQuiet(door.store, file);
}

}  // namespace brim
