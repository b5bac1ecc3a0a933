// The session values of one door run: directories, packet format and
// numbering, the package size, the main menu's status texts and the quit
// flag. Set up by DoorMain and StartUp; the main loop, the configuration
// menu and the download command change them. They live until the program
// ends.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace brim {

enum class PacketType { BlueWave, Qwk };

struct SessionState {
  std::string startDir;  // screen files and brimuser.dat live here
  std::string workDir;   // WorkDirectory + "." + node
  PacketType packetType = PacketType::BlueWave;
  uint16_t packetSequence = 1;  // number of the next download packet
  int16_t maxMessages = 500;    // package size, for this session only
  std::string packetName;       // at most 80
  bool quitRequested = false;

  // The main menu's status texts, at most 30 each.
  std::string protocolText, archiverText, sizeText;

  // The record of brimuser.dat the caller's settings came from (counted
  // from 0); -1 while they could not be read, so that nothing is saved over
  // a record the door never saw.
  int32_t userRecordIndex = -1;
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
