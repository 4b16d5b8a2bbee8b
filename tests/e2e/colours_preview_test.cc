// vortelin-colours preview: the menu in a colour file's colours, drawn by the
// terminal layer vortelin uses, until a key.

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <ostream>
#include <string>

#include "e2e/vortelin_test.hh"

namespace vortelin::testing {
namespace {

// Runs the preview on a pseudo-terminal and compares the screen cell by cell with the expected
// menu. The fixture starts the command, and each test waits until the menu is on the screen before
// it sends a key or a signal, so input never comes ahead of the drawing. A key must end the run
// with 0, an interruption with 150.
class PreviewTest : public VortelinTest {
 protected:
  PtySession& StartPreview(const std::vector<std::string>& args = {}) {
    std::vector<std::string> command = {VORTELIN_COLOURS_BINARY, "preview"};
    command.insert(command.end(), args.begin(), args.end());
    return StartCommand(command);
  }
};

TEST_F(PreviewTest, ShowsTheMenuAsVortelinDoesUntilAKey) {
  PtySession& session = StartPreview();
  ASSERT_TRUE(session.WaitUntil([&] { return MenuShown(session); }));
  EXPECT_EQ(ScreenDifferences(session, MenuCell), "");
  EXPECT_FALSE(session.CursorVisible());

  session.Type("x");
  EXPECT_EQ(session.WaitExit(), 0);
  // The menu stays, the terminal is as it was found, no file was written.
  EXPECT_EQ(ScreenDifferences(session, MenuCell), "");
  EXPECT_TRUE(session.CursorVisible());
  EXPECT_TRUE(SameMode(session.Mode(), session.initial_mode()));
  EXPECT_EQ(dir_.Listing(), "VORTELIN.CFG VORTELIN.SCR");
}

TEST_F(PreviewTest, ShowsANamedFileAndEndsAtATwoCharacterKey) {
  // One attribute byte for each cell, 25 rows of 80 columns, so the file colours the whole screen;
  // only the corner cell at row 25, column 80 keeps what MenuCell gives.
  dir_.Write("BLUE.SCR", std::string(2000, '\x1E'));
  PtySession& session = StartPreview({"BLUE.SCR"});
  const auto blue = [](int row, int column) {
    ExpectedCell cell = MenuCell(row, column);
    if (!(row == 25 && column == 80)) cell.attribute = 0x1E;
    return cell;
  };
  // Column 79 of the last row is the last cell to take the file's colour, so the comparison does
  // not start on a half-drawn screen.
  ASSERT_TRUE(session.WaitUntil([&] {
    return !session.CursorVisible() && session.PcAttribute(25, 79) == 0x1E &&
           session.PcAttribute(25, 80) == 0;
  }));
  EXPECT_EQ(ScreenDifferences(session, blue), "");
  // F1 arrives as an escape sequence of several bytes, and one press must still end the preview.
  session.Press(Keystroke::Function(1));
  EXPECT_EQ(session.WaitExit(), 0);
}

struct InterruptCase {
  const char* name;
  std::function<void(PtySession&)> interrupt;
};

void PrintTo(const InterruptCase& interrupt, std::ostream* out) { *out << interrupt.name; }

class PreviewInterruptTest : public PreviewTest,
                             public ::testing::WithParamInterface<InterruptCase> {};

TEST_P(PreviewInterruptTest, EndsWith150) {
  PtySession& session = StartPreview();
  ASSERT_TRUE(session.WaitUntil([&] { return MenuShown(session); }));
  GetParam().interrupt(session);
  EXPECT_EQ(session.WaitExit(), 150);
  EXPECT_TRUE(session.CursorVisible());
  EXPECT_TRUE(SameMode(session.Mode(), session.initial_mode()));
}

// The number is captured by value because the function object is called long after this returns.
InterruptCase BySignal(const char* name, int number) {
  return {name, [number](PtySession& session) { session.Signal(number); }};
}

// Ctrl-C goes in as a key press, the others as signals to the process; all must end alike.
INSTANTIATE_TEST_SUITE_P(
    Preview, PreviewInterruptTest,
    ::testing::Values(InterruptCase{"CtrlC", [](PtySession& s) { s.Press(Keystroke::Ctrl('c')); }},
                      BySignal("SIGINT", SIGINT), BySignal("SIGTERM", SIGTERM),
                      BySignal("SIGHUP", SIGHUP)),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace vortelin::testing
