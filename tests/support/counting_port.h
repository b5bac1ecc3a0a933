// A caller's port that counts the writes the door makes to the descriptor
// below it: one per flush that had bytes, as the descriptor port writes
// then. The count does not depend on the machine, unlike a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>

#include "platform/port.h"

namespace brim::test {

struct WriteCount {
  size_t writes = 0;
  size_t bytes = 0;
  double BytesPerWrite() const { return writes == 0 ? 0 : double(bytes) / double(writes); }
};

class CountingPort : public platform::Port {
 public:
  CountingPort(std::unique_ptr<platform::Port> line, WriteCount& count)
      : line_(std::move(line)), count_(count) {}
  bool WriteByte(uint8_t b) override {
    ++pending_;
    return line_->WriteByte(b);
  }
  void Flush() override {
    if (pending_ > 0) {
      ++count_.writes;
      count_.bytes += pending_;
      pending_ = 0;
    }
    line_->Flush();
  }
  bool ByteWaiting() override { return line_->ByteWaiting(); }
  bool ReadByte(uint8_t& b) override { return line_->ReadByte(b); }
  bool Carrier() override { return line_->Carrier(); }
  bool DropDtr() override { return line_->DropDtr(); }
  int fd() const override { return line_->fd(); }

 private:
  std::unique_ptr<platform::Port> line_;
  WriteCount& count_;
  size_t pending_ = 0;
};

}  // namespace brim::test
