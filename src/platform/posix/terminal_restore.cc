#include "platform/posix/terminal_restore.hh"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>

#include "platform/posix/write_all.hh"

namespace vortelin {
namespace {

bool Gone(int fd, int error) noexcept {
  switch (error) {
    case EBADF:
    case ENOTTY:
    case ENXIO:
      return true;
    case EIO: {
      // After a hang-up every call on the terminal fails so; a passing
      // EIO leaves its mode readable.
      termios probe;
      return ::tcgetattr(fd, &probe) != 0;
    }
    default:
      return false;
  }
}

// `attempt` returns 0 or an errno value.
template <class Attempt>
int Retry(int fd, Attempt attempt) noexcept {
  int error = 0;
  for (int tries = 0; tries < kRestoreTries; ++tries) {
    if (tries > 0 && error != EINTR) {
      pollfd none{-1, 0, 0};
      ::poll(&none, 1, kRestorePauseMs);
    }
    error = attempt();
    if (error == 0 || Gone(fd, error)) return 0;
  }
  return error;
}

// Appends `text` to `line` of `size` bytes at `*used`, as much as fits.
void Append(char* line, std::size_t size, std::size_t* used, std::string_view text) noexcept {
  const std::size_t n = text.size() < size - *used ? text.size() : size - *used;
  std::memcpy(line + *used, text.data(), n);
  *used += n;
}

}  // namespace

int RestoreMode(int fd, const termios& mode) noexcept {
  return Retry(fd, [&] { return ::tcsetattr(fd, TCSANOW, &mode) == 0 ? 0 : errno; });
}

int RestoreOutput(int fd, std::string_view bytes) noexcept {
  // A retry goes on from where the last try stopped. No wait on a full
  // descriptor: each EAGAIN is a try.
  return Retry(fd, [&] { return WriteRest(fd, bytes, WhenFull::kFail); });
}

void ReportRestoreFailure(std::string_view what, int error, bool in_handler) noexcept {
  char line[256];
  std::size_t used = 0;
  Append(line, sizeof line - 1, &used, "vortelin: cannot ");
  Append(line, sizeof line - 1, &used, what);
  Append(line, sizeof line - 1, &used, ": ");
  if (in_handler) {
    char digits[16];
    std::size_t start = sizeof digits;
    unsigned value = error < 0 ? 0u : static_cast<unsigned>(error);
    do {
      digits[--start] = static_cast<char>('0' + value % 10);
      value /= 10;
    } while (value != 0 && start > 0);
    Append(line, sizeof line - 1, &used, "error ");
    Append(line, sizeof line - 1, &used, {digits + start, sizeof digits - start});
  } else {
    Append(line, sizeof line - 1, &used, std::strerror(error));
  }
  line[used++] = '\n';
  // Nothing is left to tell if this fails too.
  WriteAll(STDERR_FILENO, {line, used}, WhenFull::kFail);
}

}  // namespace vortelin
