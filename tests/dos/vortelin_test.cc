// VORTELIN.COM in DOSBox's own DOS, against the core run on the host with
// the same keys and files: the script's bytes, the exit status, and the
// last screen cell by cell with its cursor. Several runs share one DOSBox,
// each in a folder of its own on C:.

#include <gtest/gtest.h>
#include <sys/mount.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "dos/dosbox_session.hh"
#include "dos/menu_cases.hh"
#include "support/config_lines.hh"
#include "support/expected_scripts.hh"
#include "support/scripted.hh"
#include "support/temp_dir.hh"

namespace vortelin::testing {
namespace {

class DosVortelin : public ::testing::Test {
 protected:
  DosBoxSession session_{VORTELIN_DOS_PROGRAMS};

  std::filesystem::path Folder(std::size_t i) const { return session_.drive_c().path() / ("C" + std::to_string(i + 1)); }

  // Every case in its folder, one after the other in one DOSBox: the
  // ends of KEYSTUFF and VORTELIN, in turn.
  // `first`: commands before the cases, such as a resident helper.
  DosBoxRun RunInDosBox(const std::vector<MenuCase>& cases, const std::vector<std::string>& first = {}) {
    std::vector<std::string> commands{"PATH=Z:\\;D:\\;C:\\"};
    commands.insert(commands.end(), first.begin(), first.end());
    for (std::size_t i = 0; i < cases.size(); ++i) {
      WriteFiles(Folder(i), cases[i]);
      commands.push_back("CD \\C" + std::to_string(i + 1));
      commands.push_back(KeyStuffCommand(cases[i].keys));
      commands.push_back("VORTELIN");
    }
    session_.drive_c().Write("VORTELIN.COM", ReadFile(VORTELIN_DOS_COM));
    DosBoxRun run = session_.Run(commands);
    EXPECT_TRUE(run.finished) << run.log;
    if (run.exits.size() != 2 * cases.size()) {
      ADD_FAILURE() << run.exits.size() << " program ends\n" << run.log;
      run.exits.clear();
    }
    return run;
  }

  // Each case checked against the host's run of the same keys on the same
  // files.
  void RunCases(const std::vector<MenuCase>& cases, const std::vector<std::string>& first = {}) {
    const DosBoxRun run = RunInDosBox(cases, first);
    for (std::size_t i = 0; i < cases.size() && !run.exits.empty(); ++i) ExpectAsOnTheHost(i, cases[i], run);
  }

  // Case `i` of a run of RunInDosBox against the host's run of it.
  void ExpectAsOnTheHost(std::size_t i, const MenuCase& c, const DosBoxRun& run) const {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(run.exits[2 * i].status, 0) << "KEYSTUFF";
    ExpectEndAsOnTheHost(c, run.exits[2 * i + 1], ReadFile(Folder(i) / "VESK.BAT"));
  }
};

using testing::Script;

TEST_F(DosVortelin, EveryActionAndProtocolWritesItsScript) { RunCases(ActionCases()); }

// Keys without a character act by their scan codes; the window cancelled
// leaves its band erased; both notices, which any key ends.
TEST_F(DosVortelin, KeysWithoutACharacterCancelsAndNotices) {
  std::vector<MenuCase> cases = KeyCases();
  cases.push_back({"Ctrl+Break's 0000h in the window delivers nothing", {Letter('D'), kCtrlBreak, Letter('Z')}, 0,
                   Script({expected_scripts::kDownloadZmodem})});
  RunCases(cases);
}

// Ctrl+C ends the run with 150 wherever it waits; VESK.BAT stays as it was.
TEST_F(DosVortelin, CtrlCEndsWith150AndKeepsTheOldScript) {
  RunCases({
      {"at the menu", {kCtrlC}, 150, ""},
      {"in the window, which stays", {Letter('D'), kCtrlC}, 150, ""},
      {"at a notice", {kCtrlC}, 150, "", false},
  });
}

// Ctrl+Break pressed while the program waits for a key (BREAKER.COM, as
// the BIOS takes the press) ends the run with 150 wherever it waits; on
// the host the keys running out stand for it.
TEST_F(DosVortelin, CtrlBreakWhileWaitingEndsWith150AndKeepsTheOldScript) {
  RunCases(
      {
          {"at the menu", {}, 150, ""},
          {"in the window, which stays", {Letter('U')}, 150, ""},
          {"after a cancel", {Letter('D'), Letter('x')}, 150, ""},
          {"at a notice", {}, 150, "", true, false},
      },
      {"BREAKER"});
}

}  // namespace
}  // namespace vortelin::testing

