/*
 * Makes the non-regular entries with POSIX calls and wraps each maker in a FileKind, so that a
 * test can run over all of them alike. A maker returns true when the entry is there and false when
 * the test should be skipped; other failures throw.
 */
#ifndef _WIN32
#include "support/file_kinds.hh"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace vortelin::testing {

namespace fs = std::filesystem;

namespace {

std::system_error Failure(const std::string& what, const fs::path& path) {
  return std::system_error(errno, std::generic_category(), what + " " + path.string());
}

// A link at `path` to what `make` puts beside it.
FileKind LinkTo(const FileKind& target) {
  // "Fifo" gives "LinkToFifo". The folder flag is carried over, since a link counts as what it
  // leads to.
  return {"LinkTo" + target.name,
          [make = target.make](const fs::path& path) {
            // For a link "x" the target is "x.target". When it cannot be made, no link is left
            // either.
            const fs::path beside = path.string() + ".target";
            if (!make(beside)) return false;
            // The link holds only the target's file name, which is resolved in the link's own
            // folder, so a relative `path` works too.
            fs::create_symlink(beside.filename(), path);
            return true;
          },
          target.folder};
}

}  // namespace

void MakeFifo(const fs::path& path) {
  if (::mkfifo(path.c_str(), 0644) != 0) throw Failure("mkfifo", path);
}

void MakeSocket(const fs::path& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string name = path.string();
  // The test is >= because the terminating NUL must fit as well: with Linux's 108 bytes the
  // longest path has 107 characters.
  if (name.size() >= sizeof address.sun_path) throw std::runtime_error("socket path too long");
  std::memcpy(address.sun_path, name.c_str(), name.size() + 1);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) throw Failure("socket", path);
  // Binding is what creates the entry at `path`; nobody needs to listen on it.
  const int bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  ::close(fd);
  if (bound != 0) throw Failure("bind", path);
}

bool MakeMemoryDevice(const fs::path& path, unsigned minor) {
  if (::mknod(path.c_str(), S_IFCHR | 0666, makedev(1, minor)) == 0) return true;
  // EPERM means we lack the privilege, a reason to skip; anything else, such as a name already
  // taken, is an error.
  if (errno == EPERM) return false;
  throw Failure("mknod", path);
}

std::vector<FileKind> NonRegularKinds() {
  const FileKind fifo{"Fifo",
                      [](const fs::path& path) {
                        MakeFifo(path);
                        return true;
                      },
                      false};
  const FileKind zero{"ZeroDevice",
                      [](const fs::path& path) { return MakeMemoryDevice(path, kZeroDevice); },
                      false};
  return {
      fifo,
      zero,
      {"Socket",
       [](const fs::path& path) {
         MakeSocket(path);
         return true;
       },
       false},
      {"Folder", [](const fs::path& path) { return fs::create_directory(path); }, true},
      LinkTo(fifo),
      LinkTo(zero),
  };
}

}  // namespace vortelin::testing
#endif
