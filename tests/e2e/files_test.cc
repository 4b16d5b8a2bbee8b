// Files that are not what they should be: a script that cannot be written,
// a link in its place, a run that ends part way, the temporary files of
// runs killed, input files of the wrong kind, size or content.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <ostream>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "e2e/vortelin_test.hh"
#include "platform/terminal/frame_encoder.hh"
#include "support/expected_scripts.hh"
#include "support/file_kinds.hh"
#include "support/identity.hh"

namespace vortelin::testing {
namespace {

namespace fs = std::filesystem;

const std::string kQuit = Script({});

// ---- The script cannot be written ---------------------------------------

struct UnwritableCase {
  const char* name;
  bool folder_in_its_place;  // else an earlier VESK.BAT
  std::optional<rlim_t> file_size_limit;
  std::string reason;
};

void PrintTo(const UnwritableCase& unwritable, std::ostream* out) { *out << unwritable.name; }

class UnwritableScriptTest : public VortelinTest,
                             public ::testing::WithParamInterface<UnwritableCase> {};

// Exit status 1, and one line on the terminal below the screen once the
// terminal is back as it was; the folder holds what it held.
TEST_P(UnwritableScriptTest, IsReportedBelowTheRestoredScreenAndChangesNothing) {
  const UnwritableCase& unwritable = GetParam();
  if (unwritable.folder_in_its_place) {
    fs::create_directory(dir_.path() / "VESK.BAT");
  } else {
    dir_.Write("VESK.BAT", kEarlierScript);
  }
  const std::string listing = dir_.Listing();
  PtyOptions options = PtyOptions::Rows(27);
  options.file_size_limit = unwritable.file_size_limit;

  PtySession& session = StartAtMenu(options);
  session.Type("Q");
  EXPECT_EQ(session.WaitExit(), 1);
  EXPECT_EQ(ScreenDifferences(session, MenuCell), "");
  const std::string message = "vortelin: cannot write VESK.BAT: " + unwritable.reason;
  EXPECT_EQ(session.RowText(26), message + std::string(80 - message.size(), ' '));
  const std::string& output = session.output();
  EXPECT_LT(output.find("\x1b[<u" + FrameEncoder().Finish({27, 80})), output.find("vortelin:"));
  EXPECT_TRUE(SameMode(session.Mode(), session.initial_mode()));

  EXPECT_EQ(dir_.Listing(), listing);
  if (unwritable.folder_in_its_place) {
    EXPECT_TRUE(fs::is_directory(dir_.path() / "VESK.BAT"));
  } else {
    EXPECT_EQ(WrittenScript(), kEarlierScript);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Script, UnwritableScriptTest,
    ::testing::Values(
        // Nothing can be renamed over a folder.
        UnwritableCase{"FolderInItsPlace", true, std::nullopt, "Is a directory"},
        // The 29 bytes of the script stop after 10, with SIGXFSZ at its
        // default action: the program must not die of it.
        UnwritableCase{"FileSizeLimitPartWay", false, 10, "File too large"}),
    [](const auto& test) { return std::string(test.param.name); });

// A terminal of 25 rows has no row below the screen: the message makes
// one, and comes below the whole screen, the protocol window's bottom row
// too, never over it.
TEST_F(VortelinTest, MessageOnA25RowTerminalComesBelowTheLastRow) {
  fs::create_directory(dir_.path() / "VESK.BAT");
  PtySession& session = StartAtMenu(PtyOptions::Rows(25));
  session.Type("D");
  ASSERT_TRUE(session.WaitUntil([&] { return WindowShown(session); }));
  session.Type("Z");
  EXPECT_EQ(session.WaitExit(), 1);
  const std::string message = "vortelin: cannot write VESK.BAT: Is a directory";
  ASSERT_TRUE(session.WaitUntil([&] { return session.RowText(24).starts_with(message); }))
      << session.RowText(24) << "\n" << session.RowText(25);
  // Up by two rows: one made for the message, one for its line end.
  EXPECT_EQ(ScreenDifferences(session,
                              [&](int row, int column) {
                                // Rows 24 and 25, the message's and the next, as text below.
                                if (row > 23) return ExpectedCell{session.Char(row, column), session.PcAttribute(row, column)};
                                return ProtocolCell(row + 2, column, false, true);
                              }),
            "");
  EXPECT_EQ(session.RowText(25), std::string(80, ' '));
}

// ---- The kinds of VESK.BAT ---------------------------------------------

class ScriptFolderTest;

// kShared: everyone's, with the sticky bit, as a shared folder is: it takes
// new files, but only their owners may replace them.
enum class Folder { kWritable, kReadOnly, kShared };
// VESK.BAT afterwards: a new file in its place, or the file that was there.
enum class Afterwards { kNewFile, kSameFile };
// The permission bits of a new file: 0666 less the umask.
constexpr int kNewFileMode = -1;

struct ScriptKind {
  const char* name;
  Folder folder;
  std::function<void(const ScriptFolderTest&)> make;
  int status;
  std::string reason;  // after "vortelin: cannot write VESK.BAT: ", when 1
  std::string script;  // read through a link
  fs::file_type type;  // of VESK.BAT itself
  int mode;            // of a regular VESK.BAT
  Afterwards afterwards;
  std::string other = "<missing>";  // OTHER.BAT
};

// Root may write every file and folder, so these run vortelin as someone
// else (nobody) when the tests run as root.
class ScriptFolderTest : public VortelinTest {
 public:
  // VESK.BAT from an earlier run; the runner's own, unless `ours` is false
  // (then root's, when the tests run as root).
  void Earlier(fs::perms permissions, bool ours = true) const {
    dir_.Write("VESK.BAT", kEarlierScript);
    fs::permissions(dir_.path() / "VESK.BAT", permissions);
    if (ours) GiveTo(dir_.path() / "VESK.BAT", runner_);
  }
  // The runner's earlier script as OTHER.BAT, and VESK.BAT a link to it.
  void SymbolicLink() const {
    Other();
    fs::create_symlink("OTHER.BAT", dir_.path() / "VESK.BAT");
    GiveTo(dir_.path() / "VESK.BAT", runner_);
  }
  // The same file under both names.
  void HardLink() const {
    Other();
    fs::create_hard_link(dir_.path() / "OTHER.BAT", dir_.path() / "VESK.BAT");
  }

 protected:
  void SetUp() override {
    const std::optional<Identity> runner = UnprivilegedIdentity();
    if (!runner) GTEST_SKIP() << "running as root, and there is no user nobody to run as";
    runner_ = *runner;
    GiveTo(dir_.path(), runner_);
    for (const char* input : {"VORTELIN.CFG", "VORTELIN.SCR"}) {
      fs::permissions(dir_.path() / input, fs::perms(0644));
    }
  }

  const Identity& runner() const { return runner_; }

  PtySession& StartAtMenuAsRunner(PtyOptions options = PtyOptions::Rows(27)) {
    if (IsOtherThanUs(runner_)) options.identity = runner_;
    PtySession& session =
        StartCommand({RunnableBy(runner_, VORTELIN_BINARY, program_folder_.path())}, options);
    EXPECT_TRUE(session.WaitUntil([&] { return MenuShown(session); }));
    return session;
  }

 private:
  void Other() const {
    dir_.Write("OTHER.BAT", kEarlierScript);
    fs::permissions(dir_.path() / "OTHER.BAT", fs::perms(0640));
    GiveTo(dir_.path() / "OTHER.BAT", runner_);
  }

  Identity runner_{};
  TempDir program_folder_;
};

class ScriptKindTest : public ScriptFolderTest, public ::testing::WithParamInterface<ScriptKind> {};

void PrintTo(const ScriptKind& kind, std::ostream* out) { *out << kind.name; }

struct stat Status(const fs::path& path) {
  struct stat status {};
  ::lstat(path.c_str(), &status);
  return status;
}

// Q at the menu: the script is put in place, or refused and reported, by
// what VESK.BAT and its folder allow; nothing else in the folder changes.
TEST_P(ScriptKindTest, QuitWritesTheScriptAsTheFileAndFolderAllow) {
  const ScriptKind& kind = GetParam();
  kind.make(*this);
  const fs::path script = dir_.path() / "VESK.BAT";
  const struct stat before = Status(script);
  std::string listing = dir_.Listing();
  if (kind.status == 0 && !dir_.Exists("VESK.BAT")) listing = "VESK.BAT " + listing;
  if (kind.folder == Folder::kReadOnly) fs::permissions(dir_.path(), fs::perms(0555));
  if (kind.folder == Folder::kShared) {
    // Not the runner's: the owner of the folder may replace any file in it.
    if (!IsOtherThanUs(runner())) GTEST_SKIP() << "a shared folder needs root to set up";
    ASSERT_EQ(::chown(dir_.path().c_str(), ::geteuid(), ::getegid()), 0);
    fs::permissions(dir_.path(), fs::perms(01777));
  }
  const mode_t mask = ::umask(0);
  ::umask(mask);

  PtySession& session = StartAtMenuAsRunner();
  session.Type("Q");
  EXPECT_EQ(session.WaitExit(), kind.status);
  const std::string message =
      kind.status == 0 ? "" : "vortelin: cannot write VESK.BAT: " + kind.reason;
  EXPECT_EQ(session.RowText(26), message + std::string(80 - message.size(), ' '));
  EXPECT_TRUE(SameMode(session.Mode(), session.initial_mode()));

  EXPECT_EQ(WrittenScript(), kind.script);
  EXPECT_EQ(fs::symlink_status(script).type(), kind.type);
  const struct stat after = Status(script);
  if (kind.type == fs::file_type::regular) {
    const int mode = kind.mode == kNewFileMode ? static_cast<int>(0666 & ~mask) : kind.mode;
    EXPECT_EQ(after.st_mode & 07777, static_cast<mode_t>(mode)) << std::oct << after.st_mode;
  }
  if (kind.afterwards == Afterwards::kSameFile) {
    EXPECT_EQ(after.st_ino, before.st_ino) << "written in place";
  } else {
    EXPECT_NE(after.st_ino, before.st_ino) << "replaced";
  }
  EXPECT_EQ(dir_.Read("OTHER.BAT"), kind.other);
  EXPECT_EQ(dir_.Listing(), listing) << "no temporary file left";
}

const std::string kEarlier(kEarlierScript);
constexpr fs::file_type kRegular = fs::file_type::regular;
constexpr fs::file_type kLink = fs::file_type::symlink;
constexpr fs::file_type kNone = fs::file_type::not_found;

INSTANTIATE_TEST_SUITE_P(
    Kinds, ScriptKindTest,
    ::testing::Values(
        ScriptKind{"NoneYet", Folder::kWritable, [](const auto&) {}, 0, "", kQuit, kRegular,
                   kNewFileMode, Afterwards::kNewFile},
        // Its mode stays: the umask is for new files only.
        ScriptKind{"Mode644", Folder::kWritable, [](const auto& fixture) { fixture.Earlier(fs::perms(0644)); },
                   0, "", kQuit, kRegular, 0644, Afterwards::kNewFile},
        ScriptKind{"Mode755", Folder::kWritable, [](const auto& fixture) { fixture.Earlier(fs::perms(0755)); },
                   0, "", kQuit, kRegular, 0755, Afterwards::kNewFile},
        ScriptKind{"Mode600", Folder::kWritable, [](const auto& fixture) { fixture.Earlier(fs::perms(0600)); },
                   0, "", kQuit, kRegular, 0600, Afterwards::kNewFile},
        // Refused as an open for output of it would be, though the folder
        // would take its replacement.
        ScriptKind{"ReadOnlyNotOurs", Folder::kWritable,
                   [](const auto& fixture) { fixture.Earlier(fs::perms(0444), false); }, 1,
                   "Permission denied", kEarlier, kRegular, 0444, Afterwards::kSameFile},
        // A shared folder that takes no new file: written in place.
        ScriptKind{"WritableInReadOnlyFolder", Folder::kReadOnly,
                   [](const auto& fixture) { fixture.Earlier(fs::perms(0640)); }, 0, "", kQuit, kRegular, 0640,
                   Afterwards::kSameFile},
        // Not ours to replace, but ours to write: written in place.
        ScriptKind{"WritableNotOursInSharedFolder", Folder::kShared,
                   [](const auto& fixture) { fixture.Earlier(fs::perms(0666), false); }, 0, "", kQuit, kRegular,
                   0666, Afterwards::kSameFile},
        ScriptKind{"NoneInReadOnlyFolder", Folder::kReadOnly, [](const auto&) {}, 1,
                   "this folder: Permission denied", "<missing>", kNone, 0, Afterwards::kSameFile},
        ScriptKind{"ReadOnlyInReadOnlyFolder", Folder::kReadOnly,
                   [](const auto& fixture) { fixture.Earlier(fs::perms(0444), false); }, 1,
                   "Permission denied", kEarlier, kRegular, 0444, Afterwards::kSameFile},
        // The link is replaced, never written through: what it pointed to
        // stays, and the new file is a plain new one.
        ScriptKind{"SymbolicLink", Folder::kWritable, [](const auto& fixture) { fixture.SymbolicLink(); }, 0, "",
                   kQuit, kRegular, kNewFileMode, Afterwards::kNewFile, kEarlier},
        ScriptKind{"SymbolicLinkInReadOnlyFolder", Folder::kReadOnly,
                   [](const auto& fixture) { fixture.SymbolicLink(); }, 1, "this folder: Permission denied",
                   kEarlier, kLink, 0, Afterwards::kSameFile, kEarlier},
        // Replaced like any other: the other name keeps the earlier script.
        ScriptKind{"HardLink", Folder::kWritable, [](const auto& fixture) { fixture.HardLink(); }, 0, "", kQuit,
                   kRegular, 0640, Afterwards::kNewFile, kEarlier},
        // In place, where nothing else can be done: the one file changes
        // under both names.
        ScriptKind{"HardLinkInReadOnlyFolder", Folder::kReadOnly,
                   [](const auto& fixture) { fixture.HardLink(); }, 0, "", kQuit, kRegular, 0640,
                   Afterwards::kSameFile, kQuit}),
    [](const auto& test) { return std::string(test.param.name); });

// Runs that share a folder taking no new file each write the one VESK.BAT
// in place. One that empties it while another is part way through its
// script waits for that one to finish: else the other's tail lands after
// the shorter script, and neither is whole.
TEST_F(ScriptKindTest, InPlaceWaitsForAnotherRunWritingInPlace) {
  Earlier(fs::perms(0640));
  fs::permissions(dir_.path(), fs::perms(0555));
  PtySession& session = StartAtMenuAsRunner();

  // The other run, as far as half its script, holding the file as a run
  // writing in place does.
  const std::string other = Script({"the other run's action", "and its second line"});
  const std::size_t half = other.size() / 2;
  const int fd = ::open((dir_.path() / "VESK.BAT").c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  struct flock whole {};
  whole.l_type = F_WRLCK;
  whole.l_whence = SEEK_SET;
  ASSERT_EQ(::fcntl(fd, F_SETLK, &whole), 0);
  ASSERT_EQ(::pwrite(fd, other.data(), half, 0), static_cast<ssize_t>(half));

  session.Type("Q");
  EXPECT_FALSE(session.WaitExit(std::chrono::milliseconds(300))) << "wrote while the other run did";
  ASSERT_EQ(::pwrite(fd, other.data() + half, other.size() - half, static_cast<off_t>(half)),
            static_cast<ssize_t>(other.size() - half));
  ::close(fd);

  EXPECT_EQ(session.WaitExit(), 0);
  EXPECT_EQ(WrittenScript(), kQuit);
}

// ---- In place, when something goes wrong -------------------------------

struct InPlaceFault {
  const char* name;
  std::vector<std::pair<std::string, std::string>> setting;  // of the failing calls
  int status;
  std::string message;  // after "vortelin: cannot write VESK.BAT: ", when 1
  std::string script;
};

void PrintTo(const InPlaceFault& fault, std::ostream* out) { *out << fault.name; }

class InPlaceFaultTest : public ScriptFolderTest,
                         public ::testing::WithParamInterface<InPlaceFault> {};

// There is no second file to fall back on: VESK.BAT is emptied only once
// everything that can fail is done, and right before the script is written.
TEST_P(InPlaceFaultTest, LeavesAWholeScript) {
  const InPlaceFault& fault = GetParam();
  Earlier(fs::perms(0640));
  fs::permissions(dir_.path(), fs::perms(0555));
  PtySession& session = StartAtMenuAsRunner(WithFailingCalls(fault.setting, PtyOptions::Rows(27)));
  session.Type("Q");
  EXPECT_EQ(session.WaitExit(), fault.status);
  const std::string message =
      fault.status == 1 ? "vortelin: cannot write VESK.BAT: " + fault.message : "";
  EXPECT_EQ(session.RowText(26), message + std::string(80 - message.size(), ' '));
  EXPECT_EQ(WrittenScript(), fault.script);
  EXPECT_EQ(dir_.Listing(), "VESK.BAT VORTELIN.CFG VORTELIN.SCR");
}

INSTANTIATE_TEST_SUITE_P(
    Faults, InPlaceFaultTest,
    ::testing::Values(
        // Its flags are set back after the open (O_NONBLOCK): that failing,
        // the earlier script stays.
        InPlaceFault{"FlagChangeFails",
                     {{"VORTELIN_FAIL_CALL", "fcntl"},
                      {"VORTELIN_FAIL_FILE", "VESK.BAT"},
                      {"VORTELIN_FAIL_ERRNO", std::to_string(EIO)}},
                     1, "Input/output error", kEarlier},
        // A signal that ends the run comes as the script is written: it is
        // taken once the script is whole.
        InPlaceFault{"FatalSignalDuringTheWrite",
                     {{"VORTELIN_FAIL_CALL", "write"},
                      {"VORTELIN_FAIL_BYTES", "ECHO OFF"},
                      {"VORTELIN_FAIL_SIGNAL", std::to_string(SIGUSR1)}},
                     128 + SIGUSR1, "", kQuit}),
    [](const auto& test) { return std::string(test.param.name); });

// ---- Temporary files of earlier runs -----------------------------------

// Names of the temporary files beside VESK.BAT, sorted.
std::vector<std::string> TemporaryFiles(const TempDir& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir.path())) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with(".VESK.BAT.")) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

struct KilledRun {
  const char* name;
  std::vector<std::pair<std::string, std::string>> setting;  // kills it
  std::string left;  // what its temporary file holds
};

void PrintTo(const KilledRun& run, std::ostream* out) { *out << run.name; }

class KilledRunTest : public VortelinTest, public ::testing::WithParamInterface<KilledRun> {};

// A run killed (SIGKILL, so that nothing of its own runs) between the
// create and the rename leaves its temporary file and the earlier script;
// the next run that writes the script removes the file.
TEST_P(KilledRunTest, LeavesATemporaryFileThatTheNextRunRemoves) {
  const KilledRun& run = GetParam();
  dir_.Write("VESK.BAT", kEarlierScript);
  {
    PtySession& killed = StartAtMenu(WithFailingCalls(run.setting));
    killed.Type("Q");
    ASSERT_EQ(killed.WaitExit(), 128 + SIGKILL);
  }
  const std::vector<std::string> left = TemporaryFiles(dir_);
  ASSERT_EQ(left.size(), 1u) << dir_.Listing();
  EXPECT_EQ(dir_.Read(left[0]), run.left);
  EXPECT_EQ(WrittenScript(), kEarlierScript);

  PtySession& next = StartAtMenu();
  next.Type("U");
  ASSERT_TRUE(next.WaitUntil([&] { return WindowShown(next); }));
  next.Type("Z");
  EXPECT_EQ(next.WaitExit(), 0);
  EXPECT_EQ(WrittenScript(), Script({expected_scripts::kUploadZmodem}));
  EXPECT_EQ(dir_.Listing(), "VESK.BAT VORTELIN.CFG VORTELIN.SCR");
}

INSTANTIATE_TEST_SUITE_P(
    Moments, KilledRunTest,
    ::testing::Values(
        KilledRun{"AfterTheCreate",
                  {{"VORTELIN_FAIL_CALL", "write"},
                   {"VORTELIN_FAIL_BYTES", "ECHO OFF"},
                   {"VORTELIN_FAIL_SIGNAL", std::to_string(SIGKILL)}},
                  ""},
        KilledRun{"BeforeTheRename",
                  {{"VORTELIN_FAIL_CALL", "renameat"}, {"VORTELIN_FAIL_SIGNAL", std::to_string(SIGKILL)}},
                  kQuit}),
    [](const auto& test) { return std::string(test.param.name); });

// A run stopped right before its rename still has its temporary file
// locked: another run in the folder meanwhile leaves it, and the stopped
// one, continued, puts its script in place.
TEST_F(VortelinTest, TemporaryFileOfARunStillGoingStays) {
  dir_.Write("VESK.BAT", kEarlierScript);
  PtySession& stopped = StartAtMenu(WithFailingCalls(
      {{"VORTELIN_FAIL_CALL", "renameat"}, {"VORTELIN_FAIL_SIGNAL", std::to_string(SIGSTOP)}}));
  stopped.Type("U");
  ASSERT_TRUE(stopped.WaitUntil([&] { return WindowShown(stopped); }));
  stopped.Type("Z");
  ASSERT_TRUE(stopped.WaitStopped());
  const std::vector<std::string> left = TemporaryFiles(dir_);
  ASSERT_EQ(left.size(), 1u) << dir_.Listing();

  PtySession other({VORTELIN_BINARY}, dir_.path());
  ASSERT_TRUE(other.WaitUntil([&] { return MenuShown(other); }));
  other.Type("Q");
  EXPECT_EQ(other.WaitExit(), 0);
  EXPECT_EQ(WrittenScript(), kQuit);
  EXPECT_EQ(TemporaryFiles(dir_), left);

  stopped.Signal(SIGCONT);
  EXPECT_EQ(stopped.WaitExit(), 0);
  EXPECT_EQ(WrittenScript(), Script({expected_scripts::kUploadZmodem}));
  EXPECT_EQ(dir_.Listing(), "VESK.BAT VORTELIN.CFG VORTELIN.SCR");
}

class LeftoverTest;

struct Leftover {
  const char* name;
  // Puts it in the folder; false when that cannot be done here.
  std::function<bool(LeftoverTest&)> make;
  bool removed;
};

void PrintTo(const Leftover& leftover, std::ostream* out) { *out << leftover.name; }

class LeftoverTest : public VortelinTest, public ::testing::WithParamInterface<Leftover> {
 public:
  void Write(const std::string& name) const { dir_.Write(name, kQuit); }
  // As a run that writes it does: locked for as long as the test runs.
  void Hold(const std::string& name) {
    Write(name);
    held_ = FileDescriptor(::open((dir_.path() / name).c_str(), O_WRONLY | O_CLOEXEC));
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    ASSERT_EQ(::fcntl(held_.get(), F_SETLK, &whole), 0);
  }
  const TempDir& dir() const { return dir_; }

