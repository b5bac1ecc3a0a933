#include "door/serial_port.h"

#include "platform/clock.h"
#include "platform/port.h"
#include "session/door_context.h"

namespace brim {
namespace {
constexpr int kSendAttempts = 10;
constexpr uint32_t kDiscardStepMs = 10;
// Bytes read per step at most, so that a flood cannot hold the door here.
constexpr int kDiscardPerStep = 4096;
}

bool PortInit(Door& door) {
  if (door.port) return true;
  auto port = door.os.openPort(door.caller.portHandle);
  if (port && door.caller.telnet) port = platform::MakeTelnetPort(std::move(port));
  if (port && door.config.Utf8Output) port = platform::MakeUtf8Port(std::move(port));
  door.port = std::move(port);
  return door.port != nullptr;
}

void PortSetLine(Door&, uint16_t, uint8_t, char, uint8_t) {}

void PortStart(Door&) {}

void PortSendChar(Door& door, uint8_t b) {
  if (!door.port) return;
  for (int attempt = 1; attempt <= kSendAttempts; ++attempt) {
    if (door.port->WriteByte(b)) return;
    if (!PortCarrier(door)) return;
  }
}

void PortFlush(Door& door) {
  if (door.port) door.port->Flush();
}

bool PortCharReady(Door& door) { return door.port && door.port->ByteWaiting(); }

uint8_t PortReadChar(Door& door) {
  if (!PortCharReady(door)) return 0;
  uint8_t b = 0;
  return door.port->ReadByte(b) ? b : 0;
}

void PortDiscardInput(platform::Port& port, platform::Clock& clock, uint32_t ms) {
  for (uint32_t waited = 0;; waited += kDiscardStepMs) {
    uint8_t b = 0;
    for (int n = 0; n < kDiscardPerStep && port.ByteWaiting() && port.ReadByte(b); ++n) {
    }
    if (waited >= ms) return;
    clock.SleepMs(kDiscardStepMs);
  }
}

bool PortCarrier(Door& door) { return door.port && door.port->Carrier(); }

bool PortDropDtr(Door& door) { return door.port && door.port->DropDtr(); }

}  // namespace brim
