/*
 * Runs the menu inside the test process, with scripted keys on files in a temporary folder, and
 * checks the exit status, the bytes of VESK.BAT, the folder's listing and the screens shown. Most
 * tests fill a folder, pass it with the keys to RunWith and read the outcome. Those that need
 * single frames or the keys left over put keyboard, display, interrupts and files together
 * themselves and call RunMenu. The folder is the only state that lasts from run to run, so a test
 * that reuses one must first put its old script back.
 */
#ifndef _WIN32
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "driver/key_input.hh"
#include "driver/run_sequence.hh"
#include "programs/vortelin/command_line.hh"
#include "platform/host/host_file_system.hh"
#include "screens/notices.hh"
#include "screens/protocol_window.hh"
#include "support/config_lines.hh"
#include "support/expected_scripts.hh"
#include "support/scripted.hh"
#include "support/temp_dir.hh"

namespace vortelin {
namespace {

using testing::Key;
using testing::RowText;
using testing::RunWith;
using testing::TempDir;
using namespace std::string_literals;

using testing::kNoticeScript;
using testing::Script;

// A colour map in which every cell's attribute tells its position.
std::string PatternColours(std::size_t size = 2000) {
  std::string bytes(size, '\0');
  // 13 is odd, so 128 cells in a row all differ before the values repeat: 0x80, 0x8D, 0x9A and so
  // on. The high bit keeps every byte away from 0x20, the attribute expected where a short map has
  // run out, so the two cannot be confused. A byte depends on its index alone, so a longer map
  // starts with the same bytes as a shorter one.
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(0x80 | ((i * 13) % 128));
  return bytes;
}

// A folder with both input files and no VESK.BAT. Tests about an old script write one themselves,
// and tests about a missing colour file remove that file again.
struct MenuFolder {
  MenuFolder() {
    dir.Write("VORTELIN.SCR", PatternColours());
    dir.Write("VORTELIN.CFG", testing::StandardConfig());
  }
  TempDir dir;
};

TEST(KeyInput, UpperCasesAToZOnly) {
  // Code page 437's own lower-case letters (0x81 u-umlaut, 0xA4 n-tilde)
  // and the scan codes above 127 stay as they are.
  constexpr std::string_view kLower = "abcdefghijklmnopqrstuvwxyz";
  constexpr std::string_view kUpper = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  // An int, because a std::uint8_t would wrap from 255 to 0 and never end the loop. 0 is checked
  // too: a string_view leaves out the literal's closing null, so find does not take it for a
  // letter.
  for (int c = 0; c < 256; ++c) {
    const std::size_t letter = kLower.find(static_cast<char>(c));
    const int expected = letter == std::string_view::npos ? c : kUpper[letter];
    EXPECT_EQ(UpperCaseKey(static_cast<std::uint8_t>(c)), expected) << c;
  }
}

TEST(RunSequence, EveryActionWritesItsScript) {
  // A long run of keys that the menu ignores; the Q after them must still be read and end the run.
  const std::string ignored(1000, '1');
  // Every action and protocol (shared with the DOS tests), then keys the
  // menu and the window ignore or take as a cancel.
  std::vector<std::pair<std::string, std::string>> cases = testing::expected_scripts::kActions;
  // In the window, a key that names no protocol only cancels and is used up: in "DQQ" the first Q
  // closes the window and the second quits the menu. In "U\rXDQDy" the CR cancels, X is ignored at
  // the menu, Q cancels again, and the last D with y gives the Ymodem download. The backquote and
  // the brace in the first case are the characters just outside a to z.
  cases.insert(cases.end(), {
      {"0123\r\x1bZYPX`{\xe0" + ignored + "Q", Script({})},
      {"DQ" "Q", Script({})},
      {"DXUZ", Script({"gsz port 1 sz ha both -r @C:/NIXAR/FILES.UP"})},
      {"U\rX" "DQDy", Script({"gsz port 1 ha both rb -r -g c:\\phone-d\\"})},
  });
  for (const auto& [keys, script] : cases) {
    MenuFolder s;
    // Long on purpose: were the old file written over without being cut, the rest of the o's would
    // follow a shorter new script and fail the comparison.
    s.dir.Write("VESK.BAT", std::string(300, 'o'));
    const auto outcome = RunWith(s.dir, keys);
    EXPECT_EQ(outcome.result.exit_status, kExitNormal) << keys;
    // The run must end by its last key, not because the keys ran out.
    EXPECT_FALSE(outcome.ran_dry) << keys;
    EXPECT_EQ(s.dir.Read("VESK.BAT"), script) << keys;
    EXPECT_EQ(s.dir.Listing(), "VESK.BAT VORTELIN.CFG VORTELIN.SCR") << keys;
  }
}

// Configuration files as editors on every system save them, and under
// either of the names the PC would find.
TEST(RunSequence, ConfigurationFilesAsUsersWriteThem) {
  using testing::ConfigLine;
  using testing::WithLineEnds;
  const std::string standard = testing::StandardConfig();
  const std::string upload = "gsz port 1 sz ha both -r @C:/NIXAR/FILES.UP";
  // Every line but the last, whose SPEC line the S key shows.
  const std::string head = standard.substr(0, standard.rfind("SPEC"));
  // Put together by hand, so that each case can choose the line end, or none. The value starts
  // after 28 characters: the 4 of the name and 24 spaces.
  const std::string spec_line = "SPEC" + std::string(24, ' ') + "special";
  // Each script is chosen to tell which text was read. With both names present, the lower-case
  // file says port 8, so "port 1" in the script proves that the upper-case one was taken. After
  // Ctrl-Z the x and the later COMM line must change nothing. In the mixed-case row the x only
  // ends the notice.
  const struct {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;
    std::string keys;
    std::string script;
  } cases[] = {
      {"CR LF", {{"VORTELIN.CFG", standard}}, "UZ", Script({upload})},
      {"LF", {{"VORTELIN.CFG", WithLineEnds(standard, "\n")}}, "UZ", Script({upload})},
      {"lone CR", {{"VORTELIN.CFG", WithLineEnds(standard, "\r")}}, "UZ", Script({upload})},
      {"LF CR", {{"VORTELIN.CFG", WithLineEnds(standard, "\n\r")}}, "UZ", Script({upload})},
      {"mixed",
       {{"VORTELIN.CFG", ConfigLine("COMM", "C:\\NIXAR") + WithLineEnds(ConfigLine("PORT", "1"), "\n") +
                             WithLineEnds(ConfigLine("ZMOD", "gsz"), "\r") +
                             WithLineEnds(ConfigLine("UPLO", "up"), "\n\r")}},
       "UZ", Script({upload})},
      {"last line with a line end", {{"VORTELIN.CFG", head + spec_line + "\r\n"}}, "S", Script({"special"})},
      {"last line without a line end, CR LF before", {{"VORTELIN.CFG", head + spec_line}}, "S",
       Script({"special"})},
      {"last line without a line end, LF before", {{"VORTELIN.CFG", WithLineEnds(head, "\n") + spec_line}},
       "S", Script({"special"})},
      {"Ctrl-Z in the middle of a line",
       {{"VORTELIN.CFG", head + spec_line + "\x1a" + "x\r\n" + ConfigLine("COMM", "D:\\LATER")}}, "S",
       Script({"special"})},
      {"lower-case name", {{"vortelin.cfg", standard}}, "UZ", Script({upload})},
      {"lower-case colour file", {{"VORTELIN.CFG", standard}, {"vortelin.scr", PatternColours()}}, "UZ",
       Script({upload})},
#ifndef _WIN32
      // A file system that tells the names apart.
      {"both names: the upper-case one is read",
       {{"vortelin.cfg", ConfigLine("PORT", "8")}, {"VORTELIN.CFG", standard}}, "UZ", Script({upload})},
      {"mixed-case name: not found", {{"Vortelin.cfg", standard}}, "x", std::string(kNoticeScript)},
#endif
  };
  for (const auto& c : cases) {
    TempDir dir;
    // Set when the case brings its own lower-case colour file. Adding the upper-case one then
    // would let the case pass without the lower-case name ever being found.
    bool colours = false;
    for (const auto& [name, bytes] : c.files) {
      dir.Write(name, bytes);
      colours = colours || name == "vortelin.scr";
    }
    if (!colours) dir.Write("VORTELIN.SCR", PatternColours());
    const auto outcome = RunWith(dir, c.keys);
    EXPECT_EQ(outcome.result.exit_status, kExitNormal) << c.name;
    EXPECT_EQ(dir.Read("VESK.BAT"), c.script) << c.name;
    // A listing keeps the case of the names, which reading the file back would not tell on a file
    // system that ignores case.
    EXPECT_EQ(dir.Listing().find("vesk.bat"), std::string::npos) << c.name << ": written as VESK.BAT";
  }
}

// Such a key arrives as two characters, 0 and then the scan code, and the menu takes the code as
// if it were a typed character: 81 is 'Q', 83 'S', 84 'T', 68 'D', 101 'e'. The ignored ones, such
// as 72 'H' and 80 'P', are no menu letters. In the window the 0 cancels and the code then reaches
// the menu: after U, F10 closes the upload window and its 68 opens the download one, so Y gives a
// download.
TEST(RunSequence, TwoCharacterKeysActByTheirScanCode) {
  const struct {
    const char* name;
    std::vector<Key> keys;
    std::string script;
  } cases[] = {
      {"Page Down quits", {Key::Scan(81)}, Script({})},
      {"Alt+F10 quits", {Key::Scan(113)}, Script({})},
      {"Delete is Special", {Key::Scan(83)}, Script({"special"})},
      {"Ctrl+Left is Special", {Key::Scan(115)}, Script({"special"})},
      {"Shift+F1 tags", {Key::Scan(84)}, Script({"cd\\phone-u", "nixarpns C:\\NIXAR/FILES.UP", "cd\\NIXAR"})},
      {"Ctrl+Right tags", {Key::Scan(116)}, Script({"cd\\phone-u", "nixarpns C:\\NIXAR/FILES.UP", "cd\\NIXAR"})},
      {"Shift+F2 uploads", {Key::Scan(85), Key::Char('z')}, Script({"gsz port 1 sz ha both -r @C:/NIXAR/FILES.UP"})},
      {"Ctrl+End uploads", {Key::Scan(117), Key::Char('P')}, Script({"MPT hs p1 s @C:/NIXAR/FILES.UP"})},
      {"F10 downloads", {Key::Scan(68), Key::Char('Z')}, Script({"gsz port 1 ha both rz -rr c:\\phone-d\\"})},
      {"Ctrl+F7 downloads", {Key::Scan(100), Key::Char('P')}, Script({"MPT hs p1 r c:\\phone-d\\"})},
      {"Ctrl+F8 edits", {Key::Scan(101)}, Script({"q"})},
      {"Alt+F5 lists", {Key::Scan(108)}, Script({"list"})},
      {"arrows, Home, F1 and Alt+letter ignored",
       {Key::Scan(72), Key::Scan(80), Key::Scan(75), Key::Scan(77), Key::Scan(71), Key::Scan(59),
        Key::Scan(30), Key::Char('Q')},
       Script({})},
      {"in the window, Page Down cancels then quits", {Key::Char('D'), Key::Scan(81)}, Script({})},
      {"in the window, F10 cancels then opens it again",
       {Key::Char('U'), Key::Scan(68), Key::Char('Y')}, Script({"gsz port 1 ha both rb -r -g c:\\phone-d\\"})},
      {"in the window, Down cancels and P is then ignored",
       {Key::Char('D'), Key::Scan(80), Key::Char('E')}, Script({"q"})},
  };
  for (const auto& c : cases) {
    MenuFolder s;
    const auto outcome = RunWith(s.dir, c.keys);
    EXPECT_EQ(outcome.result.exit_status, kExitNormal) << c.name;
    EXPECT_EQ(s.dir.Read("VESK.BAT"), c.script) << c.name;
  }
}

TEST(RunSequence, MenuScreenWhileWaiting) {
  MenuFolder s;
  const auto outcome = RunWith(s.dir, "Q");
  const TextScreen& screen = outcome.screen;
  const std::string colours = PatternColours();
  EXPECT_EQ(RowText(screen, 11, 9, 14), "Editor");
  EXPECT_EQ(RowText(screen, 25), std::string(80, ' '));
  // Stops one short: the last cell, row 25 column 80, does not take its colour from the map and is
  // checked below.
  for (int cell = 0; cell < kScreenCells - 1; ++cell) {
    // The cast matters where char is signed: the pattern's bytes are all 0x80 or more and would
    // compare as negative numbers. ASSERT stops at the first wrong cell instead of reporting up to
    // 1999.
    ASSERT_EQ(screen.Cell(cell).attribute.value,
              static_cast<std::uint8_t>(colours[static_cast<std::size_t>(cell)]));
  }
  EXPECT_EQ(screen.At(25, 80), (ScreenCell{' ', kBlackOnBlack}));
  EXPECT_TRUE(screen.CursorHidden());
}

TEST(RunSequence, ColourFileCases) {
  // Runs the menu with the given bytes as colour file, or with none for a null pointer, and
  // returns the last screen and the script. Q serves both outcomes, as it quits the menu and also
  // ends a notice. The check inside is an EXPECT because ASSERT cannot be used in a function that
  // returns a value.
  const auto screen_for = [](const std::string* colours) {
    MenuFolder s;
    std::filesystem::remove(s.dir.path() / "VORTELIN.SCR");
    if (colours) s.dir.Write("VORTELIN.SCR", *colours);
    auto outcome = RunWith(s.dir, "Q");
    EXPECT_EQ(outcome.result.exit_status, kExitNormal);
    return std::pair{outcome.screen, s.dir.Read("VESK.BAT")};
  };
  const std::string full = PatternColours(2000);
  const std::string longer = PatternColours(2100);
  const std::string short_map = PatternColours(1000);
  const std::string empty;

  // The 100 bytes beyond the screen's 2000 cells must make no difference to screen or script.
  EXPECT_EQ(screen_for(&full), screen_for(&longer));

  const auto [short_screen, short_script] = screen_for(&short_map);
  EXPECT_EQ(short_script, Script({}));
  for (int cell = 0; cell < kScreenCells - 1; ++cell) {
    // Cells from 1000 on, that is from row 13 column 41 (12 * 80 + 40), have no byte in the map
    // and get 0x20.
    const std::uint8_t expected =
        cell < 1000 ? static_cast<std::uint8_t>(short_map[static_cast<std::size_t>(cell)]) : 0x20;
    ASSERT_EQ(short_screen.Cell(cell).attribute.value, expected) << cell;
  }
  EXPECT_EQ(short_screen.At(25, 80).attribute, kBlackOnBlack);

  // An empty colour file counts as a missing one. The cast gives both list elements the same type,
  // without which the loop's list could not be deduced.
  for (const std::string* missing : {static_cast<const std::string*>(nullptr), &empty}) {
    const auto [screen, script] = screen_for(missing);
    EXPECT_EQ(RowText(screen, 4, 29, 55), "MISSING FILE \"VORTELIN.SCR\"");
    EXPECT_EQ(script, kNoticeScript);
  }
}

// With both files missing, the colour file's notice is the one shown.
TEST(RunSequence, Notices) {
  const struct {
    const char* name;
    bool colours;
    bool config;
    Notice notice;
  } cases[] = {
      {"colour file missing", false, true, Notice::kMissingFile},
      {"both missing", false, false, Notice::kMissingFile},
      {"configuration missing", true, false, Notice::kMissingConfiguration},
  };
  for (const auto& c : cases) {
    TempDir dir;
    if (c.colours) dir.Write("VORTELIN.SCR", PatternColours());
    if (c.config) dir.Write("VORTELIN.CFG", testing::StandardConfig());
    dir.Write("VESK.BAT", "OLD");
    // A two-character key ends the notice with its first character.
    testing::TestInterrupts interrupts;
    // The keyboard is kept in the test because what is left in it is checked after the run. It is
    // built on `interrupts`, which therefore has to be declared before it.
    testing::ScriptedKeyboard keyboard(interrupts, {Key::Scan(81)});
    testing::RecordingDisplay display;
    HostFileSystem files(dir.directory());
    const RunResult result = RunMenu({keyboard, display, interrupts, files});
    EXPECT_EQ(result.exit_status, kExitNormal) << c.name;
    EXPECT_EQ(keyboard.left(), 1u) << c.name << ": the scan code is never read";
    EXPECT_EQ(dir.Read("VESK.BAT"), kNoticeScript) << c.name;

    // The whole screen is compared with one built from this notice's lines alone, so text from the
    // other notice, or left over from elsewhere, would fail.
    TextScreen expected;
    expected.ClearScreen();
    // The notices' cells are the screens test's business; here, which one.
    for (const NoticeLine& line : NoticeLines(c.notice)) {
      expected.DisplayAt(line.position, line.text, line.attribute);
    }
    expected.ParkCursor();
    EXPECT_EQ(display.Last(), expected) << c.name;
  }
}

TEST(RunSequence, ConfigurationNotOpenedWithoutColours) {
  // The same check points with and without a configuration file: it is
  // never opened when the colour file is missing.
  TempDir with_config;
  // Neither folder has a colour file, so the configuration is the only difference between the two
  // runs, and x ends the notice in both.
  with_config.Write("VORTELIN.CFG", testing::StandardConfig());
  TempDir without;
  EXPECT_EQ(RunWith(with_config, "x").check_points, RunWith(without, "x").check_points);
}

TEST(RunSequence, ProtocolWindowCancelLeavesTheBandBlank) {
  MenuFolder s;
  testing::TestInterrupts interrupts;
  // D opens the window, Q cancels it, U opens it again and Z picks a protocol, which ends the run.
  testing::ScriptedKeyboard keyboard(interrupts, "DQUZ");
  testing::RecordingDisplay display;
  HostFileSystem files(s.dir.directory());
  RunMenu({keyboard, display, interrupts, files});
  // Frames: menu, window, after the cancel, window again, end.
  ASSERT_EQ(display.frames.size(), 5u);
  const TextScreen& menu = display.frames[0];
  const TextScreen& first = display.frames[1];
  const TextScreen& erased = display.frames[2];
  const TextScreen& second = display.frames[3];
  EXPECT_EQ(first.At(20, 28), menu.At(20, 28)) << "around the fields, the menu's colours";
  EXPECT_EQ(RowText(first, 19, 30, 50), testing::Cp437("║ P R O T O C O L S ║"));
  // The cancel blanks columns 1 to 60 of rows 18 to 25 in the prompt's colour. Columns 61 to 80
  // still hold the menu, which is why "Quit" in row 22 can be read afterwards.
  for (int row = 18; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      const ScreenCell expected =
          column <= 60 ? (row == 25 && column == 80 ? ScreenCell{} : ScreenCell{' ', kProtocolPrompt})
                       : (row == 25 && column == 80 ? ScreenCell{' ', kBlackOnBlack} : menu.At(row, column));
      ASSERT_EQ(erased.At(row, column), expected) << row << "," << column;
    }
  }
  EXPECT_EQ(RowText(erased, 22, 77, 80), "Quit");
  // The second window opens over the erased band, so the cells around its fields have the prompt's
  // colour, where the first window still showed the menu's. The two frames therefore differ, and
  // the loop below compares only the text of columns 30 to 50.
  for (const int column : {27, 28, 29, 51, 55, 60}) {
    EXPECT_EQ(second.At(20, column), (ScreenCell{' ', kProtocolPrompt})) << column;
  }
  for (int row = 18; row <= 25; ++row) {
    EXPECT_EQ(RowText(second, row, 30, 50), RowText(first, row, 30, 50)) << "the same window again";
  }
  EXPECT_EQ(display.Last(), second) << "the window stays after Z";
}

TEST(ProcessFrame, InterruptAtAnyCheckPointLeavesTheOldScript) {
  const struct {
    const char* name;
    bool colours;
    std::string keys;
  } paths[] = {
      {"upload", true, "UZ"},
      {"cancel, tag", true, "D\rT"},
      {"ignored keys, quit", true, "12Q"},
      {"notice", false, "x"},
  };
  for (const auto& path : paths) {
    MenuFolder s;
    if (!path.colours) std::filesystem::remove(s.dir.path() / "VORTELIN.SCR");
    // A first run without an interrupt counts the check points; the loop then repeats the same
    // keys with an interrupt at each of them in turn.
    const int total = RunWith(s.dir, path.keys).check_points;
    // Guards the loop below, which would pass without testing anything if the count were 0.
    ASSERT_GT(total, 5) << path.name;
    for (int k = 0; k < total; ++k) {
      // Needed before each run, as the counting run above has left a new script in the folder.
      s.dir.Write("VESK.BAT", "OLD");
      const auto outcome = RunWith(s.dir, path.keys, k);
      EXPECT_EQ(outcome.result.exit_status, kExitInterrupted) << path.name << " at " << k;
      EXPECT_EQ(s.dir.Read("VESK.BAT"), "OLD") << path.name << " at " << k;
      // The listing also shows that an interrupt late in the run, when the new script is being
      // written, leaves no temporary file.
      EXPECT_EQ(s.dir.Listing(), "VESK.BAT VORTELIN.CFG" + std::string(path.colours ? " VORTELIN.SCR" : ""))
          << path.name << " at " << k;
    }
  }
}

TEST(ProcessFrame, CtrlCEndsTheRunWithoutAScript) {
  // The Q and Z after an interrupt would each end the run with a script, so a run that read on
  // past the interrupt would be noticed.
  const struct {
    const char* name;
    bool colours;
    std::vector<Key> keys;
  } cases[] = {
      {"at the menu", true, {Key::Interrupt()}},
      {"after ignored keys", true, {Key::Char('1'), Key::Interrupt(), Key::Char('Q')}},
      {"in the protocol window", true, {Key::Char('D'), Key::Interrupt(), Key::Char('Z')}},
      {"at a notice", false, {Key::Interrupt()}},
  };
  for (const auto& c : cases) {
    MenuFolder s;
    if (!c.colours) std::filesystem::remove(s.dir.path() / "VORTELIN.SCR");
    s.dir.Write("VESK.BAT", "OLD");
    const auto outcome = RunWith(s.dir, c.keys);
    EXPECT_EQ(outcome.result.exit_status, kExitInterrupted) << c.name;
    EXPECT_EQ(s.dir.Read("VESK.BAT"), "OLD") << c.name;
  }
  MenuFolder s;
  const auto outcome = RunWith(s.dir, {Key::Char('U'), Key::Interrupt()});
  EXPECT_EQ(RowText(outcome.screen, 19, 30, 50), testing::Cp437("║ P R O T O C O L S ║"))
      << "the window stays on the screen";
}

TEST(ProcessFrame, ScriptThatCannotBeWrittenEndsWithStatusOne) {
  MenuFolder s;
  // A folder cannot be replaced by a file, even for root, so this failure does not depend on who
  // runs the test. The folder is empty and must still be there afterwards.
  std::filesystem::create_directory(s.dir.path() / "VESK.BAT");
  const auto outcome = RunWith(s.dir, "Q");
  EXPECT_EQ(outcome.result.exit_status, kExitScriptNotWritten);
  EXPECT_EQ(ScriptFailureMessage(outcome.result.script_error),
            "vortelin: cannot write VESK.BAT: Is a directory");
  EXPECT_TRUE(std::filesystem::is_directory(s.dir.path() / "VESK.BAT"));
  EXPECT_EQ(s.dir.Listing(), "VESK.BAT VORTELIN.CFG VORTELIN.SCR") << "no temporary file left";
}

// A file size limit makes the write fail part way; Windows has none.
#ifndef _WIN32
TEST(ProcessFrame, WriteFailingPartWayLeavesThePreviousScript) {
  MenuFolder s;
  s.dir.Write("VESK.BAT", "OLD");
  // The size limit and the signal setting hold for a whole process, so they are made in a child
  // and the other tests keep their own.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // By default this signal kills the process that writes past the limit. Ignored, it lets the
    // write fail with an error that the program can report.
    std::signal(SIGXFSZ, SIG_IGN);
    // 20 bytes, soft and hard limit alike. The three tag commands that T writes are longer, so the
    // script cannot be written whole; reading the input files is not limited.
    const rlimit limit{20, 20};
    setrlimit(RLIMIT_FSIZE, &limit);
    const auto outcome = RunWith(s.dir, "T");
    const bool message_ok = ScriptFailureMessage(outcome.result.script_error) ==
                            "vortelin: cannot write VESK.BAT: File too large";
    // The exit status is the child's only way to report, so 99 stands for a wrong message. _exit
    // runs no destructors and no exit handlers, and the child never returns into the test runner
    // to go on with the remaining tests.
    _exit(message_ok ? outcome.result.exit_status : 99);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // The exit status means something only if the child ended by itself; one killed by a signal
  // fails here. The folder is on disk, so the parent can then check what the child left in it.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), kExitScriptNotWritten);
  EXPECT_EQ(s.dir.Read("VESK.BAT"), "OLD");
  EXPECT_EQ(s.dir.Listing(), "VESK.BAT VORTELIN.CFG VORTELIN.SCR");
}
#endif

}  // namespace
}  // namespace vortelin
