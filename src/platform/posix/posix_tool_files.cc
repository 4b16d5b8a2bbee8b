#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <iostream>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/host/drained_buffer.hh"
#include "platform/host/file_io.hh"
#include "platform/host/tool_files.hh"
#include "platform/host/interrupt_flag.hh"
#include "platform/posix/posix_descriptors.hh"
#include "platform/posix/terminal_signals.hh"
#include "platform/posix/write_all.hh"

namespace vortelin {
namespace {

// Anything but a regular file, opened and written as a shell's
// redirection would: a device stays a device, a FIFO gets the bytes, a
// link is followed. 0 or an errno value.
int WriteStraightThrough(const Directory& directory, const std::string& name,
                         std::string_view bytes) {
  FileDescriptor file(::openat(directory.fd(), name.c_str(),
                               O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666));
  if (!file.valid()) return errno;
  int error = WriteDescriptor(file.get(), bytes);
  // A regular file behind a link goes on disk as a replacement does.
  struct stat status;
  if (error == 0 && ::fstat(file.get(), &status) == 0 && S_ISREG(status.st_mode)) {
    error = SyncFile(file.get());
  }
  if (const int close_error = file.Reset(); error == 0) error = close_error;
  return error;
}

class StandardOutputBuffer final : public DrainedBuffer {
 private:
  bool Drain() override {
    const std::string_view pending(pbase(), static_cast<std::size_t>(pptr() - pbase()));
    setp(buffer_.data(), buffer_.data() + buffer_.size());
    const int error = WriteAll(STDOUT_FILENO, pending, WhenFull::kWait);
    if (error != 0) Failed(error);
    return error == 0;
  }
};

struct StandardOutput {
  StandardOutputBuffer buffer;
  std::ostream stream{&buffer};
};

StandardOutput& Output() {
  // Never destroyed: std::cerr, tied to it, is flushed at exit after the
  // statics of functions are gone.
  static StandardOutput* const output = new StandardOutput;
  return *output;
}

// A signal that ends the process removes the scratch folder on the way
// down, as the end of its owner does: what it holds is the caller's
// configuration, copied. One folder at a time; its path and a listing of
// it in static storage.
constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
struct sigaction g_previous[std::size(kEndingSignals)];
char g_scratch_path[4096];
std::atomic<DIR*> g_scratch_listing{nullptr};
bool g_armed = false;

// Removes the files `listing` names, until a pass removes none. Safe in
// a handler when the listing was opened beforehand and nothing else uses
// it: reading it then takes no lock another part of the program may hold
// and allocates nothing.
void RemoveFilesListed(DIR* listing) {
  const int fd = ::dirfd(listing);
  for (bool removed = true; removed;) {
    removed = false;
    ::rewinddir(listing);
    while (const dirent* entry = ::readdir(listing)) {
      if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
      if (::unlinkat(fd, entry->d_name, 0) == 0) removed = true;
    }
  }
}

void RemoveScratchNow(DIR* listing) {
  if (listing == nullptr) return;
  RemoveFilesListed(listing);
  ::rmdir(g_scratch_path);
}

void OnEndingSignal(int signal) {
  RemoveScratchNow(g_scratch_listing.exchange(nullptr));
  DieOfSignal(signal);
}

// A signal found ignored stays ignored.
void ArmScratchRemoval(const std::string& path, int fd) {
  if (path.size() >= sizeof g_scratch_path) return;
  DIR* const listing = OpenListing(fd);
  if (listing == nullptr) return;
  std::memcpy(g_scratch_path, path.c_str(), path.size() + 1);
  g_scratch_listing = listing;
  g_armed = true;
  for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) {
    ::sigaction(kEndingSignals[i], nullptr, &g_previous[i]);
    if (g_previous[i].sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = OnEndingSignal;
    sigfillset(&action.sa_mask);
    ::sigaction(kEndingSignals[i], &action, nullptr);
  }
}

// Held while the folder is made and while it is removed, so that it never
// stands without its removal armed.
class EndingSignalsHeld {
 public:
  EndingSignalsHeld() {
    sigset_t held;
    sigemptyset(&held);
    for (const int signal : kEndingSignals) sigaddset(&held, signal);
    ::sigprocmask(SIG_BLOCK, &held, &previous_);
  }
  EndingSignalsHeld(const EndingSignalsHeld&) = delete;
  EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;
  ~EndingSignalsHeld() { ::sigprocmask(SIG_SETMASK, &previous_, nullptr); }

