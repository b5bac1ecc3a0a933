/*
 * Unpacks a caller's reply packet into a fresh "reply-" directory inside the work directory, and
 * stops once the size limit is passed. Keep then moves the chosen regular files out. The
 * destructor deletes the directory and whatever is left in it, so every Keep must run while the
 * object lives.
 */
#include "packet/reply_unpack.h"

#include "door/caller_io.h"
#include "door/debug_trace.h"
#include "door/logs.h"
#include "packet/reply_import.h"
#include "platform/file_links.h"
#include "platform/work_tree.h"
#include "transfer/external_programs.h"
#include "util/strings.h"

namespace brim {
namespace {

constexpr uint64_t kMegabyte = 1024 * 1024;

std::string Leaf(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

}  // namespace

UnpackedReply::~UnpackedReply() {
  if (!dir_.empty() && !platform::RemoveTree(term_.os.fs, dir_))
    DebugLine(term_.trace, "could not remove " + dir_);
}

bool UnpackedReply::Unpack(const std::string& packet,
                           const std::function<std::string(const std::string&)>& arguments) {
  auto& fs = term_.os.fs;
  const std::string fresh = platform::MakeFreshDirectory(fs, fs.CurrentDir(), "reply-");
  if (fresh.empty()) {
    DebugLine(term_.trace, "cannot make a directory to unpack " + packet);
    return true;
  }
  dir_ = fs.CurrentDir() + "/" + fresh;
  const int16_t megabytes = limitMegabytes_;
  // Widened before the multiply: 10 MB gives 10 * 1048576 = 10485760 bytes.
  const uint64_t limit = static_cast<uint64_t>(megabytes) * kMegabyte;
  const auto run = RunBoundedUnarchiver(term_, transfer_, dir_,
                                        arguments("../" + NameOnDisk(fs, packet)), limit);
  // The tree is measured as well, so an unarchiver that finished but wrote more than the limit is
  // still refused.
  if (!run.stopped && platform::TreeBytes(fs, dir_) <= limit) return true;
  // The directory itself stays, and the destructor removes it.
  platform::EmptyDirectory(fs, dir_);
  const std::string most = util::IntToStr(megabytes) + " MB";
  PrintLine(term_, "Your reply packet unpacks to more than " + most + ": nothing imported.");
  LogLine(term_, "Unpacking " + packet + " stopped at more than " + most);
  NewLine(term_);
  PressAnyKey(term_);
  return false;
}

void UnpackedReply::Keep(std::string_view name) {
  if (dir_.empty()) return;
  auto& fs = term_.os.fs;
  const std::string member = dir_ + "/" + std::string(name);
  if (!platform::IsRegularFile(fs, member)) return;
  // The relative target resolves in the current directory, which is the work directory. It keeps
  // the letter case the host path reports.
  fs.Rename(member, Leaf(fs.HostPath(member)));
}

}  // namespace brim
