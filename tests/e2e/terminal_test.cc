// How vortelin shares the terminal: keys typed early, resizes, job control,
// input that is not a terminal.

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <ostream>
#include <string>

#include "e2e/vortelin_session.hh"
#include "platform/frame_encoder.hh"

namespace vortelin::testing {
namespace {

const std::string kQuit = Script({});

TEST_F(VortelinTest, KeysTypedBeforeTheMenuIsDrawnAreTaken) {
  PtySession& session = Start(PtyOptions::TypedAhead("uz"));
  EXPECT_EQ(session.WaitExit(), 0);
  EXPECT_EQ(WrittenScript(), Script({"gsz port 1 sz ha both -r @C:/NIXAR/FILES.UP"}));
  EXPECT_EQ(session.RowText(19, 30, 50), "║ P R O T O C O L S ║");
  EXPECT_TRUE(SameMode(session.Mode(), session.initial_mode()));
}

TEST_F(VortelinTest, ResizeDrawsTheWholeScreenAgain) {
  PtySession& session = Start(PtyOptions::Rows(24));
  // A short terminal shows the rows that fit.
  ASSERT_TRUE(session.WaitUntil([&] {
    return !session.CursorVisible() && ScreenDifferences(session, MenuCell).empty();
  })) << ScreenDifferences(session, MenuCell);

  session.Resize(26, 80);
  ASSERT_TRUE(session.WaitUntil([&] {
    return session.PcAttribute(25, 79) == MapAttribute(25, 79) && session.PcAttribute(25, 80) == 0;
  }));
  EXPECT_EQ(ScreenDifferences(session, MenuCell), "");
  EXPECT_EQ(session.RowText(26), std::string(80, ' '));

  session.Type("Q");
  EXPECT_EQ(session.WaitExit(), 0);
  EXPECT_EQ(WrittenScript(), kQuit);
  EXPECT_EQ(session.Cursor(), std::make_pair(26, 1));
}

TEST_F(VortelinTest, StopGivesTheTerminalBackAndContinueTakesItAgain) {
  PtySession& session = StartAtMenu();
  session.Signal(SIGTSTP);
  ASSERT_TRUE(session.WaitStopped());
  EXPECT_TRUE(SameMode(session.Mode(), session.initial_mode()));
  EXPECT_TRUE(session.CursorVisible());
  EXPECT_TRUE(session.output().ends_with("\x1b[<u" + FrameEncoder().Finish({25, 80})));

  // Meanwhile the shell has the terminal.
  session.Scribble("\x1b[0m\x1b[H\x1b[2J[1]+  Stopped\r\n$ fg");
  session.Signal(SIGCONT);
  ASSERT_TRUE(session.WaitUntil([&] {
    return !session.CursorVisible() && ScreenDifferences(session, MenuCell).empty();
  })) << ScreenDifferences(session, MenuCell);
  EXPECT_EQ(session.Mode().c_lflag & (ICANON | ECHO | ISIG), 0u);

  session.Type("Q");
  EXPECT_EQ(session.WaitExit(), 0);
  EXPECT_EQ(WrittenScript(), kQuit);
  EXPECT_TRUE(SameMode(session.Mode(), session.initial_mode()));
}

TEST_F(VortelinTest, FatalSignalStillGivesTheTerminalBack) {
  PtySession& session = StartAtMenu();
  session.Signal(SIGSEGV);
  EXPECT_EQ(session.WaitExit(), 128 + SIGSEGV);
  EXPECT_TRUE(SameMode(session.Mode(), session.initial_mode()));
  EXPECT_TRUE(session.CursorVisible());
  EXPECT_EQ(session.Cursor(), std::make_pair(25, 1));
  EXPECT_TRUE(session.output().ends_with("\x1b[<u\x1b[0m\x1b[26;1H\x1b[?25h"));
  EXPECT_EQ(WrittenScript(), "<missing>");
}

TEST_F(VortelinTest, ScriptThatCannotBeWrittenIsReportedBelowTheRestoredScreen) {
  // Nothing can be renamed over a folder.
  std::filesystem::create_directory(dir_.path() / "VESK.BAT");
  PtySession& session = StartAtMenu(PtyOptions::Rows(27));
  session.Type("Q");
  EXPECT_EQ(session.WaitExit(), 1);
  EXPECT_EQ(session.RowText(26), "vortelin: cannot write VESK.BAT: Is a directory" + std::string(33, ' '));
  const std::string& output = session.output();
  EXPECT_LT(output.find("\x1b[<u" + FrameEncoder().Finish({27, 80})), output.find("vortelin:"));
  EXPECT_TRUE(SameMode(session.Mode(), session.initial_mode()));
  EXPECT_EQ(dir_.Listing(), "VESK.BAT VORTELIN.CFG VORTELIN.SCR");
}

struct InputCase {
  const char* name;
  std::string shell;  // runs the program as "$0"
  int exit_status;
  std::string script;
};

void PrintTo(const InputCase& input, std::ostream* out) { *out << input.name; }

class InputTest : public VortelinTest, public ::testing::WithParamInterface<InputCase> {};

// The same byte stream from a pipe or a file; the terminal's mode is never
// touched. At the end of the input the run ends as interrupted.
TEST_P(InputTest, InputThatIsNotATerminal) {
  PtySession& session = StartCommand({"/bin/sh", "-c", GetParam().shell, VORTELIN_BINARY});
  EXPECT_EQ(session.WaitExit(), GetParam().exit_status);
  EXPECT_EQ(WrittenScript(), GetParam().script);
  EXPECT_TRUE(SameMode(session.Mode(), session.initial_mode()));
  EXPECT_EQ(session.RowText(22, 77, 80), "Quit");
}

INSTANTIATE_TEST_SUITE_P(
    NotATerminal, InputTest,
    ::testing::Values(InputCase{"PipedKeys", "printf '19\\033[6~' | exec \"$0\"", 0, kQuit},
                      InputCase{"PipeEndsBeforeAMenuKey", "printf '19z' | exec \"$0\"", 150, "<missing>"},
                      InputCase{"EmptyFile", "exec \"$0\" </dev/null", 150, "<missing>"},
                      InputCase{"ClosedInput", "exec \"$0\" <&-", 150, "<missing>"}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace vortelin::testing
