#pragma once
// Root may write any file in any folder, so what a user may not write is
// tested as someone else: nobody, when the tests run as root. POSIX only.

#ifndef _WIN32
#include <grp.h>
#include <sys/types.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace vortelin::testing {

struct Identity {
  uid_t uid;
  gid_t gid;
};

// Takes on `identity` for good, in a child that is to run as it; whether
// that worked. Only async-signal-safe calls, for use after fork().
inline bool SwitchTo(const Identity& identity) {
  return ::setgroups(0, nullptr) == 0 && ::setgid(identity.gid) == 0 && ::setuid(identity.uid) == 0;
}

// Whom a test of permissions runs its program as: nobody when we are root,
// else ourselves. Nothing when we are root and there is no nobody.
std::optional<Identity> UnprivilegedIdentity();
// Whether that is someone other than ourselves, whom we must switch to.
bool IsOtherThanUs(const Identity& identity);
// Makes `path` belong to `identity` (a no-op for ourselves).
void GiveTo(const std::filesystem::path& path, const Identity& identity);
// `program` where `identity` may run it: a link or copy in `folder`, which
// is made reachable for it, when the way to `program` may be closed to it.
std::string RunnableBy(const Identity& identity, const std::string& program,
                       const std::filesystem::path& folder);
// Runs `body` in a child process as `identity`; its exit status (the
// body's return value), or -1 when it did not end normally.
int RunAs(const Identity& identity, const std::function<int()>& body);

}  // namespace vortelin::testing
#endif
