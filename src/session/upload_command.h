// The main menu's U command: takes the caller's replies in, in the
// session's packet format. The command prepares the work directory (in a
// remote session it is emptied first, so that nothing of an earlier
// download is taken for the reply) and hands over to the reply import of
// the format, which receives, unpacks and posts. In a local session the
// sysop has put the reply packet into the work directory by hand.
//
// The command always returns to the main menu, with the work directory as
// the current directory unless it could not be entered.
#pragma once

namespace brim {

struct Door;

void UploadCommand(Door& door);

}  // namespace brim
