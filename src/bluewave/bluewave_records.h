// Byte layouts of a Blue Wave (version 3) mail packet: the ".inf" control
// file's header and area records, the ".mix" area index records and the
// ".fti" message header records. Pure functions: encoding only, no files.
//
// Every record starts zero-filled; numbers are little-endian; a text is
// copied without a terminator and cut to its field (some fields cut it
// shorter, as noted), so that no value ever reaches the next field.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace brim {

namespace bw {
inline constexpr size_t kInfHeaderSize = 1230;
inline constexpr size_t kInfAreaSize = 80;
inline constexpr size_t kMixSize = 14;
inline constexpr size_t kFtiSize = 186;
// At most this many text bytes of one message go into a packet.
inline constexpr size_t kTextMax = 20000;
inline constexpr int kReaderFiles = 5;

// .inf area flags.
namespace areaflag {
inline constexpr uint16_t kScanned = 0x0001;
inline constexpr uint16_t kAlias = 0x0002;
inline constexpr uint16_t kAnyName = 0x0004;
inline constexpr uint16_t kEchomail = 0x0008;
inline constexpr uint16_t kNetmail = 0x0010;
inline constexpr uint16_t kPost = 0x0020;
inline constexpr uint16_t kNoPrivate = 0x0040;
inline constexpr uint16_t kAttribute2000 = 0x0800;  // the area attribute 0x2000
}  // namespace areaflag

// .inf header control flags.
namespace infflag {
inline constexpr uint16_t kNoConfig = 0x0001;
inline constexpr uint16_t kNoFreq = 0x0002;
}  // namespace infflag

// .inf header netmail flags.
namespace netflag {
inline constexpr uint16_t kCrash = 0x0002;
inline constexpr uint16_t kAttach = 0x0010;
inline constexpr uint16_t kKillSent = 0x0080;
inline constexpr uint16_t kHold = 0x0200;
inline constexpr uint16_t kImmediate = 0x0400;
inline constexpr uint16_t kFreq = 0x0800;
inline constexpr uint16_t kDirect = 0x1000;
}  // namespace netflag

// .fti message flags.
namespace msgflag {
inline constexpr uint16_t kPersonal = 0x0001;
inline constexpr uint16_t kFileAttached = 0x0010;
inline constexpr uint16_t kLocal = 0x0100;
}  // namespace msgflag

// .inf area network type.
inline constexpr uint8_t kNetworkFido = 0, kNetworkInternet = 1;
}  // namespace bw

using InfHeaderBytes = std::array<uint8_t, bw::kInfHeaderSize>;
using InfAreaBytes = std::array<uint8_t, bw::kInfAreaSize>;
using MixBytes = std::array<uint8_t, bw::kMixSize>;
using FtiBytes = std::array<uint8_t, bw::kFtiSize>;

struct InfHeader {
  std::array<std::string, bw::kReaderFiles> readerFiles;  // empty: none
  std::string loginName, aliasName;
  uint16_t zone = 0, net = 0, node = 0;
  std::string sysop;
  uint16_t controlFlags = 0;
  std::string systemName;
  uint8_t maxFreqs = 0;
  uint16_t netmailFlags = 0;
  std::string packetId;  // the root name
};

struct InfArea {
  int number = 0;
  std::string tag, description;  // the description is cut to 45
  uint16_t flags = 0;
  uint8_t networkType = bw::kNetworkFido;
};

struct MixRecord {
  int area = 0;
  uint16_t total = 0, personal = 0;
  uint32_t ftiOffset = 0;
  bool operator==(const MixRecord&) const = default;
};

struct FtiRecord {
  std::string from, to, subject;  // the subject is cut to 50
  std::string date;               // "MM-DD-YY HH:MM[:SS]"
  uint16_t number = 0, replyTo = 0, nextReply = 0;
  uint32_t datOffset = 0, length = 0;
  uint16_t flags = 0;
  uint16_t zone = 0, net = 0, node = 0;
};

InfHeaderBytes EncodeInfHeader(const InfHeader& header);
InfAreaBytes EncodeInfArea(const InfArea& area);
MixBytes EncodeMix(const MixRecord& record);
FtiBytes EncodeFti(const FtiRecord& record);

}  // namespace brim
