// The primitives of file_io.hh on Windows: C runtime descriptors opened by wide
// path, so that errors come as errno values as on POSIX, and the rename
// over the target done by MoveFileExW.

#include "platform/windows/windows_api.hh"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>

#include "platform/host/file_io.hh"

namespace vortelin {
namespace {

constexpr std::size_t kLargestTransfer = INT_MAX;

std::filesystem::path PathOf(const std::filesystem::path& directory, const std::string& name) {
  return directory.empty() ? std::filesystem::path(name) : directory / name;
}

}  // namespace

int WriteDescriptor(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const auto chunk = static_cast<unsigned>(std::min(bytes.size(), kLargestTransfer));
    const int n = ::_write(fd, bytes.data(), chunk);
    if (n < 0) return errno;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

std::ptrdiff_t ReadDescriptor(int fd, std::span<std::uint8_t> into) {
  return ::_read(fd, into.data(), static_cast<unsigned>(std::min(into.size(), kLargestTransfer)));
}

int SyncFile(int fd) { return ::_commit(fd) == 0 ? 0 : errno; }

int ErrnoFromWindows(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_FILENAME_EXCED_RANGE:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
      return EACCES;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_NOT_SAME_DEVICE:
      return EXDEV;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return ENOMEM;
    case ERROR_INVALID_NAME:
      return EINVAL;
    default:
      return EIO;
  }
}

namespace {

bool IsDirectory(const std::filesystem::path& path) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

}  // namespace

int CloseDescriptor(int fd) noexcept { return ::_close(fd) == 0 ? 0 : errno; }

int OpenForReading(const Directory& directory, const std::string& name, std::uint64_t& size) {
  const std::filesystem::path path = PathOf(directory.path(), name);
  const int fd = ::_wopen(path.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
  // A folder is refused as access denied; the reason told is the folder.
  if (fd < 0) {
    const int error = errno;
    errno = error == EACCES && IsDirectory(path) ? EISDIR : error;
    return -1;
  }
  // A device name (NUL, CON, COM1) opens too; only a regular file is read.
  struct _stat64 status;
  int error = 0;
  if (::_fstat64(fd, &status) != 0) {
    error = errno;
  } else if ((status.st_mode & _S_IFMT) != _S_IFREG) {
    error = (status.st_mode & _S_IFMT) == _S_IFDIR ? EISDIR : kNotRegularFile;
  }
  if (error != 0) {
    ::_close(fd);
    errno = error;
    return -1;
  }
  size = static_cast<std::uint64_t>(status.st_size);
  return fd;
}

// What a replacement keeps of the file it replaces; read-only is not kept
// but refused.
constexpr DWORD kKeptAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;

// A read-only file stays as it is, as DOS keeps it: Windows itself would
// refuse the rename over it, but Wine replaces it and drops the attribute.
ReplacedFile InspectReplaced(const Directory& directory, const std::string& name) {
  ReplacedFile replaced;
  const DWORD attributes = ::GetFileAttributesW(PathOf(directory.path(), name).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES ||
      (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
    return replaced;
  }
  replaced.regular = true;
  replaced.kept = static_cast<int>(attributes & kKeptAttributes);
  if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) replaced.write_error = EACCES;
  return replaced;
}

// Made with the kept attributes, so that the script renamed into place has
// them from its first moment on.
int CreateExclusive(const Directory& directory, const std::string& name, int kept,
                    int& mode_error) {
  // The attributes are given by the create itself.
  mode_error = 0;
  const DWORD attributes = kept > 0 ? static_cast<DWORD>(kept) & kKeptAttributes : 0;
  const HANDLE handle = ::CreateFileW(
      PathOf(directory.path(), name).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
      nullptr, CREATE_NEW, attributes != 0 ? attributes : FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    errno = ErrnoFromWindows(::GetLastError());
    return -1;
  }
  const int fd = ::_open_osfhandle(reinterpret_cast<std::intptr_t>(handle), _O_WRONLY | _O_BINARY);
  if (fd < 0) {
    const int error = errno;
    ::CloseHandle(handle);
    errno = error;
  }
  return fd;
}

int OpenInPlace(const Directory& directory, const std::string& name) {
  return ::_wopen(PathOf(directory.path(), name).c_str(), _O_WRONLY | _O_BINARY | _O_NOINHERIT);
}

// Opened as it is and emptied after: Windows refuses to truncate a hidden
// or system file on opening unless the open names those attributes, and
// emptying the open file keeps every attribute as it was.
int WriteOver(int fd, std::string_view bytes) {
  if (const int error = ::_chsize_s(fd, 0); error != 0) return error;
  return WriteDescriptor(fd, bytes);
}

int RenameOver(const Directory& directory, const std::string& from, const std::string& to) {
  const std::filesystem::path target = PathOf(directory.path(), to);
  if (::MoveFileExW(PathOf(directory.path(), from).c_str(), target.c_str(),
                    MOVEFILE_REPLACE_EXISTING)) {
    return 0;
  }
  // Windows refuses a directory in the way as it refuses a file it may not
  // replace; the reason told is the directory.
  return IsDirectory(target) ? EISDIR : ErrnoFromWindows(::GetLastError());
}

void RemoveFile(const Directory& directory, const std::string& name) noexcept {
  ::_wunlink(PathOf(directory.path(), name).c_str());
}

void RemoveLeftovers(const Directory&, const std::string&, const std::string&) noexcept {}

unsigned long ProcessId() { return static_cast<unsigned long>(::GetCurrentProcessId()); }

}  // namespace vortelin
