// A BBS for the reply import tests: Squish areas whose tag is their name,
// each with the address 1:234/5 and the origin "Test origin", the caller
// "Joe Caller" (alias "Joe", level 10) in a local session at the work
// directory, and a root name of "BRIMTEST". The unarchiver does nothing: a
// test puts the files of the packet where one would have left them.
#pragma once

#include <string>

#include "door/supervision.h"
#include "session/reply_import.h"
#include "support/packet_bbs.h"

namespace brim::test {

class ReplyBbs : public PacketBbs {
 protected:
  sample::SampleArea& Area(const std::string& tag, uint16_t attributes,
                           const std::string& access = "Normal") {
    AddArea(tag, attributes, {});
    sample::SampleArea& a = areas.back();
    a.primary = {1, 234, 5, 0};
    a.origin = "Test origin";
    a.access = access;
    return a;
  }
  // Loads the areas and sets up the caller's session.
  void Ready() {
    Load();
    door.params.rootName = "BRIMTEST";
    door.params.echoTossLog255 = t.dir / "echotoss.log";
    door.transfer.unarchiverProgram = "/bin/true";
    door.caller.timeLimit = 60;
    door.rt.startTime = TimeOfDayNow(door);
    door.rt.lastActivity = door.rt.startTime;
  }
  // The tags the importer wrote for the mail tosser.
  std::string Tossed() { return t.dir.Exists("echotoss.log") ? t.dir.Read("echotoss.log") : ""; }

  ReplyRandom random{42};
};

}  // namespace brim::test
