// VORTELIN.EXE under Wine, on a pseudo-terminal of 80 x 25 (Wine's console
// needs one, and draws itself on it): keys in, the screen, the script and
// the exit status out; and the example caller batch file under Wine's cmd.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "e2e/vortelin_session.hh"
#include "types/text_screen.hh"

namespace vortelin::testing {
namespace {

constexpr std::chrono::milliseconds kWineLimit{30000};

// Wine's console writes to the terminal in the locale's character set: in
// the POSIX locale of a shell without LANG every box-drawing cell is '?'.
std::vector<std::string> UnderWine(const std::vector<std::string>& command) {
  std::vector<std::string> full = {"/usr/bin/env", "LC_ALL=C.UTF-8",
                                   "WINEPREFIX=" VORTELIN_WINE_PREFIX, "WINEDEBUG=-all",
                                   VORTELIN_WINE};
  full.insert(full.end(), command.begin(), command.end());
  return full;
}

// Wine's console draws the console's colours as SGR, the PC order turned
// into the ANSI one, a set bit 3 of either half as the bright colour: the
// blink bit is a bright background, the console's convention. Light grey
// and black it may leave at the terminal's defaults.
int AnsiColour(int pc) {
  constexpr std::array<int, 8> kPcToAnsi = {0, 4, 2, 6, 1, 5, 3, 7};
  return kPcToAnsi[static_cast<std::size_t>(pc & 7)] + (pc & 8);
}
int ShownForeground(const PtySession& session, int row, int column) {
  const int colour = session.Foreground(row, column);
  return colour < 0 ? AnsiColour(7) : colour;
}
int ShownBackground(const PtySession& session, int row, int column) {
  const int colour = session.Background(row, column);
  return colour < 0 ? AnsiColour(0) : colour;
}

// Wine's console writes light grey text as SGR 0, which takes the
// background with it, and sets no background again while it stays the
// same (Wine 8, conhost's set_tty_attr). Light grey on any other
// background is drawn white here, so that the colours on the terminal are
// exact; every background is still there.
int WineSafe(int attribute) {
  return (attribute & 0x0F) == 7 && (attribute & 0xF0) != 0 ? attribute ^ 0x08 : attribute;
}
std::string WineColourFile() {
  std::string map = ColourFile();
  for (char& attribute : map) {
    attribute = static_cast<char>(WineSafe(static_cast<unsigned char>(attribute)));
  }
  return map;
}

// The cells that differ from `expected` (with WineSafe attributes) as Wine
// shows them, described (the first few); empty when all match.
std::string WineDifferences(const PtySession& session,
                            const std::function<ExpectedCell(int row, int column)>& expected) {
  std::string differences;
  int count = 0;
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      ExpectedCell want = expected(row, column);
      want.attribute = WineSafe(want.attribute);
      const std::string character = session.Char(row, column);
      const int foreground = ShownForeground(session, row, column);
      const int background = ShownBackground(session, row, column);
      if (character == want.character && foreground == AnsiColour(want.attribute & 0x0F) &&
          background == AnsiColour(want.attribute >> 4)) {
        continue;
      }
      if (++count > 6) return differences + " ...";
      differences += " (" + std::to_string(row) + "," + std::to_string(column) + "): '" +
                     character + "' " + std::to_string(foreground) + "/" +
                     std::to_string(background) + " instead of '" + want.character + "' " +
                     std::to_string(want.attribute) + ";";
    }
  }
  return differences;
}

// Wine's console takes the terminal into raw mode only some milliseconds
// after the program's first frame: a key sent before that is echoed by
// the terminal (and Wine then draws over the shifted screen).
bool WaitForRawMode(PtySession& session) {
  return session.WaitUntil([&] { return (session.Mode().c_lflag & ECHO) == 0; }, kWineLimit);
}

bool Shows(const PtySession& session, const std::function<ExpectedCell(int, int)>& expected) {
  return !session.CursorVisible() && WineDifferences(session, expected).empty();
}

ExpectedCell WindowCell(int row, int column) { return ProtocolCell(row, column, false, true); }

class WineTest : public SessionTest {
 protected:
  WineTest() : SessionTest(UnderWine({VORTELIN_WINDOWS_EXE})) {
    dir_.Write("VORTELIN.SCR", WineColourFile());
  }

