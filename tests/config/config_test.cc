/*
 * Checks how VORTELIN.CFG is read into a ConfigTable and how such a table becomes the fixed-width
 * command lines. The loader tests write bytes to a scratch folder, or serve them from a disk that
 * fails, and pass them through a TextLineFile to LoadConfig. The command-line tests fill a table
 * directly with Entry and Store and touch no file. Column positions carry the meaning on both
 * sides, so many expected values are padded by count.
 */
#include <gtest/gtest.h>

#include <cerrno>

#include <string>
#include <type_traits>

#include "config/command_lines.hh"
#include "config/config_loader.hh"
#include "support/config_lines.hh"
#include "support/scripted.hh"
#include "platform/host/host_file_system.hh"
#include "support/temp_dir.hh"

namespace vortelin {
namespace {

using testing::ConfigLine;
using testing::TempDir;
using namespace std::string_literals;

// The folder, the file system and the reader all end with this call, so a test sees just what the
// returned ConfigLoad itself holds.
ConfigLoad Load(std::string_view bytes) {
  TempDir dir;
  dir.Write("VORTELIN.CFG", bytes);
  testing::TestInterrupts interrupts;
  CheckPoints check_points(interrupts);
  HostFileSystem files(dir.directory());
  TextLineFile file(files);
  return LoadConfig(file, check_points);
}

// Returns a string of its own, so the result does not depend on how long `load` lives. A keyword
// that was not found gives "".
std::string Value(const ConfigLoad& load, Keyword keyword) {
  return std::string(load.table.Value(keyword).Trimmed());
}

// Values sit in columns 29 to 55. In the column 27 case 4 + 22 characters come first, so "C:"
// falls in columns 27 and 28 and the value starts at the backslash. In the EDIT case 27 letters
// fill columns 29 to 55 and TAIL starts in 56.
TEST(ConfigLoader, KeywordsInColumnsOneToFour) {
  const struct {
    const char* name;
    // A std::string, not a C string: some cases hold a 0 byte, and their literals need the s
    // suffix to keep what follows it.
    std::string file;
    Keyword keyword;
    // Tab stops are 8 columns apart: SPEC and three tabs end at column 24, and four spaces more
    // put "sp" in column 29. A fourth tab ends at column 32, so the value keeps four leading
    // spaces; trimming takes only those at the end.
    std::string value;
  } cases[] = {
      {"value in column 29", ConfigLine("COMM", "C:\\NIXAR"), Keyword::kComm, "C:\\NIXAR"},
      {"lower-case keyword ignored", ConfigLine("comm", "C:\\NIXAR"), Keyword::kComm, ""},
      {"keyword after a space ignored", " " + ConfigLine("COMM", "C:\\NIXAR"), Keyword::kComm, ""},
      {"COMMENT is a COMM line", ConfigLine("COMMENT", "X:\\Y"), Keyword::kComm, "X:\\Y"},
      {"value from column 27", "COMM" + std::string(22, ' ') + "C:\\NIXAR\r\n", Keyword::kComm,
       "\\NIXAR"},
      {"last line wins", ConfigLine("PORT", "1") + ConfigLine("PORT", "2"), Keyword::kPort, "2"},
      {"columns past 55 ignored", ConfigLine("EDIT", std::string(27, 'e') + "TAIL"), Keyword::kEdit,
       std::string(27, 'e')},
      {"last line without a line end taken", ConfigLine("PORT", "1") + "PORT" + std::string(24, ' ') + "2",
       Keyword::kPort, "2"},
      {"text before Ctrl-Z taken", "SPEC" + std::string(24, ' ') + "x\x1a" "SPEC" + std::string(24, ' ') + "y\r\n",
       Keyword::kSpec, "x"},
      {"tabs reach column 29", "SPEC\t\t\t    sp\r\n", Keyword::kSpec, "sp"},
      {"four tabs reach column 33", "SPEC\t\t\t\tsp\r\n", Keyword::kSpec, "    sp"},
      {"0 byte as last byte: the record still counts", "LIST" + std::string(24, ' ') + "ls\0"s,
       Keyword::kList, "ls"},
      {"LF-only lines", "PORT" + std::string(24, ' ') + "3\nZMOD" + std::string(24, ' ') + "gsz\n",
       Keyword::kZmod, "gsz"},
      {"an LF after a 0 byte is part of the line", "PORT" + std::string(24, ' ') + "3\0\nZMOD\n"s,
       Keyword::kPort, "3\nZMOD"},
  };
  for (const auto& c : cases) {
    const ConfigLoad load = Load(c.file);
    // Without this, a file that was never read would pass the cases that expect "".
    EXPECT_TRUE(load.opened) << c.name;
    EXPECT_EQ(Value(load, c.keyword), c.value) << c.name;
  }
}

TEST(ConfigLoader, EntryHoldsColumnsOneTo55) {
  const ConfigLoad load = Load(ConfigLine("DOWN", "d:\\in", "download"));
  // 13 characters, 15 spaces, 5 characters and 22 spaces make 55: the text between keyword and
  // value is kept too.
  EXPECT_EQ(load.table.Entry(Keyword::kDown).View(),
            ("DOWN download" + std::string(15, ' ') + "d:\\in" + std::string(22, ' ')));
}

TEST(ConfigLoader, LongLineContinuesAsNextRecord) {
  // Columns 81 on of a long UPLO line begin with a keyword: they count too.
  std::string line = ConfigLine("UPLO", "up");
  // Takes off the CR LF, so that the padding and the second record stay on the same line.
  line.resize(line.size() - 2);
  line.resize(80, ' ');
  // The first 29 characters are PORT, padded to column 28, and the 7. They land in columns 81 to
  // 109 of the line, which are columns 1 to 29 of the next record.
  line += ConfigLine("PORT", "7").substr(0, 28 + 1) + "\r\n";
  const ConfigLoad load = Load(line);
  EXPECT_EQ(Value(load, Keyword::kUplo), "up");
  EXPECT_EQ(Value(load, Keyword::kPort), "7");
}

TEST(ConfigLoader, MissingAndUnreadableFiles) {
  TempDir dir;
  testing::TestInterrupts interrupts;
  CheckPoints check_points(interrupts);
  HostFileSystem files(dir.directory());
  TextLineFile file(files);
  ConfigLoad load = LoadConfig(file, check_points);
  EXPECT_FALSE(load.opened);
  EXPECT_EQ(load.table, ConfigTable{});

  // On POSIX a folder can be opened for reading and fails only when read, so this is a different
  // case from a missing name. The same TextLineFile is used again after the failed load.
  std::filesystem::create_directory(dir.path() / "VORTELIN.CFG");
  load = LoadConfig(file, check_points);
  EXPECT_FALSE(load.opened) << "a folder is not opened as a file";
  EXPECT_EQ(load.table, ConfigTable{});

  EXPECT_EQ(Load("").table, ConfigTable{});
}

// A disk that gives the first bytes of the file and then fails to read.
class FailingDisk final : public FileSystem, public InputFile {
 public:
  explicit FailingDisk(std::string bytes) : bytes_(std::move(bytes)) {}
  OpenedInput OpenInput(std::string_view) override {
    // Each open starts again from the first byte.
    given_ = false;
    // The disk is its own open file, so it must outlive the reader; Close has nothing to release.
    return {this, {}};
  }
  OpenedOutput OpenReplacement(std::string_view) override { return {nullptr, {EACCES}}; }
  // Gives all bytes in one span into bytes_, then empty spans. With no bytes the first span is
  // already empty, and only error() tells that from a normal end of file.
  std::span<const std::uint8_t> ReadSome() override {
    if (given_) return {};
    given_ = true;
    return {reinterpret_cast<const std::uint8_t*>(bytes_.data()), bytes_.size()};
  }
  // Reports EIO as soon as the bytes are handed out, before the first empty span after them.
  FileError error() const override { return given_ ? FileError{EIO} : FileError{}; }
  void Close() override {}

