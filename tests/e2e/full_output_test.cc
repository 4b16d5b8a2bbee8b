// Standard output on a device that takes nothing: each program says so on
// standard error and ends with a failing status.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "e2e/vortelin_test.hh"
#include "support/file_kinds.hh"

namespace vortelin::testing {
namespace {

// One run of a program: `command` is its path followed by its arguments, `status` the exit code
// expected once its output can't be written. `name` becomes part of the test's name, so it must be
// unique and hold only letters, digits and underscores.
struct FullOutputCase {
  const char* name;
  std::vector<std::string> command;
  int status;
};

// GoogleTest finds this by argument-dependent lookup and shows the case by name in its messages
// instead of dumping its bytes.
void PrintTo(const FullOutputCase& full, std::ostream* out) { *out << full.name; }

class FullOutputTest : public VortelinTest, public ::testing::WithParamInterface<FullOutputCase> {};

TEST_P(FullOutputTest, IsReported) {
  const FullOutputCase& full = GetParam();
  // Skipping returns from the test body, so nothing below runs without the device.
  if (!MakeMemoryDevice(dir_.path() / "full", kFullDevice)) GTEST_SKIP() << "no device nodes here";
  // This run's output is captured rather than sent to the device, so it must succeed; the
  // ColoursBuild case reads it back as pic.txt.
  const Captured picture = RunInFolder({VORTELIN_COLOURS_BINARY, "text"}, dir_.path());
  ASSERT_EQ(picture.status, 0);
  dir_.Write("pic.txt", picture.out);

  // The final "sh" fills $0, leaving the appended words to be "$@" unsplit. Only standard output
  // is redirected, so the error message still reaches the terminal, and exec puts the program in
  // the shell's place.
  std::vector<std::string> command = {"/bin/sh", "-c", "exec \"$@\" > full", "sh"};
  command.insert(command.end(), full.command.begin(), full.command.end());
  PtySession& session = StartCommand(command);
  EXPECT_EQ(session.WaitExit(), full.status);
  // For "/a/b/prog" this gives "prog"; with no slash, npos + 1 wraps to 0 and the whole word is
  // kept.
  const std::string program = full.command[0].substr(full.command[0].rfind('/') + 1);
  // The whole output is compared, so any extra line fails too. The terminal turns the newline into
  // \r\n.
  EXPECT_EQ(session.output(),
            program + ": cannot write standard output: No space left on device\r\n");
}

// The expected status differs by program: 2 for the VORTELIN_CHECK_BINARY cases, 1 for the others.
INSTANTIATE_TEST_SUITE_P(
    Programs, FullOutputTest,
    ::testing::Values(
        FullOutputCase{"VortelinVersion", {VORTELIN_BINARY, "--version"}, 1},
        FullOutputCase{"VortelinHelp", {VORTELIN_BINARY, "--help"}, 1},
        FullOutputCase{"CheckScript", {VORTELIN_CHECK_BINARY, "--script", "E"}, 2},
        FullOutputCase{"CheckTable", {VORTELIN_CHECK_BINARY}, 2},
        FullOutputCase{"CheckVersion", {VORTELIN_CHECK_BINARY, "--version"}, 2},
        FullOutputCase{"ColoursText", {VORTELIN_COLOURS_BINARY, "text"}, 1},
        FullOutputCase{"ColoursBuild", {VORTELIN_COLOURS_BINARY, "build", "pic.txt", "-"}, 1},
        FullOutputCase{"ColoursHelp", {VORTELIN_COLOURS_BINARY, "--help"}, 1}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace vortelin::testing
