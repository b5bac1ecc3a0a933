// The QWKE extensions and the QWK control messages: the "TOREADER.EXT"
// file that tells the reader the caller's areas, the "TODOOR.EXT" file and
// the control messages by which a reader changes them, and the "From:",
// "To:" and "Subject:" lines that carry header values longer than the
// 25-byte fields. Pure functions: texts in, texts out, no files.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bbs/area_changes.h"

namespace brim {

namespace qwk {
inline constexpr char kToReaderFile[] = "TOREADER.EXT";
inline constexpr char kToDoorFile[] = "TODOOR.EXT";
// The name control messages are addressed to, as door.id announces it.
inline constexpr char kControlName[] = "QWKMAIL";
}  // namespace qwk

// One area as TOREADER.EXT describes it.
struct ToReaderArea {
  int number = 0;
  bool selected = false;
  bool aliasOnly = false;  // replies go under the caller's alias
  bool echomail = false, netmail = false;
  bool privateOnly = false, publicOnly = false;
};

// The file's text, CR LF line ends: an "ALIAS" line when there is an
// alias, then "AREA <number> <flags>" per area.
std::string ToReaderText(std::string_view alias, const std::vector<ToReaderArea>& areas);

// TODOOR.EXT: "AREA n a|p|g" adds, "AREA n D" drops; lines of other kinds
// (files, keywords, filters) are no area change and are passed over. An
// AREA line without a number, or asking to add and drop at once, makes the
// whole file damaged: a reader that wrote it cannot be trusted with the
// rest.
AreaChangeFile ParseToDoorText(std::string_view text);

// The command of a control message's subject: ADD, DROP or RESET, any
// letter case, blanks around ignored; none for anything else.
std::optional<AreaChange::Kind> ControlCommand(std::string_view subject);
// Whether a reply's To field names the control name.
bool IsControlMessage(std::string_view to);

// Header values too long for their fields.
struct LongFields {
  std::optional<std::string> from, to, subject;
};

// The lines to put before a packed message's text, each ended by 0xE3,
// then one empty line: "From: ", "To: ", "Subject: " + the whole value,
// for each value longer than `fieldWidth`. Empty when none is.
std::string LongFieldLines(std::string_view from, std::string_view to, std::string_view subject,
                           size_t fieldWidth);

// Takes such lines from the top of a reply's text (lines ended by CR), in
// any order, with the key in any letter case and the blank after the colon
// optional, and removes them and one empty line after them from the text.
// A line further down is text.
LongFields TakeLongFieldLines(std::string& text);

}  // namespace brim
