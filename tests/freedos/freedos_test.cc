// VORTELIN.COM on a real DOS kernel and a real PC BIOS (FreeDOS in QEMU),
// against the core run on the host with the same keys and files, as in
// DOSBox; and what only a real DOS shows: keys pressed through the
// keyboard controller (Ctrl+Break sets the BIOS's break flag), BREAK ON
// and OFF, FreeCOM's prompt and batch files after the run, attributes,
// write-protected, full and emptied disks. Each test boots a machine of
// its own, so that they run side by side.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "dos/menu_cases.hh"
#include "freedos/freedos_machine.hh"
#include "support/config_lines.hh"
#include "support/expected_scripts.hh"

namespace vortelin::testing {
namespace {

using namespace std::chrono_literals;

std::string Hex(BiosKeystroke key) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  std::string word;
  for (int shift = 12; shift >= 0; shift -= 4) word += kDigits[key >> shift & 0xF];
  return word;
}

std::string KeyStuff(const std::vector<BiosKeystroke>& keys) {
  std::string command = "KEYSTUFF";
  for (const BiosKeystroke key : keys) command += " " + Hex(key);
  return command;
}

// The batch lines after a program that tell its ERRORLEVEL as the batch
// sees it, in `file`: IF ERRORLEVEL n holds for n and above.
std::vector<std::string> Ladder(const std::string& label, const std::string& file) {
  return {"IF ERRORLEVEL 151 GOTO " + label + "X", "IF ERRORLEVEL 150 GOTO " + label + "A",
          "IF ERRORLEVEL 2 GOTO " + label + "X",   "IF ERRORLEVEL 1 GOTO " + label + "B",
          "ECHO 0 >" + file,                       "GOTO " + label + "E",
          ":" + label + "A",                       "ECHO 150 >" + file,
          "GOTO " + label + "E",                   ":" + label + "B",
          "ECHO 1 >" + file,                       "GOTO " + label + "E",
          ":" + label + "X",                       "ECHO other >" + file,
          ":" + label + "E"};
}

std::string Level(const std::optional<std::string>& file) {
  if (!file) return "(none)";
  std::string level = *file;
  level.erase(level.find_last_not_of(" \r\n") + 1);
  return level;
}

std::string StatusText(int status) { return status == 0 || status == 1 || status == 150 ? std::to_string(status) : "other"; }

// The case's files, from a scratch folder into `folder` on the disk.
void PutFiles(const DiskImage& disk, const std::string& folder, const MenuCase& c) {
  const TempDir files;
  WriteFiles(files.path(), c);
  for (const auto& entry : std::filesystem::directory_iterator(files.path())) {
    if (!entry.is_regular_file()) continue;
    disk.Put((folder.empty() ? "" : folder + "/") + entry.path().filename().string(), ReadFile(entry.path()));
  }
}

class FreeDos : public ::testing::Test {
 protected:
  FreeDosMachine machine_{VORTELIN_DOS_BUILD_DIR, VORTELIN_FREEDOS_FIXTURES};

  // Every case in its folder C<n> of C:, keys stuffed, one after the other
  // in one machine, which then powers off. `before`: lines before each
  // case's VORTELIN.
  void RunCases(const std::vector<MenuCase>& cases, const std::vector<std::string>& before = {}) {
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < cases.size(); ++i) {
      const std::string folder = "C" + std::to_string(i + 1);
      PutFiles(machine_.c(), folder, cases[i]);
      lines.push_back("CD \\" + folder);
      lines.insert(lines.end(), before.begin(), before.end());
      lines.push_back(KeyStuff(cases[i].keys));
      lines.push_back("VORTELIN");
      const auto ladder = Ladder("L" + std::to_string(i + 1), "LEVEL.TXT");
      lines.insert(lines.end(), ladder.begin(), ladder.end());
    }
    lines.push_back("QUIT");
    machine_.Boot(lines);
    ASSERT_TRUE(machine_.WaitForPowerOff()) << machine_.Screen().Rows();
    const std::vector<ExitDump> exits = machine_.Exits();
    const std::size_t per_case = 2 + before.size();
    ASSERT_EQ(exits.size(), per_case * cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
      const MenuCase& c = cases[i];
      SCOPED_TRACE(c.name);
      const std::string folder = "C" + std::to_string(i + 1);
      EXPECT_EQ(exits[per_case * i + per_case - 2].status, 0) << "KEYSTUFF";
      EXPECT_EQ(Level(machine_.c().Get(folder + "/LEVEL.TXT")), StatusText(c.status)) << "as the batch sees it";
      ExpectEndAsOnTheHost(c, exits[per_case * i + per_case - 1], machine_.c().Get(folder + "/VESK.BAT").value_or(""));
    }
  }
};

