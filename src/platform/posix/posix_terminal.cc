#include "platform/posix/posix_terminal.hh"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <string>
#include <system_error>
#include <utility>

#include "platform/host/interrupt_flag.hh"
#include "platform/posix/posix_descriptors.hh"
#include "platform/posix/terminal_poll.hh"
#include "platform/posix/terminal_restore.hh"
#include "platform/posix/write_all.hh"

namespace vortelin {
namespace {

// Big enough that a flood of typed-ahead keys costs few reads.
constexpr std::size_t kReadChunk = 4096;

// Set in this order, undone in the reverse one:
//   CSI > 1 u        kitty's keyboard protocol, disambiguate flag pushed
//   CSI ? 1 h ESC =  keypad-transmit mode: application cursor keys and
//                    keypad, the only mode in which st sends the standard
//                    forms of Delete, Insert, Ctrl+End and Shift+Home
//   CSI ? 1036 s, h  xterm's meta-sends-escape saved, then set: Alt with a
//                    letter is ESC and the letter, not the letter + 128
// Terminals ignore what they do not know.
constexpr TerminalModes kModes{
    "\x1b[>1u\x1b[?1h\x1b=\x1b[?1036s\x1b[?1036h",
    "\x1b[?1036r\x1b[?1l\x1b>\x1b[<u",
};
// Without keypad-transmit mode, which would cost keys: there urxvt sends
// Ctrl with the keypad's cursor keys as the keys alone, and the Linux
// console sends keypad digits and cursor keys alike. Both send the
// standard forms without it.
constexpr TerminalModes kModesWithoutKeypad{
    "\x1b[>1u\x1b[?1036s\x1b[?1036h",
    "\x1b[?1036r\x1b[<u",
};

TerminalType TypeFromEnvironment() {
  const char* term = std::getenv("TERM");
  return TerminalTypeFromTerm(term != nullptr ? term : "");
}

}  // namespace

TerminalType TerminalTypeFromTerm(std::string_view term) {
  return {DialectFromTerm(term), EraseFromTerm(term)};
}

TerminalModes ModesFor(TerminalDialect dialect) {
  const bool keypad = dialect != TerminalDialect::kRxvt && dialect != TerminalDialect::kLinux;
  return keypad ? kModes : kModesWithoutKeypad;
}

// Raw mode stays with the input: when it is the same terminal as the
// screen's, its mode is set and restored once, through the input.
PosixTerminal::PosixTerminal()
    : PosixTerminal(TypeFromEnvironment(), STDIN_FILENO, STDOUT_FILENO,
                    FileDescriptor(::isatty(STDOUT_FILENO) == 1 ? -1 : OpenControllingTerminal())) {}

PosixTerminal::PosixTerminal(TerminalType type, int input_fd, int output_fd)
    : PosixTerminal(type, input_fd, output_fd, FileDescriptor()) {}

PosixTerminal::PosixTerminal(TerminalType type, int input_fd, int output_fd,
                             FileDescriptor screen)
    : screen_(std::move(screen)),
      input_fd_(input_fd),
      output_fd_(screen_.valid() ? screen_.get() : output_fd),
      mode_(input_fd),
      modes_(ModesFor(type.dialect)),
      output_is_terminal_(::isatty(output_fd_) == 1),
      decoder_(type.dialect),
      encoder_(type.erase) {
  // Keys could not be read one by one, and they would be shown: no menu.
  if (mode_.error() != 0) {
    throw std::system_error(mode_.error(), std::generic_category(), "cannot read the terminal's mode");
  }
  size_ = QuerySize();
  if (const int error = TakeOver(); error != 0) {
    throw std::system_error(error, std::generic_category(), "cannot set the terminal's mode");
  }
}

PosixTerminal::~PosixTerminal() {
  try {
    Finish();
  } catch (...) {
    // Out of memory for the last bytes: the mode still goes back (mode_).
  }
}

void PosixTerminal::Finish(bool line_follows) {
  if (finished_) return;
  finished_ = true;
  HandBack(line_follows);
}

// After a stop the run goes on even in a mode that could not be set: the
// screen is already the menu's.
int PosixTerminal::TakeOver() {
  if (mode_.is_terminal()) {
    TerminalSignals::SetEmergencyMode(input_fd_, mode_.found());
    if (const int error = mode_.EnterRaw(); error != 0) {
      TerminalSignals::ClearEmergencyMode();
      return error;
    }
  }
  // The modes go out at the front of the next frame, which stays one write.
  modes_due_ = output_is_terminal_ && !modes_set_;
  TerminalSignals::SetEmergencyOutput(output_is_terminal_ ? output_fd_ : -1,
                                      modes_set_ ? modes_.reset : std::string_view());
  return 0;
}

// The mode goes back first, so that the screen is kept clear of the line
// that says it could not. The bytes go out to a terminal even after a
// failed frame: part of it, or all, may have set the modes.
void PosixTerminal::HandBack(bool line_follows) {
  const int mode_error = mode_.Restore();
  TerminalSignals::ClearEmergencyMode();
  std::string bytes;
  if (modes_set_) bytes += modes_.reset;
  bytes += encoder_.Finish(size_, line_follows || mode_error != 0);
  int output_error = 0;
  if (output_is_terminal_) {
    output_error = RestoreOutput(output_fd_, bytes);
    if (output_error != 0) output_failed_ = true;
  } else {
    Write(bytes);
  }
  modes_set_ = false;
  modes_due_ = false;
  TerminalSignals::SetEmergencyOutput(-1, {});
  if (mode_error != 0) ReportRestoreFailure(kModeNotRestored, mode_error, false);
  if (output_error != 0) ReportRestoreFailure(kModesNotReset, output_error, false);
}

bool PosixTerminal::KeyWaiting() {
  ServiceSignals();
  RepaintIfNeeded();
  if (!input_ended_) {
    pollfd input{input_fd_, POLLIN, 0};
    if (PollTerminal(&input, 1, 0) > 0) ReadInput();
  }
  return Ready();
}

void PosixTerminal::AwaitKey() {
  ServiceSignals();
  RepaintIfNeeded();
  if (Ready()) return;

  pollfd fds[2] = {{signals_.wake_fd(), POLLIN, 0}, {input_fd_, POLLIN, 0}};
  // A held ESC is Esc unless the rest of a sequence comes soon.
  const int timeout = decoder_.AwaitingMore() ? static_cast<int>(kLoneEscapeTimeout.count()) : -1;
  const int ready = PollTerminal(fds, 2, timeout);
  if (ready < 0) {
    // Anything but a signal would make every later wait fail at once.
    if (errno != EINTR) InputEnded();
    return;
  }
  if (ready == 0) {
    decoder_.InputPaused();
    return;
  }
  if (fds[0].revents != 0) signals_.Drain();
  if (fds[1].revents != 0) ReadInput();
  ServiceSignals();
  RepaintIfNeeded();
}

std::uint8_t PosixTerminal::TakeRealKey() { return decoder_.TakeKey(); }

void PosixTerminal::ReadInput() {
  char buffer[kReadChunk];
  const ssize_t n = ::read(input_fd_, buffer, sizeof buffer);
  if (n > 0) {
    decoder_.Feed(std::string_view(buffer, static_cast<std::size_t>(n)));
    if (decoder_.TakeInterrupt()) InterruptFlag::Raise();
    return;
  }
  if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) return;
  // End of input, or EIO from a terminal that hung up.
  InputEnded();
}

