/*
 * Starts a program in a temporary folder, on a pseudo-terminal or with plain pipes, and works out
 * cell by cell what its screens should hold. The fixture writes the configuration and the colour
 * file, and a new start replaces the session held before. Functions ending in Cell compute the
 * character and attribute expected at a 1-based row and column, and ScreenDifferences compares a
 * session with them. Wait for the matching function ending in Shown first, or the comparison may
 * catch a half-painted screen.
 */
#include "e2e/vortelin_session.hh"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <utility>

#include "screens/menu_screen.hh"
#include "types/cp437.hh"
#include "types/utf8.hh"

namespace vortelin::testing {
namespace {

struct WindowField {
  int row;
  int column;
  std::string_view text;
  int attribute;
};

// Order counts: the four one-letter fields come last so that their 0x4F replaces the 0x4E of the
// row below them. The frame stands in column 30 and five blanks follow, so the Z lands in column
// 36.
constexpr WindowField kWindowFields[] = {
    {18, 30, "╔═══════════════════╗", 0x4E}, {19, 30, "║ P R O T O C O L S ║", 0x4E},
    {20, 7, "Hit appropriate key.", 0x0E},  {20, 30, "╠═══════════════════╣", 0x4E},
    {21, 7, "   Z,Y,P, or X", 0x0E},        {21, 30, "║     Z= ZMODEM     ║", 0x4E},
    {22, 30, "║     Y= YMODEM-G   ║", 0x4E}, {23, 30, "║     P= PUMA(MPT)  ║", 0x4E},
    {24, 30, "║     Q= QUIT       ║", 0x4E}, {25, 30, "╚═══════════════════╝", 0x4E},
    {21, 36, "Z", 0x4F},                    {22, 36, "Y", 0x4F},
    {23, 36, "P", 0x4F},                    {24, 36, "Q", 0x4F},
};

bool InErasedBand(int row, int column) { return row >= 18 && column <= 60; }

// The characters of a UTF-8 text, one per cell.
std::vector<std::string> Glyphs(std::string_view text) {
  std::vector<std::string> glyphs;
  while (!text.empty()) {
    // Columns advance by glyph, not by byte: a frame character takes three bytes in UTF-8 but
    // fills one cell.
    const std::size_t length = utf8::Decode(text).length;
    glyphs.emplace_back(text.substr(0, length));
    text.remove_prefix(length);
  }
  return glyphs;
}

}  // namespace

std::string ColourFile() {
  std::string map;
  for (int cell = 0; cell < 2000; ++cell) map.push_back(static_cast<char>(cell % 256));
  return map;
}

// Numbers the cells as ColourFile does, so the two must change together. (25, 79) is cell 1998,
// and 1998 - 7 * 256 = 206 (0xCE), which has the blink bit set.
int MapAttribute(int row, int column) { return ((row - 1) * 80 + column - 1) % 256; }

ExpectedCell MenuCell(int row, int column) {
  if (row == 25 && column == 80) return {" ", 0x00};
  const std::string character =
      row > kMenuImageRows
          ? " "
          : std::string(cp437::ToUtf8(static_cast<std::uint8_t>(
                MenuImage()[static_cast<std::size_t>((row - 1) * 80 + column - 1)])));
  return {character, MapAttribute(row, column)};
}

std::string ScreenDifferences(const PtySession& session,
                              const std::function<ExpectedCell(int row, int column)>& expected) {
  std::string differences;
  int count = 0;
  for (int row = 1; row <= std::min(25, session.rows()); ++row) {
    for (int column = 1; column <= std::min(80, session.columns()); ++column) {
      const ExpectedCell want = expected(row, column);
      const std::string character = session.Char(row, column);
      const int attribute = session.PcAttribute(row, column);
      if (character == want.character && attribute == want.attribute) continue;
      // Six differences are spelled out; the seventh ends the scan, so a wholly wrong screen gives
      // a short message.
      if (++count > 6) return differences + " ...";
      differences += " (" + std::to_string(row) + "," + std::to_string(column) + "): '" +
                     character + "' " + std::to_string(attribute) + " instead of '" +
                     want.character + "' " + std::to_string(want.attribute) + ";";
    }
  }
  return differences;
}

bool MenuShown(const PtySession& session) {
  // The frame paints row by row; row 25 blinks in this colour map, so its
  // cells are painted, not erased, and come last.
  return !session.CursorVisible() && session.RowText(22, 77, 80) == "Quit" &&
         session.PcAttribute(25, 79) == MapAttribute(25, 79) && session.PcAttribute(25, 80) == 0;
}

ExpectedCell NoticeCell(std::string_view first_line, int row, int column) {
  const int first_length = static_cast<int>(first_line.size());
  // One byte is one cell here, so the line must be ASCII. The 21 characters of
  // kMissingConfigurationNotice fill columns 29 to 49.
  if (row == 4 && column >= 29 && column < 29 + first_length) {
    return {std::string(1, first_line[static_cast<std::size_t>(column - 29)]), 0x87};
  }
  if (row == 6 && column >= 30 && column < 49) {
    return {std::string(1, kHitAnyKey[static_cast<std::size_t>(column - 30)]), 0x07};
  }
  if (row == 25 && column == 80) return {" ", 0x00};
  return {" ", 0x07};
}

bool NoticeShown(const PtySession& session) {
  // The parked cell is painted last.
  return !session.CursorVisible() && session.RowText(6, 30, 48) == kHitAnyKey &&
         session.PcAttribute(25, 80) == 0;
}

ExpectedCell ProtocolCell(int row, int column, bool erased, bool window) {
  // The window's cells in field order: later fields win.
  static const std::map<std::pair<int, int>, ExpectedCell> kWindow = [] {
    std::map<std::pair<int, int>, ExpectedCell> cells;
    for (const WindowField& field : kWindowFields) {
      int column_of_glyph = field.column;
      for (const std::string& glyph : Glyphs(field.text)) {
        cells[{field.row, column_of_glyph++}] = {glyph, field.attribute};
      }
    }
    return cells;
  }();
  // The window wins over the erased band, and the band over the menu. (24, 36) is a Q in 0x4F with
  // the window, a blank in 0x0E with the band alone, and otherwise the menu's cell with attribute
  // 83.
  if (window) {
    if (const auto cell = kWindow.find({row, column}); cell != kWindow.end()) return cell->second;
  }
  return erased && InErasedBand(row, column) ? ExpectedCell{" ", 0x0E} : MenuCell(row, column);
}

bool WindowShown(const PtySession& session) {
  return !session.CursorVisible() && session.PcAttribute(24, 36) == 0x4F &&
         session.RowText(25, 30, 50) == "╚═══════════════════╝" && session.PcAttribute(25, 80) == 0;
}

SessionTest::SessionTest(std::vector<std::string> program) : program_(std::move(program)) {
  dir_.Write("VORTELIN.CFG", StandardConfig());
  dir_.Write("VORTELIN.SCR", ColourFile());
}

PtySession& SessionTest::Start(const PtyOptions& options) {
  return StartCommand(program_, options);
}

PtySession& SessionTest::StartCommand(const std::vector<std::string>& command,
                                       const PtyOptions& options) {
  // The new session is built before the old one is destroyed; references returned by earlier
  // starts dangle from then on.
  session_ = std::make_unique<PtySession>(command, dir_.path(), options);
  return *session_;
}

PtySession& SessionTest::StartAtMenu(const PtyOptions& options) {
  PtySession& session = Start(options);
  // EXPECT_TRUE does not end the test: after a timeout the session is returned all the same,
  // whatever it shows.
  EXPECT_TRUE(session.WaitUntil([&] { return MenuShown(session); }));
  return session;
}

Captured RunInFolder(const std::vector<std::string>& args, const std::filesystem::path& folder,
                     const RunOptions& options) {
  int out[2];
  int in[2] = {-1, -1};
  // The input is in the pipe before the program starts: no write can meet
  // a reader that has gone. It must fit in the pipe's buffer.
  if (options.input) {
    if (::pipe(in) != 0) return {};
    if (::write(in[1], options.input->data(), options.input->size()) !=
        static_cast<ssize_t>(options.input->size())) {
      return {};
    }
    ::close(in[1]);
  }
  if (::pipe(out) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (options.new_session && ::setsid() < 0) ::_exit(126);
    ::dup2(out[1], STDOUT_FILENO);
    ::close(out[0]);
    ::close(out[1]);
    if (options.input) {
      ::dup2(in[0], STDIN_FILENO);
      ::close(in[0]);
    }
    std::vector<char*> argv;
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    // execv searches no PATH, and a relative args[0] is resolved after the chdir, so from
    // `folder`. If either call fails, the child leaves with 127.
    if (::chdir(folder.c_str()) == 0) ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(out[1]);
  if (options.input) ::close(in[0]);
  Captured captured;
  char buffer[4096];
  // End of file comes only when no write end is open, which is why the parent closed its own
  // first. The pipe is drained before waitpid because a program with more output than the pipe
  // holds would block and never exit.
  for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) {
    captured.out.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(out[0]);
  int status = 0;
  // A program ended by a signal leaves the status at -1.
  if (::waitpid(pid, &status, 0) == pid && WIFEXITED(status)) captured.status = WEXITSTATUS(status);
  return captured;
}

}  // namespace vortelin::testing
