#include "platform/posix/terminal_mode.hh"

#include <unistd.h>

#include <cerrno>

#include "platform/posix/terminal_restore.hh"

namespace vortelin {
namespace {

void SetMode(int fd, const termios& mode) {
  while (::tcsetattr(fd, TCSANOW, &mode) != 0 && errno == EINTR) {
  }
}

}  // namespace

TerminalMode::TerminalMode(int fd) : fd_(fd) {
  is_terminal_ = ::isatty(fd) == 1 && ::tcgetattr(fd, &found_) == 0;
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

void TerminalMode::EnterRaw() {
  if (!is_terminal_) return;
  SetMode(fd_, Raw(found_));
  raw_ = true;
}

int TerminalMode::Restore() {
  if (!raw_) return 0;
  raw_ = false;
  return RestoreMode(fd_, found_);
}

}  // namespace vortelin
