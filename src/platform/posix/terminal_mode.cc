#include "platform/posix/terminal_mode.hh"

#include <unistd.h>

#include <cerrno>

#include "platform/posix/terminal_restore.hh"

namespace vortelin {
namespace {

// 0 or the errno value.
int SetMode(int fd, const termios& mode) {
  while (::tcsetattr(fd, TCSANOW, &mode) != 0) {
    if (errno != EINTR) return errno;
  }
  return 0;
}

}  // namespace

TerminalMode::TerminalMode(int fd) : fd_(fd) {
  int result;
  while ((result = ::tcgetattr(fd, &found_)) != 0 && errno == EINTR) {
  }
  is_terminal_ = result == 0;
  // ENOTTY is the answer of a file or a pipe; anything else comes from a
  // terminal that cannot be used.
  if (result != 0 && errno != ENOTTY && errno != EINVAL && errno != EBADF) error_ = errno;
}

termios TerminalMode::Raw(const termios& found) {
  termios raw = found;
  // IGNBRK and BRKINT stay as found: where a line can send a BREAK, it then
  // keeps its configured meaning (SIGINT, Ctrl+Break's stand-in). Output
  // processing stays too: nothing written relies on it, and no LF is sent.
  constexpr tcflag_t kInputCleared =
      PARMRK |  // no marks before a parity error or a BREAK
      ISTRIP |  // all eight bits, for UTF-8
      INLCR |   // Ctrl+J stays 10
      IGNCR |   // Enter is not dropped
      ICRNL |   // and stays 13
      IXON;     // Ctrl+S and Ctrl+Q are keys, not flow control
  constexpr tcflag_t kLocalCleared =
      ECHO |    // nothing typed appears
      ECHONL |  // not even a line end
      ICANON |  // each byte as it comes, not a line at a time
      ISIG |    // Ctrl+C, Ctrl+\ and Ctrl+Z are keys; Ctrl+C is the decoder's
      IEXTEN;   // Ctrl+V and Ctrl+O are keys
  raw.c_iflag &= ~kInputCleared;
  raw.c_lflag &= ~kLocalCleared;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  return raw;
}

int TerminalMode::EnterRaw() {
  if (!is_terminal_) return 0;
  if (const int error = SetMode(fd_, Raw(found_)); error != 0) return error;
  raw_ = true;
  return 0;
}

int TerminalMode::Restore() {
  if (!raw_) return 0;
  raw_ = false;
  return RestoreMode(fd_, found_);
}

}  // namespace vortelin
