/*
 * Makes a unique directory under the system's temporary directory and removes it, with everything
 * in it, when the object dies. Paths inside it are built with operator/, and the whole-file
 * helpers create missing parents on write.
 */
#include "support/temp_dir.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace brim::test {

TempDir::TempDir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "brim-test-XXXXXX").string();
  // mkdtemp rewrites the XXXXXX in place, so tmpl then holds the directory it made; throwing here
  // means no TempDir exists without a directory.
  if (mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = tmpl;
}

TempDir::~TempDir() {
  std::error_code ec;
  // Gives the owner full rights on the top directory again so remove_all can proceed; errors go to
  // ec, so the destructor never throws.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(path_, ec);
}

std::string TempDir::operator/(std::string_view name) const {
  return path_ + "/" + std::string(name);
}

void TempDir::Write(std::string_view name, std::string_view bytes) const {
  std::filesystem::path p = *this / name;
  std::filesystem::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string TempDir::Read(std::string_view name) const {
  // A missing file reads as an empty string rather than throwing.
  std::ifstream in(*this / name, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool TempDir::Exists(std::string_view name) const {
  return std::filesystem::exists(*this / name);
}

void TempDir::MakeDir(std::string_view name) const {
  std::filesystem::create_directories(*this / name);
}

}  // namespace brim::test
