#pragma once
// Files in one directory: buffered reading of an existing file, and
// writing a file that replaces its target whole or not at all.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace vortelin {

// A directory that file names are relative to; the current one by default.
// Does not own its descriptor.
class Directory {
 public:
  static Directory Current();
  explicit Directory(int fd) : fd_(fd) {}
  int fd() const { return fd_; }

 private:
  int fd_;
};

// An owned file descriptor, closed on destruction.
class FileDescriptor {
 public:
  FileDescriptor() = default;
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.Release()) {}
  FileDescriptor& operator=(FileDescriptor&& other) noexcept;
  ~FileDescriptor() { Reset(); }

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  int Release() noexcept {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }
  // Closes the descriptor; returns 0 or the errno of close(2).
  int Reset() noexcept;

 private:
  int fd_ = -1;
};

// Read-only, buffered. Every operation reports failure as an errno value.
class InputFile {
 public:
  static constexpr int kEnd = -1;
  static constexpr int kError = -2;

  InputFile();

  // Opens an existing file for reading; 0 or an errno value.
  int Open(const Directory& directory, const std::string& name);
  void Close();
  bool is_open() const { return fd_.valid(); }

  // The next byte without taking it: 0-255, kEnd or kError.
  int Peek() {
    if (position_ < filled_) return buffer_[position_];
    return Refill();
  }
  void Skip() { ++position_; }
  int Next() {
    const int b = Peek();
    if (b >= 0) Skip();
    return b;
  }
  // Fills `out` as far as the file goes; returns the bytes read. A failure
  // leaves error() set.
  std::size_t Read(std::span<std::uint8_t> out);
  int error() const { return error_; }

 private:
  int Refill();

  FileDescriptor fd_;
  std::unique_ptr<std::uint8_t[]> buffer_;
  std::size_t position_ = 0;
  std::size_t filled_ = 0;
  int error_ = 0;
};

// Output goes to a temporary file beside the target, created exclusively;
// Commit() flushes it and renames it over the target. Until then, and when
// anything fails, the target keeps what it held. A file not committed is
// removed.
class ReplacementFile {
 public:
  ReplacementFile() = default;
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;
  ~ReplacementFile() { Discard(); }

  // 0 or an errno value.
  int Open(const Directory& directory, const std::string& name);
  bool is_open() const { return fd_.valid(); }
  // Buffers `bytes`; 0, or the errno value of a failed write of the buffer.
  int Write(std::string_view bytes);
  // Writes what is buffered, closes and renames over the target.
  int Commit();
  // Drops the temporary file; the target is untouched.
  void Discard() noexcept;

 private:
  int Flush();

  FileDescriptor fd_;
  int directory_fd_ = -1;
  std::string target_;
  std::string temporary_;
  std::string buffer_;
};

}  // namespace vortelin
