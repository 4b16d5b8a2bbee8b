#pragma once
// Signals while the terminal is taken over. Handlers only record what came
// and wake the key wait through a self-pipe; the terminal layer acts on the
// records in the program's own flow. Every other signal that would end the
// process restores the terminal on the way down, and then ends it as it
// would have.

#include <termios.h>

#include <string_view>

namespace vortelin {

struct SignalEvents {
  bool interrupt = false;  // SIGINT, SIGTERM, SIGHUP, SIGQUIT
  bool resize = false;     // SIGWINCH
  bool stop = false;       // SIGTSTP
  bool resumed = false;    // SIGCONT
};

// Process-wide: at most one exists at a time.
// From a handler of `signal`: ends the process of the same signal, with
// its default action, as the handler returns (it is blocked till then).
void DieOfSignal(int signal) noexcept;

class TerminalSignals {
 public:
  // Installs the handlers (SIGPIPE and SIGXFSZ ignored, so that a write
  // fails instead) and creates the self-pipe. A signal found ignored stays
  // so, SIGWINCH and SIGCONT aside. Throws std::system_error.
  TerminalSignals();
  TerminalSignals(const TerminalSignals&) = delete;
  TerminalSignals& operator=(const TerminalSignals&) = delete;
  // Puts every disposition back as it was found.
  ~TerminalSignals();

  // Readable whenever a handler has run since the last Drain().
  int wake_fd() const { return wake_read_; }
  void Drain() noexcept;
  // What came since the last call. An interrupt signal has also raised the
  // InterruptFlag already, in the handler.
  SignalEvents Take() noexcept;

  // Stops the process as SIGTSTP's default action would, and returns once
  // it has been continued. The SIGCONT that continued it is not reported.
  void StopNow() noexcept;

  // What a fatal signal undoes on its way down: the mode `saved` of the
  // terminal `tty_fd` (-1: none), and on `output_fd` (-1: none) the
  // terminal's modes (`modes_reset`, bytes of static storage; empty: none
  // are set), SGR and the hidden cursor. Each is tried again as
  // terminal_restore.hh does, and what still fails is said on standard
  // error.
  static void SetEmergencyMode(int tty_fd, const termios& saved) noexcept;
  static void ClearEmergencyMode() noexcept;
  static void SetEmergencyOutput(int output_fd, std::string_view modes_reset) noexcept;
  // And the file `name` in the folder `directory_fd` (AT_FDCWD: the
  // current one) is removed: a replacement not yet renamed into place,
  // which would be left beside the file it was to replace.
  static void SetEmergencyRemoval(int directory_fd, std::string_view name) noexcept;
  static void ClearEmergencyRemoval() noexcept;

 private:
  int wake_read_ = -1;
  int wake_write_ = -1;
  bool own_alternate_stack_ = false;
};

}  // namespace vortelin
