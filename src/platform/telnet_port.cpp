// The telnet framing as a port over the socket's own port.
#include "platform/port.h"
#include "platform/telnet.h"

namespace brim::platform {
namespace {

class TelnetPort : public Port {
 public:
  explicit TelnetPort(std::unique_ptr<Port> line) : line_(std::move(line)) {}

  // A 0xFF goes out as two; when only the first was taken the second is
  // owed, and goes ahead of anything else, so the byte counts as written.
  bool WriteByte(uint8_t b) override {
    if (!PayOwed()) return false;
    if (!line_->WriteByte(b)) return false;
    owed_ = b == kIac && !line_->WriteByte(kIac);
    return true;
  }

  void Flush() override {
    PayOwed();
    line_->Flush();
  }

  bool ByteWaiting() override {
    uint8_t in = 0;
    while (!ready_ && line_->ByteWaiting() && line_->ReadByte(in)) ready_ = decoder_.Feed(in, next_);
    return ready_;
  }

  bool ReadByte(uint8_t& b) override {
    if (!ByteWaiting()) return false;
    ready_ = false;
    b = next_;
    return true;
  }

  bool Carrier() override { return line_->Carrier(); }
  bool DropDtr() override {
    PayOwed();
    return line_->DropDtr();
  }
  int fd() const override { return line_->fd(); }
  bool telnet() const override { return true; }

 private:
  bool PayOwed() {
    if (owed_ && line_->WriteByte(kIac)) owed_ = false;
    return !owed_;
  }

  std::unique_ptr<Port> line_;
  TelnetDecoder decoder_{true};
  bool owed_ = false;
  bool ready_ = false;
  uint8_t next_ = 0;
};

}  // namespace

std::unique_ptr<Port> MakeTelnetPort(std::unique_ptr<Port> line) {
  if (!line) return nullptr;
  return std::make_unique<TelnetPort>(std::move(line));
}

}  // namespace brim::platform