  PtySession& StartUnderWine() {
    PtySession& session = Start();
    EXPECT_TRUE(session.WaitUntil([&] { return Shows(session, MenuCell); }, kWineLimit))
        << WineDifferences(session, MenuCell);
    EXPECT_TRUE(WaitForRawMode(session));
    return session;
  }
};

TEST_F(WineTest, UThenZWritesTheScriptAndLeavesTheScreen) {
  PtySession& session = StartUnderWine();
  session.Type("U");
  ASSERT_TRUE(session.WaitUntil([&] { return Shows(session, WindowCell); }, kWineLimit))
      << WineDifferences(session, WindowCell);
  session.Type("Z");
  EXPECT_EQ(session.WaitExit(kWineLimit), 0);
  EXPECT_EQ(WrittenScript(), Script({"gsz port 1 sz ha both -r @C:/NIXAR/FILES.UP"}));
  EXPECT_EQ(dir_.Listing(), "VESK.BAT VORTELIN.CFG VORTELIN.SCR");
  // The window stays; the cursor is back, in column 1 of the last row,
  // since the console has no row below the screen.
  EXPECT_EQ(WineDifferences(session, WindowCell), "");
  EXPECT_TRUE(session.CursorVisible());
  EXPECT_EQ(session.Cursor(), std::make_pair(25, 1));
}

TEST_F(WineTest, CtrlCEndsWith150AndLeavesTheEarlierScript) {
  dir_.Write("VESK.BAT", kEarlierScript);
  PtySession& session = StartUnderWine();
  session.Press(Keystroke::Ctrl('c'));
  EXPECT_EQ(session.WaitExit(kWineLimit), 150);
  EXPECT_EQ(WrittenScript(), kEarlierScript);
  EXPECT_EQ(dir_.Listing(), "VESK.BAT VORTELIN.CFG VORTELIN.SCR");
  EXPECT_EQ(WineDifferences(session, MenuCell), "");
}

// True once some row of the terminal (of `rows`) starts with `text`.
bool ShowsLine(const PtySession& session, std::string_view text, int rows = kScreenRows) {
  for (int row = 1; row <= rows; ++row) {
    if (session.RowText(row).starts_with(text)) return true;
  }
  return false;
}

// attrib +r, as a user guards a script: it stays, attribute and all, and
// the run ends as on POSIX, with status 1 and the reason.
TEST_F(WineTest, ReadOnlyScriptIsKept) {
  dir_.Write("VESK.BAT", kEarlierScript);
  ASSERT_EQ(RunInFolder(UnderWine({"cmd", "/c", "attrib", "+r", "VESK.BAT"}), dir_.path()).status,
            0);
  const auto writable = [&] {
    return (std::filesystem::status(dir_.path() / "VESK.BAT").permissions() &
            std::filesystem::perms::owner_write) != std::filesystem::perms::none;
  };
  ASSERT_FALSE(writable()) << "Wine keeps the attribute as the file's mode";
  PtySession& session = StartUnderWine();
  session.Type("Q");
  EXPECT_EQ(session.WaitExit(kWineLimit), 1);
  EXPECT_TRUE(session.WaitUntil(
      [&] { return ShowsLine(session, "vortelin: cannot write VESK.BAT: Permission denied"); },
      kWineLimit));
  EXPECT_EQ(WrittenScript(), kEarlierScript);
  EXPECT_FALSE(writable());
  EXPECT_EQ(dir_.Listing(), "VESK.BAT VORTELIN.CFG VORTELIN.SCR") << "no temporary file left";
}

// What Windows sees of `name` in `folder`, as attrib shows it: the letters
// of its hidden, system and read-only attributes, in that order.
std::string AttribLetters(const std::filesystem::path& folder, const std::string& name) {
  const Captured shown = RunInFolder(UnderWine({"cmd", "/c", "attrib", name}), folder);
  // The flags come before the full name, which starts with a drive letter.
  const std::size_t drive = shown.out.find(":\\");
  if (shown.status != 0 || drive == std::string::npos || drive == 0) return "<" + shown.out + ">";
  const std::string flags = shown.out.substr(0, drive - 1);
  std::string letters;
  for (const char letter : {'H', 'S', 'R'}) {
    if (flags.find(letter) != std::string::npos) letters += letter;
  }
  return letters;
}