TEST_F(FreeDos, EveryActionAndProtocolWritesItsScript) { RunCases(ActionCases()); }

// The oldest processor QEMU has: VORTELIN.COM is for a 386 and later.
TEST_F(FreeDos, EveryActionAndProtocolOnA486) {
  machine_.set_cpu("486");
  RunCases(ActionCases());
}

TEST_F(FreeDos, KeysWithoutACharacterCancelsAndNotices) { RunCases(KeyCases()); }

// A screen that is not 80 x 25 text when the run starts: 40 columns, and
// graphics.
TEST_F(FreeDos, AScreenInAnotherModeIsSwitchedTo80x25) {
  RunCases({{"from 40 x 25", Letters("DZ"), 0, Script({expected_scripts::kDownloadZmodem})}}, {"SETMODE 01"});
}
TEST_F(FreeDos, AScreenInGraphicsIsSwitchedTo80x25) {
  RunCases({{"from 320 x 200", Letters("q"), 0, Script({})}}, {"SETMODE 13"});
}

// A key pressed for real at a point of the run: wait until the screen
// shows `shown`, then press `key` by QEMU's name.
struct Shown {
  std::string_view text;
  int row = 0;  // from 1; 0: any
};
struct Press {
  Shown shown;
  std::string key;
};

// Where a fresh frame has them: a screen moved up at the run's end has
// them a row higher.
constexpr Shown kMenu{"Editor", 11};
constexpr Shown kWindow{"P R O T O C O L S", 19};
constexpr Shown kNotice{"HIT ANY KEY", 6};
constexpr Shown kBandErased{"", 0};

struct RealKeysCase {
  std::string name;
  bool break_on = true;
  MenuCase menu;  // its keys are the host's: what the machine's presses deliver
  std::vector<Press> presses;
  std::vector<std::string> before{};  // batch lines before VORTELIN
  std::string reason{};               // the failure message's, for status 1
};

void PrintTo(const RealKeysCase& c, std::ostream* out) { *out << c.name; }

// Whether a row of `screen` reads `text` exactly.
int RowReading(const ExitDump& screen, std::string_view text) {
  for (int row = 1; row <= ExitDump::kRows; ++row) {
    if (screen.Text(row) == text) return row;
  }
  return 0;
}

// Whether the command typed at the prompt has run: its output, then the
// prompt again below it.
bool PromptAfterTyped(const ExitDump& screen, const std::string& prompt) {
  const int typed = RowReading(screen, "typed");
  for (int row = typed + 1; typed != 0 && row <= ExitDump::kRows; ++row) {
    if (screen.Text(row) == prompt) return true;
  }
  return false;
}

// The prompt and a command typed at it after the run, whole on rows of
// their own, with the run's last screen above them as it was left and
// nothing of DOS's own (^C, a question about the batch file) in between.
// `lines`: what the batch wrote before the prompt.
void ExpectThePromptBelowTheLastScreen(const ExitDump& end, const ExitDump& after, const std::string& prompt,
                                       int lines = 0) {
  const int typed_at = RowReading(after, prompt + "echo typed") - lines;
  ASSERT_GT(typed_at, 0) << after.Rows();
  EXPECT_EQ(after.Text(typed_at + lines + 1), "typed") << after.Rows();
  for (int row = 1; row <= ExitDump::kRows; ++row) {
    EXPECT_EQ(after.Text(row).find("^C"), std::string::npos) << after.Rows();
    EXPECT_EQ(after.Text(row).find("Terminate"), std::string::npos) << after.Rows();
  }
  // The prompt came where the run left the cursor, on the blank row 25 of
  // its screen, or (after a line end of the shell's own, as DOSBox's
  // shell writes one) on the row below it.
  const auto above_as_left = [&](int shift) {
    for (int row = 1; row < typed_at; ++row) {
      if (row + shift > ExitDump::kRows) return false;
      for (int column = 1; column <= ExitDump::kColumns; ++column) {
        if (after.Character(row, column) != end.Character(row + shift, column) ||
            after.Attribute(row, column) != end.Attribute(row + shift, column)) {
          return false;
        }
      }
    }
    return true;
  };
  EXPECT_TRUE(above_as_left(ExitDump::kRows - typed_at) || above_as_left(ExitDump::kRows + 1 - typed_at))
      << "the last screen as the run left it, above the prompt\n" << after.Rows() << "\nthe run's end:\n" << end.Rows();
  for (int column = 1; column <= ExitDump::kColumns; ++column) EXPECT_EQ(after.Attribute(typed_at, column), 0x07) << column;
}

