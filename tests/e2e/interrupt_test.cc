// Ending a run early: interrupt keys, signals, a terminal that goes away.

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <tuple>
#include <utility>

#include "e2e/vortelin_test.hh"
#include "support/expected_scripts.hh"

namespace vortelin::testing {
namespace {

struct InterruptCase {
  const char* name;
  // Holding the action as a function lets one test body send either a key press or a signal.
  std::function<void(PtySession&)> interrupt;
  int number = 0;  // the signal sent, if one is
};

// googletest finds this by argument lookup; without it a failing case would be printed as raw
// bytes.
void PrintTo(const InterruptCase& interrupt, std::ostream* out) { *out << interrupt.name; }

// The number is kept twice: the lambda sends it, and the field lets CallersSignalTest put the same
// signal into ignored_signals.
InterruptCase BySignal(const char* name, int number) {
  return {name, [number](PtySession& session) { session.Signal(number); }, number};
}

// Where the program waits for a key when the interrupt comes.
enum class Place { kMenu, kNotice, kProtocolWindow };

const char* PlaceName(Place place) {
  switch (place) {
    case Place::kMenu: return "Menu";
    case Place::kNotice: return "Notice";
    case Place::kProtocolWindow: return "ProtocolWindow";
  }
  return "";
}

class InterruptTest : public VortelinTest,
                      public ::testing::WithParamInterface<std::tuple<InterruptCase, Place>> {};

// The run ends at the key wait: no script, and everything as it was but the
// cursor, which is shown again below the screen.
TEST_P(InterruptTest, EndsWith150AndLeavesTheScreenTheEarlierScriptAndTheMode) {
  const auto& [interrupt, place] = GetParam();
  dir_.Write("VESK.BAT", kEarlierScript);
  // The notice is brought up by taking this file away. It has to go before the listing is taken,
  // or the later comparison would report it as a change.
  if (place == Place::kNotice) std::filesystem::remove(dir_.path() / "VORTELIN.SCR");
  const std::string listing = dir_.Listing();
  std::function<ExpectedCell(int, int)> expected = MenuCell;
  if (place == Place::kNotice) {
    expected = [](int row, int column) { return NoticeCell(kMissingFileNotice, row, column); };
  } else if (place == Place::kProtocolWindow) {
    expected = [](int row, int column) { return ProtocolCell(row, column, false, true); };
  }

  // One row more than the 25 of the picture, so that row 26 can show whether anything was written
  // below it and where the cursor ends up.
  PtySession& session = Start(PtyOptions::Rows(26));
  if (place == Place::kProtocolWindow) {
    ASSERT_TRUE(session.WaitUntil([&] { return MenuShown(session); }));
    session.Type("U");
  }
  // A session counts the cursor as visible until the program hides it. Waiting for the hidden
  // state here makes the later check prove that the cursor was shown again.
  ASSERT_TRUE(session.WaitUntil([&] {
    return !session.CursorVisible() && ScreenDifferences(session, expected).empty();
  })) << ScreenDifferences(session, expected);

  interrupt.interrupt(session);
  // WaitExit gives 128 + n for a program killed by a signal, so a plain death by SIGINT would read
  // 130 and by SIGTERM 143. Only an ending the program handled itself matches here; a timeout
  // yields no value and fails too.
  EXPECT_EQ(session.WaitExit(), 150);
  EXPECT_EQ(WrittenScript(), kEarlierScript);
  EXPECT_EQ(dir_.Listing(), listing);
  EXPECT_EQ(ScreenDifferences(session, expected), "");
  EXPECT_EQ(session.RowText(26), std::string(80, ' '));
  EXPECT_TRUE(session.CursorVisible());
  EXPECT_EQ(session.Cursor(), std::make_pair(26, 1));
  EXPECT_TRUE(SameMode(session.Mode(), session.initial_mode()));
}

// Five interrupts at three places make 15 tests, with names such as CtrlCAtNotice. The case names
// must stay alphanumeric and distinct, as googletest requires.
INSTANTIATE_TEST_SUITE_P(
    Waits, InterruptTest,
    ::testing::Combine(
        ::testing::Values(InterruptCase{"CtrlC", [](PtySession& s) { s.Press(Keystroke::Ctrl('c')); }},
                          BySignal("SIGINT", SIGINT), BySignal("SIGTERM", SIGTERM),
                          BySignal("SIGHUP", SIGHUP), BySignal("SIGQUIT", SIGQUIT)),
        ::testing::Values(Place::kMenu, Place::kNotice, Place::kProtocolWindow)),
    [](const auto& test) {
      return std::string(std::get<0>(test.param).name) + "At" + PlaceName(std::get<1>(test.param));
    });

class CallersSignalTest : public VortelinTest,
                          public ::testing::WithParamInterface<std::tuple<InterruptCase, bool>> {};

// A signal that the caller ignores (`trap '' INT`, a background job,
// nohup) stays ignored: the run goes on and the keys still act. One left
// at its default ends the run.
TEST_P(CallersSignalTest, IgnoredStaysIgnoredOtherwiseEndsTheRun) {
  const auto& [signal, ignored] = GetParam();
  dir_.Write("VESK.BAT", kEarlierScript);
  PtyOptions options;
  // Set in the child before it executes the program, since an ignored signal stays ignored across
  // exec.
  if (ignored) options.ignored_signals = {signal.number};
  PtySession& session = StartAtMenu(options);
  signal.interrupt(session);
  if (!ignored) {
    EXPECT_EQ(session.WaitExit(), 150);
    EXPECT_EQ(WrittenScript(), kEarlierScript);
    return;
  }
  // A full upload, ending with status 0 and a new script in place of the earlier one, shows that
  // the signal neither ended the run nor left the keys dead.
  session.Type("U");
  ASSERT_TRUE(session.WaitUntil([&] { return WindowShown(session); }));
  session.Type("Z");
  EXPECT_EQ(session.WaitExit(), 0);
  EXPECT_EQ(WrittenScript(), Script({expected_scripts::kUploadZmodem}));
}

// Ctrl+C is left out, because its case has number 0 and so names no signal to ignore.
INSTANTIATE_TEST_SUITE_P(
    Signals, CallersSignalTest,
    ::testing::Combine(::testing::Values(BySignal("SIGINT", SIGINT), BySignal("SIGTERM", SIGTERM),
                                         BySignal("SIGHUP", SIGHUP), BySignal("SIGQUIT", SIGQUIT)),
                       ::testing::Bool()),
    [](const auto& test) {
      return std::string(std::get<0>(test.param).name) +
             (std::get<1>(test.param) ? "Ignored" : "AtDefault");
    });

TEST_F(VortelinTest, TerminalThatHangsUpEndsTheRun) {
  dir_.Write("VESK.BAT", kEarlierScript);
  PtySession& session = StartAtMenu();
  // After this no output can be read, so WaitExit goes straight to waiting for the process. The
  // status still arrives because the session leader ignores SIGHUP.
  session.HangUp();
  EXPECT_EQ(session.WaitExit(), 150);
  EXPECT_EQ(WrittenScript(), kEarlierScript);
  EXPECT_EQ(dir_.Listing(), "VESK.BAT VORTELIN.CFG VORTELIN.SCR");
}

}  // namespace
}  // namespace vortelin::testing
