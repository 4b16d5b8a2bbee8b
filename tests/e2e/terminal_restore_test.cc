// Giving the terminal back when the calls that do it fail: its mode
// (tcsetattr) and the bytes that undo the run's modes (write), failed by a
// shim preloaded into the real program, at every kind of end.

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <tuple>

#include "e2e/vortelin_test.hh"

namespace vortelin::testing {
namespace {

// kitty push and keypad transmit, in front of the first frame; and the
// reset of xterm's 1036 through kitty's pop, at every end.
constexpr std::string_view kModesSet = "\x1b[>1u\x1b[?1h";
constexpr std::string_view kModesReset = "\x1b[?1036r\x1b[?1l\x1b>\x1b[<u";
constexpr std::string_view kModeMessage = "vortelin: cannot restore the terminal's settings: ";
constexpr std::string_view kResetMessage = "vortelin: cannot reset the terminal's modes: ";

struct Fault {
  const char* name;
  const char* call;
  std::string_view bytes;  // write: only the writes that hold these count
  int nth;
  int error;
  int times;  // 0: every one from the nth on
};

void PrintTo(const Fault& fault, std::ostream* out) { *out << fault.name; }

// The first tcsetattr makes the terminal raw; the second gives it back.
constexpr Fault kFailsOnce[] = {
    {"ModeEio", "tcsetattr", {}, 2, EIO, 1},
    {"ModeEinval", "tcsetattr", {}, 2, EINVAL, 1},
    {"ModeEnomem", "tcsetattr", {}, 2, ENOMEM, 1},
    {"ResetEio", "write", kModesReset, 1, EIO, 1},
};
constexpr Fault kModeAlwaysFails = {"ModeAlwaysEio", "tcsetattr", {}, 2, EIO, 0};
constexpr Fault kResetAlwaysFails = {"ResetAlwaysEio", "write", kModesReset, 1, EIO, 0};

struct Ending {
  const char* name;
  std::function<void(PtySession&)> end;
  int status;
};

void PrintTo(const Ending& ending, std::ostream* out) { *out << ending.name; }

const Ending kEndings[] = {
    {"Quit", [](PtySession& s) { s.Type("Q"); }, 0},
    {"CtrlC", [](PtySession& s) { s.Press(Keystroke::Ctrl('c')); }, 150},
    {"Sigterm", [](PtySession& s) { s.Signal(SIGTERM); }, 150},
    // Restored by the handler on the way down.
    {"Sigusr1", [](PtySession& s) { s.Signal(SIGUSR1); }, 128 + SIGUSR1},
};

PtyOptions Failing(const Fault& fault) {
  return WithFailingCalls({
      {"VORTELIN_FAIL_CALL", fault.call},
      {"VORTELIN_FAIL_BYTES", std::string(fault.bytes)},
      {"VORTELIN_FAIL_NTH", std::to_string(fault.nth)},
      {"VORTELIN_FAIL_TIMES", std::to_string(fault.times)},
      {"VORTELIN_FAIL_ERRNO", std::to_string(fault.error)},
  });
}

bool Holds(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

class FailingCallsTest : public VortelinTest {
 protected:
  PtySession& EndWith(const Fault& fault, const Ending& ending) {
    PtySession& session = StartAtMenu(Failing(fault));
    ending.end(session);
    EXPECT_EQ(session.WaitExit(), ending.status);
    EXPECT_EQ(WrittenScript(), ending.status == 0 ? Script({}) : "<missing>");
    return session;
  }
};

class RestoreTest : public FailingCallsTest,
                    public ::testing::WithParamInterface<std::tuple<Fault, Ending>> {};

// A failure that passes is tried again: the terminal ends as it was found,
// its modes undone, and nothing is said.
TEST_P(RestoreTest, FailureThatPassesIsRetriedAndTheTerminalIsHandedBack) {
  const auto& [fault, ending] = GetParam();
  PtySession& session = EndWith(fault, ending);
  EXPECT_TRUE(SameMode(session.Mode(), session.initial_mode()));
  EXPECT_TRUE(Holds(session.output(), kModesReset));
  EXPECT_FALSE(Holds(session.output(), "vortelin:"));
}

INSTANTIATE_TEST_SUITE_P(
    Ends, RestoreTest,
    ::testing::Combine(::testing::ValuesIn(kFailsOnce), ::testing::ValuesIn(kEndings)),
    [](const auto& test) {
      return std::string(std::get<0>(test.param).name) + "At" + std::get<1>(test.param).name;
    });

class LastingFailureTest : public FailingCallsTest, public ::testing::WithParamInterface<Ending> {};

// What cannot be done is said on standard error, the rest is still done,
// and the tries end.
TEST_P(LastingFailureTest, IsSaidAndTheRestIsStillHandedBack) {
  const Ending& ending = GetParam();
  {
    SCOPED_TRACE("mode");
    PtySession& session = EndWith(kModeAlwaysFails, ending);
    EXPECT_TRUE(Holds(session.output(), kModeMessage));
    EXPECT_FALSE(Holds(session.output(), kResetMessage));
    EXPECT_TRUE(Holds(session.output(), kModesReset));
  }
  {
    SCOPED_TRACE("modes reset");
    PtySession& session = EndWith(kResetAlwaysFails, ending);
    EXPECT_TRUE(Holds(session.output(), kResetMessage));
    EXPECT_FALSE(Holds(session.output(), kModeMessage));
    EXPECT_TRUE(SameMode(session.Mode(), session.initial_mode()));
  }
}

INSTANTIATE_TEST_SUITE_P(Ends, LastingFailureTest, ::testing::ValuesIn(kEndings),
                         [](const auto& test) { return std::string(test.param.name); });

// The first frame, which sets the modes, cannot be written: the run ends
// as interrupted, and the modes are still undone.
TEST_F(FailingCallsTest, FirstFrameThatFailsEndsTheRunAndTheModesAreStillUndone) {
  PtySession& session = Start(Failing({"FirstFrame", "write", kModesSet, 1, EIO, 1}));
  EXPECT_EQ(session.WaitExit(), 150);
  EXPECT_EQ(WrittenScript(), "<missing>");
  EXPECT_TRUE(session.output().starts_with(kModesReset));
  EXPECT_TRUE(SameMode(session.Mode(), session.initial_mode()));
  EXPECT_FALSE(Holds(session.output(), "vortelin:"));
}

// A terminal that cannot be made raw would echo the keys and hold them
// back until Enter: there is no menu, and the terminal stays as it was.
TEST_F(FailingCallsTest, ModeThatCannotBeSetEndsTheRunBeforeTheMenu) {
  PtySession& session = Start(Failing({"RawEio", "tcsetattr", {}, 1, EIO, 1}));
  EXPECT_EQ(session.WaitExit(), 1);
  EXPECT_EQ(WrittenScript(), "<missing>");
  EXPECT_TRUE(Holds(session.output(), "vortelin: cannot set the terminal's mode: Input/output error"));
  EXPECT_FALSE(Holds(session.output(), kModesSet));
  EXPECT_TRUE(SameMode(session.Mode(), session.initial_mode()));
}

}  // namespace
}  // namespace vortelin::testing
