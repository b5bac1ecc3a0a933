/*
 * Builds and reads the QWKE texts as plain strings. ToReaderText writes one flag string per area.
 * ParseToDoorText splits a reader's file into lines and words and keeps only AREA lines.
 * LongFieldLines puts long header values ahead of a packed message's text, and TakeLongFieldLines
 * strips the same keys from the top of a reply, stopping at the first line that is no key line.
 */
#include "qwk/qwke.h"

#include "qwk/qwk_records.h"
#include "util/strings.h"

namespace brim {
namespace {

constexpr char kCr = '\r';

// Splits at LF, dropping a CR before it (readers write either line end).
std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    // Only one CR right before the LF is dropped, so "a\r\r\n" keeps a CR.
    if (!line.empty() && line.back() == kCr) line.remove_suffix(1);
    lines.push_back(line);
    // A text ending in LF yields no empty last line: "a\nb\n" gives two lines, while "a\n\nb"
    // gives three with an empty middle one.
    start = end + 1;
  }
  return lines;
}

// Words separated by blanks or tabs.
std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    const size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    // Blanks are skipped first, so a line of only blanks, or trailing blanks, adds no empty word.
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

std::string AreaFlags(const ToReaderArea& a) {
  std::string flags;
  if (a.selected) flags += 'a';
  // Exactly one of P, O or X is always written; P wins when both privateOnly and publicOnly are
  // set.
  flags += a.privateOnly ? 'P' : a.publicOnly ? 'O' : 'X';
  if (a.aliasOnly) flags += 'H';
  if (a.echomail) flags += 'E';
  if (a.netmail) flags += 'N';
  return flags;
}

// "AREA <number> <flags>": the change it asks for, none for door options
// alone; false when the line makes no sense.
bool ParseAreaLine(const std::vector<std::string_view>& words, std::optional<AreaChange>& change) {
  // "AREA 5" or "AREA 5 a x" fails here, which makes ParseToDoorText mark the whole file damaged.
  if (words.size() != 3) return false;
  const std::string_view number = words[1], flags = words[2];
  int32_t n = 0;
  if (!util::IsDigits(number) || !util::TryStrToInt(number, n)) return false;
  const bool drop = flags.find('D') != std::string_view::npos;
  // The flag letters are matched case-sensitively; a flags word with none of D, a, p or g, such as
  // "X", returns true with no change.
  const bool add = flags.find_first_of("apg") != std::string_view::npos;
  if (drop && add) return false;
  if (drop) change = AreaChange{AreaChange::Kind::Drop, n};
  if (add) change = AreaChange{AreaChange::Kind::Add, n};
  return true;
}

// The key of a long-field line, upper-cased, and its value; false when the
// line is no such line.
bool SplitKeyLine(std::string_view line, std::string& key, std::string& value) {
  const size_t colon = line.find(':');
  if (colon == std::string_view::npos) return false;
  key = util::UpperCase(line.substr(0, colon));
  // TITLE is accepted as a key and is stored as the subject.
  if (key != "FROM" && key != "TO" && key != "SUBJECT" && key != "TITLE") return false;
  std::string_view rest = line.substr(colon + 1);
  // Only one blank after the colon is removed, and trailing blanks are stripped: "To:  Bob  "
  // gives " Bob".
  if (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  value = std::string(rest);
  while (!value.empty() && value.back() == ' ') value.pop_back();
  return true;
}

}  // namespace

std::string ToReaderText(std::string_view alias, const std::vector<ToReaderArea>& areas) {
  std::string text;
  if (!alias.empty()) text += "ALIAS " + std::string(alias) + "\r\n";
  for (const ToReaderArea& a : areas)
    text += "AREA " + util::IntToStr(a.number) + " " + AreaFlags(a) + "\r\n";
  return text;
}

AreaChangeFile ParseToDoorText(std::string_view text) {
  AreaChangeFile file;
  int lineNumber = 0;
  for (std::string_view line : Lines(text)) {
    ++lineNumber;
    const std::vector<std::string_view> words = Words(line);
    // Blank lines, and lines whose first word is not AREA in any letter case, are passed over.
    if (words.empty() || util::UpperCase(words[0]) != "AREA") continue;
    std::optional<AreaChange> change;
    if (!ParseAreaLine(words, change)) {
      file.damaged = true;
      file.problem = "line " + util::IntToStr(lineNumber) + " is no area change";
      // Changes gathered from earlier lines are dropped, so a damaged file changes nothing;
      // lineNumber counts from 1 and includes the passed-over lines.
      file.changes.clear();
      return file;
    }
    if (change) file.changes.push_back(*change);
  }
  return file;
}

std::optional<AreaChange::Kind> ControlCommand(std::string_view subject) {
  const std::string command = util::UpperCase(util::TrimBlanks(subject));
  if (command == "ADD") return AreaChange::Kind::Add;
  if (command == "DROP") return AreaChange::Kind::Drop;
  if (command == "RESET") return AreaChange::Kind::Reset;
  return std::nullopt;
}

bool IsControlMessage(std::string_view to) {
  return util::EqualsIgnoreCase(util::TrimBlanks(to), qwk::kControlName);
}

std::string LongFieldLines(std::string_view from, std::string_view to, std::string_view subject,
                           size_t fieldWidth) {
  // These lines end with the QWK line end byte, while TakeLongFieldLines splits replies at CR.
  const char end = static_cast<char>(qwk::kLineEnd);
  std::string lines;
  // A value exactly fieldWidth long fits its field and gets no line.
  if (from.size() > fieldWidth) lines += "From: " + std::string(from) + end;
  if (to.size() > fieldWidth) lines += "To: " + std::string(to) + end;
  if (subject.size() > fieldWidth) lines += "Subject: " + std::string(subject) + end;
  // With no long value the result stays empty, so the message text gets no empty line either.
  if (!lines.empty()) lines += end;
  return lines;
}

LongFields TakeLongFieldLines(std::string& text) {
  LongFields fields;
  size_t start = 0;
  std::string key, value;
  while (start < text.size()) {
    const size_t end = text.find(kCr, start);
    if (end == std::string::npos) break;  // the text's last, unended line is text
    // The first line that is no key line ends the block, so a key line below ordinary text stays
    // in the text.
    if (!SplitKeyLine(std::string_view(text).substr(start, end - start), key, value)) break;
    std::optional<std::string>& field =
        key == "FROM" ? fields.from : key == "TO" ? fields.to : fields.subject;
    // An empty value leaves the field unset, but its line is still removed; a repeated key
    // overwrites the earlier value.
    if (!value.empty()) field = value;
    start = end + 1;
  }
  if (start == 0) return fields;
  // One empty line after the keys goes with them: "To: Ann\r\rBody" leaves "Body", and "To:
  // Ann\rBody" also leaves "Body" with start 8.
  if (start < text.size() && text[start] == kCr) ++start;
  text.erase(0, start);
  return fields;
}

}  // namespace brim
