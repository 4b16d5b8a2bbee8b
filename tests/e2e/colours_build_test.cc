// vortelin-colours build stopped before its colour file is in place: by
// the file-size limit, or by a signal. The old file stays, and so does no
// temporary file beside it.

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <ostream>
#include <string>

#include "e2e/vortelin_test.hh"

namespace vortelin::testing {
namespace {

// Blue on red in every cell, a printable byte: the shim tells the colour
// file's write by it.
const std::string kNewColours(2000, 'Q');
const std::string kOldColours(2000, '\x1E');

struct StoppedBuild {
  const char* name;
  PtyOptions options;
  int status;
  std::string message;  // the whole output
};

void PrintTo(const StoppedBuild& build, std::ostream* out) { *out << build.name; }

class StoppedBuildTest : public VortelinTest, public ::testing::WithParamInterface<StoppedBuild> {};

TEST_P(StoppedBuildTest, KeepsTheOldFileAndLeavesNoTemporaryFile) {
  const StoppedBuild& build = GetParam();
  dir_.Write("NEW.SCR", kNewColours);
  const Captured picture = RunInFolder({VORTELIN_COLOURS_BINARY, "text", "NEW.SCR"}, dir_.path());
  ASSERT_EQ(picture.status, 0);
  dir_.Write("pic.txt", picture.out);
  std::filesystem::remove(dir_.path() / "NEW.SCR");
  dir_.Write("OUT.SCR", kOldColours);

  PtySession& session =
      StartCommand({VORTELIN_COLOURS_BINARY, "build", "pic.txt", "OUT.SCR"}, build.options);
  EXPECT_EQ(session.WaitExit(), build.status);
  EXPECT_EQ(session.output(), build.message);
  EXPECT_TRUE(dir_.Read("OUT.SCR") == kOldColours) << "the old colours stay";
  EXPECT_EQ(dir_.Listing(), "OUT.SCR VORTELIN.CFG VORTELIN.SCR pic.txt");
}

PtyOptions SignalInTheWrite(int signal) {
  return WithFailingCalls({{"VORTELIN_FAIL_CALL", "write"},
                           {"VORTELIN_FAIL_BYTES", "QQQQ"},
                           {"VORTELIN_FAIL_SIGNAL", std::to_string(signal)}});
}

INSTANTIATE_TEST_SUITE_P(
    Stops, StoppedBuildTest,
    ::testing::Values(
        StoppedBuild{"FileSizeLimit", PtyOptions::FileSizeLimit(1000), 1,
                     "vortelin-colours: cannot write OUT.SCR: File too large\r\n"},
        StoppedBuild{"Sigterm", SignalInTheWrite(SIGTERM), 150, ""},
        StoppedBuild{"Sigint", SignalInTheWrite(SIGINT), 150, ""},
        StoppedBuild{"Sighup", SignalInTheWrite(SIGHUP), 150, ""},
        // Any other signal that ends it removes the file on the way down.
        StoppedBuild{"Sigusr1", SignalInTheWrite(SIGUSR1), 128 + SIGUSR1, ""}),
    [](const auto& test) { return std::string(test.param.name); });

// The old file's permissions that cannot be given to the new one (a file
// system that keeps none) are warned about; the colours are still written.
TEST_F(VortelinTest, PermissionsNotKeptAreWarnedAbout) {
  dir_.Write("NEW.SCR", kNewColours);
  const Captured picture = RunInFolder({VORTELIN_COLOURS_BINARY, "text", "NEW.SCR"}, dir_.path());
  ASSERT_EQ(picture.status, 0);
  dir_.Write("pic.txt", picture.out);
  dir_.Write("OUT.SCR", kOldColours);

  PtySession& session = StartCommand(
      {VORTELIN_COLOURS_BINARY, "build", "pic.txt", "OUT.SCR"},
      WithFailingCalls({{"VORTELIN_FAIL_CALL", "fchmod"},
                        {"VORTELIN_FAIL_ERRNO", std::to_string(EPERM)}}));
  EXPECT_EQ(session.WaitExit(), 0);
  EXPECT_EQ(session.output(),
            "vortelin-colours: warning: OUT.SCR does not keep the old file's permissions: "
            "Operation not permitted\r\n");
  EXPECT_TRUE(dir_.Read("OUT.SCR") == kNewColours) << "the new colours are in place";
}

}  // namespace
}  // namespace vortelin::testing