 private:
  FileDescriptor held_;
};

// Only a regular file of ours by the exact name of a temporary file, whose
// writer holds no lock on it, is taken for a leftover; nothing is followed.
TEST_P(LeftoverTest, IsRemovedOnlyWhenItsWriterIsGone) {
  const Leftover& leftover = GetParam();
  dir_.Write("VESK.BAT", kEarlierScript);
  const std::string before = dir_.Listing();
  if (!leftover.make(*this)) GTEST_SKIP() << "a file of someone else's needs root to make";
  const std::string made = dir_.Listing();

  PtySession& session = StartAtMenu();
  session.Type("Q");
  EXPECT_EQ(session.WaitExit(), 0);
  EXPECT_EQ(WrittenScript(), kQuit);
  EXPECT_EQ(dir_.Listing(), leftover.removed ? before : made);
  if (dir_.Exists("OTHER.BAT")) {
    EXPECT_EQ(dir_.Read("OTHER.BAT"), kEarlier);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, LeftoverTest,
    ::testing::Values(
        Leftover{"OfADeadRun",
                 [](LeftoverTest& fixture) {
                   fixture.Write(".VESK.BAT.123456789");
                   return true;
                 },
                 true},
        Leftover{"LockedByALiveWriter",
                 [](LeftoverTest& fixture) {
                   fixture.Hold(".VESK.BAT.123456789");
                   return true;
                 },
                 false},
        Leftover{"NamesOutsideThePattern",
                 [](LeftoverTest& fixture) {
                   for (const char* name : {".VESK.BAT.", ".VESK.BAT.0123", ".VESK.BAT.12a", "VESK.BAT.123",
                                            ".VESK.BAT.1000000007", ".VESK.BAT.123.bak", ".vesk.bat.123",
                                            ".VORTELIN.CFG.123"}) {
                     fixture.Write(name);
                   }
                   return true;
                 },
                 false},
        Leftover{"SymbolicLink",
                 [](LeftoverTest& fixture) {
                   fixture.dir().Write("OTHER.BAT", kEarlierScript);
                   fs::create_symlink("OTHER.BAT", fixture.dir().path() / ".VESK.BAT.4242");
                   return true;
                 },
                 false},
        Leftover{"Folder",
                 [](LeftoverTest& fixture) { return fs::create_directory(fixture.dir().path() / ".VESK.BAT.4242"); },
                 false},
        Leftover{"SomeoneElses",
                 [](LeftoverTest& fixture) {
                   const std::optional<Identity> other = UnprivilegedIdentity();
                   if (!other || !IsOtherThanUs(*other)) return false;
                   fixture.Write(".VESK.BAT.4242");
                   GiveTo(fixture.dir().path() / ".VESK.BAT.4242", *other);
                   return true;
                 },
                 false}),
    [](const auto& test) { return std::string(test.param.name); });

// ---- Input files of the wrong kind, size or content ---------------------

struct InputName {
  const char* name;
  std::string_view notice;  // the notice a missing one gives
};

void PrintTo(const InputName& input, std::ostream* out) { *out << input.name; }

class NonRegularInputTest
    : public VortelinTest,
      public ::testing::WithParamInterface<std::tuple<FileKind, InputName>> {};

// Anything but a regular file is a file that is not there: never opened
// where that can be seen before, never read, and the run goes on to the
// notice for a missing file at once (a FIFO held up the open for ever, a
// device gave endless bytes).
TEST_P(NonRegularInputTest, IsTakenForAMissingFile) {
  const auto& [kind, input] = GetParam();
  const fs::path path = dir_.path() / input.name;
  fs::remove(path);
  if (!kind.make(path)) GTEST_SKIP() << "device nodes can be made only as root";
  const std::string listing = dir_.Listing();
  const auto expected = [&](int row, int column) { return NoticeCell(input.notice, row, column); };

  PtySession& session = Start();
  ASSERT_TRUE(session.WaitUntil([&] { return NoticeShown(session); }));
  EXPECT_EQ(ScreenDifferences(session, expected), "");
  session.Type("x");
  EXPECT_EQ(session.WaitExit(), 0);
  EXPECT_EQ(WrittenScript(), kNoticeScript);
  EXPECT_EQ(dir_.Listing(), "VESK.BAT " + listing);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, NonRegularInputTest,
    ::testing::Combine(::testing::ValuesIn(NonRegularKinds()),
                       ::testing::Values(InputName{"VORTELIN.SCR", kMissingFileNotice},
                                         InputName{"VORTELIN.CFG", kMissingConfigurationNotice})),
    [](const auto& test) {
      const std::string file = std::get<1>(test.param).name;
      return std::get<0>(test.param).name + "As" + file.substr(file.size() - 3);
    });

using FileMaker = std::function<void(const fs::path&)>;

constexpr std::size_t kMegabyte = std::size_t{1} << 20;
constexpr std::size_t kHundredMegabytes = 100 * kMegabyte;
// A configuration file is read to its end byte by byte, which under the
// sanitizers costs some 30 times as much (100 MB: 0.4 s plain, 9 to 20 s
// there); there the big files are smaller, still far beyond any buffer.
#if defined(__SANITIZE_ADDRESS__)
constexpr std::size_t kBigConfigurationMegabytes = 4;
#else
constexpr std::size_t kBigConfigurationMegabytes = 100;
#endif

// `block` `count` times, then `tail`: big files in big writes.
FileMaker Repeated(std::string block, std::size_t count, std::string tail = {}) {
  return [=](const fs::path& path) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (std::size_t i = 0; i < count; ++i) {
      out.write(block.data(), static_cast<std::streamsize>(block.size()));
    }
    out.write(tail.data(), static_cast<std::streamsize>(tail.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
  };
}

FileMaker Bytes(std::string bytes, std::string tail = {}) {
  return Repeated(std::move(bytes), 1, std::move(tail));
}

// `size` bytes of 0 at no cost (a sparse file), then `tail`.
FileMaker Zeros(std::uintmax_t size, std::string tail = {}) {
  return [=](const fs::path& path) {
    Bytes("")(path);
    fs::resize_file(path, size);
    std::ofstream out(path, std::ios::binary | std::ios::app);
    out.write(tail.data(), static_cast<std::streamsize>(tail.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
  };
}

// Fixed-seed noise: the engine's output is the same everywhere, unlike a
// distribution's. Without Ctrl-Z, which would end a configuration read; the
// last byte is never the 0 that would take the next byte literally.
const std::string& Noise(bool with_ctrl_z) {
  static const auto make = [](bool ctrl_z) {
    std::mt19937 random(1987);
    std::string bytes(kMegabyte, '\0');
    for (char& byte : bytes) {
      byte = static_cast<char>(random() & 0xFF);
      if (!ctrl_z && byte == '\x1a') byte = 'z';
    }
    bytes.back() = 'x';
    return bytes;
  };
  static const std::string kWith = make(true);
  static const std::string kWithout = make(false);
  return with_ctrl_z ? kWith : kWithout;
}

int NoiseAttribute(int cell) {
  return static_cast<unsigned char>(Noise(true)[static_cast<std::size_t>(cell)]);
}

// Whole configuration files back to back, about a megabyte.
const std::string& ConfigurationBlock() {
  static const std::string kBlock = [] {
    std::string block;
    while (block.size() < kMegabyte) block += StandardConfig();
    return block;
  }();
  return kBlock;
}

struct ColourCase {
  const char* name;
  FileMaker make;
  std::function<int(int cell)> attribute;  // the colour map that results
};

void PrintTo(const ColourCase& colour, std::ostream* out) { *out << colour.name; }

class ColourFileTest : public VortelinTest, public ::testing::WithParamInterface<ColourCase> {};

// Every one of these is accepted as a colour file: the menu comes up in the
// colours it yields, and Q writes the Quit script.
TEST_P(ColourFileTest, ColoursTheMenuWithWhatItHolds) {
  const ColourCase& colour = GetParam();
  fs::remove(dir_.path() / "VORTELIN.SCR");
  colour.make(dir_.path() / "VORTELIN.SCR");
  const auto expected = [&](int row, int column) -> ExpectedCell {
    if (row == 25 && column == 80) return {" ", 0x00};
    return {MenuCell(row, column).character, colour.attribute((row - 1) * 80 + column - 1)};
  };

  PtySession& session = Start();
  ASSERT_TRUE(session.WaitUntil([&] {
    return !session.CursorVisible() && ScreenDifferences(session, expected).empty();
  })) << ScreenDifferences(session, expected);
  session.Type("Q");
  EXPECT_EQ(session.WaitExit(), 0);
  EXPECT_EQ(WrittenScript(), kQuit);
  EXPECT_EQ(dir_.Listing(), "VESK.BAT VORTELIN.CFG VORTELIN.SCR");
}

INSTANTIATE_TEST_SUITE_P(
    Contents, ColourFileTest,
    ::testing::Values(
        // Short: the cells after the last byte keep black on green.
        ColourCase{"LineFeedsOnly1000Bytes", Bytes(std::string(1000, '\n')),
                   [](int cell) { return cell < 1000 ? 0x0A : 0x20; }},
        // Black on black: the menu is there, but invisible.
        ColourCase{"ZeroBytesOnly100MB", Zeros(kHundredMegabytes), [](int) { return 0x00; }},
        ColourCase{"TabsOnly", Bytes(std::string(4000, '\t')), [](int) { return 0x09; }},
        // Blinking and invisible cells among them.
        ColourCase{"Noise", Bytes(Noise(true).substr(0, 4096)), NoiseAttribute}),
    [](const auto& test) { return std::string(test.param.name); });

// A COMM line that replaces the directory of every earlier one: after a
// body that the reader gets through, the script names it.
const std::string kLastCommLine = "\r\nCOMM" + std::string(24, ' ') + "D:\\LAST\r\n";
const std::string kQuitToLast = "ECHO OFF\r\nCLS\r\nD:\r\nCD\\LAST\r\n";
// A configuration loaded as empty: the drive line stays empty.
const std::string kQuitWithNoDirectory(kNoticeScript);

struct ConfigurationCase {
  const char* name;
  FileMaker make;
  std::string script;  // after Q
};

void PrintTo(const ConfigurationCase& configuration, std::ostream* out) {
  *out << configuration.name;
}

class ConfigurationFileTest : public VortelinTest,
                              public ::testing::WithParamInterface<ConfigurationCase> {};

// Every one of these opens, so the menu comes up (in the colour file's
// colours); what was read shows in the script that Q writes.
TEST_P(ConfigurationFileTest, IsReadAsFarAsItGoesAndTheMenuWorks) {
  const ConfigurationCase& configuration = GetParam();
  fs::remove(dir_.path() / "VORTELIN.CFG");
  configuration.make(dir_.path() / "VORTELIN.CFG");

  PtySession& session = StartAtMenu();
  EXPECT_EQ(ScreenDifferences(session, MenuCell), "");
  session.Type("Q");
  EXPECT_EQ(session.WaitExit(), 0);
  EXPECT_EQ(WrittenScript(), configuration.script);
  EXPECT_EQ(dir_.Listing(), "VESK.BAT VORTELIN.CFG VORTELIN.SCR");
}

INSTANTIATE_TEST_SUITE_P(
    Contents, ConfigurationFileTest,
    ::testing::Values(
        // Each line feed ends an empty line; the COMM line comes after them.
        ConfigurationCase{"LineFeedsOnly", Bytes(std::string(4000, '\n'), kLastCommLine), kQuitToLast},
        // Records of 80 bytes of value 0, each taken literally after a 0.
        ConfigurationCase{"ZeroBytesOnlyBig",
                          Zeros(kBigConfigurationMegabytes * kMegabyte, kLastCommLine), kQuitToLast},
        // Records of 80 spaces.
        ConfigurationCase{"TabsOnly", Bytes(std::string(4001, '\t'), kLastCommLine), kQuitToLast},
        // The first Ctrl-Z ends the file: the COMM line is never reached.
        ConfigurationCase{"NoiseUpToItsCtrlZ", Bytes(Noise(true).substr(0, 65536), kLastCommLine),
                          kQuitWithNoDirectory},
        // A megabyte of it, read to the end.
        ConfigurationCase{"NoiseWithoutCtrlZ", Bytes(Noise(false), kLastCommLine), kQuitToLast},
        // Real lines; the last COMM line wins.
        ConfigurationCase{"LinesBig",
                          Repeated(ConfigurationBlock(), kBigConfigurationMegabytes, kLastCommLine),
                          kQuitToLast}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace vortelin::testing

namespace vortelin::testing {
namespace {

// The old script's permission bits that cannot be given to the new one:
// the script is in place, and a warning on a row of its own says so.
TEST_F(VortelinTest, ScriptPermissionsNotKeptAreWarnedAbout) {
  dir_.Write("VESK.BAT", kEarlierScript);
  fs::permissions(dir_.path() / "VESK.BAT", fs::perms(0640));
  PtySession& session = StartAtMenu(WithFailingCalls(
      {{"VORTELIN_FAIL_CALL", "fchmod"}, {"VORTELIN_FAIL_ERRNO", std::to_string(EPERM)}}, PtyOptions::Rows(27)));
  session.Type("Q");
  EXPECT_EQ(session.WaitExit(), 0);
  // Longer than a row, it runs on into the next, and its line end moves
  // the screen up by one.
  std::string shown = session.RowText(25) + session.RowText(26);
  shown.erase(shown.find_last_not_of(' ') + 1);
  EXPECT_EQ(shown, "vortelin: warning: VESK.BAT does not keep the old file's permissions: Operation not permitted");
  EXPECT_EQ(WrittenScript(), Script({}));
}

}  // namespace
}  // namespace vortelin::testing
