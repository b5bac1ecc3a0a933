// Shared file access: the layer through which the message bases, the packet
// code, the settings file and the transfer code reach files that other
// nodes, the BBS and mail tools use at the same time.
//
// Every file is opened read-write, deny-none. Opens, reads and writes that
// fail with 5 (another process holds the file) are retried at once, up to
// 150 attempts; the last error of an open, read or write is kept in
// door.files.lastFileError. Lock conflicts (33) are retried 150 times,
// 100 ms apart, with a line on the local console per failed attempt.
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

#include "platform/file_system.h"

namespace brim {

struct Door;

namespace fileerr {
inline constexpr uint16_t kNoMemory = 10;   // ExtendFile
inline constexpr uint16_t kMissing = 8888;  // ReadFileAt of a file that does not exist
}  // namespace fileerr

struct SharedFile {
  std::string name;
  platform::FileHandle handle;
  uint32_t recordSize = 1;
};

// Opens the existing file `file.name`. The mode is read-write, deny-none
// unless a caller (BufferedFile) asks for another.
bool OpenShared(Door& door, SharedFile& file, uint32_t recordSize,
                platform::OpenMode mode = platform::kModeReadWrite);
// Reads up to buffer.size() / recordSize records; a short read is success.
// Bytes past what was read stay as they were.
bool ReadShared(Door& door, SharedFile& file, std::span<uint8_t> buffer, uint32_t& countRead);
// Writes data.size() / recordSize whole records; a short write fails. Also
// makes read-write, deny-none the door's default open mode.
bool WriteShared(Door& door, SharedFile& file, std::span<const uint8_t> data);
// WriteShared that leaves the default open mode alone (QWK and transfer code).
bool WriteSharedKeepMode(Door& door, SharedFile& file, std::span<const uint8_t> data);
// Creates or empties `name`, record size 1.
bool CreateFile(Door& door, SharedFile& file, std::string_view name);
// CreateFile for a file of the door's own work directory, where callers'
// packets arrive: a symbolic link of that name is removed first, so the file
// is never written through one.
bool CreateOwnFile(Door& door, SharedFile& file, std::string_view name);
void CloseQuiet(Door& door, SharedFile& file);
bool SeekTo(Door& door, SharedFile& file, uint32_t position);

// Byte ranges; 0 on success. A file system without locks counts as locked.
uint16_t LockRegion(Door& door, SharedFile& file, uint32_t offset, uint32_t length);
uint16_t UnlockRegion(Door& door, SharedFile& file, uint32_t offset, uint32_t length);

// A file (not a directory) of this name, hidden and read-only ones
// included; a name with "?" or "*" is never found.
bool FileExists(Door& door, std::string_view name);
// Bytes, or -1 when nothing of that name exists.
int64_t FileSizeOf(Door& door, std::string_view name);
// A directory (or a file) of that name; one trailing separator is ignored.
bool DirectoryExists(Door& door, std::string_view path);

// Reads buffer.size() bytes at `offset`; fileerr::kMissing when the file
// does not exist. Reading at or past the end is success and leaves the
// rest of the buffer unchanged.
uint16_t ReadFileAt(Door& door, std::string_view name, std::span<uint8_t> buffer, uint32_t offset);
uint16_t ReadFileStart(Door& door, std::string_view name, std::span<uint8_t> buffer);
// Writes data at `offset`, creating the file when missing; empty data only
// makes sure the file exists.
uint16_t WriteFileAt(Door& door, std::string_view name, std::span<const uint8_t> data,
                     uint32_t offset);
uint16_t WriteFileStart(Door& door, std::string_view name, std::span<const uint8_t> data);
// Makes the file at least `size` bytes long by appending zero bytes.
uint16_t ExtendFile(Door& door, std::string_view name, uint32_t size);

// directory + a name not used there yet; never digits + ".MSG", since the
// Fido store counts those. Empty when no name is free.
std::string TempFileName(Door& door, std::string_view directory);
bool CopyFile(Door& door, std::string_view source, std::string_view target);
bool EraseFile(Door& door, std::string_view name);
// Creates every missing directory of the path; true when it exists after.
bool MakePath(Door& door, std::string_view directory);

}  // namespace brim