 private:
  std::string bytes_;
  bool given_ = false;
};

TEST(ConfigLoader, AFailedReadIsNoConfiguration) {
  // Whole lines come before the failure: they are not the whole file.
  for (const std::string& bytes : {""s, ConfigLine("EDIT", "edit") + "PORT"}) {
    FailingDisk disk(bytes);
    testing::TestInterrupts interrupts;
    CheckPoints check_points(interrupts);
    TextLineFile file(disk);
    const ConfigLoad load = LoadConfig(file, check_points);
    // The open itself worked, so `opened` alone does not tell a whole file from a broken one;
    // read_error does.
    EXPECT_TRUE(load.opened) << bytes;
    EXPECT_EQ(load.read_error, FileError{EIO}) << bytes;
  }
}

// Only the first 55 columns count as the name, and the 9 characters of the suffix overwrite what
// is there. With 65 x's it takes columns 56 to 64, and the x in column 65 stays. A blank field
// stays blank.
TEST(AppendListName, FollowsTheLastCharacter) {
  const struct {
    std::string field;
    std::string expected;
  } cases[] = {
      {"C:\\NIXAR", "C:\\NIXAR/FILES.UP"},
      {"a b  ", "a b/FILES.UP"},
      {std::string(55, 'x'), std::string(55, 'x') + "/FILES.UP"},
      {std::string(60, 'x'), std::string(55, 'x') + "/FILES.UP"},
      {std::string(65, 'x'), std::string(55, 'x') + "/FILES.UP" + "x"},
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AppendListName(WorkField(c.field)).Trimmed(), c.expected) << c.field;
  }
}

ConfigEntry Entry(Keyword keyword, std::string_view value) {
  // The enumerator's value is the index of its name, so Keyword and kKeywordNames must keep the
  // same order.
  const std::string line = ConfigLine(kKeywordNames[static_cast<std::size_t>(keyword)], value);
  return ConfigEntry(line.substr(0, line.size() - 2));
}

// Each line's width, which its field type fixes.
template <auto member>
constexpr std::size_t Width() {
  // decltype of this member access is an rvalue reference, which has no kWidth; the reference must
  // come off first.
  return std::remove_cvref_t<decltype(CommandLines{}.*member)>::kWidth;
}
static_assert(Width<&CommandLines::editor_line>() == 8);
static_assert(Width<&CommandLines::list_line>() == 8);
static_assert(Width<&CommandLines::special_line>() == 8);
static_assert(Width<&CommandLines::tag_change_dir_line>() == 27);
static_assert(Width<&CommandLines::tag_run_line>() == 50);
static_assert(Width<&CommandLines::tag_return_line>() == 30);
static_assert(Width<&CommandLines::upload_puma_line>() == 50);
static_assert(Width<&CommandLines::upload_ymodem_line>() == 61);
static_assert(Width<&CommandLines::upload_zmodem_line>() == 61);
static_assert(Width<&CommandLines::download_puma_line>() == 65);
static_assert(Width<&CommandLines::download_ymodem_line>() == 55);
static_assert(Width<&CommandLines::download_zmodem_line>() == 55);

TEST(CommandLines, ColumnLayouts) {
  ConfigTable table;
  const auto set = [&](Keyword k, std::string_view v) { table.Store(k, Entry(k, v)); };
  set(Keyword::kComm, "C:\\NIXAR");
  set(Keyword::kPort, "1");
  set(Keyword::kZmod, "gsz");
  set(Keyword::kDown, "c:\\phone-d\\");
  set(Keyword::kUplo, "phone-u");
  set(Keyword::kEdit, "editor123");
  set(Keyword::kList, "list");
  set(Keyword::kSpec, "extra");
  // `c` and the views in the cases point into `built`, which must live through the loop.
  const BuiltCommands built = BuildCommandLines(table);
  const CommandLines& c = built.lines;
  EXPECT_EQ(built.comm_directory.Trimmed(), "C:\\NIXAR");
  // The editor's name is cut to its 8 columns. The lists after @ take the directory with forward
  // slashes, while tag_run_line keeps the backslash; tag_return_line drops the drive.
  const struct {
    std::string_view field;
    std::string expected;
  } cases[] = {
      {c.editor_line.View(), "editor12"},
      {c.list_line.View(), "list"},
      {c.special_line.View(), "extra"},
      {c.tag_change_dir_line.View(), "cd\\phone-u"},
      {c.tag_run_line.View(), "nixarpns C:\\NIXAR/FILES.UP"},
      {c.tag_return_line.View(), "cd\\NIXAR"},
      {c.upload_puma_line.View(), "MPT hs p1 s @C:/NIXAR/FILES.UP"},
      {c.upload_ymodem_line.View(), "gsz port 1 sb ha both -r @C:/NIXAR/FILES.UP"},
      {c.upload_zmodem_line.View(), "gsz port 1 sz ha both -r @C:/NIXAR/FILES.UP"},
      {c.download_puma_line.View(), "MPT hs p1 r c:\\phone-d\\"},
      {c.download_ymodem_line.View(), "gsz port 1 ha both rb -r -g c:\\phone-d\\"},
      {c.download_zmodem_line.View(), "gsz port 1 ha both rz -rr c:\\phone-d\\"},
  };
  for (const auto& k : cases) {
    EXPECT_EQ(k.field.substr(0, k.expected.size()), k.expected);
    // The rest of the field must be blank, which the comparison of the first characters alone
    // would not show.
    EXPECT_EQ(k.field.find_last_not_of(' ') + 1, k.expected.size()) << k.expected;
  }
}

// Fixed words keep their columns: an absent ZMOD leaves three blanks and the space after it before
// "port". The suffix instead follows the last character, so it closes up to "nixarpns".
TEST(CommandLines, MissingValuesAreSpaces) {
  const BuiltCommands built = BuildCommandLines(ConfigTable{});
  const CommandLines& c = built.lines;
  EXPECT_EQ(built.comm_directory, CommDirectory{});
  EXPECT_EQ(c.tag_run_line.Trimmed(), "nixarpns/FILES.UP");
  EXPECT_EQ(c.upload_puma_line.Trimmed(), "MPT hs p  s @/FILES.UP");
  EXPECT_EQ(c.tag_return_line.Trimmed(), "cd\\");
  EXPECT_EQ(c.upload_ymodem_line.Trimmed(), "    port   sb ha both -r @/FILES.UP");
  EXPECT_EQ(c.editor_line.Trimmed(), "");
}

TEST(CommandLines, FullWidthCommDirectory) {
  ConfigTable table;
  const std::string comm = "C:\\" + std::string(23, 'd') + "Z";  // 27 characters
  table.Store(Keyword::kComm, Entry(Keyword::kComm, comm));
  table.Store(Keyword::kPort, Entry(Keyword::kPort, "2"));
  const CommandLines c = BuildCommandLines(table).lines;
  // The suffix starts in column 54 of the 61-column lines: only /FILES.U fits.
  EXPECT_EQ(c.upload_zmodem_line.View().substr(52), "Z/FILES.U");
  // 13 + 27 + 9 = 49 characters, so the whole suffix fits in the 50 columns.
  EXPECT_EQ(c.upload_puma_line.Trimmed(), "MPT hs p2 s @C:/" + std::string(23, 'd') + "Z/FILES.UP");
  EXPECT_EQ(c.tag_run_line.Trimmed(), "nixarpns " + comm + "/FILES.UP");
  EXPECT_EQ(c.tag_return_line.Trimmed(), "cd\\" + comm.substr(3));
}

}  // namespace
}  // namespace vortelin
