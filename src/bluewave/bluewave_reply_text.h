// The text file of one Blue Wave reply, read as the lines of a message.
//
// The file name comes from the caller's control file, so only a bare name
// of a file in the current (work) directory is opened: no directory part,
// no drive, no "..", no control bytes, and no symbolic link.
//
// Lines end with CR LF, CR or LF; a Ctrl-Z ends the text, as DOS editors
// leave it; NUL bytes are dropped, since the first NUL ends a stored
// message text. A line is at most 255 characters: a longer one is split,
// and each piece becomes a line of its own, so no text is lost.
#pragma once

#include <string>
#include <string_view>

namespace brim {

struct Terminal;

bool IsBareFileName(std::string_view name);

// Appends every line of the file to `text`, each ending in a carriage
// return. False, with nothing appended, when the name is not bare or the
// file cannot be opened; a read error later keeps the lines read so far.
bool ReadReplyText(Terminal& term, std::string_view name, std::string& text);

}  // namespace brim
