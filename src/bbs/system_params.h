// SystemParams: the nine strings the door takes from the BBS's system
// parameter file.
#pragma once

#include <string>

namespace brim {

struct Door;

struct SystemParams {
  std::string sysopName, systemName, sysPath, userFileLoc, accessBase;
  std::string echoTossLog, rootName, attachPath, areaBase;
  // Cut copies.
  std::string sysopName30, systemName40, rootName80, echoTossLog255;
};

void getprmstrings(Door& door);

}  // namespace brim
