// The relay between a telnet connection and a program that speaks none (a
// transfer driver): the program has one end of a socket pair as its
// standard input and output, the door the other. 0xFF from the program
// goes to the caller doubled; from the caller, IAC IAC becomes 0xFF and
// telnet commands are dropped. Every other byte passes unchanged both ways
// (a transfer needs the client in binary mode, as telnet clients that
// transfer files put themselves).
#pragma once

#include <sys/types.h>

namespace brim::platform {

// Relays until the program `pid` has ended and what it wrote has gone to
// the caller; gives its wait status. When the caller hangs up the program
// sees the end of its input.
int RelayTelnetUntilExit(int telnetFd, int programFd, pid_t pid);

}  // namespace brim::platform
