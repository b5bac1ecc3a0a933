/*
 * Builds byte images field by field, and reads back the door's debug trace and error log. Each
 * Bytes setter first grows the buffer with zero bytes to cover its field. Fields can therefore be
 * set in any order, gaps stay zero and the buffer never shrinks. Each setter returns *this for
 * chaining.
 */
#include "bbs_test_support.h"

#include "door/debug_trace.h"
#include "session/door_trace.h"
#include "support/le_fields.h"

namespace brim::test {

Bytes& Bytes::U16(size_t at, uint16_t v) {
  if (b_.size() < at + 2) b_.resize(at + 2, '\0');
  PutLe(b_, at, v, 2);
  return *this;
}

Bytes& Bytes::U32(size_t at, uint32_t v) {
  if (b_.size() < at + 4) b_.resize(at + 4, '\0');
  PutLe(b_, at, v, 4);
  return *this;
}

Bytes& Bytes::Text(size_t at, std::string_view s) {
  if (b_.size() < at + s.size()) b_.resize(at + s.size(), '\0');
  b_.replace(at, s.size(), s);
  return *this;
}

Bytes& Bytes::Append(std::string_view s) {
  b_ += s;
  return *this;
}

void StartTrace(Door& door) {
  door.config.Debug = true;
  OpenDebugTrace(door);
}

std::vector<std::string> TraceLines(const TestDoor& t) {
  std::vector<std::string> lines;
  if (!t.dir.Exists("debug.txt")) return lines;
  const std::string text = t.dir.Read("debug.txt");
  size_t start = 0;
  // Only text that ends in CRLF becomes a line, so a\r\nb gives just a.
  for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(text.substr(start, end - start));
  return lines;
}

std::string ErrorLogText(const TestDoor& t) {
  return t.dir.Exists("ERROR.LOG") ? t.dir.Read("ERROR.LOG") : std::string();
}

}  // namespace brim::test
