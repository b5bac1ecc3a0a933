#include "door/debug_trace.h"

#include <gtest/gtest.h>

#include "session/door_trace.h"
#include "support/faulty_file_system.h"

namespace brim {
namespace {

// Standard output is the caller's line in a remote session: a trace that
// cannot be closed is the sysop's business only.
TEST(DebugTrace, FailedCloseIsToldToTheSysopOnly) {
  test::FaultyDoor fd;
  fd.door.config.Debug = true;
  OpenDebugTrace(fd.door);
  DebugLine(fd.door.debug, "a line");
  fd.fs.closeError = platform::fserr::kDiskFull;
  testing::internal::CaptureStdout();
  CloseDebugTrace(fd.door);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(fd.base.console.messages, "Error closing debug file\n");
}

}  // namespace
}  // namespace brim