class FreeDosRealKeys : public ::testing::TestWithParam<RealKeysCase> {
 protected:
  FreeDosMachine machine_{VORTELIN_DOS_BUILD_DIR, VORTELIN_FREEDOS_FIXTURES};
};

// The run is started by AUTOEXEC.BAT, whose next line after it tells the
// ERRORLEVEL; then a command is typed at FreeCOM's prompt.
TEST_P(FreeDosRealKeys, EndAsOnTheHostThenThePromptAndTheNextCommand) {
  const RealKeysCase& c = GetParam();
  PutFiles(machine_.c(), "C1", c.menu);
  std::vector<std::string> lines{c.break_on ? "BREAK ON" : "BREAK OFF", "CD \\C1"};
  lines.insert(lines.end(), c.before.begin(), c.before.end());
  lines.push_back("VORTELIN");
  const auto ladder = Ladder("L", "LEVEL.TXT");
  lines.insert(lines.end(), ladder.begin(), ladder.end());
  machine_.Boot(lines);

  for (const Press& press : c.presses) {
    if (press.shown.text.empty()) {
      // The window's band erased: its title gone.
      const auto deadline = std::chrono::steady_clock::now() + 20s;
      while (RowReading(machine_.Screen(), "") == 0 || machine_.WaitFor(kWindow.text, 0, 0s)) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << machine_.Screen().Rows();
        std::this_thread::sleep_for(20ms);
      }
    } else {
      ASSERT_TRUE(machine_.WaitFor(press.shown.text, press.shown.row))
          << "waiting for " << press.shown.text << "\n" << machine_.Screen().Rows();
    }
    machine_.Press(press.key);
  }
  const std::string prompt = "C:\\C1>";
  ASSERT_TRUE(machine_.WaitFor(prompt)) << machine_.Screen().Rows();
  machine_.Type("echo typed\n");
  ASSERT_TRUE(machine_.WaitFor(prompt + "echo typed"));
  std::optional<ExitDump> after;
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  while (!after || !PromptAfterTyped(*after, prompt)) {
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << machine_.Screen().Rows();
    after = machine_.Screen();
  }
  machine_.Type("quit\n");
  ASSERT_TRUE(machine_.WaitForPowerOff()) << machine_.Screen().Rows();

  const std::vector<ExitDump> exits = machine_.Exits();
  ASSERT_FALSE(exits.empty());
  const ExitDump& end = exits.back();
  EXPECT_EQ(Level(machine_.c().Get("C1/LEVEL.TXT")), StatusText(c.menu.status)) << "as the batch sees it";
  const std::string script = machine_.c().Get("C1/VESK.BAT").value_or("");
  if (c.menu.status == 1) {
    EXPECT_EQ(script, kOldScript);
    ExpectMessageBelowTheScreen(c.menu, end, c.reason);
  } else {
    ExpectEndAsOnTheHost(c.menu, end, script, KeyStream(c.menu.keys));
  }
  ExpectThePromptBelowTheLastScreen(end, *after, prompt);
}

MenuCase Interrupted(std::string name, std::vector<BiosKeystroke> keys, bool config = true) {
  return {std::move(name), std::move(keys), 150, "", true, config};
}

