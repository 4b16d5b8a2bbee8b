#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/host/file_io.hh"
#include "platform/posix/posix_descriptors.hh"
#include "platform/posix/terminal_signals.hh"
#include "platform/posix/write_all.hh"

namespace vortelin {

namespace {

// 0 for a regular file, else the errno value OpenForReading gives.
int RegularOrError(const struct stat& status) {
  if (S_ISREG(status.st_mode)) return 0;
  return S_ISDIR(status.st_mode) ? EISDIR : kNotRegularFile;
}

// The descriptor, or -1 with `error` set.
int FailWith(int fd, int error) {
  if (fd >= 0) ::close(fd);
  errno = error;
  return -1;
}

// Opened with O_NONBLOCK, so that a FIFO swapped in after a check cannot
// hold up the open; the descriptor's own type decides, and then the flag
// is cleared again.
int ClearNonBlocking(int fd) {
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) return errno;
  return 0;
}

// Opens `name` for reading if it is a regular file: the descriptor, or -1
// with errno set. Anything else is not even opened where that can be
// seen first, since an open can act on a device (a serial line raises DTR).
int OpenRegularFile(int directory, const char* name, std::uint64_t& size) {
  struct stat status;
  if (::fstatat(directory, name, &status, 0) != 0) return -1;
  if (const int error = RegularOrError(status); error != 0) return FailWith(-1, error);
  const int fd = ::openat(directory, name, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return -1;
  int error = ::fstat(fd, &status) != 0 ? errno : RegularOrError(status);
  if (error == 0) error = ClearNonBlocking(fd);
  if (error != 0) return FailWith(fd, error);
  size = static_cast<std::uint64_t>(status.st_size);
  return fd;
}

// Two runs writing one file in place would each empty it and write from
// its start, and the longer script's tail could outlive the shorter one:
// each waits for the other's close. A file system without locks (ENOLCK)
// is written unlocked, as before.
int LockWhole(int fd) {
  struct flock whole {};
  whole.l_type = F_WRLCK;
  whole.l_whence = SEEK_SET;
  while (::fcntl(fd, F_SETLKW, &whole) != 0) {
    if (errno == EINTR) continue;
    return errno == ENOLCK ? 0 : errno;
  }
  return 0;
}

// Every signal that can be held is held off while one lives, and taken
// when it ends.
class HeldSignals {
 public:
  HeldSignals() {
    sigset_t all;
    sigfillset(&all);
    held_ = ::sigprocmask(SIG_BLOCK, &all, &before_) == 0;
  }
  HeldSignals(const HeldSignals&) = delete;
  HeldSignals& operator=(const HeldSignals&) = delete;
  ~HeldSignals() {
    if (held_) ::sigprocmask(SIG_SETMASK, &before_, nullptr);
  }

 private:
  sigset_t before_;
  bool held_ = false;
};

// Whether `a` and `b` are the one file.
bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Tries the lock of the whole file, without waiting: 0, or the errno value.
int TryLock(int fd, short type) {
  struct flock whole {};
  whole.l_type = type;
  whole.l_whence = SEEK_SET;
  while (::fcntl(fd, F_SETLK, &whole) != 0) {
    if (errno != EINTR) return errno;
  }
  return 0;
}

// The writer of a temporary file holds its lock until the rename, and
// removes it itself when it fails. Taken by someone else first, the file
// is given up as a leftover (EEXIST: another name is tried); so it is when
// it is no longer there by its name, removed by one who had taken it. A
// file system without locks has the file written unlocked: no run takes
// it for a leftover there.
int LockTemporary(int directory, const char* name, int fd) {
  const int error = TryLock(fd, F_WRLCK);
  if (error == EACCES || error == EAGAIN) return EEXIST;
  struct stat opened;
  struct stat named;
  if (::fstat(fd, &opened) != 0) return errno;
  if (::fstatat(directory, name, &named, AT_SYMLINK_NOFOLLOW) != 0 || !SameFile(opened, named)) {
    return EEXIST;
  }
  return 0;
}

// Removes `name` if it is a regular file of ours and no one holds its lock.
// Opened without following a link and never blocking (a FIFO put there);
// the lock is held over the removal, so that a writer that takes it later
// finds its file gone.
void RemoveIfLeftover(int directory, const char* name) {
  struct stat named;
  if (::fstatat(directory, name, &named, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(named.st_mode) ||
      named.st_uid != ::geteuid()) {
    return;
  }
  constexpr int kFlags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  short type = F_WRLCK;
  FileDescriptor file(::openat(directory, name, O_RDWR | kFlags));
  // A file without our write bit is still locked for reading.
  if (!file.valid() && errno == EACCES) {
    type = F_RDLCK;
    file = FileDescriptor(::openat(directory, name, O_RDONLY | kFlags));
  }
  struct stat opened;
  if (!file.valid() || ::fstat(file.get(), &opened) != 0 || !SameFile(opened, named) ||
      TryLock(file.get(), type) != 0) {
    return;
  }
  if (::fstatat(directory, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(opened, named)) {
    ::unlinkat(directory, name, 0);
  }
}

}  // namespace

int WriteDescriptor(int fd, std::string_view bytes) { return WriteAll(fd, bytes, WhenFull::kFail); }

std::ptrdiff_t ReadDescriptor(int fd, std::span<std::uint8_t> into) {
  for (;;) {
    const ssize_t n = ::read(fd, into.data(), into.size());
    if (n >= 0 || errno != EINTR) return n;
  }
}

int CloseDescriptor(int fd) noexcept {
  // close(2) must not be retried on EINTR on Linux: the descriptor is gone.
  return ::close(fd) == 0 || errno == EINTR ? 0 : errno;
}

int SyncFile(int fd) {
  while (::fsync(fd) != 0) {
    if (errno == EINTR) continue;
    // EINVAL: a file system that has no such thing as putting a file on
    // disk; there is nothing more to be done for it.
    return errno == EINVAL ? 0 : errno;
  }
  return 0;
}

namespace {

// The PC finds a file whatever the case of its name: the name as given,
// then (VORTELIN.CFG written by hand as vortelin.cfg) all in lower case.
int OpenCaseBlind(const Directory& directory, const std::string& name, std::uint64_t& size) {
  const int fd = OpenRegularFile(directory.fd(), name.c_str(), size);
  if (fd >= 0 || errno != ENOENT) return fd;
  // The file's own name: the folders of a path stay as written.
  std::string lower = name;
  const std::size_t slash = lower.rfind('/');
  for (std::size_t i = slash == std::string::npos ? 0 : slash + 1; i < lower.size(); ++i) {
    if (lower[i] >= 'A' && lower[i] <= 'Z') lower[i] = static_cast<char>(lower[i] - 'A' + 'a');
  }
  if (lower == name) return fd;
  return OpenRegularFile(directory.fd(), lower.c_str(), size);
}

}  // namespace

int OpenForReading(const Directory& directory, const std::string& name, std::uint64_t& size) {
  return OpenCaseBlind(directory, name, size);
}

ReplacedFile InspectReplaced(const Directory& directory, const std::string& name) {
  ReplacedFile replaced;
  struct stat status;
  if (::fstatat(directory.fd(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 ||
      !S_ISREG(status.st_mode)) {
    return replaced;
  }
  replaced.regular = true;
  replaced.kept = static_cast<int>(status.st_mode & 0777);
  // As access(2): what the user may do, whatever the program's own rights.
  if (::faccessat(directory.fd(), name.c_str(), W_OK, 0) != 0) replaced.write_error = errno;
  return replaced;
}

int CreateExclusive(const Directory& directory, const std::string& name, int kept,
                    int& mode_error) {
  mode_error = 0;
  const auto mode = static_cast<mode_t>(kept < 0 ? 0666 : kept);
  int fd = -1;
  int error = 0;
  {
    // A fatal signal before the rename would leave the file behind, so it
    // is named for removal by one; held off until then, as a signal that
    // comes while the open creates the file is taken only after it.
    const HeldSignals held;
    fd = ::openat(directory.fd(), name.c_str(),
                  O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, mode);
    error = errno;
    if (fd >= 0) TerminalSignals::SetEmergencyRemoval(directory.fd(), name);
  }
  if (fd < 0) return FailWith(-1, error);
  if (error = LockTemporary(directory.fd(), name.c_str(), fd); error != 0) {
    // EEXIST: given up to whoever took it, who removes it.
    if (error != EEXIST) ::unlinkat(directory.fd(), name.c_str(), 0);
    TerminalSignals::ClearEmergencyRemoval();
    return FailWith(fd, error);
  }
  // The umask is for new files: a replacement takes the old bits whole.
  // Not where the file system keeps no modes (FAT): the file is still good,
  // and the caller is told.
  if (kept >= 0 && ::fchmod(fd, mode) != 0) mode_error = errno;
  return fd;
}

int OpenInPlace(const Directory& directory, const std::string& name) {
  const int fd = ::openat(directory.fd(), name.c_str(),
                          O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return -1;
  struct stat status;
  int error = ::fstat(fd, &status) != 0 ? errno : RegularOrError(status);
  if (error == 0) error = LockWhole(fd);
  if (error == 0) error = ClearNonBlocking(fd);
  return error == 0 ? fd : FailWith(fd, error);
}

int WriteOver(int fd, std::string_view bytes) {
  // There is no other copy to fall back on: a signal between the emptying
  // and the end of the write would leave a part, so they wait for its end.
  const HeldSignals held;
  if (::ftruncate(fd, 0) != 0) return errno;
  return WriteDescriptor(fd, bytes);
}

int RenameOver(const Directory& directory, const std::string& from, const std::string& to) {
  // The link or file named `to` is replaced itself, never followed.
  if (::renameat(directory.fd(), from.c_str(), directory.fd(), to.c_str()) != 0) return errno;
  // Still there after a failure, `from` stays named for removal.
  TerminalSignals::ClearEmergencyRemoval();
  return 0;
}

void RemoveFile(const Directory& directory, const std::string& name) noexcept {
  ::unlinkat(directory.fd(), name.c_str(), 0);
  TerminalSignals::ClearEmergencyRemoval();
}

void RemoveLeftovers(const Directory& directory, const std::string& name,
                     const std::string& own) noexcept {
  if (name.find('/') != std::string::npos) return;
  // Its own descriptor: closedir closes the one it reads.
  const FileDescriptor fd(::openat(directory.fd(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd.valid()) return;
  DIR* const folder = OpenListing(fd.get());
  if (folder == nullptr) return;
  while (const dirent* entry = ::readdir(folder)) {
    const std::string_view candidate = entry->d_name;
    if (candidate != own && IsTemporaryName(candidate, name)) {
      RemoveIfLeftover(::dirfd(folder), entry->d_name);
    }
  }
  ::closedir(folder);
}

unsigned long ProcessId() { return static_cast<unsigned long>(::getpid()); }

}  // namespace vortelin
