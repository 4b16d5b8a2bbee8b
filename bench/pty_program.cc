/*
 * Starts a program on a pseudo-terminal and measures it from the parent: output comes from the
 * terminal's master side, its end from a pidfd, and its state and resource use from /proc and its
 * CPU clock. Both waiting methods add output to one buffer and stamp its arrival. Take the
 * readings before the final wait for the exit, since that reaps the process and its /proc entries
 * go with it. A separate function times a plain command without a terminal.
 */
#include "pty_program.hh"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <system_error>

#include "e2e/pty_fork.hh"

namespace vortelin::bench {
namespace {

constexpr auto kGiveUp = std::chrono::seconds(30);
// Output written just before the program blocks can still be on its way
// through the terminal's buffers: it counts once this long has been quiet.
constexpr int kSettleMilliseconds = 5;

// Takes errno as it stands, so call it directly after the failed system call.
[[noreturn]] void Fail(const std::string& what) {
  throw std::system_error(errno, std::generic_category(), what);
}

// Reads to the end without asking for a size, since /proc files report 0. A file that cannot be
// opened gives an empty string, which becomes -1 in ProcField and "not blocked" in
// BlockedInKeyWait.
std::string ReadSmallFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  std::string text;
  char buffer[4096];
  ssize_t n;
  while ((n = ::read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<std::size_t>(n));
  ::close(fd);
  return text;
}

// The number after `key` in a /proc file of "key: value" lines, or -1.
long ProcField(const std::string& text, std::string_view key) {
  const std::size_t at = text.find(key);
  if (at == std::string::npos) return -1;
  // strtol skips the blanks and stops at a unit: "VmHWM:    5120 kB" gives 5120.
  return std::strtol(text.c_str() + at + key.size(), nullptr, 10);
}

// The pointers borrow from `strings`, which must outlive them. The null at the end is what exec
// needs to find the end of the list.
std::vector<char*> Pointers(const std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (const std::string& s : strings) pointers.push_back(const_cast<char*>(s.c_str()));
  pointers.push_back(nullptr);
  return pointers;
}

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

}  // namespace

PtyProgram::PtyProgram(const std::vector<std::string>& argv, const std::filesystem::path& folder,
                       const std::vector<std::string>& environment, PtySize size,
                       const std::optional<std::filesystem::path>& fd3_file) {
  // Everything the child needs is ready before fork(2).
  const std::vector<char*> args = Pointers(argv);
  const std::vector<char*> env = Pointers(environment);
  const std::string folder_name = folder.string();
  const std::string fd3_name = fd3_file ? fd3_file->string() : std::string();

  // Both start equal, so the time to the last output is 0 until something arrives.
  start_ = last_output_ = Clock::now();
  const PtyChild child = ForkOnPty(size.rows, size.columns, [&] {
    if (!fd3_name.empty()) {
      const int fd = ::open(fd3_name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      // When open already returns 3 the descriptor is in place, and the close below would shut it.
      // It is opened without O_CLOEXEC so that it survives the exec.
      if (fd != 3) {
        ::dup2(fd, 3);
        ::close(fd);
      }
    }
    if (::chdir(folder_name.c_str()) != 0) ::_exit(126);
    ::execve(args[0], args.data(), env.data());
  });
  pid_ = child.pid;
  master_ = child.master;
  ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
  // Through syscall(2): glibc 2.36's header lacks C linkage for C++.
  pidfd_ = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
  if (pidfd_ < 0) Fail("pidfd_open");
}

PtyProgram::~PtyProgram() {
  // Once reaped, the process ID may belong to another process, so it must not be signalled.
  if (!reaped_) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  ::close(pidfd_);
  ::close(master_);
}

bool PtyProgram::ReadAvailable() {
  bool any = false;
  char buffer[65536];
  // The master is non-blocking, so the loop ends when nothing is waiting as well as on a hang-up.
  // The result does not tell these apart; callers look at poll's flags.
  for (;;) {
    const ssize_t n = ::read(master_, buffer, sizeof buffer);
    if (n <= 0) break;
    last_output_ = Clock::now();
    output_.append(buffer, static_cast<std::size_t>(n));
    any = true;
  }
  return any;
}

bool PtyProgram::BlockedInKeyWait() const {
  // "nr arg0 ... sp pc" while blocked in a system call; "running" or -1 otherwise.
  const std::string text = ReadSmallFile("/proc/" + std::to_string(pid_) + "/syscall");
  // A digit must come first: this turns away "running", the minus sign of -1 and an unreadable
  // file.
  if (text.empty() || text[0] < '0' || text[0] > '9') return false;
  char* rest = nullptr;
  const long number = std::strtol(text.c_str(), &rest, 10);
  const unsigned long first_argument = std::strtoul(rest, nullptr, 16);
  switch (number) {
#ifdef SYS_poll
    case SYS_poll:
#endif
#ifdef SYS_select
    case SYS_select:
#endif
#ifdef SYS_epoll_wait
    case SYS_epoll_wait:
#endif
    case SYS_ppoll:
    case SYS_pselect6:
    case SYS_epoll_pwait:
      return true;
    case SYS_read:
      // Only a read of descriptor 0 counts as waiting for a key. On x86-64, where read is call 0,
      // "0 0x0 ..." matches and "0 0x3 ..." does not.
      return first_argument == 0;
    default:
      return false;
  }
}

bool PtyProgram::AwaitKeyWait(bool after_output) {
  const std::size_t before = output_.size();
  const Clock::time_point give_up = Clock::now() + kGiveUp;
  while (Clock::now() < give_up) {
    pollfd fds[2] = {{master_, POLLIN, 0}, {pidfd_, POLLIN, 0}};
    ::poll(fds, 2, 1);
    if ((fds[0].revents & POLLIN) != 0) {
      ReadAvailable();
      // Goes round again until the terminal is empty, so the blocked test is not made while output
      // is known to be waiting.
      continue;
    }
    if (fds[1].revents != 0 || (fds[0].revents & (POLLHUP | POLLERR)) != 0) {
      // Collects the last output of a program that has ended before reporting failure.
      ReadAvailable();
      return false;
    }
    if (after_output && output_.size() == before) continue;
    if (!BlockedInKeyWait()) continue;
    pollfd settle{master_, POLLIN, 0};
    // Zero means the quiet time passed without output. Otherwise the loop reads what came and
    // tests the program again.
    if (::poll(&settle, 1, kSettleMilliseconds) == 0) return true;
  }
  return false;
}

double PtyProgram::SecondsToLastOutput() const { return Seconds(last_output_ - start_); }

long PtyProgram::WriteCalls() const {
  return ProcField(ReadSmallFile("/proc/" + std::to_string(pid_) + "/io"), "syscw:");
}

long PtyProgram::PeakKib() const {
  return ProcField(ReadSmallFile("/proc/" + std::to_string(pid_) + "/status"), "VmHWM:");
}

std::chrono::nanoseconds PtyProgram::CpuTime() const {
  clockid_t clock;
  timespec t{};
  if (::clock_getcpuclockid(pid_, &clock) != 0 || ::clock_gettime(clock, &t) != 0) {
    return std::chrono::nanoseconds(-1);
  }
  return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
}

bool PtyProgram::SendKeys(std::string_view keys) {
  // A partial write is a failure too: if 3 of 5 bytes are taken, the result is false although
  // those 3 were sent.
  return ::write(master_, keys.data(), keys.size()) == static_cast<ssize_t>(keys.size());
}

std::optional<double> PtyProgram::SendAndAwaitExit(std::string_view keys) {
  const Clock::time_point sent = Clock::now();
  if (!SendKeys(keys)) return {};
  const Clock::time_point give_up = sent + kGiveUp;
  bool master_open = true;
  while (Clock::now() < give_up) {
    // poll ignores a negative descriptor. A hung-up master would otherwise make each poll return
    // at once and keep the loop spinning.
    pollfd fds[2] = {{pidfd_, POLLIN, 0}, {master_open ? master_ : -1, POLLIN, 0}};
    ::poll(fds, 2, 1000);
    if (fds[0].revents != 0) {
      // Taken before the remaining output is read, so that reading does not lengthen the result.
      const Clock::time_point ended = Clock::now();
      ReadAvailable();
      int status = 0;
      ::waitpid(pid_, &status, 0);
      reaped_ = true;
      // A death by signal is reported as 128 plus its number, as shells do: SIGKILL (9) gives 137.
      exit_status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      return Seconds(ended - sent);
    }
    if ((fds[1].revents & POLLIN) != 0) {
      ReadAvailable();
    } else if (fds[1].revents != 0) {
      master_open = false;  // hung up: the program is on its way out
    }
  }
  return {};
}

std::optional<double> TimeCommand(const std::vector<std::string>& argv) {
  const std::vector<char*> args = Pointers(argv);
  const Clock::time_point start = Clock::now();
  const pid_t pid = ::fork();
  if (pid < 0) return {};
  if (pid == 0) {
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid) return {};
  const Clock::time_point ended = Clock::now();
  // The child exits with 127 when exec fails, so a command that cannot start gives no time either.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
  return Seconds(ended - start);
}

}  // namespace vortelin::bench
