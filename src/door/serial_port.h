// The thin layer between the door runtime and the caller's connection
// (term.port, opened on portHandle). It never opens or closes the handle
// itself; the BBS owns it. Nothing here is used in local mode; without a
// port every operation does nothing and the carrier is absent.
#pragma once

#include <cstdint>

namespace brim {

struct Terminal;
namespace platform {
class Clock;
class Port;
}  // namespace platform

// Opens term.port on caller.portHandle, speaking telnet on a telnet
// connection and sending UTF-8 when the configuration asks; false when the
// handle is not open.
bool PortInit(Terminal& term, bool utf8);
// The line arrives set up by the BBS: these apply nothing.
void PortSetLine(Terminal& term, uint16_t rate, uint8_t dataBits, char parity, uint8_t stopBits);
void PortStart(Terminal& term);

// Up to 10 attempts, stopping early when the carrier is gone; never fails
// visibly.
void PortSendChar(Terminal& term, uint8_t b);
void PortFlush(Terminal& term);
bool PortCharReady(Terminal& term);
// The next received byte, or 0 when none waits (a received NUL looks the
// same).
uint8_t PortReadChar(Terminal& term);
// Reads and drops everything the caller sends for `ms` milliseconds of the
// clock, what waits already included.
void PortDiscardInput(platform::Port& port, platform::Clock& clock, uint32_t ms);
bool PortCarrier(Terminal& term);
// True if DTR is off (a socket is shut down) afterwards.
bool PortDropDtr(Terminal& term);

}  // namespace brim