 private:
  sigset_t previous_;
};

void DisarmScratchRemoval() {
  if (!g_armed) return;
  g_armed = false;
  for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) {
    if (g_previous[i].sa_handler != SIG_IGN) ::sigaction(kEndingSignals[i], &g_previous[i], nullptr);
  }
  if (DIR* const listing = g_scratch_listing.exchange(nullptr)) ::closedir(listing);
}

// Removes the files of `folder` and then the folder itself, named `name`
// in `parent`.
void RemoveFolderOfFiles(int parent, const char* name, int folder) {
  DIR* const listing = OpenListing(folder);
  if (listing == nullptr) return;
  RemoveFilesListed(listing);
  ::closedir(listing);
  ::unlinkat(parent, name, AT_REMOVEDIR);
}

// The process a scratch folder named PREFIX.PID.XXXXXX was made for, or 0.
pid_t OwnerOf(std::string_view name, std::string_view prefix) {
  if (!name.starts_with(prefix) || name.size() < prefix.size() + 9 || name[prefix.size()] != '.') {
    return 0;
  }
  name.remove_prefix(prefix.size() + 1);
  const std::size_t dot = name.find('.');
  if (dot == 0 || dot == std::string_view::npos || name.size() - dot != 7) return 0;
  pid_t pid = 0;
  for (const char c : name.substr(0, dot)) {
    if (c < '0' || c > '9' || pid > 1'000'000'000) return 0;
    pid = pid * 10 + (c - '0');
  }
  return pid;
}

// A killed check leaves its folder: the next one removes the folders of
// ours whose process is gone and whose lock no one holds (a process of
// another PID namespace holds its lock).
void RemoveLeftScratchFolders(const std::filesystem::path& temp, std::string_view prefix) {
  const FileDescriptor parent_fd(::open(temp.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!parent_fd.valid()) return;
  const int parent = parent_fd.get();
  DIR* const listing = OpenListing(parent);
  if (listing == nullptr) return;
  while (const dirent* entry = ::readdir(listing)) {
    const pid_t owner = OwnerOf(entry->d_name, prefix);
    if (owner <= 0 || owner == ::getpid()) continue;
    if (::kill(owner, 0) == 0 || errno != ESRCH) continue;
    const int folder = ::openat(parent, entry->d_name,
                                O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (folder < 0) continue;
    struct stat status;
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    if (::fstat(folder, &status) == 0 && status.st_uid == ::geteuid() &&
        ::fcntl(folder, F_GETLK, &lock) == 0 && lock.l_type == F_UNLCK) {
      RemoveFolderOfFiles(parent, entry->d_name, folder);
    }
    ::close(folder);
  }
  ::closedir(listing);
}

}  // namespace

void PrepareStandardOutput() { KeepStandardDescriptorsOpen(); }

std::ostream& ToolOutput() { return Output().stream; }

std::ostream& ToolErrors() {
  static const bool tied = [] {
    std::cerr.tie(&ToolOutput());
    return true;
  }();
  static_cast<void>(tied);
  return std::cerr;
}

int ToolOutputError() { return Output().buffer.error(); }

int WriteWholeFile(const Directory& base, const std::string& path, std::string_view bytes,
                   int* mode_error) {
  if (mode_error != nullptr) *mode_error = 0;
  const std::size_t slash = path.rfind('/');
  FileDescriptor folder;
  Directory directory = base;
  std::string name = path;
  if (slash != std::string::npos) {
    const std::string parent = slash == 0 ? "/" : path.substr(0, slash);
    const int fd = ::openat(base.fd(), parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    folder = FileDescriptor(fd);
    directory = Directory(fd);
    name = path.substr(slash + 1);
  }
  struct stat status;
  if (!name.empty() &&
      ::fstatat(directory.fd(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
      !S_ISREG(status.st_mode)) {
    return S_ISDIR(status.st_mode) ? EISDIR : WriteStraightThrough(directory, name, bytes);
  }
  // As vortelin's own replacement: SIGXFSZ ignored, so that the file-size
  // limit fails the write (EFBIG) and the temporary file is removed; a
  // fatal signal removes it on the way down, and an interrupt before the
  // rename keeps the old file.
  const TerminalSignals signals;
  HostReplacementFile file;
  if (const int error = file.Open(directory, name); error != 0) return error;
  if (mode_error != nullptr) *mode_error = file.mode_error();
  if (const int error = file.Write(bytes); error != 0) return error;
  return file.Commit(InterruptFlag::Raised);
}

// Follows links, so a link whose target is missing counts as absent.
bool NameExists(const Directory& directory, const std::string& name) {
  return ::faccessat(directory.fd(), name.c_str(), F_OK, 0) == 0;
}

ScratchFolder::ScratchFolder(std::string_view prefix) {
  const EndingSignalsHeld held;
  const std::filesystem::path temp = std::filesystem::temp_directory_path();
  RemoveLeftScratchFolders(temp, prefix);
  std::string pattern =
      (temp / (std::string(prefix) + "." + std::to_string(::getpid()) + ".XXXXXX")).string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    throw std::system_error(errno, std::generic_category(), "cannot make a scratch folder");
  }
  path_ = pattern;
  const int fd = ::open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    const std::system_error error(errno, std::generic_category(), "cannot open the scratch folder");
    ::rmdir(path_.c_str());
    throw error;
  }
  folder_ = FileDescriptor(fd);
  directory_ = Directory(fd);
  // Held as long as the folder is in use: a sign of life beside the PID.
  struct flock lock {};
  lock.l_type = F_RDLCK;
  lock.l_whence = SEEK_SET;
  ::fcntl(fd, F_SETLK, &lock);
  ArmScratchRemoval(path_.string(), fd);
}

ScratchFolder::~ScratchFolder() {
  const EndingSignalsHeld held;
  // Through the listing opened already: nothing left to open that could fail.
  if (DIR* const listing = g_scratch_listing.exchange(nullptr)) {
    RemoveScratchNow(listing);
    ::closedir(listing);
  }
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
  DisarmScratchRemoval();
}

}  // namespace vortelin
