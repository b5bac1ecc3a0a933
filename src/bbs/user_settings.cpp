#include "bbs/user_settings.h"

#include <algorithm>

#include "door/debug_trace.h"
#include "door/door_config.h"
#include "msgbase/file_access.h"
#include "msgbase/store_env.h"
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

int32_t Now(platform::Clock& clock) { return util::DateTimeToUnix(util::FromClock(clock.Now())); }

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
// area 1 as the default area. Gives the record's index.
int32_t CreateUserFile(StoreEnv& files, platform::OpenMode createMode, UserSettings& user) {
  auto& fs = files.fs;
  user.lastDate = Now(files.clock);
  user.areas[0] = 1;
  // Another node may have made it meanwhile; never empty a file that is there.
  if (FileExists(files, kFileName)) return kNoUserRecord;
  platform::FileHandle f;
  if (fs.Create(kFileName, createMode, f) != kOk) return kNoUserRecord;
  const UserRecord r = EncodeUserSettings(user);
  const int32_t index = fs.Write(f, r.data(), r.size()) == kOk ? 0 : kNoUserRecord;
  fs.Close(f);
  return index;
}

// A caller the file does not know yet starts with no default area. Gives
// the record's index.
int32_t AppendUser(StoreEnv& files, UserSettings& user) {
  auto& fs = files.fs;
  platform::FileHandle f;
  if (fs.Open(kFileName, platform::kModeReadWrite, f) != kOk) return kNoUserRecord;
  const uint32_t index = WholeRecords(fs, f);
  user.lastDate = Now(files.clock);
  const UserRecord r = EncodeUserSettings(user);
  int32_t written = kNoUserRecord;
  if (fs.Seek(f, uint64_t{index} * kRecordSize) == kOk && fs.Write(f, r.data(), r.size()) == kOk)
    written = static_cast<int32_t>(index);
  fs.Close(f);
  return written;
}

}  // namespace

UserFileModes UserFileModesOf(const DoorConfig& config) {
  return {ReadModeOf(config), WriteModeOf(config)};
}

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

int32_t LoadUserSettings(StoreEnv& files, DebugTrace& trace, UserFileModes modes,
                         UserSettings& user) {
  auto& fs = files.fs;
  platform::FileHandle f;
  const uint16_t err = Retry(files.retry.settingsOpen, files.clock,
                             [&] { return fs.Open(kFileName, modes.read, f); });

  if (err == platform::fserr::kNotFound) return CreateUserFile(files, modes.create, user);
  if (err != kOk) {
    // There but out of reach: the session goes on with the prepared record,
    // and the file stays as it is.
    DebugLine(trace, "could not open userfile, error " + util::IntToStr(err));
    return kNoUserRecord;
  }
  UserRecord r;
  bool failed = false;
  for (int32_t index = 0; ReadRecord(fs, f, r, failed); ++index) {
    const UserSettings stored = DecodeUserSettings(r);
    if (SameCaller(stored, user)) {
      user = stored;
      fs.Close(f);
      return index;
    }
  }
  fs.Close(f);
  // A read that failed part-way may have missed the caller's record; a
  // second record for the caller would then hide the first one's settings.
  return failed ? kNoUserRecord : AppendUser(files, user);
}

void SaveUserSettings(StoreEnv& files, DebugTrace& trace, const UserSettings& user,
                      int32_t loadedFrom) {
  if (loadedFrom < 0) {
    DebugLine(trace, "user record was not loaded, not saved");
    return;
  }
  SharedFile file{kFileName, {}, 1};
  if (!OpenShared(files, file, kRecordSize).ok()) {
    DebugLine(trace, "could not reset userfile");
    return;
  }
  // The record the settings came from, while it is still this caller's;
  // failing that the first record of the caller; failing that a new one.
  int32_t firstMatch = -1, target = -1;
  UserRecord r;
  uint32_t got = 0;
  bool readOk = true;
  for (int32_t index = 0; (readOk = ReadShared(files, file, r, got).ok()) && got == 1; ++index) {
    if (!SameCaller(DecodeUserSettings(r), user)) continue;
    if (firstMatch < 0) firstMatch = index;
    if (index == loadedFrom) {
      target = index;
      break;
    }
  }
  if (target < 0) target = firstMatch;
  if (target < 0 && readOk) target = static_cast<int32_t>(WholeRecords(files.fs, file.handle));
  if (target >= 0) {
    const UserRecord out = EncodeUserSettings(user);
    Error err = SeekTo(files, file, static_cast<uint32_t>(target));
    if (err.ok()) err = WriteShared(files, file, out);
    if (!err.ok()) DebugLine(trace, "could not write userfile, error " + util::IntToStr(err.code()));
  } else {
    DebugLine(trace, "could not read userfile, not saved");
  }
  CloseQuiet(files, file);
}

}  // namespace brim
