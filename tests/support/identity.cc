/*
 * Lets a test of permissions act as a user without root's rights. UnprivilegedIdentity() picks the
 * user, GiveTo() and RunnableBy() prepare files while we still have our own rights, and RunAs()
 * switches in a forked child only, so the test process keeps its identity. When the identity is
 * our own, nothing is handed over, copied or switched.
 */
#ifndef _WIN32
#include "support/identity.hh"

#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <system_error>

namespace vortelin::testing {

namespace fs = std::filesystem;

std::optional<Identity> UnprivilegedIdentity() {
  if (::geteuid() != 0) return Identity{::geteuid(), ::getegid()};
  const passwd* nobody = ::getpwnam("nobody");
  // An account with user ID 0 would still be root, so it is no use here.
  if (nobody == nullptr || nobody->pw_uid == 0) return std::nullopt;
  return Identity{nobody->pw_uid, nobody->pw_gid};
}

bool IsOtherThanUs(const Identity& identity) { return identity.uid != ::geteuid(); }

void GiveTo(const fs::path& path, const Identity& identity) {
  if (!IsOtherThanUs(identity)) return;
  // lchown changes a symbolic link itself, not what it points to.
  if (::lchown(path.c_str(), identity.uid, identity.gid) != 0) {
    throw std::system_error(errno, std::generic_category(), "lchown " + path.string());
  }
}

std::string RunnableBy(const Identity& identity, const std::string& program,
                       const fs::path& folder) {
  if (!IsOtherThanUs(identity)) return program;
  const fs::path copy = folder / fs::path(program).filename();
  std::error_code error;
  fs::create_hard_link(program, copy, error);
  // A hard link cannot cross file systems; then a copy does, and throws if it fails too.
  if (error) fs::copy_file(program, copy);
  // Sets mode 0755, so others can enter the folder and read it but not write there.
  fs::permissions(folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
  return copy.string();
}

int RunAs(const Identity& identity, const std::function<int()>& body) {
  const pid_t child = ::fork();
  if (child < 0) throw std::system_error(errno, std::generic_category(), "fork");
  if (child == 0) {
    // _exit skips the exit handlers and stdio buffers inherited from the parent, which would
    // otherwise run or be flushed twice. Status 125 stands for a failed switch, so `body` should
    // not return it.
    if (IsOtherThanUs(identity) && !SwitchTo(identity)) ::_exit(125);
    ::_exit(body());
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  // Only the low 8 bits of the body's value arrive: 256 would read as 0.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace vortelin::testing
#endif
