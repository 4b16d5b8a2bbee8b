/*
 * Starts a child on a pseudo-terminal that has its size from the beginning, and gives the parent
 * the master side, marked so that programs the parent executes later do not inherit it.
 */
#include "e2e/pty_fork.hh"

#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

namespace vortelin {

PtyChild ForkOnPty(int rows, int columns, const std::function<void()>& in_child) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  int master = -1;
  const pid_t pid = ::forkpty(&master, nullptr, nullptr, &size);
  if (pid < 0) throw std::runtime_error(std::string("forkpty: ") + std::strerror(errno));
  if (pid == 0) {
    in_child();
    ::_exit(127);
  }
  ::fcntl(master, F_SETFD, FD_CLOEXEC);
  return {pid, master};
}

}  // namespace vortelin
