// Shared file access: the layer through which the message bases, the packet
// code, the settings file and the transfer code reach files that other
// nodes, the BBS and mail tools use at the same time.
//
// Every file is opened read-write, deny-none unless a caller asks for
// another mode. Opens, reads and writes that fail because another process
// holds the file, and lock conflicts, are retried as the environment's
// retry policy says; a lock that fails puts a line on the sysop's screen per
// attempt. Every operation that can fail gives an Error.
//
// A SharedFile owns its handle: it closes when destroyed, so nothing leaks
// on any path. Counts, positions and sizes on a SharedFile are in records of
// its recordSize; the operations by name work in bytes, open and close the
// file themselves and never leave it open. Nothing here ends the program,
// and nothing that failed reports success (a full disk or a failed close
// comes back as its error number).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "msgbase/store_env.h"
#include "platform/file_system.h"
#include "util/error.h"

namespace brim {

namespace fileerr {
inline constexpr Error kMissing = Error::File(8888);  // ReadFileAt of a file that does not exist
inline constexpr Error kNotOpen = Error::File(6);     // an operation on a file not open
}  // namespace fileerr

struct SharedFile {
  std::string name;
  platform::FileHandle handle;
  uint32_t recordSize = 1;
};

// Opens the existing file `file.name`. The mode is read-write, deny-none
// unless a caller (BufferedFile) asks for another.
Error OpenShared(StoreEnv& env, SharedFile& file, uint32_t recordSize,
                platform::OpenMode mode = platform::kModeReadWrite);
// Reads up to buffer.size() / recordSize records; a short read is success.
// Bytes past what was read stay as they were.
Error ReadShared(StoreEnv& env, SharedFile& file, std::span<uint8_t> buffer, uint32_t& countRead);
// Writes data.size() / recordSize whole records; a short write fails.
Error WriteShared(StoreEnv& env, SharedFile& file, std::span<const uint8_t> data);
// Creates or empties `name`, record size 1.
Error CreateFile(StoreEnv& env, SharedFile& file, std::string_view name);
// CreateFile for a file of the door's own work directory, where callers'
// packets arrive: a symbolic link of that name is removed first, so the file
// is never written through one.
Error CreateOwnFile(StoreEnv& env, SharedFile& file, std::string_view name);
void CloseQuiet(StoreEnv& env, SharedFile& file);
Error SeekTo(StoreEnv& env, SharedFile& file, uint32_t position);

// Byte ranges. A file system without locks counts as locked.
Error LockRegion(StoreEnv& env, SharedFile& file, uint32_t offset, uint32_t length);
Error UnlockRegion(StoreEnv& env, SharedFile& file, uint32_t offset, uint32_t length);

// A file (not a directory) of this name, hidden and read-only ones
// included; a name with "?" or "*" is never found.
bool FileExists(StoreEnv& env, std::string_view name);
// Bytes, or -1 when nothing of that name exists.
int64_t FileSizeOf(StoreEnv& env, std::string_view name);
// A directory (or a file) of that name; one trailing separator is ignored.
bool DirectoryExists(StoreEnv& env, std::string_view path);

// Reads buffer.size() bytes at `offset`; fileerr::kMissing when the file
// does not exist. Reading at or past the end is success and leaves the
// rest of the buffer unchanged.
Error ReadFileAt(StoreEnv& env, std::string_view name, std::span<uint8_t> buffer, uint32_t offset);
Error ReadFileStart(StoreEnv& env, std::string_view name, std::span<uint8_t> buffer);
// Writes data at `offset`, creating the file when missing; empty data only
// makes sure the file exists.
Error WriteFileAt(StoreEnv& env, std::string_view name, std::span<const uint8_t> data,
                     uint32_t offset);
Error WriteFileStart(StoreEnv& env, std::string_view name, std::span<const uint8_t> data);
// Makes the file at least `size` bytes long by appending zero bytes.
Error ExtendFile(StoreEnv& env, std::string_view name, uint32_t size);

// directory + a name not used there yet, with the node in it; never digits + ".MSG", since the
// Fido store counts those. Empty when no name is free.
std::string TempFileName(StoreEnv& env, std::string_view directory);
bool CopyFile(StoreEnv& env, std::string_view source, std::string_view target);
bool EraseFile(StoreEnv& env, std::string_view name);
// Creates every missing directory of the path; true when it exists after.
bool MakePath(StoreEnv& env, std::string_view directory);

}  // namespace brim
