// A BBS for the packet writer, download and reply tests: Squish areas in a
// temporary directory, written through the Squish store; an area table,
// access classes and a last-user record read by the door's own loaders; a
// caller "Joe Caller" (alias "Joe", level 10) with lastread slot 3; and a
// work directory as the current directory. The door works through a
// FaultyFileSystem, so a test can make the disk full; what it shows, logs
// and posts is read back here.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bbs/area_table.h"
#include "msgbase/squish_base.h"
#include "qwk/qwk_writer.h"
#include "sample_bbs/sample_bbs.h"
#include "session/packet_contexts.h"
#include "support/faulty_file_system.h"
#include "support/posted_messages.h"
#include "support/qwk_packet.h"
#include "support/sample_door.h"
#include "support/test_door.h"

namespace brim::test {

struct Msg {
  std::string to = "All";
  std::string text = "Hello\r";
  bool isPrivate = false;
  std::string from = "Sysop";
  std::string subject = "Hi";
  bool attached = false;
  std::string date = "03-05-00";
  std::string time = "12:34";

  sample::SampleMessage Sample() const {
    return {.from = from, .to = to, .subject = subject, .date = date, .time = time, .text = text,
            .isPrivate = isPrivate, .fileAttached = attached};
  }
};

inline constexpr uint16_t kLastReadSlot = 3;

class PacketBbs : public ::testing::Test {
 protected:
  // An area of the table; its Squish base holds `messages`, numbered from 1.
  void AddArea(const std::string& tag, uint16_t attributes, const std::vector<Msg>& messages) {
    const std::string path = t.dir / ("msg/" + tag);
    SquishBase b(door.store);
    b.SetBasePath(path);
    ASSERT_EQ(b.CreateBase(0, 0), Error{});
    ASSERT_EQ(b.OpenBase(), Error{});
    for (const Msg& m : messages) {
      b.BeginNewMessage();
      sample::FillNewMessage(b, m.Sample());
      ASSERT_EQ(b.CommitMessage(), Error{});
    }
    EXPECT_TRUE(b.CloseBase().ok());
    sample::SampleArea a;
    a.tag = a.description = tag;
    a.path = path;
    a.attributes = attributes;
    a.access = "Normal";
    areas.push_back(a);
  }
  void AddDivision() { areas.push_back(sample::DivisionMarker("Division", true)); }

  // Loads the BBS's records and selects every area, all marked as holding
  // new mail (as the new mail summary would).
  void Load() {
    LoadSampleAreas(t.dir, door, areas);
    LoadSampleClasses(t.dir, door, {{10, "Normal"}, {100, "Sysop"}});
    sample::SampleLastUser user;
    user.name = "Joe Caller";
    user.lastReadSlot = kLastReadSlot;
    SetSampleLastUser(door, user);

    door.user.name = "Joe Caller";
    door.user.alias = "Joe";
    door.user.level = 10;
    door.caller.securityLevel = 10;
    door.caller.node = 1;
    door.caller.localMode = true;
    door.config.LogPath = t.dir.path() + "/";
    door.session.workDir = t.dir / "work";
    door.download.ValidBases.assign(areas.size() + 1, 0);
    size_t slot = 0;
    for (size_t n = 1; n <= areas.size(); ++n) {
      if (AreaIsDivision(door.areas, static_cast<int>(n))) continue;
      door.download.ValidBases[n] = 1;
      door.user.areas[slot++] = static_cast<int16_t>(n);
    }
    t.dir.MakeDir("work");
    ASSERT_EQ(door.os.fs.ChangeDir(t.dir / "work"), 0);
  }

  // What a download builds from and an upload imports with, composed from
  // the door as the session composes them; made anew for each use.
  BuildContext& Builder() { return build.emplace(BuildContextOf(door)); }
  ImportContext& Importer() { return import.emplace(ImportContextOf(door)); }
  CallerAreas& Caller() { return callerAreas.emplace(CallerAreasOf(door)); }

  // The writer's four steps, as a download runs them.
  void Pack(bool allAreas = true, int area = 1) {
    packet = std::make_unique<QwkPacket>();
    BuildContext& b = Builder();
    qwkinit(door.term, *packet);
    doqwklist(b, *packet);
    PackNewMessages(b, *packet, allAreas, area);
    WriteControlFiles(b, *packet);
  }

  std::vector<QwkMessage> Messages() { return ReadQwkMessages(Work("messages.dat")); }
  std::string Work(const std::string& name) { return t.dir.Read("work/" + name); }
  std::string ActivityLog() { return t.dir.Exists("Brim1.LOG") ? t.dir.Read("Brim1.LOG") : ""; }

  // The caller's lastread pointer of area n, straight from its .SQL file.
  uint32_t LastRead(int n) {
    std::ifstream in(door.os.fs.HostPath(areas[n - 1].path + ".Sql"), std::ios::binary);
    const std::string sql((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t off = 4 * size_t{kLastReadSlot};
    return sql.size() < off + 4 ? 0 : U32At(sql, off);
  }

  // A caller on a socket pair instead of the local keyboard.
  SocketPair& ConnectCaller() {
    caller = std::make_unique<SocketPair>();
    door.term.port = platform::MakeFdPort(caller->doorFd());
    door.caller.localMode = false;
    return *caller;
  }

  // Everything the local screen shows, row after row.
  std::string Screen() {
    std::string all;
    for (int row = 1; row <= 25; ++row) all += door.term.screen.RowText(row) + "\n";
    return all;
  }
  bool Shown(const std::string& text) { return Screen().find(text) != std::string::npos; }
  // Whether the activity log has the line "% " + text.
  bool Logged(const std::string& text) {
    return ActivityLog().find("% " + text + "\r\n") != std::string::npos;
  }

  // Every message of area n, read back through the door's stores.
  std::vector<PostedMessage> Posted(int n) {
    const sample::SampleArea& a = areas[static_cast<size_t>(n) - 1];
    return ReadPosted(door, (a.baseType == 1 ? "F" : "S") + a.path);
  }

  TestDoor t;
  FaultyFileSystem fs{*t.fs};
  platform::Platform services{fs, t.clock, t.console, *t.processes, t.env, t.services.openPort};
  Door door{services};
  std::vector<sample::SampleArea> areas;
  std::unique_ptr<QwkPacket> packet;
  std::unique_ptr<SocketPair> caller;
  std::optional<BuildContext> build;
  std::optional<ImportContext> import;
  std::optional<CallerAreas> callerAreas;
};

}  // namespace brim::test
