// The command line: callers give none, and only a lone --help or --version
// is answered.

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "e2e/vortelin_test.hh"

namespace vortelin::testing {
namespace {

struct AnswerCase {
  const char* name;
  std::string option;
  std::vector<std::string> rows;  // the first rows of the answer
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// AnswerCase; a failure then prints the case's name instead of the bytes of the struct.
void PrintTo(const AnswerCase& answer, std::ostream* out) { *out << answer.name; }

class AnswerTest : public VortelinTest, public ::testing::WithParamInterface<AnswerCase> {};

// Answered on standard output with status 0, in an empty folder: no file is
// read or written, and the terminal is neither drawn on nor put in raw mode.
TEST_P(AnswerTest, IsPrintedAndTouchesNothing) {
  const AnswerCase& answer = GetParam();
  // With both input files gone, an option taken for an ordinary run would stop at a missing-file
  // notice and wait for a key instead of ending by itself.
  std::filesystem::remove(dir_.path() / "VORTELIN.CFG");
  std::filesystem::remove(dir_.path() / "VORTELIN.SCR");

  PtySession& session = StartCommand({VORTELIN_BINARY, answer.option});
  EXPECT_EQ(session.WaitExit(), 0);
  for (std::size_t row = 0; row < answer.rows.size(); ++row) {
    const std::string& text = answer.rows[row];
    // Screen rows count from 1 and come back 80 columns wide, so the expected text is padded:
    // "vortelin 0.1.0" has 14 characters and takes 66 spaces. A row longer than 80 must not be
    // listed, as the unsigned subtraction would wrap.
    EXPECT_EQ(session.RowText(static_cast<int>(row) + 1),
              text + std::string(80 - text.size(), ' '));
  }
  EXPECT_EQ(session.output().find('\x1b'), std::string::npos) << "no control sequence";
  EXPECT_EQ(dir_.Listing(), "");
  EXPECT_TRUE(SameMode(session.Mode(), session.initial_mode()));
}

// An empty string demands a blank row: the last one under Version checks that nothing follows the
// licence line.
INSTANTIATE_TEST_SUITE_P(
    Options, AnswerTest,
    ::testing::Values(
        AnswerCase{"Help",
                   "--help",
                   {"usage: vortelin", "",
                    "Shows the menu of a communications set-up on this terminal, reads one or"}},
        AnswerCase{"Version",
                   "--version",
                   {"vortelin 0.1.0", "Copyright 2026 the vortelin developers",
                    "MIT licence: free to use, copy, change and share; see LICENSE.", ""}}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(VortelinTest, HelpNamesTheFilesTheExitStatusesAndTheManualPage) {
  PtySession& session = StartCommand({VORTELIN_BINARY, "--help"});
  EXPECT_EQ(session.WaitExit(), 0);
  // The spaces around the numbers keep " 1 " from matching the first digit of 150.
  for (const char* text : {"VORTELIN.CFG", "VORTELIN.SCR", "VESK.BAT", "Exit status: 0", " 1 ",
                           " 150 ", "man vortelin"}) {
    EXPECT_NE(session.output().find(text), std::string::npos) << text;
  }
}

struct ArgumentsCase {
  const char* name;
  std::vector<std::string> arguments;
};

void PrintTo(const ArgumentsCase& arguments, std::ostream* out) { *out << arguments.name; }

class IgnoredArgumentsTest : public VortelinTest,
                             public ::testing::WithParamInterface<ArgumentsCase> {};

// Anything else changes nothing: the menu, and Q writes the Quit script.
TEST_P(IgnoredArgumentsTest, ChangeNothing) {
  std::vector<std::string> command = {VORTELIN_BINARY};
  // The program comes first and the arguments follow, so the case Empty runs it with one argument
  // of no characters, which is not the same as none.
  for (const std::string& argument : GetParam().arguments) command.push_back(argument);
  PtySession& session = StartCommand(command);
  // The key is typed only once the menu is up; a run that printed an answer and ended fails here.
  ASSERT_TRUE(session.WaitUntil([&] { return MenuShown(session); }));
  EXPECT_EQ(ScreenDifferences(session, MenuCell), "");
  session.Type("Q");
  EXPECT_EQ(session.WaitExit(), 0);
  EXPECT_EQ(WrittenScript(), Script({}));
}

// Each case is one step from an answered form: a second argument before or after it, a short form,
// capitals, an attached value, or nothing in the argument. The names become parts of test names,
// which take no dashes.
INSTANTIATE_TEST_SUITE_P(Arguments, IgnoredArgumentsTest,
                         ::testing::Values(ArgumentsCase{"HelpAndMore", {"--help", "more"}},
                                           ArgumentsCase{"MoreAndVersion", {"more", "--version"}},
                                           ArgumentsCase{"ShortHelp", {"-h"}},
                                           ArgumentsCase{"HelpInCapitals", {"--HELP"}},
                                           ArgumentsCase{"VersionWithAValue", {"--version=2"}},
                                           ArgumentsCase{"Empty", {""}}),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace vortelin::testing
