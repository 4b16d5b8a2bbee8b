#include "platform/posix/terminal_mode.hh"

#include <unistd.h>

#include <cerrno>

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
  raw.c_iflag &= ~static_cast<tcflag_t>(PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  return raw;
}

void TerminalMode::EnterRaw() {
  if (!is_terminal_) return;
  SetMode(fd_, Raw(found_));
  raw_ = true;
}

void TerminalMode::Restore() {
  if (!raw_) return;
  SetMode(fd_, found_);
  raw_ = false;
}

}  // namespace vortelin
