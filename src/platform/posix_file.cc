#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "platform/file.hh"

namespace vortelin {
namespace {

constexpr std::size_t kInputBufferSize = 64 * 1024;
constexpr std::size_t kOutputFlushSize = 64 * 1024;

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

}  // namespace

Directory Directory::Current() { return Directory(AT_FDCWD); }

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
  if (this != &other) {
    Reset();
    fd_ = other.Release();
  }
  return *this;
}

int FileDescriptor::Reset() noexcept {
  if (fd_ < 0) return 0;
  // close(2) must not be retried on EINTR on Linux: the descriptor is gone.
  const int result = ::close(fd_);
  fd_ = -1;
  return result == 0 || errno == EINTR ? 0 : errno;
}

// Not zeroed: a small file touches one page of the buffer, not sixteen, and
// each page touched is a fault on the way to the first frame.
InputFile::InputFile() : buffer_(std::make_unique_for_overwrite<std::uint8_t[]>(kInputBufferSize)) {}

int InputFile::Open(const Directory& directory, const std::string& name) {
  Close();
  if (name.empty()) return ENOENT;
  const int fd = ::openat(directory.fd(), name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return errno;
  fd_ = FileDescriptor(fd);
  return 0;
}

void InputFile::Close() {
  fd_.Reset();
  position_ = filled_ = 0;
  error_ = 0;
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

std::size_t InputFile::Read(std::span<std::uint8_t> out) {
  std::size_t done = 0;
  while (done < out.size()) {
    if (position_ == filled_ && Refill() < 0) break;
    const std::size_t take = std::min(out.size() - done, filled_ - position_);
    std::memcpy(out.data() + done, buffer_.get() + position_, take);
    position_ += take;
    done += take;
  }
  return done;
}

int ReplacementFile::Open(const Directory& directory, const std::string& name) {
  Discard();
  if (name.empty()) return ENOENT;
  // A fresh name that nothing else can have placed: created exclusively, so
  // that a planted link is never followed.
  static unsigned counter = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const auto stamp = static_cast<unsigned long>(std::time(nullptr)) ^
                       (static_cast<unsigned long>(::getpid()) << 12) ^ (++counter * 2654435761u);
    std::string temporary = "." + name + "." + std::to_string(stamp % 1000000007u);
    const int fd = ::openat(directory.fd(), temporary.c_str(),
                            O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0666);
    if (fd >= 0) {
      fd_ = FileDescriptor(fd);
      directory_fd_ = directory.fd();
      target_ = name;
      temporary_ = std::move(temporary);
      buffer_.clear();
      return 0;
    }
    if (errno != EEXIST) return errno;
  }
  return EEXIST;
}

int ReplacementFile::Write(std::string_view bytes) {
  if (!fd_.valid()) return EBADF;
  buffer_.append(bytes);
  return buffer_.size() >= kOutputFlushSize ? Flush() : 0;
}

int ReplacementFile::Flush() {
  const int error = WriteAll(fd_.get(), buffer_);
  buffer_.clear();
  return error;
}

int ReplacementFile::Commit() {
  if (!fd_.valid()) return EBADF;
  int error = Flush();
  if (const int close_error = fd_.Reset(); error == 0) error = close_error;
  if (error == 0 && ::renameat(directory_fd_, temporary_.c_str(), directory_fd_,
                               target_.c_str()) != 0) {
    error = errno;
  }
  if (error != 0) {
    Discard();
    return error;
  }
  temporary_.clear();
  return 0;
}

void ReplacementFile::Discard() noexcept {
  fd_.Reset();
  if (!temporary_.empty()) {
    ::unlinkat(directory_fd_, temporary_.c_str(), 0);
    temporary_.clear();
  }
  buffer_.clear();
}

}  // namespace vortelin
