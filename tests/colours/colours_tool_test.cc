#include "colours/colours_tool.hh"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "colours/colour_picture.hh"
#include "support/config_lines.hh"
#include "support/scripted.hh"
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

// A preview that keeps the screens it was given and ends with `status`.
struct PreviewRun {
  ToolRun run;
  std::vector<TextScreen> shown;
};

PreviewRun Preview(const TempDir& dir, std::vector<std::string> args, int status = kToolOk) {
  std::ostringstream out, err;
  PreviewRun result;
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
  EXPECT_NE(run.out.find("vortelin-colours preview [VORTELIN.SCR]"), std::string::npos);
  EXPECT_EQ(run.err, "");

  dir.Write("-odd.pic", RowPicture());
  EXPECT_EQ(Tool(dir, {"build", "--", "-odd.pic"}).status, 0) << "-- ends the options";
  EXPECT_EQ(dir.Listing(), "-odd.pic VORTELIN.SCR");
}

TEST(ColoursTool, PreviewShowsWhatVortelinShowsAtItsMenu) {
  TempDir dir;
  std::string bytes;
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
  preview = Preview(dir, {"preview", "short.scr"}, kToolInterrupted);
  EXPECT_EQ(preview.run.status, kToolInterrupted);
  ASSERT_EQ(preview.shown.size(), 1u);
  const TextScreen& shown = preview.shown[0];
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

TEST(ShowUntilKey, EndsAtAnyKeyAndReportsAnInterrupt) {
  TextScreen screen;
  screen.DisplayAt(ScreenPosition("0101"), "menu", TextAttribute{0x1E});
  struct Case {
    std::vector<testing::Key> keys;
    int status;
  };
  for (const auto& [keys, status] :
       {Case{{testing::Key::Char('x')}, kToolOk}, Case{{testing::Key::Scan(59)}, kToolOk},
        Case{{testing::Key::Interrupt()}, kToolInterrupted}}) {
    testing::TestInterrupts interrupts;
    testing::ScriptedKeyboard keyboard(interrupts, keys);
    testing::RecordingDisplay display;
    EXPECT_EQ(ShowUntilKey(keyboard, display, interrupts, screen), status);
    ASSERT_EQ(display.frames.size(), 1u);
    EXPECT_TRUE(display.Last() == screen);
    EXPECT_EQ(keyboard.reads(), 1);
  }
}

}  // namespace
}  // namespace vortelin