namespace vortelin::testing {
namespace {

// A small file system of its own mounted on `folder` (as root), filled up
// once the case's files are in it; unmounted at the end.
class FullDisk {
 public:
  explicit FullDisk(std::filesystem::path folder) : folder_(std::move(folder)) {
    std::filesystem::create_directories(folder_);
    mounted_ = ::mount("tmpfs", folder_.c_str(), "tmpfs", 0, "size=16k") == 0;
  }
  FullDisk(const FullDisk&) = delete;
  FullDisk& operator=(const FullDisk&) = delete;
  ~FullDisk() {
    if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
  }
  bool mounted() const { return mounted_; }
  void Fill() const {
    std::ofstream fill(folder_ / "FILL", std::ios::binary);
    const std::string block(512, '\0');
    for (int i = 0; i < 64 && fill.write(block.data(), static_cast<std::streamsize>(block.size())) && fill.flush();
         ++i) {
    }
  }

 private:
  std::filesystem::path folder_;
  bool mounted_ = false;
};

// The new script cannot be put in place: DOS cannot delete the old one,
// or the disk did not take the new one whole (a full disk, which DOSBox's
// folder drive lets fail only as its host closes the file). The old one
// is kept, no temporary file stays, and the message shows below the whole
// last screen, the protocol window's bottom row too: the screen moves up
// by two rows, one for the message and one for its line end.
TEST_F(DosVortelin, AScriptThatCannotBePutInPlaceLeavesTheOldOneWithStatus1) {
  struct Case {
    MenuCase menu;
    std::string_view reason;
    std::string_view listing;
  };
  const Case cases[] = {
      {{"undeletable", Letters("DZ"), 1, ""}, "Permission denied", "VESK.BAT VORTELIN.CFG VORTELIN.SCR"},
      {{"full disk", Letters("DZ"), 1, ""}, "No space left on device", "FILL VESK.BAT VORTELIN.CFG VORTELIN.SCR"},
  };
  WriteFiles(Folder(0), cases[0].menu);
  if (!session_.MakeUndeletable("C1/VESK.BAT")) GTEST_SKIP() << "no immutable files here (root only)";
  const FullDisk disk(Folder(1));
  if (!disk.mounted()) GTEST_SKIP() << "no file system of its own here (root only)";
  WriteFiles(Folder(1), cases[1].menu);
  disk.Fill();
  const DosBoxRun run = RunInDosBox({cases[0].menu, cases[1].menu});
  for (std::size_t i = 0; i < std::size(cases) && !run.exits.empty(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.menu.name);
    const ExitDump& end = run.exits[2 * i + 1];
    EXPECT_EQ(ReadFile(Folder(i) / "VESK.BAT"), kOldScript);
    EXPECT_EQ(Listing(Folder(i)), c.listing) << "no temporary file left";

    ExpectMessageBelowTheScreen(c.menu, end, c.reason);
  }
}

// A folder named VESK.BAT is kept, with the reason the other systems give;
// one in the way of the temporary file is stepped over, as a file that an
// earlier run left there is.
TEST_F(DosVortelin, FoldersWhereTheScriptOrItsTemporaryFileWouldGo) {
  const std::vector<MenuCase> cases{
      {"a folder named VESK.BAT", Letters("DZ"), 1, "", true, true, "VESK.BAT"},
      {"a folder named VESK.$$$", Letters("DZ"), 0, Script({expected_scripts::kDownloadZmodem}), true, true,
       "VESK.$$$"},
  };
  const DosBoxRun run = RunInDosBox(cases);
  if (run.exits.empty()) return;
  {
    SCOPED_TRACE(cases[0].name);
    ExpectMessageBelowTheScreen(cases[0], run.exits[1], "Is a directory");
    EXPECT_TRUE(std::filesystem::is_directory(Folder(0) / "VESK.BAT"));
    EXPECT_EQ(Listing(Folder(0)), "VESK.BAT VORTELIN.CFG VORTELIN.SCR") << "no temporary file left";
  }
  ExpectAsOnTheHost(1, cases[1], run);
  EXPECT_TRUE(std::filesystem::is_directory(Folder(1) / "VESK.$$$"));
}

// examples/VMENU.BAT, one whole round: E writes a script whose editor is a
// program (KEYSTUFF, with nothing to type), the script runs by CALL, the
// menu comes again, and Ctrl+C ends the loop. What the batch writes after
// it shows whole (KEYSTUFF once more, to dump it).
TEST_F(DosVortelin, VmenuBatRunsTheLoopInOneSession) {
  const auto folder = session_.drive_c().path() / "LOOP";
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "VORTELIN.CFG", std::ios::binary)
      << StandardConfig() + ConfigLine("COMM", "C:\\LOOP") + ConfigLine("EDIT", "KEYSTUFF");
  std::ofstream(folder / "VORTELIN.SCR", std::ios::binary) << PatternColours();
  std::ofstream(folder / "VMENU.BAT", std::ios::binary) << ReadFile(VORTELIN_EXAMPLES "/VMENU.BAT");
  session_.drive_c().Write("VORTELIN.COM", ReadFile(VORTELIN_DOS_COM));

