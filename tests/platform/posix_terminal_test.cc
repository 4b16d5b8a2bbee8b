// The terminal layer on input and output that are not terminals: the same
// byte stream, no mode changes, and every way the keyboard can go away.

#include "platform/posix/posix_terminal.hh"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <string>

#include "platform/host/interrupt_flag.hh"
#include "support/temp_dir.hh"

namespace vortelin::testing {
namespace {

// Owns both descriptors. An end that is closed becomes -1, so a test can close either one early
// and the destructor will not close it a second time.
struct Pipe {
  Pipe() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe2");
    read_end = fds[0];
    write_end = fds[1];
  }
  ~Pipe() {
    CloseRead();
    CloseWrite();
  }
  void Put(std::string_view bytes) const {
    ASSERT_EQ(::write(write_end, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // Reads until end of file, which comes only when no write end is open: call CloseWrite first, or
  // the last read blocks.
  std::string TakeAll() const {
    std::string all;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(read_end, buffer, sizeof buffer)) > 0) all.append(buffer, static_cast<std::size_t>(n));
    return all;
  }
  void CloseRead() {
    if (read_end >= 0) ::close(read_end);
    read_end = -1;
  }
  void CloseWrite() {
    if (write_end >= 0) ::close(write_end);
    write_end = -1;
  }
  int read_end;
  int write_end;
};

bool TakeInterrupt() { return InterruptFlag().TakeRequest(); }

// The wait is in a loop, so an AwaitKey that returns with no key to read is simply repeated.
// ReadKey is reached only once KeyWaiting has said yes.
std::uint8_t NextKey(PosixTerminal& terminal) {
  while (!terminal.KeyWaiting()) terminal.AwaitKey();
  return terminal.ReadKey();
}

class PosixTerminalTest : public ::testing::Test {
 protected:
  // Takes any request left by an earlier test, since the flag is reached through a function and is
  // not part of the fixture.
  PosixTerminalTest() { TakeInterrupt(); }
  Pipe output_;
};

TEST_F(PosixTerminalTest, FloodOfTypedAheadKeysComesInOrderThenTheEndOfInputInterrupts) {
  constexpr int kKeys = 100000;
  std::string typed;
  for (int i = 0; i < kKeys; ++i) typed.push_back(static_cast<char>('a' + i % 26));
  TempDir dir;
  dir.Write("keys", typed);
  // A regular file serves as the keyboard: all keys are there from the start, and end of file
  // follows the last one.
  const int input = ::open((dir.path() / "keys").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(input, 0);
  {
    PosixTerminal terminal({}, input, output_.write_end);
    for (int i = 0; i < kKeys; ++i) {
      const std::uint8_t key = NextKey(terminal);
      if (key != typed[static_cast<std::size_t>(i)]) FAIL() << "key " << i << " is " << int{key};
    }
    EXPECT_FALSE(TakeInterrupt());
    // Nothing more will ever come: a stand-in returns at once, and the
    // check point after it ends the run.
    EXPECT_TRUE(terminal.KeyWaiting());
    EXPECT_EQ(terminal.ReadKey(), 13);
    EXPECT_TRUE(TakeInterrupt());
  }
  ::close(input);
}

TEST_F(PosixTerminalTest, InterruptSignalMakesAStandInReadableAndKeysStillCome) {
  Pipe input;
  PosixTerminal terminal({}, input.read_end, output_.write_end);
  EXPECT_FALSE(terminal.KeyWaiting());
  ::raise(SIGTERM);
  EXPECT_TRUE(TakeInterrupt());
  EXPECT_TRUE(terminal.KeyWaiting());
  EXPECT_EQ(terminal.ReadKey(), 13);
  EXPECT_FALSE(terminal.KeyWaiting());

  input.Put("x\x03");
  EXPECT_EQ(NextKey(terminal), 'x');
  // Ctrl+C raises the request as it arrives and leaves 13 in its place.
  EXPECT_TRUE(TakeInterrupt());
  EXPECT_EQ(NextKey(terminal), 13);

  input.CloseWrite();
  EXPECT_EQ(NextKey(terminal), 13);
  EXPECT_TRUE(TakeInterrupt());
}

TEST_F(PosixTerminalTest, LoneEscapeIsEscOnceNothingFollows) {
  Pipe input;
  PosixTerminal terminal({}, input.read_end, output_.write_end);
  input.Put("\x1b");
  EXPECT_EQ(NextKey(terminal), 27);
  // Page Down arrives as four bytes and is read as two keys, 0 and then the scan code 81.
  input.Put("\x1b[6~");
  EXPECT_EQ(NextKey(terminal), 0);
  EXPECT_EQ(NextKey(terminal), 81);
}

TEST_F(PosixTerminalTest, OutputThatIsNotATerminalGetsTheFramesAndTheEndOnly) {
  Pipe input;
  TextScreen screen;
  screen.ClearScreen();
  screen.DisplayAt(ScreenPosition("0429"), "HELLO", kBlinkingLightGrey);
  screen.ParkCursor();
  {
    PosixTerminal terminal({}, input.read_end, output_.write_end);
    terminal.Show(screen);
    terminal.Finish();
  }
  output_.CloseWrite();
  FrameEncoder encoder;
  // The frame is stored before Finish is called. In a single expression the two calls could run in
  // either order, and the encoder would be used differently from the terminal.
  const std::string frame = encoder.Frame(screen, {});
  EXPECT_EQ(output_.TakeAll(), frame + encoder.Finish({}));
}

TEST_F(PosixTerminalTest, OutputThatFailsEndsTheRunAsInterrupted) {
  Pipe input;
  PosixTerminal terminal({}, input.read_end, output_.write_end);
  // SIGPIPE is ignored, so the write fails with EPIPE instead of killing.
  output_.CloseRead();
  TextScreen screen;
  screen.ClearScreen();
  terminal.Show(screen);
  EXPECT_TRUE(TakeInterrupt());
  // Nothing was typed, yet a key is readable: a run waiting for one gets 13 instead of blocking.
  EXPECT_TRUE(terminal.KeyWaiting());
  EXPECT_EQ(terminal.ReadKey(), 13);
}

}  // namespace
}  // namespace vortelin::testing
