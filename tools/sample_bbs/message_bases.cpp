// The sample messages of every area, written into the area's message base
// through the door's own stores, as a mail tosser would have left them:
// already scanned, with the addresses of their INTL line where they have
// one. A message marked deleted is written and then deleted, so that its
// frame starts the free chain.
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "host_store.h"
#include "msgbase/fido_base.h"
#include "msgbase/message_base.h"
#include "msgbase/squish_base.h"
#include "sample_bbs.h"

namespace brim::sample {
namespace {

namespace fs = std::filesystem;

// zone:net/node[.point]; false for anything else.
bool ParseAddress(const std::string& s, util::NetAddress& out) {
  unsigned zone = 0, net = 0, node = 0, point = 0;
  int used = 0;
  if (std::sscanf(s.c_str(), "%u:%u/%u%n", &zone, &net, &node, &used) != 3) return false;
  if (s[static_cast<size_t>(used)] == '.' &&
      std::sscanf(s.c_str() + used, ".%u", &point) != 1)
    return false;
  out = {static_cast<uint16_t>(zone), static_cast<uint16_t>(net), static_cast<uint16_t>(node),
         static_cast<uint16_t>(point)};
  return true;
}

// Destination and origin from "\x01INTL dest orig"; the area's address
// otherwise.
void SetAddresses(MessageBase& base, const SampleArea& area, const SampleMessage& m) {
  util::NetAddress dest = area.primary, orig = area.primary;
  const size_t intl = m.text.find("\x01INTL ");
  if (intl != std::string::npos) {
    const size_t end = m.text.find('\r', intl);
    const std::string line = m.text.substr(intl + 6, end - intl - 6);
    const size_t blank = line.find(' ');
    if (blank != std::string::npos) {
      ParseAddress(line.substr(0, blank), dest);
      ParseAddress(line.substr(blank + 1), orig);
    }
  }
  base.SetDestAddress(dest);
  base.SetOrigAddress(orig);
}

void WriteMessages(MessageBase& base, const SampleArea& area) {
  for (const SampleMessage& m : area.messages) {
    base.BeginNewMessage();
    base.SetEchoPending(false);
    SetAddresses(base, area, m);
    FillNewMessage(base, m);
    if (!base.CommitMessage().ok()) throw std::runtime_error("cannot write to " + area.path);
    if (m.deleted) base.DeleteMessage();
  }
}

void WriteSquishArea(StoreEnv& env, const SampleArea& area) {
  for (const char* ext : {".SQD", ".SQI", ".SQL"}) fs::remove(area.path + ext);
  SquishBase base(env);
  base.SetBasePath(area.path);
  if (!base.CreateBase(0, 0).ok() || !base.OpenBase().ok())
    throw std::runtime_error("cannot create the Squish base " + area.path);
  // One lock for the whole area: large sample bases are written quickly.
  if (!base.LockBase()) throw std::runtime_error("cannot lock " + area.path);
  WriteMessages(base, area);
  if (!base.UnlockBase()) throw std::runtime_error("cannot write to " + area.path);
  Ignore(base.CloseBase());
}

// A directory of numbered message files; files left from an earlier run go
// first, so that the numbers start afresh (at 2, as every new message).
void WriteFidoArea(StoreEnv& env, const SampleArea& area) {
  fs::create_directories(area.path);
  for (const auto& entry : fs::directory_iterator(area.path)) {
    std::string name = entry.path().filename().string();
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (name.size() > 4 && name.ends_with(".msg")) fs::remove(entry.path());
  }
  FidoBase base(env);
  base.SetBasePath(area.path);
  if (!base.OpenBase().ok()) throw std::runtime_error("cannot open the Fido area " + area.path);
  WriteMessages(base, area);
  Ignore(base.CloseBase());
}

}  // namespace

void FillNewMessage(MessageBase& base, const SampleMessage& m) {
  base.SetFromName(m.from);
  base.SetToName(m.to);
  base.SetSubject(m.subject);
  base.SetDateText(m.date);
  base.SetTimeText(m.time);
  base.MarkPrivate(m.isPrivate);
  base.MarkFileAttached(m.fileAttached);
  base.AppendText(m.text);
}

void WriteSampleMessages(const SampleBbs& bbs) {
  HostStore writer(bbs.root);
  for (const SampleArea& area : bbs.areas) {
    if (area.attributes & (attr::kDivisionStart | attr::kDivisionEnd)) continue;
    if (area.baseType == 1)
      WriteFidoArea(writer.env, area);
    else
      WriteSquishArea(writer.env, area);
  }
}

}  // namespace brim::sample
