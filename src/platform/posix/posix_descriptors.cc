/*
 * Goes through descriptors 0 to 2 upward, as open takes the lowest free number.
 */
#include "platform/posix/posix_descriptors.hh"

#include <fcntl.h>

namespace vortelin {

void KeepStandardDescriptorsOpen() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) < 0 && ::open("/dev/null", O_RDWR) < 0) return;
  }
}

}  // namespace vortelin