std::vector<RealKeysCase> RealKeysCases() {
  std::vector<RealKeysCase> cases;
  for (const bool break_on : {true, false}) {
    const std::string mode = break_on ? ", BREAK ON" : ", BREAK OFF";
    // On the host the keys running out stand for the interrupt.
    cases.push_back({"Ctrl+Break at the menu" + mode, break_on, Interrupted("", {}), {{kMenu, "ctrl-pause"}}});
    cases.push_back({"Ctrl+Break in the window" + mode, break_on, Interrupted("", Letters("U")),
                     {{kMenu, "u"}, {kWindow, "ctrl-pause"}}});
    cases.push_back({"Ctrl+Break after a cancel" + mode, break_on, Interrupted("", Letters("Dx")),
                     {{kMenu, "d"}, {kWindow, "x"}, {kBandErased, "ctrl-pause"}}});
    cases.push_back({"Ctrl+Break at a notice" + mode, break_on, Interrupted("", {}, false),
                     {{kNotice, "ctrl-pause"}}});
    cases.push_back({"Ctrl+C at the menu" + mode, break_on, Interrupted("", {}), {{kMenu, "ctrl-c"}}});
  }
  cases.push_back({"Ctrl+C in the window", true, Interrupted("", Letters("D")),
                   {{kMenu, "d"}, {kWindow, "ctrl-c"}}});
  cases.push_back({"Ctrl+C at a notice", true, Interrupted("", {}, false), {{kNotice, "ctrl-c"}}});
  // The other kinds of end, each followed by the prompt.
  cases.push_back({"E writes its script", true, {"", Letters("e"), 0, Script({"q"})}, {{kMenu, "e"}}});
  cases.push_back({"the window's Z writes its script", true,
                   {"", Letters("dz"), 0, Script({expected_scripts::kDownloadZmodem})},
                   {{kMenu, "d"}, {kWindow, "z"}}});
  cases.push_back({"a cancel, then Q", true, {"", Letters("uxq"), 0, Script({})},
                   {{kMenu, "u"}, {kWindow, "x"}, {kBandErased, "q"}}});
  cases.push_back({"a notice's key", true, {"", Letters("x"), 0, std::string(kNoticeScript), false},
                   {{kNotice, "x"}}});
  cases.push_back({"a read-only VESK.BAT set by ATTRIB", true, {"", Letters("dz"), 1, ""},
                   {{kMenu, "d"}, {kWindow, "z"}}, {"ATTRIB +R VESK.BAT"},
                   "Permission denied"});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Presses, FreeDosRealKeys, ::testing::ValuesIn(RealKeysCases()),
                         [](const ::testing::TestParamInfo<RealKeysCase>& param) {
                           std::string name;
                           for (const char c : param.param.name) {
                             if (std::isalnum(static_cast<unsigned char>(c))) name += c;
                           }
                           return name;
                         });

// Hidden and system attributes stay with the script; a read-only one is
// kept, as on the other systems.
TEST_F(FreeDos, AttributesSetByAttribInsideDos) {
  struct Case {
    MenuCase menu;
    std::string attrib;
    std::string attributes;  // as mtools shows them after the run
  };
  const std::vector<Case> cases{
      {{"hidden", Letters("dz"), 0, Script({expected_scripts::kDownloadZmodem})}, "+H", "AH"},
      {{"hidden and system", Letters("l"), 0, Script({"list"})}, "+H +S", "AHS"},
      {{"read-only", Letters("l"), 1, ""}, "+R", "AR"},
  };
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const std::string folder = "C" + std::to_string(i + 1);
    PutFiles(machine_.c(), folder, cases[i].menu);
    const auto ladder = Ladder("L" + std::to_string(i + 1), "LEVEL.TXT");
    lines.insert(lines.end(), {"CD \\" + folder, "ATTRIB " + cases[i].attrib + " VESK.BAT", KeyStuff(cases[i].menu.keys), "VORTELIN"});
    lines.insert(lines.end(), ladder.begin(), ladder.end());
  }
  lines.push_back("QUIT");
  machine_.Boot(lines);
  ASSERT_TRUE(machine_.WaitForPowerOff()) << machine_.Screen().Rows();
  const std::vector<ExitDump> exits = machine_.Exits();
  ASSERT_EQ(exits.size(), 3 * cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.menu.name);
    const std::string folder = "C" + std::to_string(i + 1);
    EXPECT_EQ(Level(machine_.c().Get(folder + "/LEVEL.TXT")), StatusText(c.menu.status));
    EXPECT_EQ(machine_.c().Attributes(folder + "/VESK.BAT"), c.attributes);
    EXPECT_EQ(machine_.c().Listing(folder), "LEVEL.TXT VESK.BAT VORTELIN.CFG VORTELIN.SCR") << "no temporary file left";
    const ExitDump& end = exits[3 * i + 2];
    if (c.menu.status == 1) {
      EXPECT_EQ(machine_.c().Get(folder + "/VESK.BAT"), std::string(kOldScript));
      ExpectMessageBelowTheScreen(c.menu, end, "Permission denied");
    } else {
      ExpectEndAsOnTheHost(c.menu, end, machine_.c().Get(folder + "/VESK.BAT").value_or(""));
    }
  }
}

