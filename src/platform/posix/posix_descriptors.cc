/*
 * Opens, checks and copies raw descriptors, closing those it cannot hand on.
 */
#include "platform/posix/posix_descriptors.hh"

#include <fcntl.h>
#include <unistd.h>

namespace vortelin {

void KeepStandardDescriptorsOpen() {
  for (int fd = 0; fd <= 2; ++fd) {
    // open takes the lowest free number, which counting up from 0 makes `fd`.
    if (::fcntl(fd, F_GETFD) < 0 && ::open("/dev/null", O_RDWR) < 0) return;
  }
}

int OpenControllingTerminal() {
  // O_NOCTTY: a process without one must not gain it here.
  const int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0 || ::isatty(fd) == 1) return fd;
  ::close(fd);
  return -1;
}

DIR* OpenListing(int fd) {
  const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (copy < 0) return nullptr;
  DIR* const listing = ::fdopendir(copy);
  // Once fdopendir succeeds, closedir closes the copy; until then it is ours.
  if (listing == nullptr) ::close(copy);
  return listing;
}

}  // namespace vortelin
