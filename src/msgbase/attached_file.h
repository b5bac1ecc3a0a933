// The attached file of a file-attach message, as a packet writer puts it on
// the archiver's list. The subject of such a message names the file inside
// the BBS's attach directory (attachPath); the subject is written by
// whoever sent the message, so only a bare file name that exists there is
// ever handed to the archiver.
#pragma once

#include <string>
#include <string_view>

#include "msgbase/store_env.h"

namespace brim {

// The host path of the attached file, or empty when the subject is not a
// bare file name (no directory part, drive, "." or "..", no control
// characters) of a file that exists inside the attach directory.
std::string AttachedFileName(StoreEnv& env, std::string_view attachPath,
                             std::string_view subject);

// AttachedFileName; when that is empty, the activity log gets
// "Attached file left out of packet: " + subject.
std::string PackedAttachment(StoreEnv& env, std::string_view attachPath,
                             std::string_view subject);

}  // namespace brim
