#include "colours/colours_tool.hh"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "colours/colour_picture.hh"
#include "support/temp_dir.hh"

namespace vortelin {
namespace {

using testing::TempDir;

struct ToolRun {
  int status;
  std::string out;
  std::string err;
};

ToolRun Tool(const TempDir& dir, std::vector<std::string> args) {
  std::ostringstream out, err;
  const int status = RunColoursTool(args, out, err, dir.directory(), "0.1.0");
  return {status, out.str(), err.str()};
}

// A picture that colours row r in attribute r.
std::string RowPicture() {
  std::string text;
  for (int row = 1; row <= 25; ++row)
    text += std::string(80, static_cast<char>('A' + row - 1)) + "\n";
  for (int row = 1; row <= 25; ++row) {
    text += std::string(1, static_cast<char>('A' + row - 1)) + " = " +
            DescribeAttribute(static_cast<std::uint8_t>(row)) + "\n";
  }
  return text;
}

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
  EXPECT_EQ(dir.Listing(), "VORTELIN.SCR menu.pic sub") << "no temporary file left behind";
}

TEST(ColoursTool, FaultsWriteNothing) {
  TempDir dir;
  std::string picture = RowPicture();
  picture.erase(5 * 81 + 40, 1);  // row 6 loses a cell
  dir.Write("bad.pic", picture);
  dir.Write("VORTELIN.SCR", "previous");

  ToolRun run = Tool(dir, {"build", "bad.pic"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "vortelin-colours: bad.pic:6:80: grid row 6 has only 79 of its 80 cells\n");
  EXPECT_EQ(dir.Read("VORTELIN.SCR"), "previous");

  run = Tool(dir, {"build", "missing.pic"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "vortelin-colours: cannot read missing.pic: No such file or directory\n");

  dir.Write("good.pic", RowPicture());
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
  for (int cell = 0; cell < 2000; ++cell) bytes += static_cast<char>(255 - cell % 256);
  dir.Write("VORTELIN.SCR", bytes);
  const ToolRun text = Tool(dir, {"text"});
  ASSERT_EQ(text.status, 0) << text.err;
  EXPECT_TRUE(text.out.starts_with("# Colours of VORTELIN.SCR as a picture:")) << text.out;
  dir.Write("all.pic", text.out);
  ASSERT_EQ(Tool(dir, {"build", "all.pic", "AGAIN.SCR"}).status, 0);
  EXPECT_EQ(dir.Read("AGAIN.SCR"), bytes);
}

TEST(ColoursTool, TextOfShortAndLongFiles) {
  TempDir dir;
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
  EXPECT_EQ(dir.Read("full.scr"), std::string(1000, '\x1E') + std::string(1000, '\x20'));

  dir.Write("long.scr", std::string(2000, '\x17') + std::string(100, '\x4F'));
  run = Tool(dir, {"text", "long.scr"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("# The file holds 2100 bytes; vortelin reads the first 2000"),
            std::string::npos);
  EXPECT_EQ(run.out.find("white on red"), std::string::npos);

  dir.Write("empty.scr", "");
  run = Tool(dir, {"text", "empty.scr"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(
      run.err,
      "vortelin-colours: empty.scr is empty; vortelin shows its missing-file notice for it\n");

  run = Tool(dir, {"text"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "vortelin-colours: cannot read VORTELIN.SCR: No such file or directory\n");
}

TEST(ColoursTool, CommandLine) {
  TempDir dir;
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
  EXPECT_EQ(run.out, "vortelin-colours 0.1.0\n");
  run = Tool(dir, {"build", "--help"});
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.out.find("LETTER = FOREGROUND on BACKGROUND [blink]"), std::string::npos);
  EXPECT_EQ(run.err, "");

  dir.Write("-odd.pic", RowPicture());
  EXPECT_EQ(Tool(dir, {"build", "--", "-odd.pic"}).status, 0) << "-- ends the options";
  EXPECT_EQ(dir.Listing(), "-odd.pic VORTELIN.SCR");
}

}  // namespace
}  // namespace vortelin