// attrib +h, or +h and +s, as a user tucks a script away: the new script
// takes its place and keeps them. A plain script stays plain, though the
// temporary file's dot name is hidden to Wine.
TEST_F(WineTest, HiddenAndSystemAttributesAreKept) {
  struct Case {
    std::vector<std::string> set;
    std::string letters;
  };
  for (const auto& [set, letters] : {Case{{}, ""}, Case{{"+h"}, "H"}, Case{{"+h", "+s"}, "HS"}}) {
    SCOPED_TRACE("attributes \"" + letters + "\"");
    std::filesystem::remove(dir_.path() / "VESK.BAT");
    dir_.Write("VESK.BAT", kEarlierScript);
    // One at a time: Wine's attrib takes only the last of several.
    for (const std::string& flag : set) {
      ASSERT_EQ(
          RunInFolder(UnderWine({"cmd", "/c", "attrib", flag, "VESK.BAT"}), dir_.path()).status, 0);
    }
    ASSERT_EQ(AttribLetters(dir_.path(), "VESK.BAT"), letters) << "Wine keeps them for the file";
    PtySession& session = StartUnderWine();
    session.Type("Q");
    EXPECT_EQ(session.WaitExit(kWineLimit), 0);
    EXPECT_EQ(WrittenScript(), Script({}));
    EXPECT_EQ(AttribLetters(dir_.path(), "VESK.BAT"), letters);
    EXPECT_EQ(dir_.Listing(), "VESK.BAT VORTELIN.CFG VORTELIN.SCR") << "no temporary file left";
  }
}

// The console of 25 rows has no row below the screen: the message gets
// one, under the protocol window's bottom row rather than over it.
TEST_F(WineTest, MessageComesBelowTheLastRow) {
  std::filesystem::create_directory(dir_.path() / "VESK.BAT");
  PtySession& session = StartUnderWine();
  session.Type("D");
  ASSERT_TRUE(session.WaitUntil([&] { return Shows(session, WindowCell); }, kWineLimit))
      << WineDifferences(session, WindowCell);
  session.Type("Z");
  EXPECT_EQ(session.WaitExit(kWineLimit), 1);
  const std::string message = "vortelin: cannot write VESK.BAT: ";
  ASSERT_TRUE(session.WaitUntil([&] { return ShowsLine(session, message); }, kWineLimit));
  int row = 1;
  while (!session.RowText(row).starts_with(message)) ++row;
  EXPECT_EQ(session.RowText(row - 1, 30, 50), "╚═══════════════════╝");
}

// Wine reports Esc with character 0 where Windows gives 27. The key is
// known by its scan code, so it still cancels the window. Wine reads ESC
// and a key right after it as Alt with that key, so Q waits for the erase.
TEST_F(WineTest, EscInTheProtocolWindowCancels) {
  PtySession& session = StartUnderWine();
  session.Type("D");
  ASSERT_TRUE(session.WaitUntil([&] { return Shows(session, WindowCell); }, kWineLimit));
  session.Press(Keystroke::Key(VTERM_KEY_ESCAPE));
  const auto erased = [](int row, int column) { return ProtocolCell(row, column, true, false); };
  ASSERT_TRUE(session.WaitUntil([&] { return Shows(session, erased); }, kWineLimit))
      << WineDifferences(session, erased);
  session.Type("Q");
  EXPECT_EQ(session.WaitExit(kWineLimit), 0);
  EXPECT_EQ(WrittenScript(), Script({}));
}

