// Ending a run early: interrupt keys, signals, a terminal that goes away.

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>

#include "e2e/vortelin_session.hh"

namespace vortelin::testing {
namespace {

constexpr std::string_view kEarlierScript = "ECHO earlier run\r\n";

struct InterruptCase {
  const char* name;
  std::function<void(PtySession&)> interrupt;
};

void PrintTo(const InterruptCase& interrupt, std::ostream* out) { *out << interrupt.name; }

class InterruptTest : public VortelinTest, public ::testing::WithParamInterface<InterruptCase> {};

TEST_P(InterruptTest, EndsWith150AndLeavesTheEarlierScript) {
  dir_.Write("VESK.BAT", kEarlierScript);
  PtySession& session = StartAtMenu();
  GetParam().interrupt(session);
  EXPECT_EQ(session.WaitExit(), 150);
  EXPECT_EQ(WrittenScript(), kEarlierScript);
  EXPECT_EQ(dir_.Listing(), "VESK.BAT VORTELIN.CFG VORTELIN.SCR");
  EXPECT_EQ(ScreenDifferences(session, MenuCell), "");
  EXPECT_TRUE(session.CursorVisible());
  EXPECT_TRUE(SameMode(session.Mode(), session.initial_mode()));
}

InterruptCase BySignal(const char* name, int number) {
  return {name, [number](PtySession& session) { session.Signal(number); }};
}

INSTANTIATE_TEST_SUITE_P(
    Menu, InterruptTest,
    ::testing::Values(InterruptCase{"CtrlC", [](PtySession& s) { s.Press(Keystroke::Ctrl('c')); }},
                      BySignal("SIGINT", SIGINT), BySignal("SIGTERM", SIGTERM),
                      BySignal("SIGHUP", SIGHUP), BySignal("SIGQUIT", SIGQUIT)),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(VortelinTest, CtrlCInTheProtocolWindowLeavesTheWindowShown) {
  dir_.Write("VESK.BAT", kEarlierScript);
  PtySession& session = StartAtMenu();
  session.Type("U");
  ASSERT_TRUE(session.WaitForText(19, 30, "║ P R O T O C O L S ║"));
  session.Press(Keystroke::Ctrl('c'));
  EXPECT_EQ(session.WaitExit(), 150);
  EXPECT_EQ(WrittenScript(), kEarlierScript);
  EXPECT_EQ(session.RowText(25, 30, 50), "╚═══════════════════╝");
}

TEST_F(VortelinTest, CtrlCAtANoticeWritesNoScript) {
  std::filesystem::remove(dir_.path() / "VORTELIN.SCR");
  PtySession& session = Start();
  ASSERT_TRUE(session.WaitForText(6, 30, "HIT ANY KEY TO EXIT"));
  session.Press(Keystroke::Ctrl('c'));
  EXPECT_EQ(session.WaitExit(), 150);
  EXPECT_FALSE(dir_.Exists("VESK.BAT"));
}

TEST_F(VortelinTest, TerminalThatHangsUpEndsTheRun) {
  dir_.Write("VESK.BAT", kEarlierScript);
  PtySession& session = StartAtMenu();
  session.HangUp();
  EXPECT_EQ(session.WaitExit(), 150);
  EXPECT_EQ(WrittenScript(), kEarlierScript);
}

}  // namespace
}  // namespace vortelin::testing
