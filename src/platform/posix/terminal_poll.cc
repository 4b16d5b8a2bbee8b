/*
 * Turns a pollfd array into two select sets, waits once, and translates the sets back into
 * revents.
 */
#include "platform/posix/terminal_poll.hh"

#include <sys/select.h>

namespace vortelin {

int PollTerminal(pollfd* fds, std::size_t count, int timeout_ms) {
  fd_set readable;
  fd_set writable;
  FD_ZERO(&readable);
  FD_ZERO(&writable);
  int highest = -1;
  for (std::size_t i = 0; i < count; ++i) {
    const int fd = fds[i].fd;
    if (fd >= FD_SETSIZE) return ::poll(fds, static_cast<nfds_t>(count), timeout_ms);
    fds[i].revents = 0;
    if (fd < 0) continue;
    if ((fds[i].events & POLLIN) != 0) FD_SET(fd, &readable);
    if ((fds[i].events & POLLOUT) != 0) FD_SET(fd, &writable);
    if (fd > highest) highest = fd;
  }
  // 1500 ms becomes 1 s and 500000 us; a negative timeout passes null below and waits without
  // limit.
  timeval limit{timeout_ms / 1000, static_cast<suseconds_t>(timeout_ms % 1000) * 1000};
  const int ready = ::select(highest + 1, &readable, &writable, nullptr,
                             timeout_ms < 0 ? nullptr : &limit);
  // On timeout or failure every revents is already 0, and select's errno is left for the caller.
  if (ready <= 0) return ready;
  // Counted per descriptor, as poll does, not per set.
  int count_ready = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const int fd = fds[i].fd;
    if (fd < 0) continue;
    // End of input also counts as readable, so it arrives as POLLIN, never as POLLHUP.
    if (FD_ISSET(fd, &readable)) fds[i].revents |= POLLIN;
    if (FD_ISSET(fd, &writable)) fds[i].revents |= POLLOUT;
    if (fds[i].revents != 0) ++count_ready;
  }
  return count_ready;
}

}  // namespace vortelin
