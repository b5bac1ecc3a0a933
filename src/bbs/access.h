// Access classes of the BBS and the check whether the caller may use an area.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace brim {

struct Door;

struct AccessClass {
  uint16_t level = 0;
  std::string name;
};

struct AccessClasses {
  std::vector<AccessClass> classes;  // file order
};

}  // namespace brim
