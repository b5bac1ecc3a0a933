// Where the stores' diagnostic lines go in a door run: the debug trace, the
// sysop's local screen and the activity log.
#pragma once

#include <string_view>

#include "msgbase/store_env.h"

namespace brim {

struct Door;

class DoorDiagnostics : public Diagnostics {
 public:
  explicit DoorDiagnostics(Door& door) : door_(door) {}
  void Trace(std::string_view line) override;
  void Sysop(std::string_view line) override;
  void Activity(std::string_view line) override;

 private:
  Door& door_;
};

}  // namespace brim