// A disk in B: that refuses the script, the run in B:\: the old script
// kept, no temporary file left, and the reason the other systems give.
struct DiskCase {
  std::string name;
  FloppyB floppy;
  int fill_root = 0;  // empty files that fill the root directory
  bool fill = false;
  bool eject = false;  // the disk taken out before the run
  std::string reason;
};

void PrintTo(const DiskCase& c, std::ostream* out) { *out << c.name; }

class FreeDosDisks : public ::testing::TestWithParam<DiskCase> {
 protected:
  FreeDosMachine machine_{VORTELIN_DOS_BUILD_DIR, VORTELIN_FREEDOS_FIXTURES};
};

TEST_P(FreeDosDisks, TheOldScriptIsKeptWithTheReason) {
  const DiskCase& c = GetParam();
  const MenuCase menu{c.name, Letters("DZ"), 1, ""};
  const DiskImage& b = machine_.b(c.floppy);
  PutFiles(b, "", menu);
  std::string listing = "VESK.BAT VORTELIN.CFG VORTELIN.SCR";
  for (int i = 0; i < c.fill_root; ++i) b.Put("F" + std::to_string(i), "");
  if (c.fill) {
    b.Fill();
    listing = "FILL " + listing;
  }
  std::vector<std::string> lines{"B:"};
  if (c.eject) lines.push_back("PAUSE");
  lines.insert(lines.end(), {"C:\\" + KeyStuff(menu.keys), "C:\\VORTELIN"});
  const auto ladder = Ladder("L", "C:\\LEVEL.TXT");
  lines.insert(lines.end(), ladder.begin(), ladder.end());
  lines.push_back("C:\\QUIT");
  machine_.Boot(lines);
  if (c.eject) {
    ASSERT_TRUE(machine_.WaitFor("Press any key")) << machine_.Screen().Rows();
    machine_.Monitor("eject -f floppy1");
    machine_.Press("spc");
  }
  ASSERT_TRUE(machine_.WaitForPowerOff()) << machine_.Screen().Rows();
  const std::vector<ExitDump> exits = machine_.Exits();
  ASSERT_EQ(exits.size(), 2u);
  EXPECT_EQ(Level(machine_.c().Get("LEVEL.TXT")), "1");
  // A disk taken out: neither file can be read, and the notice shows.
  MenuCase shown = menu;
  shown.colours = shown.config = !c.eject;
  ExpectMessageBelowTheScreen(shown, exits[1], c.reason);
  EXPECT_EQ(b.Get("VESK.BAT"), std::string(kOldScript));
  if (c.fill_root == 0) {
    EXPECT_EQ(b.Listing(""), listing) << "no temporary file left";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Floppies, FreeDosDisks,
    ::testing::Values(DiskCase{"WriteProtected", {.read_only = true}, 0, false, false, "this folder: Read-only file system"},
                      DiskCase{"Full", {}, 0, true, false, "No space left on device"},
                      // 16 entries, three of them the case's files.
                      DiskCase{"RootDirectoryFull", {.root_entries = 16}, 13, false, false,
                               "this folder: No space left on device"},
                      // QEMU's controller reports an empty drive as failed,
                      // not as a drive that is not ready.
                      DiskCase{"Emptied", {}, 0, false, true, "this folder: Input/output error"}),
    [](const ::testing::TestParamInfo<DiskCase>& param) { return param.param.name; });

// examples/VMENU.BAT for several rounds with keys pressed for real: E and
// S each write a script whose program is KEYSTUFF (with nothing to type),
// which runs, and the menu comes again; Ctrl+Break ends the loop with 150,
// and the batch goes on with its next line, then the prompt.
TEST_F(FreeDos, VmenuBatRoundsEndedByCtrlBreak) {
  machine_.c().Put("LOOP/VORTELIN.CFG", StandardConfig() + ConfigLine("COMM", "C:\\LOOP") +
                                            ConfigLine("EDIT", "KEYSTUFF") + ConfigLine("SPEC", "KEYSTUFF"));
  machine_.c().Put("LOOP/VORTELIN.SCR", PatternColours());
  machine_.c().Put("LOOP/VMENU.BAT", ReadFile(VORTELIN_EXAMPLES "/VMENU.BAT"));
  machine_.Boot({"BREAK ON", "CD \\LOOP", "CALL VMENU", "ECHO ended"});
  int ends = 0;
  for (const char* key : {"e", "s"}) {
    ASSERT_TRUE(machine_.WaitFor(kMenu.text, kMenu.row)) << machine_.Screen().Rows();
    machine_.Press(key);
    ends += 2;  // the menu's, then KEYSTUFF's, run by VESK.BAT
    ASSERT_TRUE(machine_.WaitForEnds(ends)) << machine_.Screen().Rows();
  }
  ASSERT_TRUE(machine_.WaitFor(kMenu.text, kMenu.row)) << machine_.Screen().Rows();
  machine_.Press("ctrl-pause");
  ASSERT_TRUE(machine_.WaitFor("C:\\LOOP>")) << machine_.Screen().Rows();
  machine_.Type("echo typed\n");
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  ExitDump after = machine_.Screen();
  while (!PromptAfterTyped(after, "C:\\LOOP>")) {
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << after.Rows();
    after = machine_.Screen();
  }
  machine_.Type("quit\n");
  ASSERT_TRUE(machine_.WaitForPowerOff());

  const std::vector<ExitDump> exits = machine_.Exits();
  ASSERT_EQ(exits.size(), 5u);
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(exits[i].status, 0) << i;
  EXPECT_EQ(exits[4].status, 150);
  EXPECT_EQ(machine_.c().Get("LOOP/VESK.BAT"), "ECHO OFF\r\nCLS\r\nKEYSTUFF\r\nC:\r\nCD\\LOOP\r\n");
  const int ended = RowReading(after, "ended");
  EXPECT_NE(ended, 0) << "the batch's next line\n" << after.Rows();
  EXPECT_EQ(after.Text(ended + 1), "C:\\LOOP>echo typed") << after.Rows();
  ExpectThePromptBelowTheLastScreen(exits[4], after, "C:\\LOOP>", 1);
}

}  // namespace
}  // namespace vortelin::testing

