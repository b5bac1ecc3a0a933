// Gives a test door the BBS's records from sample descriptions, written as
// the BBS's files and read through the door's own loaders: the area table,
// the access classes and the last-user record.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "bbs/access.h"
#include "bbs/area_table.h"
#include "sample_bbs/sample_bbs.h"
#include "support/door_loaders.h"
#include "support/test_door.h"

namespace brim::test {

// Each writes its file into `dir` and has `door` read it.
inline void LoadSampleAreas(const TempDir& dir, Door& door, const std::vector<sample::SampleArea>& areas) {
  std::string index, data;
  sample::EncodeAreaFiles(areas, index, data);
  dir.Write("marea.idx", index);
  dir.Write("marea.dat", data);
  door.params.areaBase = dir / "marea";
  LoadAreas(door);
}

inline void LoadSampleClasses(const TempDir& dir, Door& door, const std::vector<sample::SampleClass>& classes) {
  dir.Write("access.dat", sample::EncodeAccessClasses(classes));
  door.params.accessBase = dir / "access";
  LoadClasses(door);
}

inline void SetSampleLastUser(Door& door, const sample::SampleLastUser& user) {
  const std::string bytes = sample::EncodeLastUser(user);
  door.lastUser.bytes.fill(0);
  std::copy_n(bytes.begin(), std::min(bytes.size(), door.lastUser.bytes.size()), door.lastUser.bytes.begin());
}

// The same for a test door.
inline void LoadSampleAreas(TestDoor& t, const std::vector<sample::SampleArea>& areas) {
  LoadSampleAreas(t.dir, t.door, areas);
}
inline void LoadSampleClasses(TestDoor& t, const std::vector<sample::SampleClass>& classes) {
  LoadSampleClasses(t.dir, t.door, classes);
}
inline void SetSampleLastUser(TestDoor& t, const sample::SampleLastUser& user) {
  SetSampleLastUser(t.door, user);
}

// A Squish or Fido area with the given path, tag and access string.
inline sample::SampleArea SampleAreaAt(std::string tag, std::string path, bool fido = false,
                                       std::string access = "Normal") {
  sample::SampleArea a;
  a.tag = std::move(tag);
  a.description = a.tag;
  a.path = std::move(path);
  a.baseType = fido ? 1 : 0;
  a.attributes = sample::attr::kPublic;
  a.access = std::move(access);
  return a;
}

}  // namespace brim::test
