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
#include "support/test_door.h"

namespace brim::test {

inline void LoadSampleAreas(TestDoor& t, const std::vector<sample::SampleArea>& areas) {
  std::string index, data;
  sample::EncodeAreaFiles(areas, index, data);
  t.dir.Write("marea.idx", index);
  t.dir.Write("marea.dat", data);
  t.door.params.areaBase = t.dir / "marea";
  LoadAreaTable(t.door);
}

inline void LoadSampleClasses(TestDoor& t, const std::vector<sample::SampleClass>& classes) {
  t.dir.Write("access.dat", sample::EncodeAccessClasses(classes));
  t.door.params.accessBase = t.dir / "access";
  LoadAccessClasses(t.door);
}

inline void SetSampleLastUser(TestDoor& t, const sample::SampleLastUser& user) {
  const std::string bytes = sample::EncodeLastUser(user);
  t.door.lastUser.bytes.fill(0);
  std::copy_n(bytes.begin(), std::min(bytes.size(), t.door.lastUser.bytes.size()),
              t.door.lastUser.bytes.begin());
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