// The example caller loop, one round: E writes a script that leaves a mark
// and changes to the communications folder B, whose colour file differs;
// the menu comes again there, and Ctrl+C ends the loop.
TEST(WineCaller, VmenuRunsTheScriptAndStartsTheMenuAgainUntilCtrlC) {
  // On drive C of the prefix, so that its Windows name fits the COMM field.
  std::string pattern = VORTELIN_WINE_PREFIX "/drive_c/VT-XXXXXX";
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr) << "no drive C in " VORTELIN_WINE_PREFIX;
  const std::filesystem::path folder = pattern;
  struct Cleanup {
    std::filesystem::path path;
    ~Cleanup() { std::filesystem::remove_all(path); }
  } cleanup{folder};
  const std::string windows_folder = "C:\\" + folder.filename().string();
  const auto write = [](const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  };
  const auto configuration = [&](const std::string& comm, const std::string& editor) {
    std::string text = StandardConfig();
    text.replace(text.find("C:\\NIXAR"), 8, comm);
    const std::string standard_editor = ConfigLine("EDIT", "q", "editor");
    text.replace(text.find(standard_editor), standard_editor.size(), ConfigLine("EDIT", editor, "editor"));
    return text;
  };
  constexpr int kSecondColours = 0x1E;  // yellow on blue
  std::filesystem::create_directory(folder / "B");
  write(folder / "VORTELIN.CFG", configuration(windows_folder + "\\B", "ECHO>RAN"));
  write(folder / "VORTELIN.SCR", WineColourFile());
  write(folder / "B" / "VORTELIN.CFG", configuration(windows_folder + "\\B", "QEDIT"));
  write(folder / "B" / "VORTELIN.SCR", std::string(2000, static_cast<char>(kSecondColours)));
  for (const auto& place : {folder, folder / "B"}) {
    std::filesystem::create_symlink(VORTELIN_WINDOWS_EXE, place / "VORTELIN.EXE");
  }
  std::filesystem::copy_file(VORTELIN_EXAMPLES "/VMENU.BAT", folder / "VMENU.BAT");

  PtySession session(UnderWine({"cmd", "/c", "VMENU.BAT"}), folder);
  ASSERT_TRUE(session.WaitUntil([&] { return Shows(session, MenuCell); }, kWineLimit))
      << WineDifferences(session, MenuCell);
  ASSERT_TRUE(WaitForRawMode(session));
  session.Type("E");
  const auto second_menu = [](int row, int column) {
    ExpectedCell cell = MenuCell(row, column);
    if (row != 25 || column != 80) cell.attribute = kSecondColours;
    return cell;
  };
  ASSERT_TRUE(session.WaitUntil([&] { return Shows(session, second_menu); }, kWineLimit))
      << WineDifferences(session, second_menu);
  ASSERT_TRUE(WaitForRawMode(session));
  EXPECT_TRUE(std::filesystem::exists(folder / "RAN")) << "the script ran";
  const std::string script = "ECHO OFF\r\nCLS\r\nECHO>RAN\r\nC:\r\nCD\\" +
                             folder.filename().string() + "\\B\r\n";
  std::ifstream written(folder / "VESK.BAT", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(written), {}), script);

  session.Press(Keystroke::Ctrl('c'));
  // Its status is cmd's (0 under Wine); vortelin's 150 made it go to END.
  EXPECT_TRUE(session.WaitExit(kWineLimit).has_value()) << "the loop ends";
  EXPECT_FALSE(std::filesystem::exists(folder / "B" / "VESK.BAT"));
}

// The companion tools as Windows programs, beside their POSIX builds: the
// same bytes out (standard output takes no CR before LF), the same status.
class WineToolsTest : public ::testing::Test {
 protected:
  Captured Windows(const std::vector<std::string>& command) const {
    return RunInFolder(UnderWine(command), dir_.path());
  }
  Captured Native(const std::vector<std::string>& command) const {
    return RunInFolder(command, dir_.path());
  }
  TempDir dir_;
};

TEST_F(WineToolsTest, VersionOfEach) {
  for (const auto& [program, name] : {std::pair{VORTELIN_WINDOWS_COLOURS, "vortelin-colours"},
                                      std::pair{VORTELIN_WINDOWS_CHECK, "vortelin-check"}}) {
    const Captured version = Windows({program, "--version"});
    EXPECT_EQ(version.status, 0) << name;
    EXPECT_EQ(version.out, std::string(name) + " " VORTELIN_VERSION "\n"
                           "Copyright 2026 the vortelin developers\n"
                           "MIT licence: free to use, copy, change and share; see LICENSE.\n");
  }
}

// The example configuration's table and every script it makes: the menu
// core run in a scratch folder on Windows too.
TEST_F(WineToolsTest, CheckShowsTheExampleAsOnPosix) {
  const std::string example = VORTELIN_EXAMPLES "/VORTELIN.CFG";
  const std::filesystem::path copy = dir_.path() / "VORTELIN.CFG";
  std::filesystem::copy_file(example, copy);
  const Captured native = Native({VORTELIN_CHECK_BINARY});
  const Captured windows = Windows({VORTELIN_WINDOWS_CHECK});
  EXPECT_EQ(windows.status, 0);
  EXPECT_EQ(windows.status, native.status);
  EXPECT_NE(windows.out.find("VORTELIN.CFG as vortelin reads it:"), std::string::npos)
      << windows.out;
  EXPECT_EQ(windows.out, native.out);
  EXPECT_EQ(Windows({VORTELIN_WINDOWS_CHECK, "--script", "uz"}).out,
            Native({VORTELIN_CHECK_BINARY, "--script", "uz"}).out);
  EXPECT_EQ(dir_.Listing(), "VORTELIN.CFG") << "the rehearsal leaves nothing here";
}

