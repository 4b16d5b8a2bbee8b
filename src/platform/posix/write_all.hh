#pragma once
// The one loop that writes a whole buffer to a descriptor. It calls nothing
// but write(2) and select(2) (or poll(2)), so a signal handler may use it
// too.

#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <string_view>

#include "platform/posix/terminal_poll.hh"

namespace vortelin {

// What a full non-blocking descriptor (EAGAIN) does: fails the write, or
// is waited for until it takes more.
enum class WhenFull { kFail, kWait };

// Writes all of `bytes` to `fd`, again after a signal and after a short
// write; 0, or the errno value of the failure, `bytes` then what is left.
inline int WriteRest(int fd, std::string_view& bytes, WhenFull when_full) noexcept {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
      continue;
    }
    if (n == 0) return EIO;  // takes nothing and says nothing: it never will
    if (errno == EINTR) continue;
    if (when_full == WhenFull::kWait && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd output{fd, POLLOUT, 0};
      // The descriptor may be a terminal: see PollTerminal.
      PollTerminal(&output, 1, -1);
      continue;
    }
    return errno;
  }
  return 0;
}

inline int WriteAll(int fd, std::string_view bytes, WhenFull when_full) noexcept {
  return WriteRest(fd, bytes, when_full);
}

}  // namespace vortelin
