// Reads back, through the door's own message base interface, what a reply
// import posted into a message base.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bbs/open_area.h"
#include "msgbase/message_base.h"
#include "session/door_context.h"

namespace brim::test {

struct PostedMessage {
  std::string from, to, subject, date, time, text;
  int32_t replyTo = 0;
  NetAddress orig, dest;
  bool isPrivate = false, local = false, echoPending = false;
  bool crash = false, killSent = false, received = false;
};

// Every message of a base ("S" + path for Squish, "F" + path for Fido).
inline std::vector<PostedMessage> ReadPosted(Door& door, const std::string& identifier) {
  std::vector<PostedMessage> out;
  std::unique_ptr<MessageBase> base = OpenExistingBase(door.store, identifier);
  if (!base) return out;
  for (base->SeekFrom(1); base->AtMessage(); base->SeekNext()) {
    base->ReadHeader();
    PostedMessage m;
    m.from = base->FromName();
    m.to = base->ToName();
    m.subject = base->Subject();
    m.date = base->DateText();
    m.time = base->TimeText();
    m.replyTo = base->ReplyTo();
    base->OrigAddress(m.orig);
    base->DestAddress(m.dest);
    m.isPrivate = base->TestPrivate();
    m.local = base->TestLocal();
    m.echoPending = base->TestEchoPending();
    m.crash = base->TestCrash();
    m.killSent = base->TestKillSent();
    m.received = base->TestReceived();
    base->RewindText();
    for (uint8_t c = base->NextTextChar(); !base->TextEnded(); c = base->NextTextChar())
      m.text += static_cast<char>(c);
    out.push_back(std::move(m));
  }
  CloseAndDispose(base);
  return out;
}

}  // namespace brim::test
