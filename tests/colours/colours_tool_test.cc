/*
 * Runs the colours tool in-process through RunColoursTool and checks its exit status, its exact
 * messages and the bytes it leaves on disk. A test fills a temporary directory, calls Tool() or,
 * where a screen may be shown, Preview(), and then reads the results back from the ToolRun and the
 * directory. RowPicture() and RowBytes() are a matched pair, the picture text and the colour file
 * it must build to, so a change to one needs the same change in the other. BuildOutputTest repeats
 * one build over the table kOutputCases, where a function in each entry first puts something, or
 * nothing, at OUT. The last test leaves the command line aside and drives ShowUntilKey with a
 * scripted keyboard and a recording display.
 */
#include "colours/colours_tool.hh"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "colours/colour_picture.hh"
#include "support/config_lines.hh"
#include "support/file_kinds.hh"
#include "support/scripted.hh"
#include "support/temp_dir.hh"

namespace vortelin {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

// The tests expect status 0 for success, 1 for a file or picture that cannot be used, and 2 for a
// wrong command line.
struct ToolRun {
  int status;
  std::string out;
  std::string err;
};

// Passes no preview callback, so it serves the commands that show no screen. File names in `args`
// are relative to `dir`, and "0.1.0" is the version that the --version check expects back.
ToolRun Tool(const TempDir& dir, std::vector<std::string> args) {
  std::ostringstream out, err;
  const int status = RunColoursTool(args, out, err, dir.directory(), "0.1.0");
  return {status, out.str(), err.str()};
}

// A preview that keeps the screens it was given and ends with `status`.
struct PreviewRun {
  ToolRun run;
  // Stays empty when the tool gives up before it shows anything, which the failure tests check.
  std::vector<TextScreen> shown;
};

// `status` is what the callback reports to the tool, while run.status is what the tool then
// returns. Keeping the two apart lets a test check that the first is handed on as the second.
PreviewRun Preview(const TempDir& dir, std::vector<std::string> args, int status = kToolOk) {
  std::ostringstream out, err;
  PreviewRun result;
  // Captures locals by reference, so it may be called only while RunColoursTool below is running.
  // The screen is copied, because the reference need not outlive the call.
  const ScreenPreview preview = [&](const TextScreen& screen) {
    result.shown.push_back(screen);
    return status;
  };
  const int exit = RunColoursTool(args, out, err, dir.directory(), "0.1.0", preview);
  result.run = {exit, out.str(), err.str()};
  return result;
}

// A picture that colours row r in attribute r.
std::string RowPicture() {
  std::string text;
  // The grid: 25 lines of 80 equal letters, from A in row 1 to Y in row 25. With its line end each
  // line takes 81 bytes, a stride that FaultsWriteNothing counts on.
  for (int row = 1; row <= 25; ++row)
    text += std::string(80, static_cast<char>('A' + row - 1)) + "\n";
  // The legend: one line for each letter, worded by DescribeAttribute so that the picture follows
  // the wording of the code under test. A gets attribute 1 and Y gets 25.
  for (int row = 1; row <= 25; ++row) {
    text += std::string(1, static_cast<char>('A' + row - 1)) + " = " +
            DescribeAttribute(static_cast<std::uint8_t>(row)) + "\n";
  }
  return text;
}

// Gives 25 * 80 = 2000 bytes with no line ends: 80 bytes of value 1, then 80 of value 2, up to 80
// of value 25.
std::string RowBytes() {
  std::string bytes;
  for (int row = 1; row <= 25; ++row) bytes += std::string(80, static_cast<char>(row));
  return bytes;
}

TEST(ColoursTool, BuildWritesTheColourFile) {
  TempDir dir;
  dir.Write("menu.pic", RowPicture());
  const ToolRun run = Tool(dir, {"build", "menu.pic"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(dir.Read("VORTELIN.SCR"), RowBytes()) << "VORTELIN.SCR by default";

  std::filesystem::create_directory(dir.path() / "sub");
  EXPECT_EQ(Tool(dir, {"build", "menu.pic", "sub/OTHER.SCR"}).status, 0);
  EXPECT_EQ(dir.Read("sub/OTHER.SCR"), RowBytes());
  // The list has sub but not sub/OTHER.SCR, so it covers the top level of the directory only.
  EXPECT_EQ(dir.Listing(), "VORTELIN.SCR menu.pic sub") << "no temporary file left behind";
}

TEST(ColoursTool, FaultsWriteNothing) {
  TempDir dir;
  std::string picture = RowPicture();
  // Five lines of 81 bytes come before row 6, so offset 5 * 81 + 40 = 445 is its column 41. The
  // row closes up to 79 letters, and the message therefore points to column 80, where the grid
  // line ends too soon, and not to the place of the cut.
  picture.erase(5 * 81 + 40, 1);  // row 6 loses a cell
  dir.Write("bad.pic", picture);
  // Stands in the default output place, so that a failed build that touched it would show in the
  // checks below.
  dir.Write("VORTELIN.SCR", "previous");

  ToolRun run = Tool(dir, {"build", "bad.pic"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "vortelin-colours: bad.pic:6:80: grid row 6 has only 79 of its 80 cells\n");
  EXPECT_EQ(dir.Read("VORTELIN.SCR"), "previous");

  run = Tool(dir, {"build", "missing.pic"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "vortelin-colours: cannot read missing.pic: No such file or directory\n");

  dir.Write("good.pic", RowPicture());
  // The picture is good here; only the output's folder is missing. The listing below shows that
  // the tool does not create it.
  run = Tool(dir, {"build", "good.pic", "nowhere/VORTELIN.SCR"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "vortelin-colours: cannot write nowhere/VORTELIN.SCR: No such file or directory\n");
  EXPECT_EQ(dir.Listing(), "VORTELIN.SCR bad.pic good.pic");
  EXPECT_EQ(dir.Read("VORTELIN.SCR"), "previous");
}

TEST(ColoursTool, TextThenBuildGivesTheSameBytes) {
  TempDir dir;
  std::string bytes;
  // Counts down from 255 to 0 and starts again at cell 256. The 2000 cells hold each of the 256
  // byte values at least seven times, so every attribute has to survive the way through text and
  // back.
  for (int cell = 0; cell < 2000; ++cell) bytes += static_cast<char>(255 - cell % 256);
  dir.Write("VORTELIN.SCR", bytes);
  const ToolRun text = Tool(dir, {"text"});
  ASSERT_EQ(text.status, 0) << text.err;
  EXPECT_TRUE(text.out.starts_with("# Colours of VORTELIN.SCR as a picture:")) << text.out;
  // The output goes to build unedited, so build must also accept the # lines that text writes.
  dir.Write("all.pic", text.out);
  ASSERT_EQ(Tool(dir, {"build", "all.pic", "AGAIN.SCR"}).status, 0);
  EXPECT_EQ(dir.Read("AGAIN.SCR"), bytes);
}

TEST(ColoursTool, TextOfShortAndLongFiles) {
  TempDir dir;
  // 1000 bytes are 12 full rows of 80 (960) and 40 cells more, which is why the note names row 13,
  // column 41 as the first cell without a byte.
  dir.Write("short.scr", std::string(1000, '\x1E'));
  ToolRun run = Tool(dir, {"text", "short.scr"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find(
                "# The file holds only 1000 bytes. vortelin shows the cells after them, "
                "from row 13 column 41,\n# in 0x20, black on green, and so does this picture.\n"),
            std::string::npos)
      << run.out;
  dir.Write("short.pic", run.out);
  ASSERT_EQ(Tool(dir, {"build", "short.pic", "full.scr"}).status, 0);
  // The built file has all 2000 bytes: the cells that the short file lacked are now written out as
  // 0x20.
  EXPECT_EQ(dir.Read("full.scr"), std::string(1000, '\x1E') + std::string(1000, '\x20'));

  // The 100 bytes after the first 2000 have a colour of their own, white on red. If they were
  // read, that colour would appear in the text, and the search below looks for it.
  dir.Write("long.scr", std::string(2000, '\x17') + std::string(100, '\x4F'));
  run = Tool(dir, {"text", "long.scr"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("# The file holds 2100 bytes; vortelin reads the first 2000"),
            std::string::npos);
  EXPECT_EQ(run.out.find("white on red"), std::string::npos);

  // An empty file is not filled up with 0x20 as a short one is; it is refused, with nothing on
  // standard output.
  dir.Write("empty.scr", "");
  run = Tool(dir, {"text", "empty.scr"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(
      run.err,
      "vortelin-colours: empty.scr is empty; vortelin shows its missing-file notice for it\n");

  // With no name given the tool looks for VORTELIN.SCR, which this test has not written.
  run = Tool(dir, {"text"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "vortelin-colours: cannot read VORTELIN.SCR: No such file or directory\n");
}

TEST(ColoursTool, CommandLine) {
  TempDir dir;
  // In turn: no command, an unknown command, build without its picture, build with a name too
  // many, text with a name too many, and an unknown option.
  const std::vector<std::vector<std::string>> usage_errors = {
      {}, {"paint"}, {"build"}, {"build", "a", "b", "c"}, {"text", "a", "b"}, {"text", "-x"},
  };
  for (const auto& args : usage_errors) {
    const ToolRun run = Tool(dir, args);
    EXPECT_EQ(run.status, 2) << ::testing::PrintToString(args);
    EXPECT_TRUE(run.err.starts_with("vortelin-colours: ")) << run.err;
    EXPECT_NE(run.err.find("usage: vortelin-colours build PICTURE [VORTELIN.SCR]"),
              std::string::npos);
    EXPECT_EQ(run.out, "");
  }
  ToolRun run = Tool(dir, {"--version"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out,
            "vortelin-colours 0.1.0\n"
            "Copyright 2026 the vortelin developers\n"
            "MIT licence: free to use, copy, change and share; see LICENSE.\n");
  // build without a picture is a usage error above, but --help is answered first and gives status
  // 0.
  run = Tool(dir, {"build", "--help"});
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.out.find("LETTER = FOREGROUND on BACKGROUND [blink]"), std::string::npos);
  EXPECT_NE(run.out.find("vortelin-colours preview [VORTELIN.SCR]"), std::string::npos);
  EXPECT_EQ(run.err, "");

  dir.Write("-odd.pic", RowPicture());
  EXPECT_EQ(Tool(dir, {"build", "--", "-odd.pic"}).status, 0) << "-- ends the options";
  EXPECT_EQ(dir.Listing(), "-odd.pic VORTELIN.SCR");
}

TEST(ColoursTool, PreviewShowsWhatVortelinShowsAtItsMenu) {
  TempDir dir;
  std::string bytes;
  // Since 7 and 256 share no factor, the values run through all 256 bytes before they repeat, and
  // neighbouring cells always differ. Colours shifted by a cell would make the screens unequal.
  for (int cell = 0; cell < 2000; ++cell) bytes += static_cast<char>(cell * 7 % 256);
  dir.Write("VORTELIN.SCR", bytes);
  dir.Write("VORTELIN.CFG", testing::StandardConfig());
  // Quit changes nothing on the screen: the last frame is the menu's wait.
  const testing::Outcome menu = testing::RunWith(dir, "Q");
  ASSERT_EQ(menu.result.exit_status, 0);

  PreviewRun preview = Preview(dir, {"preview"});
  EXPECT_EQ(preview.run.status, 0) << preview.run.err;
  EXPECT_EQ(preview.run.out + preview.run.err, "");
  ASSERT_EQ(preview.shown.size(), 1u);
  EXPECT_TRUE(preview.shown[0] == menu.screen);

  // A short file as vortelin reads it: 0x20 after its last byte. The
  // preview's own status is the tool's.
  dir.Write("short.scr", std::string(1000, '\x1E'));
  // Preview() hands the tool kToolInterrupted as the callback's result, and the tool must return
  // it unchanged.
  preview = Preview(dir, {"preview", "short.scr"}, kToolInterrupted);
  EXPECT_EQ(preview.run.status, kToolInterrupted);
  ASSERT_EQ(preview.shown.size(), 1u);
  const TextScreen& shown = preview.shown[0];
  // Cells count from 0, row by row: 999 takes the last byte of the file and 1000 is the first one
  // filled in. Cell 1999 would be 0x20 by the same rule, but the screen has 0x00 there.
  EXPECT_EQ(shown.Cell(999).attribute.value, 0x1E);
  EXPECT_EQ(shown.Cell(1000).attribute.value, 0x20);
  EXPECT_EQ(shown.Cell(1999).attribute.value, 0x00) << "the parked cell";
  EXPECT_EQ(testing::RowText(shown, 22, 77, 80), "Quit");
  EXPECT_TRUE(shown.CursorHidden());
}

TEST(ColoursTool, PreviewOfAFileThatCannotBeReadShowsNothing) {
  TempDir dir;
  dir.Write("empty.scr", "");
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"preview"}, "vortelin-colours: cannot read VORTELIN.SCR: No such file or directory\n"},
      {{"preview", "empty.scr"},
       "vortelin-colours: empty.scr is empty; vortelin shows its missing-file notice for it\n"},
  };
  for (const auto& [args, message] : cases) {
    // The callback would return kToolOk if it were called, so the status 1 expected here has to
    // come from the tool's own reading of the file.
    const PreviewRun preview = Preview(dir, args);
    EXPECT_EQ(preview.run.status, 1);
    EXPECT_EQ(preview.run.err, message);
    EXPECT_TRUE(preview.shown.empty());
  }
  const PreviewRun preview = Preview(dir, {"preview", "a", "b"});
  EXPECT_EQ(preview.run.status, 2);
  EXPECT_TRUE(preview.run.err.starts_with("vortelin-colours: too many arguments for preview\n"))
      << preview.run.err;
  EXPECT_TRUE(preview.shown.empty());
}

#ifndef _WIN32
// The tool reads only regular files, as vortelin does: a FIFO would hold
// it up for ever, a device might never end.
TEST(ColoursTool, ReadsOnlyRegularFiles) {
  for (const testing::FileKind& kind : testing::NonRegularKinds()) {
    // A new directory for each kind, since they all use the name "odd".
    TempDir dir;
    // Leaves out only the kind that cannot be made here; a GTEST_SKIP would end the test for the
    // remaining kinds too.
    if (!kind.make(dir.path() / "odd")) {
      std::cout << "no " << kind.name << " here: device nodes can be made only as root\n";
      continue;
    }
    const std::string message =
        "vortelin-colours: cannot read odd: " +
        std::string(kind.folder ? "Is a directory" : "not a regular file") + "\n";
    // All three commands go through Preview(), although only one shows a screen, so that the same
    // checks fit each of them.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"text", "odd"}, {"preview", "odd"}, {"build", "odd", "OUT.SCR"}}) {
      const PreviewRun run = Preview(dir, args);
      EXPECT_EQ(run.run.status, 1) << kind.name << " " << args[0];
      EXPECT_EQ(run.run.err, message) << kind.name << " " << args[0];
      EXPECT_EQ(run.run.out, "");
      EXPECT_TRUE(run.shown.empty());
    }
    // build must fail on its input before it creates its output.
    EXPECT_FALSE(dir.Exists("OUT.SCR"));
  }
}
#endif

// Bytes this process has read with read(2) so far (Linux only: under
// Wine the file is there too, but counts Wine's own reads).
std::optional<std::uint64_t> BytesRead() {
#ifdef _WIN32
  return std::nullopt;
#endif
  std::ifstream io("/proc/self/io");
  // The file consists of pairs such as "rchar: 1234". Reading by words leaves the colon on the
  // key, so the comparison includes it. If the file cannot be opened, the loop does not run and
  // the result is empty.
  for (std::string key; io >> key;) {
    std::uint64_t value = 0;
    io >> value;
    if (key == "rchar:") return value;
  }
  return std::nullopt;
}

// A colour file far larger than its 2000 bytes is not read beyond them,
// however big it is: the size for the picture's note is the file's own.
TEST(ColoursTool, TextAndPreviewReadNoMoreThanTheColours) {
  TempDir dir;
  constexpr std::uint64_t kSize = std::uint64_t{64} << 20;
  dir.Write("big.scr", std::string(2000, '\x1E'));
  // Grows the file to 64 * 1048576 = 67108864 bytes, the number expected in the note. The added
  // part reads as zeros, and the test need not write it.
  std::filesystem::resize_file(dir.path() / "big.scr", kSize);
  // The calls below use the result without looking whether it is there, so this check has to come
  // before them.
  if (!BytesRead()) GTEST_SKIP() << "no /proc/self/io to count the bytes read";

  for (const std::string command : {"text", "preview"}) {
    // Nothing else that reads much may come between the two counts, as they cover the whole
    // process and not just the tool.
    const std::uint64_t before = *BytesRead();
    const PreviewRun run = Preview(dir, {command, "big.scr"});
    const std::uint64_t read = *BytesRead() - before;
    EXPECT_EQ(run.run.status, 0) << run.run.err;
    // The 2000 bytes and the first reading of /proc/self/io.
    EXPECT_LT(read, 4096u) << command;
    if (command == "text") {
      EXPECT_NE(run.run.out.find("# The file holds 67108864 bytes; vortelin reads the first 2000"),
                std::string::npos);
    } else {
      ASSERT_EQ(run.shown.size(), 1u);
      // Looks at cell 1998 because the last one, 1999, does not show the file's colour in a
      // preview.
      EXPECT_EQ(run.shown[0].Cell(1998).attribute.value, 0x1E);
    }
  }
}

// What build does with each kind of output: a regular file, or a name not
// there yet, is replaced whole; anything else but a folder is written
// straight through and stays what it is.
struct OutputCase {
  // Also the last part of the test's name, so it must be unique and made of letters and digits
  // only.
  const char* name;
  // Makes OUT in `dir`; false when that cannot be done here.
  std::function<bool(const TempDir& dir)> make;
  // The tool's expected exit status; `err` is its whole expected error output, empty on success.
  int status;
  std::string err;
  fs::file_type type;  // of OUT afterwards, the link itself for a link
  // What OUT reads as afterwards, through a link; nothing for a device or
  // a folder, which are not read.
  std::optional<std::string> written;
  // TARGET, where a link points; nothing where it is not read.
  std::optional<std::string> beside = "<missing>";
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// OutputCase. Without it a failure would print the bytes of the struct.
void PrintTo(const OutputCase& output, std::ostream* out) { *out << output.name; }

class BuildOutputTest : public ::testing::TestWithParam<OutputCase> {};

TEST_P(BuildOutputTest, ReplacesAFileAndWritesAnythingElseStraightThrough) {
  const OutputCase& output = GetParam();
  TempDir dir;
  dir.Write("menu.pic", RowPicture());
  if (!output.make(dir)) GTEST_SKIP() << "device nodes can be made only as root";
  // OUT, and where a link points, are the only names that may come.
  std::set<std::string> names = {"menu.pic"};
  // A successful build leaves OUT there even if it was absent before; after a failed one it is
  // there only if `make` put it there.
  if (output.status == 0 || dir.Exists("OUT")) names.insert("OUT");
  // "<missing>" is what Read gives for a file that is not there. For DanglingLink TARGET does not
  // exist yet at this point, but `beside` holds the colours, so the name is expected all the same.
  // An empty `beside` also differs from "<missing>" and adds the name.
  if (dir.Exists("TARGET") || output.beside != "<missing>") names.insert("TARGET");
  std::string listing;
  // The set sorts by byte value, capitals first, which gives "OUT TARGET menu.pic", the order
  // Listing uses.
  for (const std::string& name : names) listing += (listing.empty() ? "" : " ") + name;

  // A FIFO is read while the tool writes to it.
  std::string through_fifo;
  std::thread reader;
  // symlink_status looks at OUT itself and not through a link. The reader has to start before the
  // tool, because opening a FIFO for writing normally waits until someone opens it for reading; on
  // one thread, neither side would get further.
  if (fs::symlink_status(dir.path() / "OUT").type() == fs::file_type::fifo) {
    reader = std::thread([&] { through_fifo = dir.Read("OUT"); });
  }
  const ToolRun run = Tool(dir, {"build", "menu.pic", "OUT"});
  // The reader writes to through_fifo without a lock, so the string may be looked at only after
  // the join. A thread still joinable at its destruction would also end the program.
  if (reader.joinable()) reader.join();

  EXPECT_EQ(run.status, output.status);
  EXPECT_EQ(run.err, output.err);
  EXPECT_EQ(fs::symlink_status(dir.path() / "OUT").type(), output.type);
  // The bytes of a FIFO are gone once read, so the check uses what the thread received; opening
  // OUT again would wait for a new writer.
  if (output.type == fs::file_type::fifo) {
    EXPECT_EQ(through_fifo, output.written);
  } else if (output.written) {
    EXPECT_EQ(dir.Read("OUT"), *output.written);
  }
  // In the cases without a link this expects "<missing>", so the tool must not have created
  // TARGET.
  if (output.beside) {
    EXPECT_EQ(dir.Read("TARGET"), *output.beside);
  }
  EXPECT_EQ(dir.Listing(), listing) << "no temporary file left";
}

// Leaves OUT absent, for the case where build creates the file.
bool Nothing(const TempDir&) { return true; }
bool RegularFile(const TempDir& dir) {
  dir.Write("OUT", "previous colours");
  fs::permissions(dir.path() / "OUT", fs::perms(0640));
  return true;
}
// create_directory returns true only when it has made the folder, which is the result `make` has
// to give.
bool Folder(const TempDir& dir) { return fs::create_directory(dir.path() / "OUT"); }
#ifdef _WIN32
// attrib +r: kept, as vortelin keeps a read-only VESK.BAT.
bool ReadOnlyFile(const TempDir& dir) {
  dir.Write("OUT", "previous colours");
  fs::permissions(dir.path() / "OUT", fs::perms::owner_read);
  return true;
}
#else
bool Fifo(const TempDir& dir) {
  testing::MakeFifo(dir.path() / "OUT");
  return true;
}
bool NullDevice(const TempDir& dir) {
  return testing::MakeMemoryDevice(dir.path() / "OUT", testing::kNullDevice);
}
// OUT a link to what `make` puts at TARGET.
std::function<bool(const TempDir&)> LinkTo(std::function<bool(const fs::path&)> make) {
  // `make` is captured by copy, as the returned function runs long after LinkTo has returned.
  return [make](const TempDir& dir) {
    if (!make(dir.path() / "TARGET")) return false;
    // The link holds the bare name TARGET, which is resolved from the link's own folder and so
    // stays within the temporary directory. It is created even if `make` put nothing at TARGET,
    // which is how DanglingLink comes about.
    fs::create_symlink("TARGET", dir.path() / "OUT");
    return true;
  };
}
#endif

// Must stay above kOutputCases: objects of one source file are initialised in the order they are
// defined, and the table copies this string.
const std::string kRowBytes = RowBytes();

// The values follow the order of the members in OutputCase. An entry that ends before `beside`
// gets its default, "<missing>". For a link to a file, `written` is read through the link and
// `beside` directly from TARGET, and both must be the new colours.
const std::vector<OutputCase> kOutputCases = {
    OutputCase{"NotThereYet", Nothing, 0, "", fs::file_type::regular, kRowBytes},
    OutputCase{"RegularFile", RegularFile, 0, "", fs::file_type::regular, kRowBytes},
    OutputCase{"Folder", Folder, 1, "vortelin-colours: cannot write OUT: Is a directory\n",
               fs::file_type::directory, std::nullopt},
#ifdef _WIN32
    OutputCase{"ReadOnlyFile", ReadOnlyFile, 1,
               "vortelin-colours: cannot write OUT: Permission denied\n", fs::file_type::regular,
               "previous colours"},
#else
    // A device stays a device (root could once replace it).
    OutputCase{"NullDevice", NullDevice, 0, "", fs::file_type::character, std::nullopt},
    OutputCase{"Fifo", Fifo, 0, "", fs::file_type::fifo, kRowBytes},
    OutputCase{"LinkToNullDevice",
               LinkTo([](const fs::path& path) {
                 return testing::MakeMemoryDevice(path, testing::kNullDevice);
               }),
               0, "", fs::file_type::symlink, std::nullopt, std::nullopt},
    // Through a link as a shell's redirection writes: the file it points
    // to gets the colours, and the link stays.
    OutputCase{"LinkToRegularFile",
               LinkTo([](const fs::path& path) {
                 // The stream is a temporary that closes at the end of this statement, so the old
                 // content is in the file before the tool runs.
                 std::ofstream(path) << "previous colours";
                 return true;
               }),
               0, "", fs::file_type::symlink, kRowBytes, kRowBytes},
    OutputCase{"DanglingLink", LinkTo([](const fs::path&) { return true; }), 0, "",
               fs::file_type::symlink, kRowBytes, kRowBytes},
    OutputCase{"LinkToFolder",
               LinkTo([](const fs::path& path) { return fs::create_directory(path); }), 1,
               "vortelin-colours: cannot write OUT: Is a directory\n", fs::file_type::symlink,
               std::nullopt, std::nullopt},
#endif
};

// The names replace GoogleTest's running numbers, giving for instance
// Targets/BuildOutputTest.….../Folder.
INSTANTIATE_TEST_SUITE_P(
    Targets, BuildOutputTest, ::testing::ValuesIn(kOutputCases),
    [](const auto& test) { return std::string(test.param.name); });

#ifndef _WIN32
// Windows has no modes to keep.
TEST(ColoursTool, BuildKeepsTheModeOfTheFileItReplaces) {
  TempDir dir;
  dir.Write("menu.pic", RowPicture());
  dir.Write("OUT.SCR", "previous");
  // A new file commonly gets 0644, under a umask of 022. With 0640 a mode carried over can be told
  // from one newly given.
  fs::permissions(dir.path() / "OUT.SCR", fs::perms(0640));
  ASSERT_EQ(Tool(dir, {"build", "menu.pic", "OUT.SCR"}).status, 0);
  EXPECT_EQ(dir.Read("OUT.SCR"), RowBytes());
  EXPECT_EQ(fs::status(dir.path() / "OUT.SCR").permissions(), fs::perms(0640));
}
#endif

TEST(ColoursTool, BuildToMinusWritesStandardOutput) {
  TempDir dir;
  dir.Write("menu.pic", RowPicture());
  const ToolRun run = Tool(dir, {"build", "menu.pic", "-"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, RowBytes());
  // Shows that "-" was taken as standard output and not as the name of a file.
  EXPECT_EQ(dir.Listing(), "menu.pic");
}

TEST(ShowUntilKey, EndsAtAnyKeyAndReportsAnInterrupt) {
  TextScreen screen;
  screen.DisplayAt(ScreenPosition("0101"), "menu", TextAttribute{0x1E});
  // The keys the keyboard will deliver and the status that ShowUntilKey must return for them.
  struct Case {
    std::vector<testing::Key> keys;
    int status;
  };
  for (const auto& [keys, status] :
       {Case{{testing::Key::Char('x')}, kToolOk}, Case{{testing::Key::Scan(59)}, kToolOk},
        Case{{testing::Key::Interrupt()}, kToolInterrupted}}) {
    // Made anew for each case, so that the counts of frames and reads below start from zero.
    testing::TestInterrupts interrupts;
    testing::ScriptedKeyboard keyboard(interrupts, keys);
    testing::RecordingDisplay display;
    EXPECT_EQ(ShowUntilKey(keyboard, display, interrupts, screen), status);
    ASSERT_EQ(display.frames.size(), 1u);
    EXPECT_TRUE(display.Last() == screen);
    // One read is enough in every case, as the interrupt also arrives through the keyboard's
    // script.
    EXPECT_EQ(keyboard.reads(), 1);
  }
}

}  // namespace
}  // namespace vortelin
