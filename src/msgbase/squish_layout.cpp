/*
 * Converts Squish frame headers and 12-byte index records to and from bytes at fixed offsets,
 * computes the index hash of a to-name, and reorders the halves of a packed date-time.
 */
#include "msgbase/squish_layout.h"

#include "util/bytes.h"

namespace brim::squish {

using util::GetU16;
using util::GetU32;
using util::PutU16;
using util::PutU32;

FrameHeader DecodeFrameHeader(std::span<const uint8_t, kFrameHeaderBytes> b) {
  FrameHeader h;
  h.signature = GetU32(b, 0);
  h.next = GetU32(b, 4);
  h.previous = GetU32(b, 8);
  h.frameLength = GetU32(b, 12);
  h.messageLength = GetU32(b, 16);
  h.controlLength = GetU32(b, 20);
  // Six 32-bit fields fill bytes 0..23; the two 16-bit ones end exactly at the 28 bytes of the
  // span.
  h.type = GetU16(b, 24);
  h.reserved = GetU16(b, 26);
  return h;
}

void EncodeFrameHeader(const FrameHeader& h, std::span<uint8_t, kFrameHeaderBytes> b) {
  PutU32(b, 0, h.signature);
  PutU32(b, 4, h.next);
  PutU32(b, 8, h.previous);
  PutU32(b, 12, h.frameLength);
  PutU32(b, 16, h.messageLength);
  PutU32(b, 20, h.controlLength);
  PutU16(b, 24, h.type);
  PutU16(b, 26, h.reserved);
}

IndexRecord DecodeIndexRecord(std::span<const uint8_t> b, size_t off) {
  // Reads three words at off, off+4 and off+8, so the span must hold off+12 bytes.
  return {GetU32(b, off), GetU32(b, off + 4), GetU32(b, off + 8)};
}

void EncodeIndexRecord(const IndexRecord& r, std::span<uint8_t> b, size_t off) {
  PutU32(b, off, r.framePosition);
  PutU32(b, off + 4, r.identifier);
  PutU32(b, off + 8, r.hash);
}

uint32_t NameHash(std::string_view name) {
  uint32_t h = 0;
  for (char ch : name) {
    uint8_t c = static_cast<uint8_t>(ch);
    if (c >= 'A' && c <= 'Z') c = static_cast<uint8_t>(c + ('a' - 'A'));
    // Example: "Ab" gives 0x61, then 0x610 + 0x62 = 0x672.
    h = (h << 4) + c;
    uint32_t g = h & 0xF0000000u;
    if (g != 0) h = h | (g >> 24) | g;
  }
  // Clearing bit 31 keeps every hash within 0..0x7FFFFFFF.
  return h & 0x7FFFFFFFu;
}

// Rotates by 16 bits: 0x12345678 becomes 0x56781234.
uint32_t SwapHalves(uint32_t packed) { return (packed << 16) | (packed >> 16); }

}  // namespace brim::squish
