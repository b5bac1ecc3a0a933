// The session values of one door run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace brim {

enum class PacketType { BlueWave, Qwk };

struct SessionState {
  std::string startDir;
  std::string workDir;
  PacketType packetType = PacketType::BlueWave;
  uint16_t packetSequence = 1;
  int16_t maxMessages = 500;
  std::string packetName;
  bool quitRequested = false;
};

// State of one download (D or S).
struct DownloadState {
  bool allAreas = false;
  int chosenArea = 1;
  bool newMail = false;
  bool autoLogoff = false;
  std::vector<uint8_t> ValidBases;  // index = area number; 1 = has new mail
};

}  // namespace brim
