// A BBS for the reply import tests: Squish areas whose tag is their name,
// each with the address 1:234/5 and the origin "Test origin", the caller
// "Joe Caller" (alias "Joe", level 10) in a local session at the work
// directory, its start directory (where the record of posted replies
// lives) above it, and a root name of "BRIMTEST". The unarchiver does nothing: a
// test puts the files of the packet where one would have left them.
#pragma once

#include <string>
#include <vector>

#include "door/supervision.h"
#include "packet/reply_import.h"
#include "support/packet_bbs.h"

namespace brim::test {

class ReplyBbs : public PacketBbs {
 protected:
  sample::SampleArea& Area(const std::string& tag, uint16_t attributes,
                           const std::string& access = "Normal",
                           const std::vector<Msg>& messages = {}) {
    AddArea(tag, attributes, messages);
    sample::SampleArea& a = areas.back();
    a.primary = {1, 234, 5, 0};
    a.origin = "Test origin";
    a.access = access;
    return a;
  }
  // An empty Fido area of the same kind.
  sample::SampleArea& FidoArea(const std::string& tag, uint16_t attributes) {
    sample::SampleArea a;
    a.tag = a.description = tag;
    a.path = t.dir / ("fido/" + tag);
    a.baseType = 1;
    a.attributes = attributes;
    a.access = "Normal";
    a.primary = {1, 234, 5, 0};
    a.origin = "Test origin";
    t.dir.MakeDir("fido");
    t.dir.MakeDir("fido/" + tag);
    areas.push_back(a);
    return areas.back();
  }
  // Writes a message into area n (after Ready) as a mail tosser would leave
  // it, from `orig`; with `netmail` the store adds the INTL and point lines.
  // Its number in the area.
  int32_t Received(int n, const NetAddress& orig, const std::string& text, bool netmail = true) {
    const sample::SampleArea& a = areas[static_cast<size_t>(n) - 1];
    std::unique_ptr<MessageBase> base = OpenExistingBase(door.store, (a.baseType == 1 ? "F" : "S") + a.path);
    EXPECT_TRUE(base);
    if (!base) return 0;
    base->BeginNewMessage();
    base->SetMailKind(netmail ? kMailNetmail : 0);
    base->SetDestAddress(a.primary);
    base->SetOrigAddress(orig);
    sample::FillNewMessage(*base, Msg{.to = "Joe Caller", .text = text, .from = "Far Away"}.Sample());
    EXPECT_EQ(base->CommitMessage(), Error{});
    const int32_t number = base->MessageNumber();
    CloseAndDispose(base);
    return number;
  }
  // Loads the areas and sets up the caller's session.
  void Ready() {
    Load();
    door.params.rootName = "BRIMTEST";
    door.params.echoTossLog255 = t.dir / "echotoss.log";
    door.transfer.unarchiverProgram = "/bin/true";
    door.caller.timeLimit = 60;
    door.term.rt.startTime = TimeOfDayNow(door.term);
    door.term.rt.lastActivity = door.term.rt.startTime;
    door.session.startDir = t.dir.path();
  }
  // The caller's selected areas, in slot order.
  std::vector<int> Selected() const {
    std::vector<int> out;
    for (int16_t n : door.user.areas)
      if (n != 0) out.push_back(n);
    return out;
  }
  // The tags the importer wrote for the mail tosser.
  std::string Tossed() { return t.dir.Exists("echotoss.log") ? t.dir.Read("echotoss.log") : ""; }

  ReplyRandom random{42};
};

}  // namespace brim::test
