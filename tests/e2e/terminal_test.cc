// How vortelin shares the terminal: keys typed early, resizes, job control,
// input that is not a terminal.

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "e2e/vortelin_test.hh"
#include "platform/terminal/frame_encoder.hh"

namespace vortelin::testing {
namespace {

const std::string kQuit = Script({});
const std::string kEarlier(kEarlierScript);

TEST_F(VortelinTest, KeysTypedBeforeTheMenuIsDrawnAreTaken) {
  PtySession& session = Start(PtyOptions::TypedAhead("uz"));
  EXPECT_EQ(session.WaitExit(), 0);
  EXPECT_EQ(WrittenScript(), Script({"gsz port 1 sz ha both -r @C:/NIXAR/FILES.UP"}));
  EXPECT_EQ(session.RowText(19, 30, 50), "║ P R O T O C O L S ║");
  EXPECT_TRUE(SameMode(session.Mode(), session.initial_mode()));
}

// A terminal's answers to queries are no keys. An editor that asked for the
// terminal's version (XTVERSION) and ended before the answer came left it
// for the menu, where its T tagged uploads.
TEST_F(VortelinTest, AnswerLeftByAnEarlierProgramIsNoKey) {
  PtySession& session = Start(PtyOptions::TypedAhead("\x1bP>|XTerm(379)\x1b\\e"));
  EXPECT_EQ(session.WaitExit(), 0);
  EXPECT_EQ(WrittenScript(), Script({"q"}));
}

// A colour answer (OSC 11, ended by BEL) in the protocol window: its 1
// closed the window, and the q after the z then quit.
TEST_F(VortelinTest, AnswerInTheProtocolWindowIsNoKey) {
  PtySession& session = StartAtMenu();
  session.Type("U");
  ASSERT_TRUE(session.WaitUntil([&] { return WindowShown(session); }));
  session.SendBytes("\x1b]11;rgb:0000/0000/0000\azq");
  EXPECT_EQ(session.WaitExit(), 0);
  EXPECT_EQ(WrittenScript(), Script({"gsz port 1 sz ha both -r @C:/NIXAR/FILES.UP"}));
}

// Far more than the terminal's input buffer holds, sent from the moment the
// terminal is in raw mode, while the first frame may still be coming: every
// key is read, none is echoed.
TEST_F(VortelinTest, FloodOfKeysTypedAheadIsReadToTheLast) {
  PtySession& session = Start();
  // Before raw mode the terminal would still echo and edit lines.
  ASSERT_TRUE(session.WaitUntil([&] { return (session.Mode().c_lflag & ICANON) == 0; }));
  ASSERT_TRUE(session.Flood(std::string(100000, '1') + "Q"));
  EXPECT_EQ(session.WaitExit(), 0);
  EXPECT_EQ(WrittenScript(), kQuit);
  EXPECT_EQ(ScreenDifferences(session, MenuCell), "");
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

  // Narrower too: the part that fits, drawn afresh (the erase comes first),
  // without a wrapped or scrolled line.
  std::size_t shown = session.output().size();
  session.Resize(20, 60);
  ASSERT_TRUE(session.WaitUntil([&] {
    return session.output().find("\x1b[2J", shown) != std::string::npos &&
           ScreenDifferences(session, MenuCell).empty();
  })) << ScreenDifferences(session, MenuCell);
  // Back to full size: the cells that come back are painted exactly.
  shown = session.output().size();
  session.Resize(25, 80);
  ASSERT_TRUE(session.WaitUntil([&] {
    return session.output().find("\x1b[2J", shown) != std::string::npos &&
           ScreenDifferences(session, MenuCell).empty();
  })) << ScreenDifferences(session, MenuCell);

  session.Type("Q");
  EXPECT_EQ(session.WaitExit(), 0);
  EXPECT_EQ(WrittenScript(), kQuit);
  EXPECT_EQ(ScreenDifferences(session, MenuCell), "");
  EXPECT_EQ(session.Cursor(), std::make_pair(25, 1));
}

// The modes of the terminal too: keypad-transmit mode (which libvterm's
// keyboard shows), kitty's flags and meta-sends-escape.
TEST_F(VortelinTest, StopGivesTheTerminalBackAndContinueTakesItAgain) {
  PtySession& session = StartAtMenu();
  session.Signal(SIGTSTP);
  ASSERT_TRUE(session.WaitStopped());
  EXPECT_TRUE(SameMode(session.Mode(), session.initial_mode()));
  EXPECT_TRUE(session.CursorVisible());
  EXPECT_TRUE(session.output().ends_with("\x1b[?1036r\x1b[?1l\x1b>\x1b[<u" +
                                         FrameEncoder().Finish({25, 80})));
  EXPECT_EQ(session.KeyBytes(Keystroke::Key(VTERM_KEY_UP)), "\x1b[A");
  const std::size_t stopped = session.output().size();

  // Meanwhile the shell has the terminal.
  session.Scribble("\x1b[0m\x1b[H\x1b[2J[1]+  Stopped\r\n$ fg");
  session.Signal(SIGCONT);
  ASSERT_TRUE(session.WaitUntil([&] {
    return !session.CursorVisible() && ScreenDifferences(session, MenuCell).empty();
  })) << ScreenDifferences(session, MenuCell);
  EXPECT_EQ(session.Mode().c_lflag & (ICANON | ECHO | ISIG), 0u);
  EXPECT_EQ(session.output().find("\x1b[>1u\x1b[?1h\x1b=\x1b[?1036s\x1b[?1036h", stopped), stopped);
  EXPECT_EQ(session.KeyBytes(Keystroke::Key(VTERM_KEY_UP)), "\x1bOA");

  session.Type("Q");
  EXPECT_EQ(session.WaitExit(), 0);
  EXPECT_EQ(WrittenScript(), kQuit);
  EXPECT_TRUE(SameMode(session.Mode(), session.initial_mode()));
}

struct FatalSignal {
  std::string name;
  int number;
};

void PrintTo(const FatalSignal& signal, std::ostream* out) { *out << signal.name; }

// Every signal whose default action ends the process, but those that raise
// the interrupt, the two ignored so that a write fails instead (SIGPIPE,
// SIGXFSZ) and SIGKILL, which no program can catch.
std::vector<FatalSignal> FatalSignals() {
  std::vector<FatalSignal> signals = {
      {"SIGSEGV", SIGSEGV},     {"SIGBUS", SIGBUS},   {"SIGFPE", SIGFPE},   {"SIGILL", SIGILL},
      {"SIGABRT", SIGABRT},     {"SIGTRAP", SIGTRAP}, {"SIGSYS", SIGSYS},   {"SIGUSR1", SIGUSR1},
      {"SIGUSR2", SIGUSR2},     {"SIGALRM", SIGALRM}, {"SIGPROF", SIGPROF}, {"SIGXCPU", SIGXCPU},
      {"SIGVTALRM", SIGVTALRM},
#ifdef SIGPOLL
      {"SIGPOLL", SIGPOLL},
#endif
#ifdef SIGSTKFLT
      {"SIGSTKFLT", SIGSTKFLT},
#endif
#ifdef SIGEMT
      {"SIGEMT", SIGEMT},
#endif
#ifdef __linux__
      {"SIGPWR", SIGPWR},
#endif
  };
#ifdef SIGRTMIN
  for (int number = SIGRTMIN; number <= SIGRTMAX; ++number) {
    signals.push_back({"SIGRTMINplus" + std::to_string(number - SIGRTMIN), number});
  }
#endif
  return signals;
}

// Whether `number` at its default action ends a process, tried on a child.
bool EndsAProcessByDefault(int number) {
  const pid_t child = ::fork();
  if (child == 0) {
    const rlimit no_core{0, 0};
    ::setrlimit(RLIMIT_CORE, &no_core);
    ::signal(number, SIG_DFL);
    sigset_t just_it;
    sigemptyset(&just_it);
    sigaddset(&just_it, number);
    ::sigprocmask(SIG_UNBLOCK, &just_it, nullptr);
    ::raise(number);
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, WUNTRACED);
  if (WIFSTOPPED(status)) {
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
    return false;
  }
  return WIFSIGNALED(status) && WTERMSIG(status) == number;
}

// The list is this system's own: it leaves out no signal that would end
// vortelin with the terminal raw.
TEST(FatalSignals, AreEverySignalThatEndsAProcessByDefault) {
  std::set<int> listed;
  for (const FatalSignal& signal : FatalSignals()) listed.insert(signal.number);
  const std::set<int> left_out = {SIGKILL, SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGXFSZ};
  for (int number = 1; number < NSIG; ++number) {
    struct sigaction current {};
    // Those the C library keeps for itself cannot be caught at all.
    if (left_out.contains(number) || ::sigaction(number, nullptr, &current) != 0) continue;
    EXPECT_EQ(EndsAProcessByDefault(number), listed.contains(number))
        << "signal " << number << ", " << ::strsignal(number);
  }
}

class FatalSignalTest : public VortelinTest, public ::testing::WithParamInterface<FatalSignal> {};

// The terminal is given back as at any other end, and the program then
// ends of the signal itself, as the shell would see it without the restore.
TEST_P(FatalSignalTest, StillGivesTheTerminalBack) {
  PtySession& session = StartAtMenu();
  session.Signal(GetParam().number);
  EXPECT_EQ(session.WaitExit(), 128 + GetParam().number);
  EXPECT_TRUE(SameMode(session.Mode(), session.initial_mode()));
  EXPECT_TRUE(session.CursorVisible());
  EXPECT_EQ(session.Cursor(), std::make_pair(25, 1));
  EXPECT_TRUE(session.output().ends_with(
      "\x1b[?1036r\x1b[?1l\x1b>\x1b[<u\x1b[0m\x1b[26;1H\x1b[?25h"));
  EXPECT_EQ(session.KeyBytes(Keystroke::Key(VTERM_KEY_UP)), "\x1b[A");
  EXPECT_EQ(WrittenScript(), "<missing>");
}

INSTANTIATE_TEST_SUITE_P(Signals, FatalSignalTest, ::testing::ValuesIn(FatalSignals()),
                         [](const auto& test) { return test.param.name; });

// One that the caller ignores ends nothing, as it would not without the
// restore: the menu goes on.
TEST_F(VortelinTest, FatalSignalThatTheCallerIgnoresStaysIgnored) {
  PtySession& session =
      StartCommand({"/bin/sh", "-c", "trap '' USR1 ALRM; exec \"$0\"", VORTELIN_BINARY});
  ASSERT_TRUE(session.WaitUntil([&] { return MenuShown(session); }));
  session.Signal(SIGUSR1);
  session.Signal(SIGALRM);
  session.Type("Q");
  EXPECT_EQ(session.WaitExit(), 0);
  EXPECT_EQ(WrittenScript(), kQuit);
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
// touched. At the end of the input the run ends as interrupted, and the
// earlier script stays.
TEST_P(InputTest, InputThatIsNotATerminal) {
  dir_.Write("VESK.BAT", kEarlierScript);
  PtySession& session = StartCommand({"/bin/sh", "-c", GetParam().shell, VORTELIN_BINARY});
  EXPECT_EQ(session.WaitExit(), GetParam().exit_status);
  EXPECT_EQ(WrittenScript(), GetParam().script);
  EXPECT_EQ(dir_.Listing(), "VESK.BAT VORTELIN.CFG VORTELIN.SCR");
  EXPECT_TRUE(SameMode(session.Mode(), session.initial_mode()));
  EXPECT_EQ(session.RowText(22, 77, 80), "Quit");
}

INSTANTIATE_TEST_SUITE_P(
    NotATerminal, InputTest,
    ::testing::Values(
        InputCase{"PipedKeys", "printf '19\\033[6~' | exec \"$0\"", 0, kQuit},
        InputCase{"PipeEndsBeforeAMenuKey", "printf '19z' | exec \"$0\"", 150, kEarlier},
        InputCase{"DevNull", "exec \"$0\" </dev/null", 150, kEarlier},
        InputCase{"ClosedInput", "exec \"$0\" <&-", 150, kEarlier}),
    [](const auto& test) { return std::string(test.param.name); });

struct RedirectedCase {
  const char* name;
  std::string shell;  // runs the program as "$0", its output into out.txt
  std::string keys;   // typed at the menu
  int signal;         // sent at the menu instead, if not 0
  int exit_status;
  std::string script;
};

void PrintTo(const RedirectedCase& redirected, std::ostream* out) { *out << redirected.name; }

class RedirectedOutputTest : public VortelinTest,
                             public ::testing::WithParamInterface<RedirectedCase> {};

// Standard output redirected: the menu is drawn on the controlling terminal,
// with its modes set there and given back at every end, and nothing goes
// into the file.
TEST_P(RedirectedOutputTest, MenuIsDrawnOnTheControllingTerminal) {
  const RedirectedCase& redirected = GetParam();
  PtySession& session = StartCommand({"/bin/sh", "-c", redirected.shell, VORTELIN_BINARY});
  if (!redirected.keys.empty() || redirected.signal != 0) {
    ASSERT_TRUE(session.WaitUntil([&] { return MenuShown(session); }))
        << ScreenDifferences(session, MenuCell);
    EXPECT_EQ(session.KeyBytes(Keystroke::Key(VTERM_KEY_UP)), "\x1bOA");
    // Raw through standard input, which is this terminal too.
    EXPECT_EQ(session.Mode().c_lflag & (ICANON | ECHO | ISIG), 0u);
  }
  session.Type(redirected.keys);
  if (redirected.signal != 0) session.Signal(redirected.signal);
  EXPECT_EQ(session.WaitExit(), redirected.exit_status);
  EXPECT_EQ(WrittenScript(), redirected.script);
  const std::string file = dir_.Read("out.txt");
  EXPECT_TRUE(file.empty()) << file.size() << " bytes: " << file.substr(0, 40);
  EXPECT_EQ(ScreenDifferences(session, MenuCell), "");
  EXPECT_TRUE(session.CursorVisible());
  EXPECT_EQ(session.Cursor(), std::make_pair(25, 1));
  EXPECT_TRUE(session.output().find("\x1b[?1036r\x1b[?1l\x1b>\x1b[<u") != std::string::npos);
  EXPECT_EQ(session.KeyBytes(Keystroke::Key(VTERM_KEY_UP)), "\x1b[A");
  EXPECT_TRUE(SameMode(session.Mode(), session.initial_mode()));
}

INSTANTIATE_TEST_SUITE_P(
    ToAFile, RedirectedOutputTest,
    ::testing::Values(
        RedirectedCase{"KeysFromTheTerminal", "exec \"$0\" >out.txt", "L", 0, 0,
                       Script({"list"})},
        RedirectedCase{"FatalSignal", "exec \"$0\" >out.txt", "", SIGUSR1, 128 + SIGUSR1,
                       "<missing>"},
        RedirectedCase{"Interrupt", "exec \"$0\" >out.txt", "", SIGTERM, 150, "<missing>"},
        RedirectedCase{"PipedKeys", "printf L | exec \"$0\" >out.txt", "", 0, 0,
                       Script({"list"})},
        RedirectedCase{"ToAPipe", "exec \"$0\" | cat >out.txt", "L", 0, 0, Script({"list"})}),
    [](const auto& test) { return std::string(test.param.name); });

struct DetachedCase {
  const char* name;
  std::vector<std::string> command;
  std::string frame_in;  // where the frame is found: "" for the pipe
};

void PrintTo(const DetachedCase& detached, std::ostream* out) { *out << detached.name; }

// The characters of `bytes` without their control sequences (CSI only).
std::string WithoutControls(std::string_view bytes) {
  std::string text;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\x1b' && i + 1 < bytes.size() && bytes[i + 1] == '[') {
      for (i += 2; i < bytes.size() && (bytes[i] < '@' || bytes[i] > '~'); ++i) {
      }
    } else {
      text.push_back(bytes[i]);
    }
  }
  return text;
}

class WithoutATerminalTest : public VortelinTest,
                             public ::testing::WithParamInterface<DetachedCase> {};

// No controlling terminal at all: the frame goes to standard output, as a
// caller's pipe expects, and no mode is set anywhere.
TEST_P(WithoutATerminalTest, FrameGoesToStandardOutput) {
  const DetachedCase& detached = GetParam();
  const Captured run = RunInFolder(detached.command, dir_.path(), {"L", true});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(WrittenScript(), Script({"list"}));
  const std::string frame = detached.frame_in.empty() ? run.out : dir_.Read(detached.frame_in);
  if (!detached.frame_in.empty()) {
    EXPECT_EQ(run.out, "");
  }
  EXPECT_TRUE(frame.starts_with("\x1b[?25l")) << frame.substr(0, 40);
  EXPECT_NE(WithoutControls(frame).find("Quit"), std::string::npos);
  EXPECT_TRUE(frame.ends_with(FrameEncoder().Finish({})));
  EXPECT_EQ(frame.find("\x1b[>1u"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Detached, WithoutATerminalTest,
    ::testing::Values(DetachedCase{"ToAPipe", {VORTELIN_BINARY}, ""},
                      DetachedCase{"ToAFile",
                                   {"/bin/sh", "-c", "exec \"$0\" >out.txt", VORTELIN_BINARY},
                                   "out.txt"}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace vortelin::testing
