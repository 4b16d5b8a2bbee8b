#pragma once
// What the file classes share across platforms, and the few primitives
// each platform's file source provides for them (posix/posix_file.cc,
// windows/windows_file.cc), which need nothing of file.cc.

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#ifdef _WIN32
#include <filesystem>
#else
#include <fcntl.h>
#endif

namespace vortelin {

inline constexpr std::size_t kInputBufferSize = 64 * 1024;
inline constexpr std::size_t kOutputFlushSize = 64 * 1024;

// A replacement's temporary name is "." and the name it replaces, ".", and
// the decimal digits of a number below this.
inline constexpr unsigned long kTemporaryNumbers = 1000000007u;

// Whether `candidate` is such a name for `name`, exactly.
inline bool IsTemporaryName(std::string_view candidate, std::string_view name) {
  if (candidate.size() < name.size() + 3 || candidate[0] != '.' ||
      candidate.substr(1, name.size()) != name || candidate[name.size() + 1] != '.') {
    return false;
  }
  const std::string_view digits = candidate.substr(name.size() + 2);
  if (digits.size() > 10 || (digits.size() > 1 && digits[0] == '0')) return false;
  unsigned long long number = 0;
  for (const char digit : digits) {
    if (digit < '0' || digit > '9') return false;
    number = number * 10 + static_cast<unsigned>(digit - '0');
  }
  return number < kTemporaryNumbers;
}

// Whether the temporary file stays open while it is renamed into place. On
// POSIX it must: the lock that tells other runs its writer is alive goes
// with its last descriptor. Windows renames no file that is open.
#ifdef _WIN32
inline constexpr bool kRenameWhileOpen = false;
#else
inline constexpr bool kRenameWhileOpen = true;
#endif

// Per platform: closes `fd`; 0 or an errno value.
int CloseDescriptor(int fd) noexcept;

// A directory that file names are relative to; the current one by default.
// Does not own its descriptor. Windows has no descriptors of directories:
// there it is a path, empty for the current directory.
class Directory {
 public:
#ifdef _WIN32
  static Directory Current() { return Directory(std::filesystem::path()); }
  explicit Directory(std::filesystem::path path) : path_(std::move(path)) {}
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
#else
  static Directory Current() { return Directory(AT_FDCWD); }
  explicit Directory(int fd) : fd_(fd) {}
  int fd() const { return fd_; }

 private:
  int fd_;
#endif
};

// An owned file descriptor, closed on destruction.
class FileDescriptor {
 public:
  FileDescriptor() = default;
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.Release()) {}
  FileDescriptor& operator=(FileDescriptor&& other) noexcept {
    if (this != &other) {
      Reset();
      fd_ = other.Release();
    }
    return *this;
  }
  ~FileDescriptor() { Reset(); }

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  int Release() noexcept {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }
  // Closes the descriptor; returns 0 or the errno value of the close.
  int Reset() noexcept {
    if (fd_ < 0) return 0;
    const int result = CloseDescriptor(fd_);
    fd_ = -1;
    return result;
  }

 private:
  int fd_ = -1;
};

// What OpenForReading gives for a name that is there but is neither a
// regular file nor a folder (EISDIR): a FIFO, a device, a socket.
inline constexpr int kNotRegularFile = EINVAL;

// What stands where a replacement is to go, as far as it is kept.
struct ReplacedFile {
  // A regular file (a link is replaced itself, so it never counts).
  bool regular = false;
  // What the replacement takes of it: its permission bits on POSIX, its
  // hidden and system attributes on Windows. -1 for a new file, which gets
  // what any new file gets (on POSIX the usual mode less the umask).
  int kept = -1;
  // 0, or why the user may not write it: such a file stays as it is.
  int write_error = 0;
};

// Per platform: opens `name` for reading if it is a regular file, with its
// size in `size`; the descriptor, or -1 with errno set (EISDIR for a
// folder, kNotRegularFile for anything else that is there).
int OpenForReading(const Directory& directory, const std::string& name, std::uint64_t& size);
// Per platform: writes all of `bytes` to `fd`; 0 or an errno value.
int WriteDescriptor(int fd, std::string_view bytes);
// Per platform: reads what comes next into `into`, at most its size; the
// bytes read, 0 at the end, or -1 with errno set.
std::ptrdiff_t ReadDescriptor(int fd, std::span<std::uint8_t> into);
// Per platform: puts what was written to `fd` on disk; 0 or an errno value.
int SyncFile(int fd);
// Per platform: what of `name` a replacement keeps.
ReplacedFile InspectReplaced(const Directory& directory, const std::string& name);
// Per platform: creates `name` for writing, failing if anything (a link
// included) is already there, with `kept` as ReplacedFile has it; the
// descriptor, or -1 with errno set. On POSIX the file is locked for as long
// as it is open; EEXIST also when another run took it for a leftover.
// `mode_error`: 0, or the errno value of giving it the kept bits, which it
// then lacks.
int CreateExclusive(const Directory& directory, const std::string& name, int kept,
                    int& mode_error);
// Per platform: opens the regular file `name`, never through a link, for
// writing over it with WriteOver, and changes nothing in it; the
// descriptor, or -1 with errno set.
int OpenInPlace(const Directory& directory, const std::string& name);
// Per platform: empties the file open on `fd` and writes `bytes` to it; 0
// or an errno value. Everything else that can fail comes before, so that a
// failure leaves the file whole.
int WriteOver(int fd, std::string_view bytes);
// Per platform: puts `from` in the place of `to`; 0 or an errno value.
int RenameOver(const Directory& directory, const std::string& from, const std::string& to);
// Per platform: removes `name`, quietly.
void RemoveFile(const Directory& directory, const std::string& name) noexcept;
// Per platform: removes the temporary files of replacements of `name`
// that runs gone before their rename left behind: on POSIX regular files of
// ours whose writer no longer holds their lock (CreateExclusive takes it).
// Not `own`. Windows has no such lock to tell them by, and removes none.
void RemoveLeftovers(const Directory& directory, const std::string& name,
                     const std::string& own) noexcept;
unsigned long ProcessId();

}  // namespace vortelin
