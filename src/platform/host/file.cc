// The file classes, on the primitives of file_io.hh.

#include "platform/host/file.hh"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>

namespace vortelin {

namespace {

// A fresh hidden name beside `name` for its replacement; a new one on
// every call.
std::string TemporaryName(const std::string& name) {
  static unsigned counter = 0;
  const auto stamp = static_cast<unsigned long>(std::time(nullptr)) ^ (ProcessId() << 12) ^
                     (++counter * 2654435761u);
  return "." + name + "." + std::to_string(stamp % kTemporaryNumbers);
}

// Temporary files this process has open. Its own locks never keep it off a
// file, so it looks for leftovers only while it has none of its own but
// the newest.
int g_open_temporaries = 0;

}  // namespace

// Not zeroed: a small file touches one page of the buffer, not sixteen, and
// each page touched is a fault on the way to the first frame.
HostInputFile::HostInputFile()
    : buffer_(std::make_unique_for_overwrite<std::uint8_t[]>(kInputBufferSize)) {}

int HostInputFile::Open(const Directory& directory, const std::string& name) {
  Close();
  if (name.empty()) return ENOENT;
  std::uint64_t size = 0;
  const int fd = OpenForReading(directory, name, size);
  if (fd < 0) return errno;
  fd_ = FileDescriptor(fd);
  size_ = size;
  return 0;
}

bool HostInputFile::Refill() {
  position_ = filled_ = 0;
  if (!fd_.valid()) return false;
  const std::ptrdiff_t n = ReadDescriptor(fd_.get(), {buffer_.get(), kInputBufferSize});
  if (n < 0) {
    error_ = errno;
    return false;
  }
  filled_ = static_cast<std::size_t>(n);
  return n > 0;
}

std::size_t HostInputFile::Read(std::span<std::uint8_t> out) {
  std::size_t done = std::min(out.size(), filled_ - position_);
  if (done > 0) std::memcpy(out.data(), buffer_.get() + position_, done);
  position_ += done;
  while (done < out.size() && fd_.valid()) {
    const std::ptrdiff_t n = ReadDescriptor(fd_.get(), out.subspan(done));
    if (n <= 0) {
      if (n < 0) error_ = errno;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  return done;
}

int HostReplacementFile::Open(const Directory& directory, const std::string& name) {
  Discard();
  folder_refused_ = false;
  mode_error_ = 0;
  if (name.empty()) return ENOENT;
  const ReplacedFile replaced = InspectReplaced(directory, name);
  if (replaced.write_error != 0) return replaced.write_error;
  directory_ = directory;
  target_ = name;
  target_regular_ = replaced.regular;
  // A fresh name that nothing else can have placed, created exclusively so
  // that a planted link is never followed.
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string temporary = TemporaryName(name);
    const int fd = CreateExclusive(directory, temporary, replaced.kept, mode_error_);
    const int error = errno;
    if (fd >= 0) {
      fd_ = FileDescriptor(fd);
      temporary_ = std::move(temporary);
      mode_ = Mode::kReplacing;
      // Here, where the folder is known to take new files (and to give
      // them up), and once a run: a run killed before its rename left its
      // temporary file.
      if (g_open_temporaries == 0) RemoveLeftovers(directory_, target_, temporary_);
      ++g_open_temporaries;
      return 0;
    }
    if (error == EEXIST) continue;
    // A folder that takes no new file may still hold a target we may
    // write. It is written at Commit() only, so that an interrupt or a
    // failure before leaves it whole.
    if ((error == EACCES || error == EPERM) && replaced.regular) {
      mode_ = Mode::kInPlace;
      return 0;
    }
    folder_refused_ = true;
    return error;
  }
  folder_refused_ = true;
  return EEXIST;
}

namespace {

// Writes `bytes` over the file `name` in place and puts it on disk: 0 or an
// errno value. It is emptied only once it is open and ready.
int WriteInPlace(const Directory& directory, const std::string& name, std::string_view bytes) {
  FileDescriptor file(OpenInPlace(directory, name));
  if (!file.valid()) return errno;
  int error = WriteOver(file.get(), bytes);
  if (error == 0) error = SyncFile(file.get());
  if (const int close_error = file.Reset(); error == 0) error = close_error;
  return error;
}

// Writes the file `from` over `to` in place: 0 or an errno value. `from` is
// read whole first, so that a failure to read it leaves `to` whole.
int CopyInPlace(const Directory& directory, const std::string& from, const std::string& to) {
  HostInputFile source;
  if (const int error = source.Open(directory, from); error != 0) return error;
  std::string bytes;
  for (std::span<const std::uint8_t> piece = source.Buffered(); !piece.empty();
       piece = source.Buffered()) {
    bytes.append(reinterpret_cast<const char*>(piece.data()), piece.size());
    source.Skip(piece.size());
  }
  if (source.error() != 0) return source.error();
  source.Close();
  return WriteInPlace(directory, to, bytes);
}

}  // namespace

int HostReplacementFile::Commit(bool (*stop)()) {
  int error = 0;
  switch (mode_) {
    case Mode::kClosed:
      return EBADF;
    case Mode::kReplacing:
      error = Flush();
      // On disk before the rename: after a crash the target is then the
      // old file or the new one, never an empty one.
      if (error == 0) error = SyncFile(fd_.get());
      if (error == 0 && stop != nullptr && stop()) error = EINTR;
      // Else closed after the rename, when there is nothing left for a
      // failure of the close to tell: the file is on disk.
      if (!kRenameWhileOpen) {
        if (const int close_error = fd_.Reset(); error == 0) error = close_error;
      }
      if (error == 0) {
        error = RenameOver(directory_, temporary_, target_);
        if (error == 0) {
          temporary_.clear();
        } else if ((error == EACCES || error == EPERM) && target_regular_) {
          // A shared folder (the sticky bit) takes new files but lets only
          // their owners replace them: a target we may write is written in
          // place.
          error = CopyInPlace(directory_, temporary_, target_);
        }
      }
      break;
    case Mode::kInPlace:
      error = WriteInPlace(directory_, target_, buffer_);
      break;
  }
  Discard();
  return error;
}

void HostReplacementFile::Discard() noexcept {
  if (mode_ == Mode::kReplacing) --g_open_temporaries;
  fd_.Reset();
  if (!temporary_.empty()) {
    RemoveFile(directory_, temporary_);
    temporary_.clear();
  }
  buffer_.clear();
  mode_ = Mode::kClosed;
}

int HostReplacementFile::Write(std::string_view bytes) {
  if (mode_ == Mode::kClosed) return EBADF;
  buffer_.append(bytes);
  // In place, nothing may be written before Commit().
  return mode_ == Mode::kReplacing && buffer_.size() >= kOutputFlushSize ? Flush() : 0;
}

int HostReplacementFile::Flush() {
  const int error = WriteDescriptor(fd_.get(), buffer_);
  buffer_.clear();
  return error;
}

}  // namespace vortelin
