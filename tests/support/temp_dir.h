// A temporary directory that is removed with everything in it.
#pragma once

#include <string>
#include <string_view>

namespace brim::test {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  // path() + "/" + name
  std::string operator/(std::string_view name) const;

  // Whole-file helpers for fixtures and checks.
  void Write(std::string_view name, std::string_view bytes) const;
  std::string Read(std::string_view name) const;
  bool Exists(std::string_view name) const;
  void MakeDir(std::string_view name) const;

 private:
  std::string path_;
};

}  // namespace brim::test
