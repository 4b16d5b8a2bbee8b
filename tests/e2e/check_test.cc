// vortelin-check --script against vortelin itself: on the same files, the
// same keys leave the same VESK.BAT, byte for byte.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "e2e/vortelin_test.hh"
#include "support/config_lines.hh"

namespace vortelin::testing {
namespace {

struct Captured {
  int status = -1;
  std::string out;
};

// Runs `args` in `folder`, its standard output in a pipe.
Captured RunInFolder(const std::vector<std::string>& args, const std::filesystem::path& folder) {
  int out[2];
  if (::pipe(out) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(out[1], STDOUT_FILENO);
    ::close(out[0]);
    ::close(out[1]);
    std::vector<char*> argv;
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    if (::chdir(folder.c_str()) == 0) ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(out[1]);
  Captured captured;
  char buffer[4096];
  for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) {
    captured.out.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(out[0]);
  int status = 0;
  if (::waitpid(pid, &status, 0) == pid && WIFEXITED(status)) captured.status = WEXITSTATUS(status);
  return captured;
}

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

}  // namespace
}  // namespace vortelin::testing
