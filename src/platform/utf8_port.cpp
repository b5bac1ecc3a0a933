// Code page 437 as UTF-8 on the way to the caller.
#include <string>

#include "platform/cp437.h"
#include "platform/port.h"

namespace brim::platform {
namespace {

std::string Utf8(char32_t c) {
  std::string s;
  if (c < 0x80) {
    s += static_cast<char>(c);
  } else if (c < 0x800) {
    s += static_cast<char>(0xC0 | (c >> 6));
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    s += static_cast<char>(0xE0 | (c >> 12));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  }
  return s;
}

class Utf8Port : public Port {
 public:
  explicit Utf8Port(std::unique_ptr<Port> line) : line_(std::move(line)) {}

  // The bytes of one glyph go out whole or not at all, so that a retried
  // byte never repeats half a character: the rest of a glyph whose first
  // byte was taken is owed and goes ahead of anything else.
  bool WriteByte(uint8_t b) override {
    if (!PayOwed()) return false;
    if (b < 0x80) return line_->WriteByte(b);
    const std::string glyph = Utf8(Cp437ToUnicode(b));
    if (!line_->WriteByte(static_cast<uint8_t>(glyph[0]))) return false;
    owed_ = glyph.substr(1);
    PayOwed();
    return true;
  }

  void Flush() override {
    PayOwed();
    line_->Flush();
  }
  bool ByteWaiting() override { return line_->ByteWaiting(); }
  bool ReadByte(uint8_t& b) override { return line_->ReadByte(b); }
  bool Carrier() override { return line_->Carrier(); }
  bool DropDtr() override {
    PayOwed();
    return line_->DropDtr();
  }
  int fd() const override { return line_->fd(); }
  bool telnet() const override { return line_->telnet(); }

 private:
  bool PayOwed() {
    while (!owed_.empty() && line_->WriteByte(static_cast<uint8_t>(owed_[0]))) owed_.erase(0, 1);
    return owed_.empty();
  }

  std::unique_ptr<Port> line_;
  std::string owed_;
};

}  // namespace

std::unique_ptr<Port> MakeUtf8Port(std::unique_ptr<Port> line) {
  if (!line) return nullptr;
  return std::make_unique<Utf8Port>(std::move(line));
}

}  // namespace brim::platform
