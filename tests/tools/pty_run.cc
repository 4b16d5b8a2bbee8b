// pty_run KEYS ERR MODES COMMAND [ARGUMENT...]: runs the command on an
// 80 x 25 pseudo-terminal with its standard error in the file ERR, types
// KEYS once the terminal has left canonical mode (or after two seconds,
// should it never), and discards what the command draws. When it ends,
// writes "same" or "changed" to the file MODES: whether the terminal's
// modes are those it started with. Ends with the command's status as a
// shell gives it (128 + the signal that killed it), or 124 when it had not
// ended after ten seconds.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string_view>
#include <vector>

#include "e2e/pty_fork.hh"

namespace {

bool SameModes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

void Drain(int master) {
  char bytes[4096];
  while (::read(master, bytes, sizeof bytes) > 0) {
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: pty_run KEYS ERR MODES COMMAND [ARGUMENT...]\n");
    return 2;
  }
  const std::string_view keys = argv[1];
  const char* const err_path = argv[2];
  const char* const modes_path = argv[3];
  std::vector<char*> command(argv + 4, argv + argc);
  command.push_back(nullptr);
  try {
    const vortelin::PtyChild child = vortelin::ForkOnPty(25, 80, [&] {
      const int err = ::open(err_path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (err < 0 || ::dup2(err, STDERR_FILENO) < 0) ::_exit(126);
      ::execvp(command[0], command.data());
      ::_exit(127);
    });
    ::fcntl(child.master, F_SETFL, O_NONBLOCK);
    termios found{};
    ::tcgetattr(child.master, &found);

    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    bool typed = keys.empty();
    int status = 0;
    for (;;) {
      pollfd ready{child.master, POLLIN, 0};
      ::poll(&ready, 1, 10);
      Drain(child.master);
      if (::waitpid(child.pid, &status, WNOHANG) == child.pid) break;
      const auto waited = Clock::now() - start;
      if (waited > std::chrono::seconds(10)) {
        ::kill(child.pid, SIGKILL);
        ::waitpid(child.pid, &status, 0);
        return 124;
      }
      termios now{};
      const bool raw = ::tcgetattr(child.master, &now) == 0 && (now.c_lflag & ICANON) == 0;
      if (!typed && (raw || waited > std::chrono::seconds(2))) {
        if (::write(child.master, keys.data(), keys.size()) == static_cast<ssize_t>(keys.size())) {
          typed = true;
        }
      }
    }
    Drain(child.master);
    termios left{};
    const bool same = ::tcgetattr(child.master, &left) == 0 && SameModes(found, left);
    if (std::FILE* modes = std::fopen(modes_path, "w")) {
      std::fputs(same ? "same\n" : "changed\n", modes);
      std::fclose(modes);
    }
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return WEXITSTATUS(status);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "pty_run: %s\n", error.what());
    return 2;
  }
}
