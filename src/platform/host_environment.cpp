/*
 * Takes the search path, the executable's own path and the arguments from the real process. It
 * finds a program file as a shell would: a name with a directory or drive is looked up once, and a
 * bare name is tried in the door's current directory, then in each PATH directory in order. Every
 * candidate goes through FileSystem::HostPath, so case-insensitive matching and the drive table
 * apply to each. A candidate counts only if it is a regular file after links are followed.
 */
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/environment.h"
#include "platform/file_system.h"
#include "platform/host_paths.h"

namespace brim::platform {
namespace {

class HostEnvironment : public Environment {
 public:
  HostEnvironment(int argc, char** argv) {
    const char* path = getenv("PATH");
    path_ = path != nullptr ? path : "";
    char buf[PATH_MAX];
    // readlink adds no NUL, hence the spare byte and the explicit length. When it fails, argv[0]
    // is used as given and may be relative.
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n > 0)
      program_.assign(buf, static_cast<size_t>(n));
    else if (argc > 0 && argv[0] != nullptr)
      program_ = argv[0];
    // argv[0] names the program, so the arguments start at index 1.
    for (int i = 1; i < argc; ++i) args_.emplace_back(argv[i]);
  }
  std::string PathVariable() const override { return path_; }
  std::string ProgramPath() const override { return program_; }
  std::vector<std::string> Arguments() const override { return args_; }

 private:
  std::string path_;
  std::string program_;
  std::vector<std::string> args_;
};

bool IsRegularFile(const std::string& path) {
  struct stat st;
  // stat follows links, so a link to a regular file counts, and a directory of the same name does
  // not.
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

std::unique_ptr<Environment> MakeHostEnvironment(int argc, char** argv) {
  return std::make_unique<HostEnvironment>(argc, argv);
}

std::optional<std::string> FindProgramFile(const FileSystem& fs, const Environment& env,
                                           std::string_view name) {
  // An empty name would resolve to the current directory itself.
  if (name.empty()) return std::nullopt;
  auto found = [](std::string path) -> std::optional<std::string> {
    if (IsRegularFile(path)) return path;
    return std::nullopt;
  };
  // A name with a directory in it names one file; only bare names are searched.
  if (name.find_first_of("/\\") != std::string_view::npos || host::HasDrivePrefix(name))
    return found(fs.HostPath(name));
  // A bare name found in the current directory wins over every PATH directory.
  if (auto here = found(fs.HostPath(name))) return here;
  const std::string path = env.PathVariable();
  size_t pos = 0;
  // The "<=" lets a trailing ':' yield a final empty entry. Example: "/bin::/usr/bin" gives
  // "/bin", "" and "/usr/bin", after which pos is 15, past the size of 14.
  while (pos <= path.size()) {
    size_t end = path.find(':', pos);
    if (end == std::string::npos) end = path.size();
    std::string_view dir(path.data() + pos, end - pos);
    pos = end + 1;
    if (dir.empty()) continue;  // the current directory came first already
    // HostPath applies case matching to the PATH directory's own components as well as to the
    // name.
    if (auto hit = found(fs.HostPath(host::JoinPath(dir, name)))) return hit;
  }
  return std::nullopt;
}

}  // namespace brim::platform