namespace vortelin::testing {
namespace {

// The DOS release archive as a user unpacks it into the folder that its
// configuration names, C:\NIXAR: a round of VMENU.BAT (Q, whose script
// runs, then the menu again), ended by Ctrl+Break. make test-dist gives
// the unpacked archive.
TEST_F(FreeDos, TheDosArchiveRunsARoundOfVmenu) {
  const char* unpacked = UnpackedDosArchive();
  if (unpacked == nullptr) GTEST_SKIP() << "no unpacked DOS archive given (make test-dist)";
  for (const auto& entry : std::filesystem::directory_iterator(unpacked)) {
    machine_.c().Put("NIXAR/" + entry.path().filename().string(), ReadFile(entry.path()));
  }
  machine_.Boot({"CD \\NIXAR", "CALL VMENU", "ECHO ended"});
  ASSERT_TRUE(machine_.WaitFor(kMenu.text, kMenu.row)) << machine_.Screen().Rows();
  machine_.Press("q");
  ASSERT_TRUE(machine_.WaitForEnds(1));
  ASSERT_TRUE(machine_.WaitFor(kMenu.text, kMenu.row)) << machine_.Screen().Rows();
  machine_.Press("ctrl-pause");
  ASSERT_TRUE(machine_.WaitFor("ended")) << machine_.Screen().Rows();
  machine_.Type("quit\n");
  ASSERT_TRUE(machine_.WaitForPowerOff());

  const std::vector<ExitDump> exits = machine_.Exits();
  ASSERT_EQ(exits.size(), 2u);
  EXPECT_EQ(exits[0].status, 0);
  EXPECT_EQ(exits[1].status, 150);
  EXPECT_EQ(machine_.c().Get("NIXAR/VESK.BAT"), HostScript(unpacked, "q"));
}

}  // namespace
}  // namespace vortelin::testing
