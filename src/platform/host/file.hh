#pragma once
// Files in one directory: buffered reading of an existing regular file,
// and writing a file that replaces its target whole or not at all, both on
// the primitives of file_io.hh, which each platform's file source defines
// (posix/posix_file.cc, windows/windows_file.cc).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/host/file_io.hh"

namespace vortelin {

// Read-only, buffered. Every operation reports failure as an errno value.
class HostInputFile {
 public:
  HostInputFile();

  // Opens an existing regular file for reading; 0 or an errno value. Any
  // other kind of file is refused: a FIFO would hold up the open or the
  // reads, a device might never end.
  int Open(const Directory& directory, const std::string& name);
  void Close() {
    fd_.Reset();
    position_ = filled_ = 0;
    error_ = 0;
    size_ = 0;
  }
  bool is_open() const { return fd_.valid(); }
  // The size of the file when it was opened.
  std::uint64_t size() const { return size_; }

  // The bytes buffered from the current position on, for taking a run at
  // once with Skip(count). Refills first when nothing is buffered: empty
  // at the end of the file or after a failure, which leaves error() set.
  std::span<const std::uint8_t> Buffered() {
    if (position_ == filled_ && !Refill()) return {};
    return {buffer_.get() + position_, filled_ - position_};
  }
  void Skip(std::size_t count) { position_ += count; }
  // Fills `out` as far as the file goes; returns the bytes read. What is not
  // buffered is read straight into `out`, so the file gives no more bytes
  // than asked for. A failure leaves error() set.
  std::size_t Read(std::span<std::uint8_t> out);
  int error() const { return error_; }

 private:
  // Reads the next buffer full; false at the end of the file or after a
  // failure.
  bool Refill();

  FileDescriptor fd_;
  std::unique_ptr<std::uint8_t[]> buffer_;
  std::size_t position_ = 0;
  std::size_t filled_ = 0;
  int error_ = 0;
  std::uint64_t size_ = 0;
};

// Output goes to a temporary file beside the target, created exclusively
// with what the target keeps (its permission bits; on Windows its hidden
// and system attributes); Commit() puts it on disk and renames
// it over the target. Until then, and when anything fails, the target keeps
// what it held. A file not committed is removed. A target the user may not
// write is kept: Open() fails. When the folder refuses the temporary file
// but the target is a regular file the user may write, everything written
// is held until Commit() and then written over the target in place; when
// it refuses only the rename, the temporary file is written over it.
class HostReplacementFile {
 public:
  HostReplacementFile() = default;
  HostReplacementFile(const HostReplacementFile&) = delete;
  HostReplacementFile& operator=(const HostReplacementFile&) = delete;
  ~HostReplacementFile() { Discard(); }

  // 0 or an errno value.
  int Open(const Directory& directory, const std::string& name);
  bool is_open() const { return mode_ != Mode::kClosed; }
  // Whether the last Open() failed because the folder refused the
  // temporary file (and the target could not be written in place).
  bool folder_refused() const { return folder_refused_; }
  // After an Open(): 0, or the errno value of giving the replacement the
  // target's permissions, which it then goes without.
  int mode_error() const { return mode_error_; }
  // Buffers `bytes`; 0, or the errno value of a failed write of the buffer.
  int Write(std::string_view bytes);
  // Writes what is buffered, puts it on disk and puts it in place. When
  // `stop` (if any) says so once all is written, before the rename, the
  // file is dropped instead and EINTR returned.
  int Commit(bool (*stop)() = nullptr);
  // Drops the temporary file; the target is untouched.
  void Discard() noexcept;

 private:
  enum class Mode { kClosed, kReplacing, kInPlace };

  int Flush();

  Mode mode_ = Mode::kClosed;
  bool folder_refused_ = false;
  int mode_error_ = 0;
  // The target was a regular file when opened, not a link or nothing.
  bool target_regular_ = false;
  FileDescriptor fd_;
  Directory directory_ = Directory::Current();
  std::string target_;
  std::string temporary_;
  std::string buffer_;
};

}  // namespace vortelin
