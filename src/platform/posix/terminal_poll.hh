#pragma once
// Waiting on a terminal and the wake pipe.

#include <poll.h>

#include <cstddef>

namespace vortelin {

// poll(2)'s contract, kept to POLLIN and POLLOUT, carried out by select(2).
// macOS's poll does not support devices, and a terminal is one: it answers
// POLLNVAL at once for a tty, which would spin the key wait (its man page,
// BUGS). select works on terminals everywhere. A descriptor at FD_SETSIZE
// or above cannot go into an fd_set; then poll(2) itself is used.
int PollTerminal(pollfd* fds, std::size_t count, int timeout_ms);

}  // namespace vortelin
