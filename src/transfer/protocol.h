// The caller's transfer protocol and the transfers themselves: the
// protocol choice screen, sending a packet, receiving a reply packet, and
// in a local session the copy of a packet into a directory the sysop names.
//
// The transfer driver (Protodriver) is looked up in the current directory
// and on the PATH before every transfer and run as
//   <driver> <send-arguments> /p<comPort>  <FILE>     (sending)
//   <driver> <receive-arguments> /p<comPort>          (receiving)
// with the caller's connection as its standard input and output. A transfer
// counts as done only when the driver ran and ended with exit status 0.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "transfer/protocols.h"

namespace brim {

struct DoorConfig;
struct Terminal;
struct TransferState;

// "Zmodem", "Xmodem" or "Ymodem"; a value outside the table counts as
// Zmodem here and for the driver arguments.
std::string ProtocolName(int32_t protocol);

// True when both the send and the receive arguments of the protocol are set.
bool ProtocolConfigured(const DoorConfig& config, int32_t protocol);

// The choice screen, drawn over protoarc.ans from `startDir`: offers the
// configured protocols and marks `current`; Enter, ESC or Q keep it. Gives
// the new choice (`current` when kept).
int32_t PickProtocol(Terminal& term, const DoorConfig& config, int32_t current,
                     std::string_view startDir);
// Sends the file (its name upper-cased; the door's file is renamed to that
// spelling first) with `protocol` or, in a local session, copies it with
// CopyPacketLocally.
bool SendPacket(Terminal& term, DoorConfig& config, int32_t protocol, std::string_view fileName);
// Lets the caller upload into the current directory; false in a local
// session and on failure ("Error Receiving " + name in the activity log).
// When the upload command has received already (transfer.replyReceived),
// clears that mark and gives true without a transfer.
bool ReceiveFile(Terminal& term, const DoorConfig& config, TransferState& transfer,
                 int32_t protocol, std::string_view fileName);
// The receive screen and the driver run with the given arguments.
bool RunReceiveDriver(Terminal& term, const DoorConfig& config, int32_t protocol,
                      std::string_view arguments);
// Asks for the local download path (kept in config.DstPath for the rest of
// the session) and copies the file there from the current directory.
bool CopyPacketLocally(Terminal& term, DoorConfig& config, std::string_view fileName);

}  // namespace brim