TEST_F(WineToolsTest, ColoursTextThenBuildGivesTheSameBytes) {
  std::filesystem::copy_file(VORTELIN_EXAMPLES "/VORTELIN.SCR", dir_.path() / "VORTELIN.SCR");
  const Captured text = Windows({VORTELIN_WINDOWS_COLOURS, "text"});
  ASSERT_EQ(text.status, 0);
  EXPECT_EQ(text.out, Native({VORTELIN_COLOURS_BINARY, "text"}).out);
  dir_.Write("menu.pic", text.out);
  ASSERT_EQ(Windows({VORTELIN_WINDOWS_COLOURS, "build", "menu.pic", "OUT.SCR"}).status, 0);
  EXPECT_EQ(dir_.Read("OUT.SCR"), dir_.Read("VORTELIN.SCR"));
  EXPECT_EQ(dir_.Listing(), "OUT.SCR VORTELIN.SCR menu.pic");
}

// On the console the tools' text is whole characters: a configuration
// value of code page 437 (é) shows as vortelin-check reads it, and the
// help and version come out as they are.
TEST_F(WineTest, ToolsWriteWholeCharactersToTheConsole) {
  std::string configuration = StandardConfig();
  const std::string editor = ConfigLine("EDIT", "q", "editor");
  configuration.replace(configuration.find(editor), editor.size(),
                        ConfigLine("EDIT", "Q\x82" "DIT", "editor"));
  dir_.Write("VORTELIN.CFG", configuration);
  // Rows enough for all of it, the table at the top.
  constexpr int kRows = 100;
  PtySession& check = StartCommand(UnderWine({VORTELIN_WINDOWS_CHECK}), PtyOptions::Rows(kRows));
  EXPECT_EQ(check.WaitExit(kWineLimit), 0);
  const auto edit_row = [&] {
    for (int row = 1; row <= kRows; ++row) {
      if (check.RowText(row).starts_with("  EDIT ")) return check.RowText(row);
    }
    return std::string("<none>");
  };
  EXPECT_TRUE(check.WaitUntil(
      [&] { return ShowsLine(check, "  EDIT          6      8  \"Q\u00e9DIT\"", kRows); }, kWineLimit))
      << edit_row();
  PtySession& colours = StartCommand(UnderWine({VORTELIN_WINDOWS_COLOURS, "--version"}));
  EXPECT_EQ(colours.WaitExit(kWineLimit), 0);
  EXPECT_TRUE(colours.WaitUntil(
      [&] { return ShowsLine(colours, "vortelin-colours " VORTELIN_VERSION); }, kWineLimit))
      << colours.output();
}

// --help speaks of what there is on Windows: the console, VESK.BAT run by
// cmd, and README.TXT beside the program, not a manual page or signals.
TEST_F(WineToolsTest, HelpOfVortelinIsWindows) {
  const Captured help = Windows({VORTELIN_WINDOWS_EXE, "--help"});
  EXPECT_EQ(help.status, 0);
  for (const char* text : {"usage: VORTELIN", "console", "VESK.BAT", "cmd", "README.TXT"}) {
    EXPECT_NE(help.out.find(text), std::string::npos) << text << " in:\n" << help.out;
  }
  for (const char* text : {"man vortelin", "signal", "permissions", "terminal"}) {
    EXPECT_EQ(help.out.find(text), std::string::npos) << text << " in:\n" << help.out;
  }
}

// The preview on Wine's console, as vortelin draws its menu, until a key.
TEST_F(WineTest, ColoursPreviewShowsTheMenuUntilAKey) {
  PtySession& session = StartCommand(UnderWine({VORTELIN_WINDOWS_COLOURS, "preview"}));
  ASSERT_TRUE(session.WaitUntil([&] { return Shows(session, MenuCell); }, kWineLimit))
      << WineDifferences(session, MenuCell);
  ASSERT_TRUE(WaitForRawMode(session));
  session.Type("x");
  EXPECT_EQ(session.WaitExit(kWineLimit), 0);
  EXPECT_EQ(dir_.Listing(), "VORTELIN.CFG VORTELIN.SCR");
}

}  // namespace
}  // namespace vortelin::testing
