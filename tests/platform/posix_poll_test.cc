// The key wait's poll by select, on a real terminal (a pseudo-terminal's
// slave side) beside a pipe, and the wake pipe's flags.

#include "platform/posix/terminal_poll.hh"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <stdexcept>

#include "platform/host/file.hh"
#include "platform/posix/terminal_signals.hh"
#include "support/temp_dir.hh"

namespace vortelin::testing {
namespace {

struct Terminal {
  Terminal() {
    master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
      throw std::runtime_error("no pseudo-terminal");
    }
    slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
    if (slave < 0) throw std::runtime_error("cannot open the slave side");
  }
  ~Terminal() {
    ::close(slave);
    ::close(master);
  }
  int master;
  int slave;
};

TEST(PollTerminal, ReportsEachDescriptorAsPollWould) {
  Terminal terminal;
  int pipe_fds[2];
  ASSERT_EQ(::pipe(pipe_fds), 0);

  // Nothing typed, nothing in the pipe: the time runs out.
  pollfd idle[2] = {{pipe_fds[0], POLLIN, 0}, {terminal.slave, POLLIN, 0}};
  EXPECT_EQ(PollTerminal(idle, 2, 20), 0);

  // A key on the terminal: that one only, and counted once.
  // A line, since the terminal is in canonical mode.
  ASSERT_EQ(::write(terminal.master, "x\n", 2), 2);
  pollfd key[2] = {{pipe_fds[0], POLLIN, POLLOUT}, {terminal.slave, POLLIN, 0}};
  EXPECT_EQ(PollTerminal(key, 2, -1), 1);
  EXPECT_EQ(key[0].revents, 0) << "cleared where not ready";
  EXPECT_EQ(key[1].revents, POLLIN);

  // Readable and writable together are one descriptor ready.
  pollfd both{terminal.slave, POLLIN | POLLOUT, 0};
  EXPECT_EQ(PollTerminal(&both, 1, 0), 1);
  EXPECT_EQ(both.revents, POLLIN | POLLOUT);

  // A closed write end reads as ready: the read then sees the end.
  ::close(pipe_fds[1]);
  pollfd ended{pipe_fds[0], POLLIN, 0};
  EXPECT_EQ(PollTerminal(&ended, 1, -1), 1);
  EXPECT_EQ(ended.revents, POLLIN);
  ::close(pipe_fds[0]);
}

TEST(TerminalSignals, WakePipeNeitherBlocksNorOutlivesAnExec) {
  TerminalSignals signals;
  EXPECT_NE(::fcntl(signals.wake_fd(), F_GETFL) & O_NONBLOCK, 0);
  EXPECT_NE(::fcntl(signals.wake_fd(), F_GETFD) & FD_CLOEXEC, 0);
}

// A signal that ends the process while the script is written, before its
// rename, takes the half-written replacement with it: the folder holds the
// earlier script and nothing else, as after an interrupt.
TEST(TerminalSignals, FatalSignalRemovesAReplacementNotYetInPlace) {
  for (const int signal : {SIGUSR1, SIGALRM, SIGABRT, SIGTERM}) {
    SCOPED_TRACE(signal);
    TempDir dir;
    dir.Write("VESK.BAT", "ECHO earlier run\r\n");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      TerminalSignals signals;
      HostReplacementFile file;
      if (file.Open(dir.directory(), "VESK.BAT") != 0 || file.Write("ECHO OFF\r\n") != 0) _exit(3);
      if (signal == SIGTERM) {
        // Recorded, not fatal: the run's own flow drops the file.
        ::raise(signal);
        file.Discard();
        _exit(0);
      }
      ::raise(signal);
      _exit(4);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    if (signal == SIGTERM) {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    } else {
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
    }
    EXPECT_EQ(dir.Listing(), "VESK.BAT");
    EXPECT_EQ(dir.Read("VESK.BAT"), "ECHO earlier run\r\n");
  }
}

}  // namespace
}  // namespace vortelin::testing
