// Unpacking a caller's reply packet. The archive is the caller's: it can
// hold symbolic links (to anywhere, or to nothing), directories, dot-files
// and far more data than any reply. So it is never unpacked into the work
// directory itself, where the door later writes its own files: the
// unarchiver runs in a fresh private directory inside it, bounded by the
// UnpackLimit setting, and only regular files with the names the import
// reads are moved into the work directory. Everything else the unarchiver
// wrote goes with that directory, without following any link.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "packet/packet_context.h"

namespace brim {

class UnpackedReply {
 public:
  // The current directory is the work directory, and stays it. At most
  // `limitMegabytes` (the UnpackLimit setting) are unpacked with the
  // unarchiver of `transfer`.
  UnpackedReply(Terminal& term, int16_t limitMegabytes, const TransferState& transfer)
      : term_(term), limitMegabytes_(limitMegabytes), transfer_(transfer) {}
  // Removes the private directory and whatever is left in it.
  ~UnpackedReply();
  UnpackedReply(const UnpackedReply&) = delete;
  UnpackedReply& operator=(const UnpackedReply&) = delete;

  // Runs the caller's unarchiver with arguments(name), where name is how
  // the packet (a file of the work directory) is reached from the private
  // directory. False when the unpacking took more than UnpackLimit
  // megabytes: it was stopped, what it wrote is removed, and the caller and
  // the activity log were told. A private directory that cannot be made
  // unpacks nothing (debug trace).
  bool Unpack(const std::string& packet,
              const std::function<std::string(const std::string&)>& arguments);

  // Moves the unpacked file `name` (in any letter case) into the work
  // directory, under the spelling the archive gave it, when it is a regular
  // file; a link or directory of that name stays behind to be removed.
  void Keep(std::string_view name);

 private:
  Terminal& term_;
  int16_t limitMegabytes_;
  const TransferState& transfer_;
  std::string dir_;  // host path of the private directory; empty: none
};

}  // namespace brim
