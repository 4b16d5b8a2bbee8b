#pragma once
// The mode of a terminal: raw while the menu runs, then put back exactly as
// it was found.

#include <termios.h>

namespace vortelin {

class TerminalMode {
 public:
  // Notes whether `fd` is a terminal and, if so, its mode. Changes nothing.
  explicit TerminalMode(int fd);
  TerminalMode(const TerminalMode&) = delete;
  TerminalMode& operator=(const TerminalMode&) = delete;
  ~TerminalMode() { Restore(); }

  bool is_terminal() const { return is_terminal_; }
  // The errno value of a terminal whose mode could not be read, or 0.
  int error() const { return error_; }
  const termios& found() const { return found_; }

  // No echo, not canonical, no signal keys, no flow control, no CR to LF,
  // so every key arrives as its own bytes. Set with TCSANOW: input already
  // typed stays queued. Nothing happens for a descriptor that is not a
  // terminal. 0, or the errno value of the failure, the mode unchanged.
  int EnterRaw();
  // The mode as found, tried again as RestoreMode does; nothing happens
  // when it was not changed. 0, or the errno value of the failure.
  int Restore();

  // The raw mode made from `found`.
  static termios Raw(const termios& found);

 private:
  int fd_;
  bool is_terminal_ = false;
  bool raw_ = false;
  int error_ = 0;
  termios found_{};
};

}  // namespace vortelin
