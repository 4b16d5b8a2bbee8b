// vortelin-check --script against vortelin itself: on the same files, the
// same keys leave the same VESK.BAT, byte for byte.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "e2e/vortelin_test.hh"
#include "support/config_lines.hh"

namespace vortelin::testing {
namespace {

class CheckScriptTest : public VortelinTest {};

TEST_F(CheckScriptTest, LeavesTheBytesVortelinWrites) {
  // LF lines, the last without one, a control byte and a value cut at its
  // width, under the lower-case name.
  const std::string config =
      WithLineEnds(StandardConfig(), "\n") + ConfigLine("EDIT", "ed\x01tor-long").substr(0, 40);
  std::filesystem::remove(dir_.path() / "VORTELIN.CFG");
  dir_.Write("vortelin.cfg", config);
  for (const std::string keys : {"q", "e", "l", "s", "t", "dz", "dy", "dp", "uz", "uy", "up", "xdqUz"}) {
    std::filesystem::remove(dir_.path() / "VESK.BAT");
    PtySession& session = StartAtMenu();
    session.Type(keys);
    ASSERT_EQ(session.WaitExit(), 0) << keys;
    const std::string written = WrittenScript();
    std::filesystem::remove(dir_.path() / "VESK.BAT");

    const Captured check = RunInFolder({VORTELIN_CHECK_BINARY, "--script", keys}, dir_.path());
    EXPECT_EQ(check.status, 1) << keys << ": the EDIT value is cut";
    EXPECT_EQ(check.out, written) << keys;
    EXPECT_EQ(dir_.Listing(), "VORTELIN.SCR vortelin.cfg") << keys;
  }
}

// A check killed where nothing could run leaves its scratch folder; the
// next check removes it, and never the folder of a check still running.
TEST_F(CheckScriptTest, RemovesTheScratchFolderOfAKilledCheck) {
  const pid_t gone = ::fork();
  if (gone == 0) ::_exit(0);
  ASSERT_GT(gone, 0);
  ::waitpid(gone, nullptr, 0);
  const std::filesystem::path temp = dir_.path() / "tmp";
  const std::filesystem::path killed = temp / ("vortelin-check." + std::to_string(gone) + ".AbCdEf");
  const std::filesystem::path running =
      temp / ("vortelin-check." + std::to_string(::getpid()) + ".AbCdEf");
  const std::filesystem::path other = temp / "vortelin-check.AbCdEf";
  for (const auto& folder : {killed, running, other}) {
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "VORTELIN.CFG") << "EDIT\r\n";
  }
  const Captured check = RunInFolder(
      {"/usr/bin/env", "TMPDIR=" + temp.string(), VORTELIN_CHECK_BINARY, "--script", "Q"}, dir_.path());
  EXPECT_EQ(check.status, 0) << check.out;
  EXPECT_FALSE(std::filesystem::exists(killed));
  EXPECT_TRUE(std::filesystem::exists(running / "VORTELIN.CFG"));
  EXPECT_TRUE(std::filesystem::exists(other / "VORTELIN.CFG"));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(temp), {}), 2) << "its own is gone too";
}

struct ScratchFault {
  const char* name;
  std::string file;  // of the scratch folder, whose opening fails
  int nth;           // the opening of that name that fails, counted over the run
};

void PrintTo(const ScratchFault& fault, std::ostream* out) { *out << fault.name; }

class ScratchFaultTest : public VortelinTest, public ::testing::WithParamInterface<ScratchFault> {};

// A copy of its own it cannot read is the tool's failure, never a script
// vortelin would not write: status 2 with the reason, and no script.
TEST_P(ScratchFaultTest, EndsWithTheReasonAndNoScript) {
  const ScratchFault& fault = GetParam();
  PtySession& session = StartCommand(
      {VORTELIN_CHECK_BINARY, "--script", "E"},
      WithFailingCalls({{"VORTELIN_FAIL_CALL", "fcntl"},
                        {"VORTELIN_FAIL_FILE", fault.file},
                        {"VORTELIN_FAIL_NTH", std::to_string(fault.nth)},
                        {"VORTELIN_FAIL_ERRNO", std::to_string(EIO)}}));
  EXPECT_EQ(session.WaitExit(), 2);
  EXPECT_NE(session.output().find("vortelin-check: cannot read the scratch copy of " + fault.file +
                                  ": Input/output error"),
            std::string::npos)
      << session.output();
  EXPECT_EQ(session.output().find("ECHO"), std::string::npos) << session.output();
}

// VORTELIN.CFG: the user's, then the scratch copy read for the table, then
// once a rehearsal: one for each of the 11 actions, and the last for the
// keys. VORTELIN.SCR: once a rehearsal.
INSTANTIATE_TEST_SUITE_P(Copies, ScratchFaultTest,
                         ::testing::Values(ScratchFault{"ConfigurationAtTheLast", "VORTELIN.CFG", 14},
                                           ScratchFault{"ConfigurationAtTheFirst", "VORTELIN.CFG", 3},
                                           ScratchFault{"ColoursAtTheLast", "VORTELIN.SCR", 12}),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace vortelin::testing
