#pragma once
// One program on a fresh pseudo-terminal, watched from outside: its output
// with the time it came, when it blocks waiting for a key, and what the
// kernel counts for it.

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vortelin::bench {

using Clock = std::chrono::steady_clock;

struct PtySize {
  unsigned short rows = 26;
  unsigned short columns = 80;
};

class PtyProgram {
 public:
  // Starts `argv` (argv[0] a path) in `folder` with `environment`. With
  // `fd3_file`, descriptor 3 is that file, created or truncated.
  PtyProgram(const std::vector<std::string>& argv, const std::filesystem::path& folder,
             const std::vector<std::string>& environment, PtySize size,
             const std::optional<std::filesystem::path>& fd3_file = std::nullopt);
  PtyProgram(const PtyProgram&) = delete;
  PtyProgram& operator=(const PtyProgram&) = delete;
  // Kills the program if it still runs.
  ~PtyProgram();

  // Reads the output until the program is blocked waiting for terminal
  // input with nothing of its output left unread; with `after_output`, only
  // once something more has come. False if it ended or took over 30 s.
  bool AwaitKeyWait(bool after_output = false);

  // From just before fork(2) to the arrival of the last byte read so far.
  double SecondsToLastOutput() const;
  const std::string& output() const { return output_; }

  // write(2)-type calls so far (the kernel's syscw).
  long WriteCalls() const;
  // Peak resident memory so far (VmHWM), in KiB.
  long PeakKib() const;
  // CPU time used so far, user and system.
  std::chrono::nanoseconds CpuTime() const;

  // Types `keys`; false if they could not be sent.
  bool SendKeys(std::string_view keys);
  // Sends `keys`, reads the output until the program ends; the seconds
  // from the keys to its end. Nothing if it had not ended after 30 s.
  std::optional<double> SendAndAwaitExit(std::string_view keys);
  int exit_status() const { return exit_status_; }

 private:
  bool BlockedInKeyWait() const;
  // Reads what is there; false when nothing was.
  bool ReadAvailable();

  pid_t pid_ = -1;
  int master_ = -1;
  int pidfd_ = -1;
  bool reaped_ = false;
  int exit_status_ = -1;
  Clock::time_point start_;
  Clock::time_point last_output_;
  std::string output_;
};

// Runs `argv` with standard output to /dev/null and waits for it; the
// seconds from fork(2) to its end, or nothing if it failed.
std::optional<double> TimeCommand(const std::vector<std::string>& argv);

}  // namespace vortelin::bench
