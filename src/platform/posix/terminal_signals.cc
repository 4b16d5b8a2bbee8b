#include "platform/posix/terminal_signals.hh"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <stdexcept>
#include <system_error>

#include "platform/host/interrupt_flag.hh"
#include "platform/posix/terminal_restore.hh"

namespace vortelin {
namespace {

// Only lock-free atomics may be touched from a handler.
static_assert(std::atomic<int>::is_always_lock_free);

std::atomic<int> g_interrupt{0};
std::atomic<int> g_resize{0};
std::atomic<int> g_stop{0};
std::atomic<int> g_resumed{0};
std::atomic<int> g_wake_fd{-1};
std::atomic<bool> g_installed{false};

// Emergency restore. The saved mode is written before the descriptor that
// makes it valid.
termios g_emergency_mode;
std::atomic<int> g_emergency_tty{-1};
std::atomic<int> g_emergency_output{-1};
// The pointer is cleared before the length changes and set after it.
std::atomic<const char*> g_emergency_modes{nullptr};
std::atomic<std::size_t> g_emergency_modes_length{0};
static_assert(std::atomic<const char*>::is_always_lock_free);
static_assert(std::atomic<std::size_t>::is_always_lock_free);
// The name is written before the flag that makes it valid.
char g_removal_name[4096];
std::atomic<int> g_removal_directory{-1};
std::atomic<bool> g_removal_armed{false};

// SIGWINCH is beyond POSIX.1-2008 (in it since 2024), yet on every system.
constexpr std::array kRecordedSignals = {SIGINT, SIGTERM, SIGHUP, SIGQUIT,
                                         SIGWINCH, SIGTSTP, SIGCONT};
constexpr std::array kIgnoredSignals = {SIGPIPE, SIGXFSZ};
// Every other signal whose default action ends the process (but SIGKILL):
// each restores the terminal on the way down. The real-time signals, whose
// numbers are known only at run time, are added to these.
constexpr int kFatalSignals[] = {
    SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS,
    SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU,
#ifdef SIGPOLL
    SIGPOLL,  // SIGIO on Linux
#endif
#ifdef SIGEMT
    SIGEMT,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef __linux__
    SIGPWR,  // ignored by default elsewhere
#endif
#ifdef SIGLOST
    SIGLOST,
#endif
};

struct Previous {
  int signal = 0;
  struct sigaction action {};
};
// One slot per signal number at most: more than any system has (NSIG,
// 65 on Linux and 33 on macOS, is not POSIX).
std::array<Previous, 128> g_previous;

// A fatal signal from a stack overflow needs a stack of its own.
constexpr std::size_t kAlternateStackSize = 64 * 1024;
alignas(16) std::byte g_alternate_stack[kAlternateStackSize];

void Wake() noexcept {
  const int fd = g_wake_fd.load();
  if (fd < 0) return;
  const char byte = 0;
  // A full pipe already wakes the wait; nothing is lost.
  if (::write(fd, &byte, 1) < 0) return;
}

void OnRecordedSignal(int signal) {
  const int saved_errno = errno;
  switch (signal) {
    case SIGWINCH: g_resize.store(1); break;
    case SIGTSTP: g_stop.store(1); break;
    case SIGCONT: g_resumed.store(1); break;
    default:
      InterruptFlag::Raise();
      g_interrupt.store(1);
      break;
  }
  Wake();
  errno = saved_errno;
}

void OnFatalSignal(int signal) {
  const int output = g_emergency_output.exchange(-1);
  int output_error = 0;
  if (output >= 0) {
    // SGR reset, cursor below the screen (the last row on a short
    // terminal), cursor shown.
    static constexpr std::string_view kReset = "\x1b[0m\x1b[26;1H\x1b[?25h";
    if (const char* modes = g_emergency_modes.load()) {
      output_error = RestoreOutput(output, {modes, g_emergency_modes_length.load()});
    }
    if (const int error = RestoreOutput(output, kReset); output_error == 0) output_error = error;
  }
  const int tty = g_emergency_tty.exchange(-1);
  const int mode_error = tty >= 0 ? RestoreMode(tty, g_emergency_mode) : 0;
  if (mode_error != 0) ReportRestoreFailure(kModeNotRestored, mode_error, true);
  if (output_error != 0) ReportRestoreFailure(kModesNotReset, output_error, true);
  if (g_removal_armed.exchange(false)) ::unlinkat(g_removal_directory.load(), g_removal_name, 0);
  DieOfSignal(signal);
}

std::system_error SystemError(const char* what) {
  return std::system_error(errno, std::generic_category(), what);
}

}  // namespace

void DieOfSignal(int signal) noexcept {
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  ::sigaction(signal, &default_action, nullptr);
  ::raise(signal);
}

TerminalSignals::TerminalSignals() {
  if (g_installed.exchange(true)) throw std::logic_error("terminal signals taken twice");
  int fds[2];
  // pipe2 is not in POSIX.1-2008 (nor on macOS): the flags are set after.
  // vortelin starts no threads, so no exec can come in between.
  if (::pipe(fds) != 0) {
    g_installed = false;
    throw SystemError("cannot create the wake pipe");
  }
  for (const int fd : fds) {
    const int status = ::fcntl(fd, F_GETFL);
    if (status < 0 || ::fcntl(fd, F_SETFL, status | O_NONBLOCK) != 0 ||
        ::fcntl(fd, F_SETFD, FD_CLOEXEC) != 0) {
      const std::system_error error = SystemError("cannot set up the wake pipe");
      ::close(fds[0]);
      ::close(fds[1]);
      g_installed = false;
      throw error;
    }
  }
  wake_read_ = fds[0];
  wake_write_ = fds[1];
  g_interrupt = 0;
  g_resize = 0;
  g_stop = 0;
  g_resumed = 0;
  g_wake_fd = wake_write_;

  stack_t current{};
  if (::sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE) != 0) {
    stack_t ours{};
    ours.ss_sp = g_alternate_stack;
    ours.ss_size = kAlternateStackSize;
    own_alternate_stack_ = ::sigaltstack(&ours, nullptr) == 0;
  }

