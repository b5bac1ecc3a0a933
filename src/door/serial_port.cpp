/*
 * Joins the door's byte input and output to the caller's connection in term.port, which PortInit
 * opens once from the caller's port handle. Every other operation checks term.port first. Without
 * a port they send nothing and report no byte waiting and no carrier. PortSetLine and PortStart do
 * nothing at all.
 */
#include "door/serial_port.h"

#include "door/terminal.h"
#include "platform/clock.h"
#include "platform/port.h"

namespace brim {
namespace {
constexpr int kSendAttempts = 10;
constexpr uint32_t kDiscardStepMs = 10;
// Bytes read per step at most, so that a flood cannot hold the door here.
constexpr int kDiscardPerStep = 4096;
}

bool PortInit(Terminal& term, bool utf8) {
  if (term.port) return true;
  auto port = term.os.openPort(term.caller.portHandle);
  // The UTF-8 layer is wrapped around the telnet layer, which is wrapped around the opened port.
  if (port && term.caller.telnet) port = platform::MakeTelnetPort(std::move(port));
  if (port && utf8) port = platform::MakeUtf8Port(std::move(port));
  term.port = std::move(port);
  return term.port != nullptr;
}

void PortSetLine(Terminal&, uint16_t, uint8_t, char, uint8_t) {}

void PortStart(Terminal&) {}

void PortSendChar(Terminal& term, uint8_t b) {
  if (!term.port) return;
  for (int attempt = 1; attempt <= kSendAttempts; ++attempt) {
    if (term.port->WriteByte(b)) return;
    if (!PortCarrier(term)) return;
  }
}

void PortFlush(Terminal& term) {
  if (term.port) term.port->Flush();
}

bool PortCharReady(Terminal& term) { return term.port && term.port->ByteWaiting(); }

uint8_t PortReadChar(Terminal& term) {
  if (!PortCharReady(term)) return 0;
  uint8_t b = 0;
  return term.port->ReadByte(b) ? b : 0;
}

void PortDiscardInput(platform::Port& port, platform::Clock& clock, uint32_t ms) {
  // Each pass drains at most kDiscardPerStep bytes and then checks the time. With ms 25 the drains
  // run at 0, 10, 20 and 30, with three 10 ms sleeps between them; with ms 0 it drains once and
  // never sleeps.
  for (uint32_t waited = 0;; waited += kDiscardStepMs) {
    uint8_t b = 0;
    for (int n = 0; n < kDiscardPerStep && port.ByteWaiting() && port.ReadByte(b); ++n) {
    }
    if (waited >= ms) return;
    clock.SleepMs(kDiscardStepMs);
  }
}

bool PortCarrier(Terminal& term) { return term.port && term.port->Carrier(); }

bool PortDropDtr(Terminal& term) { return term.port && term.port->DropDtr(); }

}  // namespace brim
