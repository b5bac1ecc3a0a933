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

struct Door;
struct DoorConfig;

// "Zmodem", "Xmodem" or "Ymodem"; a value outside the table counts as
// Zmodem here and for the driver arguments.
std::string ProtocolName(int32_t protocol);

// True when both the send and the receive arguments of the protocol are set.
bool ProtocolConfigured(const DoorConfig& config, int32_t protocol);

// The choice screen: offers the configured protocols and marks the current
// one; Enter, ESC or Q keep it. Sets door.user.protocol.
void PickProtocol(Door& door);
// Sends the file (its name upper-cased; the door's file is renamed to that
// spelling first) or, in a local session, copies it with CopyPacketLocally.
bool SendPacket(Door& door, std::string_view fileName);
// Lets the caller upload into the current directory; false in a local
// session and on failure ("Error Receiving " + name in the activity log).
// When the upload command has received already (door.transfer.
// replyReceived), clears that mark and gives true without a transfer.
bool ReceiveFile(Door& door, std::string_view fileName);
// The receive screen and the driver run with the given arguments.
bool RunReceiveDriver(Door& door, std::string_view arguments);
// Asks for the local download path (kept in door.config.DstPath for the
// rest of the session) and copies the file there from the current directory.
bool CopyPacketLocally(Door& door, std::string_view fileName);

}  // namespace brim
