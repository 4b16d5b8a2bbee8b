#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/file.hh"
#include "platform/file_io.hh"

namespace vortelin {

int WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

Directory Directory::Current() { return Directory(AT_FDCWD); }

int FileDescriptor::Reset() noexcept {
  if (fd_ < 0) return 0;
  // close(2) must not be retried on EINTR on Linux: the descriptor is gone.
  const int result = ::close(fd_);
  fd_ = -1;
  return result == 0 || errno == EINTR ? 0 : errno;
}

namespace {

// The PC finds a file whatever the case of its name: the name as given,
// then (VORTELIN.CFG written by hand as vortelin.cfg) all in lower case.
int OpenCaseBlind(const Directory& directory, const std::string& name, int flags) {
  const int fd = ::openat(directory.fd(), name.c_str(), flags);
  if (fd >= 0 || errno != ENOENT) return fd;
  // The file's own name: the folders of a path stay as written.
  std::string lower = name;
  const std::size_t slash = lower.rfind('/');
  for (std::size_t i = slash == std::string::npos ? 0 : slash + 1; i < lower.size(); ++i) {
    if (lower[i] >= 'A' && lower[i] <= 'Z') lower[i] = static_cast<char>(lower[i] - 'A' + 'a');
  }
  if (lower == name) return fd;
  return ::openat(directory.fd(), lower.c_str(), flags);
}

}  // namespace

int InputFile::Open(const Directory& directory, const std::string& name) {
  Close();
  if (name.empty()) return ENOENT;
  const int fd = OpenCaseBlind(directory, name, O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return errno;
  fd_ = FileDescriptor(fd);
  return 0;
}

int InputFile::Refill() {
  if (!fd_.valid()) return kEnd;
  position_ = filled_ = 0;
  for (;;) {
    const ssize_t n = ::read(fd_.get(), buffer_.get(), kInputBufferSize);
    if (n > 0) {
      filled_ = static_cast<std::size_t>(n);
      return buffer_[0];
    }
    if (n == 0) return kEnd;
    if (errno == EINTR) continue;
    error_ = errno;
    return kError;
  }
}

int CreateExclusive(const Directory& directory, const std::string& name) {
  return ::openat(directory.fd(), name.c_str(),
                  O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0666);
}

int RenameOver(const Directory& directory, const std::string& from, const std::string& to) {
  // The link or file named `to` is replaced itself, never followed.
  return ::renameat(directory.fd(), from.c_str(), directory.fd(), to.c_str()) == 0 ? 0 : errno;
}

void RemoveFile(const Directory& directory, const std::string& name) noexcept {
  ::unlinkat(directory.fd(), name.c_str(), 0);
}

unsigned long ProcessId() { return static_cast<unsigned long>(::getpid()); }

}  // namespace vortelin