  std::size_t slot = 0;
  auto install = [&slot](int signal, void (*handler)(int), int flags) {
    // Some numbers have two names (SIGPWR and SIGLOST on some systems).
    for (std::size_t i = 0; i < slot; ++i) {
      if (g_previous[i].signal == signal) return;
    }
    if (slot == g_previous.size()) return;
    Previous& previous = g_previous[slot++];
    previous.signal = signal;
    ::sigaction(signal, nullptr, &previous.action);
    // A signal the caller ignores (trap '' INT, nohup, a background job)
    // stays ignored: it must not start to end the run. Without job control
    // (SIGTSTP ignored) nobody could continue a stopped process. Ignoring
    // SIGWINCH or SIGCONT ends nothing, so they are still watched.
    const bool ignored = (previous.action.sa_flags & SA_SIGINFO) == 0 &&
                         previous.action.sa_handler == SIG_IGN;
    if (ignored && signal != SIGWINCH && signal != SIGCONT) return;
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_flags = flags;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
  };
  for (const int signal : kRecordedSignals) install(signal, OnRecordedSignal, SA_RESTART);
  for (const int signal : kIgnoredSignals) install(signal, SIG_IGN, 0);
  for (const int signal : kFatalSignals) install(signal, OnFatalSignal, SA_ONSTACK);
#ifdef SIGRTMIN
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) {
    install(signal, OnFatalSignal, SA_ONSTACK);
  }
#endif
}

TerminalSignals::~TerminalSignals() {
  for (const Previous& previous : g_previous) {
    if (previous.signal != 0) ::sigaction(previous.signal, &previous.action, nullptr);
  }
  g_previous = {};
  if (own_alternate_stack_) {
    stack_t disabled{};
    disabled.ss_flags = SS_DISABLE;
    ::sigaltstack(&disabled, nullptr);
  }
  g_emergency_tty = -1;
  g_emergency_output = -1;
  g_wake_fd = -1;
  ::close(wake_read_);
  ::close(wake_write_);
  g_installed = false;
}

void TerminalSignals::Drain() noexcept {
  char buffer[64];
  while (::read(wake_read_, buffer, sizeof buffer) > 0) {
  }
}

SignalEvents TerminalSignals::Take() noexcept {
  SignalEvents events;
  events.interrupt = g_interrupt.exchange(0) != 0;
  events.resize = g_resize.exchange(0) != 0;
  events.stop = g_stop.exchange(0) != 0;
  events.resumed = g_resumed.exchange(0) != 0;
  return events;
}

void TerminalSignals::StopNow() noexcept {
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  struct sigaction ours {};
  ::sigaction(SIGTSTP, &default_action, &ours);
  // Stops here; returns after SIGCONT.
  ::raise(SIGTSTP);
  ::sigaction(SIGTSTP, &ours, nullptr);
  g_resumed = 0;
}

void TerminalSignals::SetEmergencyMode(int tty_fd, const termios& saved) noexcept {
  g_emergency_tty = -1;
  g_emergency_mode = saved;
  g_emergency_tty = tty_fd;
}

void TerminalSignals::ClearEmergencyMode() noexcept { g_emergency_tty = -1; }

void TerminalSignals::SetEmergencyOutput(int output_fd, std::string_view modes_reset) noexcept {
  g_emergency_modes = nullptr;
  g_emergency_modes_length = modes_reset.size();
  if (!modes_reset.empty()) g_emergency_modes = modes_reset.data();
  g_emergency_output = output_fd;
}

void TerminalSignals::SetEmergencyRemoval(int directory_fd, std::string_view name) noexcept {
  g_removal_armed = false;
  // A longer name is left to the caller's own clean-up.
  if (name.empty() || name.size() >= sizeof g_removal_name) return;
  std::memcpy(g_removal_name, name.data(), name.size());
  g_removal_name[name.size()] = '\0';
  g_removal_directory = directory_fd;
  g_removal_armed = true;
}

void TerminalSignals::ClearEmergencyRemoval() noexcept { g_removal_armed = false; }

}  // namespace vortelin