void PosixTerminal::InputEnded() {
  input_ended_ = true;
  // No further byte can come: a held ESC is Esc now.
  if (decoder_.AwaitingMore()) decoder_.InputPaused();
}

void PosixTerminal::ServiceSignals() {
  if (finished_) return;
  const SignalEvents events = signals_.Take();
  if (events.interrupt) StandInDue();
  if (events.stop) {
    Suspend();
  } else if (events.resumed) {
    // Continued after a stop we did not make (SIGSTOP): whoever had the
    // terminal meanwhile may have changed its mode and its screen.
    static_cast<void>(TakeOver());
  }
  if (events.stop || events.resumed || events.resize) {
    size_ = QuerySize();
    encoder_.Invalidate();
    repaint_ = true;
  }
}

// The terminal is handed back here, in the program's own flow, rather than
// in the handler: that needs the encoder, which allocates. The delay is
// short, since between waits the program only computes and writes a frame,
// and in the key wait PollTerminal wakes at once on the self-pipe.
void PosixTerminal::Suspend() {
  HandBack();
  signals_.StopNow();
  static_cast<void>(TakeOver());
}

void PosixTerminal::RepaintIfNeeded() {
  if (!repaint_) return;
  repaint_ = false;
  if (last_screen_) WriteFrame(encoder_.Frame(*last_screen_, size_));
}

void PosixTerminal::Show(const TextScreen& screen) {
  if (finished_) return;
  ServiceSignals();
  repaint_ = false;
  last_screen_ = screen;
  WriteFrame(encoder_.Frame(screen, size_));
}

void PosixTerminal::WriteFrame(std::string frame) {
  if (modes_due_ && !frame.empty()) {
    frame.insert(0, modes_.set);
    modes_due_ = false;
    modes_set_ = true;
    TerminalSignals::SetEmergencyOutput(output_fd_, modes_.reset);
  }
  Write(frame);
}

void PosixTerminal::Write(std::string_view bytes) {
  if (output_failed_ || WriteAll(output_fd_, bytes, WhenFull::kWait) == 0) return;
  // The terminal is gone (EIO after a hang-up) or takes no more (a file
  // size limit): nothing can be shown, so the run ends as interrupted.
  output_failed_ = true;
  InterruptFlag::Raise();
}

// TIOCGWINSZ is not in POSIX.1-2008 (tcgetwinsize came only in 2024),
// but every system with terminals has it, in <sys/ioctl.h>.
TerminalSize PosixTerminal::QuerySize() const {
  winsize size{};
  if (::ioctl(output_fd_, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    return {size.ws_row, size.ws_col};
  }
  return {};
}

}  // namespace vortelin
