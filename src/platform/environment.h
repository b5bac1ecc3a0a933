// What the door takes from its environment: the PATH, its own program path
// and its arguments. Tests give these directly.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brim::platform {

class FileSystem;

class Environment {
 public:
  virtual ~Environment() = default;
  virtual std::string PathVariable() const = 0;
  virtual std::string ProgramPath() const = 0;
  virtual std::vector<std::string> Arguments() const = 0;  // without the program
};

std::unique_ptr<Environment> MakeHostEnvironment(int argc, char** argv);

class FixedEnvironment : public Environment {
 public:
  FixedEnvironment(std::string path, std::vector<std::string> args,
                   std::string program = "/usr/local/bin/brim")
      : path_(std::move(path)), args_(std::move(args)), program_(std::move(program)) {}
  std::string PathVariable() const override { return path_; }
  std::string ProgramPath() const override { return program_; }
  std::vector<std::string> Arguments() const override { return args_; }

 private:
  std::string path_;
  std::vector<std::string> args_;
  std::string program_;
};

// Looks for a program in the FileSystem's current directory, then in each
// PATH directory in order (names matched without regard to case); gives its
// host path. A name holding a directory ("/", "\" or "X:") is not searched
// for: it is mapped as a path and used as it stands. Only a regular file
// counts.
std::optional<std::string> FindProgramFile(const FileSystem& fs, const Environment& env,
                                           std::string_view name);

}  // namespace brim::platform
