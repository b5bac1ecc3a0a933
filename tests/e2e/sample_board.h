// The sample BBS on disk for end-to-end sessions: the door's ini.os2 with
// drop file type 3 and a drive letter P for "packets", a DOOR.SYS of a
// caller on node 1 ("SYSOP" unless a test names another), and what a test
// needs to tell what the caller should find in a packet.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "sample_bbs/sample_bbs.h"
#include "support/le_fields.h"
#include "support/temp_dir.h"

namespace brim::test {

inline constexpr char kSampleCaller[] = "SYSOP";

inline std::string ReadHost(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline bool SameName(std::string a, std::string b) {
  for (char& c : a) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (char& c : b) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return a == b;
}

// A reader's text: line feeds and soft returns carry nothing.
inline std::string ReaderText(const std::string& stored) {
  std::string out;
  for (char c : stored) {
    if (c == '\0') break;
    if (c != '\n' && c != '\x8D') out += c;
  }
  return out;
}

class SampleBoard {
 public:
  // `extend`, when given, changes the sample before it is written.
  explicit SampleBoard(const std::string& caller = kSampleCaller, const std::string& city = "Brimtown",
                       const std::function<void(sample::SampleBbs&)>& extend = {})
      : bbs(sample::DefaultSample(dir.path())) {
    if (extend) extend(bbs);
    sample::WriteSampleBbs(bbs);
    dir.Write("ini.os2", dir.Read("ini.os2") + "[general]\nDropType=3\n[drives]\nP=" +
                             (dir / "packets") + "\n");
    dir.MakeDir("packets");
    dir.Write("DOOR.SYS", "COM1:\r\n38400\r\n8\r\n1\r\n38400\r\nY\r\nY\r\nY\r\nY\r\n" + caller + "\r\n" + city +
                              "\r\n555-1234\r\n555-1234\r\nX\r\n100\r\n1\r\n01/01/00\r\n3600\r\n60\r\n");
  }

  // The door's PATH: the project's wrappers first.
  std::string Path() const { return std::string(BRIM_SOURCE_DIR) + "/tools:/usr/bin:/bin"; }

  const sample::SampleArea& Area(const std::string& tag) const {
    for (const sample::SampleArea& a : bbs.areas)
      if (a.tag == tag) return a;
    ADD_FAILURE() << "no area " << tag;
    return bbs.areas.front();
  }

  // The caller's lastread pointer (slot 0) of each area of the sample.
  std::vector<uint32_t> LastReads() const {
    std::vector<uint32_t> out;
    for (const sample::SampleArea& a : bbs.areas) {
      if (a.attributes & (sample::attr::kDivisionStart | sample::attr::kDivisionEnd)) continue;
      const bool fido = a.baseType == 1;
      const std::string file = ReadHost(fido ? a.path + "/LastRead" : a.path + ".SQL");
      if (file.size() < (fido ? 2u : 4u))
        out.push_back(0);
      else
        out.push_back(fido ? U16At(file, 0) : U32At(file, 0));
    }
    return out;
  }

  TempDir dir;
  sample::SampleBbs bbs;
};

// A message of the sample that the caller may take, with its number in its
// area's base.
struct TakenMessage {
  int slot;
  const sample::SampleArea* area;
  uint16_t number;
  const sample::SampleMessage* message;
  bool toCaller;
};

// Every message the caller may take from the areas `slots`, in packing
// order: all of a public area but other callers' private mail, and in a
// private one only the private mail to the caller. (The caller's level is
// below the door's sysop level.)
inline std::vector<TakenMessage> MessagesForTheCaller(const sample::SampleBbs& bbs,
                                                      const std::vector<int>& slots) {
  std::vector<TakenMessage> out;
  for (int n : slots) {
    const sample::SampleArea& a = bbs.areas[static_cast<size_t>(n) - 1];
    // A Fido area's first message is 2.msg: tossers keep 1.msg to themselves.
    uint16_t number = a.baseType == 1 ? 1 : 0;
    for (const sample::SampleMessage& m : a.messages) {
      ++number;
      if (m.deleted) continue;
      const bool toCaller = SameName(m.to, kSampleCaller);
      if (m.isPrivate && !toCaller && !SameName(m.from, kSampleCaller)) continue;
      if (!(a.attributes & sample::attr::kPublic) && !(m.isPrivate && toCaller)) continue;
      out.push_back({n, &a, number, &m, toCaller});
    }
  }
  return out;
}

// The caller adds the areas `numbers` (typed as a list, "2,4,5,6") to his
// default ones in the configuration menu and is back at its prompt.
inline void AddDefaultAreas(RemoteCall& call, const std::string& numbers) {
  ASSERT_TRUE(call.Expect("Brim Command: ")) << call.Seen();
  call.Send("C");
  ASSERT_TRUE(call.Expect("Configure Command: "));
  call.Send("D");
  ASSERT_TRUE(call.Expect("[Q]uit "));
  call.Send(numbers + "\r");
  ASSERT_TRUE(call.Expect("[Q]uit "));
  call.Send("Q");
  ASSERT_TRUE(call.Expect("Configure Command: "));
}

}  // namespace brim::test
