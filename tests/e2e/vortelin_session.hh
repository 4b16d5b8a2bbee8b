#pragma once
// vortelin on a pseudo-terminal, in a folder of its own with a complete
// configuration and a colour file, and what its screens should show.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "e2e/pty_session.hh"
#include "support/config_lines.hh"
#include "support/temp_dir.hh"

namespace vortelin::testing {

// 2000 bytes; cell n has attribute n mod 256, so every value occurs,
// blinking and invisible ones included.
std::string ColourFile();
int MapAttribute(int row, int column);

// What a test leaves in VESK.BAT to see whether a run replaced it.
inline constexpr std::string_view kEarlierScript = "ECHO earlier run\r\n";

inline constexpr std::string_view kMissingFileNotice = "MISSING FILE \"VORTELIN.SCR\"";
inline constexpr std::string_view kMissingConfigurationNotice = "MISSING CONFIGURATION";
inline constexpr std::string_view kHitAnyKey = "HIT ANY KEY TO EXIT";

struct ExpectedCell {
  std::string character;  // UTF-8
  int attribute;          // PC attribute byte
};
// A cell of the menu while it waits for a key: the image in the colour
// file's colours, the parked cell black on black.
ExpectedCell MenuCell(int row, int column);
// The cells of the 25 x 80 screen (the part the terminal has) that differ
// from `expected`, described (the first few); empty when all match.
std::string ScreenDifferences(const PtySession& session,
                              const std::function<ExpectedCell(int row, int column)>& expected);

// What a program that ran to its end gave: its exit status (-1 when it
// did not exit) and its standard output.
struct Captured {
  int status = -1;
  std::string out;
};
// How RunInFolder starts a program: with these bytes piped to its standard
// input (else it shares ours), and in a session of its own, which has no
// controlling terminal.
struct RunOptions {
  std::optional<std::string> input;
  bool new_session = false;
};
// Runs `args` (a path and its arguments) in `folder`, its standard output
// in a pipe.
Captured RunInFolder(const std::vector<std::string>& args, const std::filesystem::path& folder,
                     const RunOptions& options = {});

// The menu is drawn completely and the program waits for a key.
bool MenuShown(const PtySession& session);

// A cell of the notice with this first line while it waits for a key.
ExpectedCell NoticeCell(std::string_view first_line, int row, int column);
// A notice is drawn completely and the program waits for a key.
bool NoticeShown(const PtySession& session);

// A cell of the menu after D or U: with the band that a cancel erases
// blank if `erased`, and the protocol window over it if `window`.
ExpectedCell ProtocolCell(int row, int column, bool erased, bool window);
// The protocol window is drawn completely and the program waits for a key.
bool WindowShown(const PtySession& session);

// `options` with the shim tests/shims/failing_calls.cc preloaded into the
// program, driven by `setting` (its VORTELIN_FAIL_... variables).
PtyOptions WithFailingCalls(const std::vector<std::pair<std::string, std::string>>& setting,
                            PtyOptions options = {});

// A program in a folder of its own, started by `program` (a path and its
// arguments) on a pseudo-terminal.
class SessionTest : public ::testing::Test {
 protected:
  // Both input files are there unless a test removes them.
  explicit SessionTest(std::vector<std::string> program);

  PtySession& Start(const PtyOptions& options = {});
  PtySession& StartCommand(const std::vector<std::string>& command, const PtyOptions& options = {});
  PtySession& StartAtMenu(const PtyOptions& options = {});
  // VESK.BAT as the run left it ("<missing>" when there is none).
  std::string WrittenScript() const { return dir_.Read("VESK.BAT"); }

  TempDir dir_;
  std::unique_ptr<PtySession> session_;

 private:
  std::vector<std::string> program_;
};

}  // namespace vortelin::testing