  const DosBoxRun run = session_.Run({"PATH=Z:\\;D:\\;C:\\", "CD \\LOOP",
                                      KeyStuffCommand({Letter('e'), kCtrlC}), "CALL VMENU", "ECHO ended", "KEYSTUFF"});
  EXPECT_TRUE(run.finished) << run.log;
  ASSERT_EQ(run.exits.size(), 5u) << run.log;
  EXPECT_EQ(run.exits[1].status, 0) << "the menu, E";
  EXPECT_EQ(run.exits[2].status, 0) << "KEYSTUFF, run by VESK.BAT";
  EXPECT_EQ(run.exits[3].status, 150) << "the menu again, Ctrl+C";
  // The menu shown, moved up by the row left for the prompt.
  EXPECT_NE(run.exits[3].Text(10).find("Editor"), std::string::npos) << "the menu shown";
  EXPECT_EQ(ReadFile(folder / "VESK.BAT"), "ECHO OFF\r\nCLS\r\nKEYSTUFF\r\nC:\r\nCD\\LOOP\r\n");
  // DOS echoes the batch's lines: the prompt, then the command.
  std::string rows;
  bool echoed = false;
  for (int row = 1; row <= kScreenRows; ++row) {
    rows += run.exits[4].Text(row) + "\n";
    echoed = echoed || run.exits[4].Text(row) == "C:\\LOOP>ECHO ended";
  }
  EXPECT_TRUE(echoed) << "the batch went on after the loop, its lines whole:\n" << rows;
}

}  // namespace
}  // namespace vortelin::testing

namespace vortelin::testing {
namespace {

// The DOS release archive unpacked into the folder that its configuration
// names, C:\NIXAR: a round of VMENU.BAT (Q, whose script runs, then the
// menu again, where the Ctrl+C typed ahead ends the loop). make test-dist
// gives the unpacked archive.
TEST_F(DosVortelin, TheDosArchiveRunsARoundOfVmenu) {
  const char* unpacked = UnpackedDosArchive();
  if (unpacked == nullptr) GTEST_SKIP() << "no unpacked DOS archive given (make test-dist)";
  const auto folder = session_.drive_c().path() / "NIXAR";
  std::filesystem::create_directories(folder);
  for (const auto& entry : std::filesystem::directory_iterator(unpacked)) {
    std::filesystem::copy_file(entry.path(), folder / entry.path().filename());
  }
  const DosBoxRun run = session_.Run({"CD \\NIXAR", KeyStuffCommand({Letter('q'), kCtrlC}), "CALL VMENU"});
  EXPECT_TRUE(run.finished) << run.log;
  ASSERT_EQ(run.exits.size(), 3u) << run.log;
  EXPECT_EQ(run.exits[1].status, 0) << "the menu, Q";
  EXPECT_EQ(run.exits[2].status, 150) << "the menu again, Ctrl+C";
  EXPECT_EQ(ReadFile(folder / "VESK.BAT"), HostScript(folder, "q"));
}

}  // namespace
}  // namespace vortelin::testing
