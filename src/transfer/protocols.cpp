/*
 * Serves the one protocol table: Protocols hands it out whole in the picker's order, FindProtocol
 * scans it row by row for a stored choice number, and ProtocolOrZmodem falls back to the table's
 * first row.
 */
#include "transfer/protocols.h"

#include <array>

#include "door/door_config.h"

namespace brim {
namespace {

using C = DoorConfig;

constexpr std::array<Protocol, 3> kProtocols = {{
    {protocol::kZmodem, 'Z', "[Z]  ZModem ", "Zmodem", "ZModem", &C::zsend, &C::zrec},
    {protocol::kYmodem, 'Y', "[Y]  YModem ", "Ymodem", "YModem", &C::ysend, &C::yrec},
    {protocol::kXmodem, 'X', "[X]  XModem ", "Xmodem", "XModem", &C::xsend, &C::xrec},
}};

}  // namespace

std::span<const Protocol> Protocols() { return kProtocols; }

const Protocol* FindProtocol(int32_t choice) {
  for (const Protocol& p : kProtocols)
    if (p.choice == choice) return &p;
  return nullptr;
}

const Protocol& ProtocolOrZmodem(int32_t choice) {
  const Protocol* found = FindProtocol(choice);
  // Row 0 is the Zmodem entry, so the fallback depends on the table keeping that order.
  return found ? *found : kProtocols[0];
}

}  // namespace brim
