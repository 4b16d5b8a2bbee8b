// The parts of the file classes that are the same on every platform.

#include "platform/file.hh"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>

#include "platform/file_io.hh"

namespace vortelin {

std::string TemporaryName(const std::string& name, unsigned long process_id) {
  static unsigned counter = 0;
  const auto stamp = static_cast<unsigned long>(std::time(nullptr)) ^ (process_id << 12) ^
                     (++counter * 2654435761u);
  return "." + name + "." + std::to_string(stamp % 1000000007u);
}

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
  if (this != &other) {
    Reset();
    fd_ = other.Release();
  }
  return *this;
}

// Not zeroed: a small file touches one page of the buffer, not sixteen, and
// each page touched is a fault on the way to the first frame.
InputFile::InputFile()
    : buffer_(std::make_unique_for_overwrite<std::uint8_t[]>(kInputBufferSize)) {}

void InputFile::Close() {
  fd_.Reset();
  position_ = filled_ = 0;
  error_ = 0;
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

}  // namespace vortelin
