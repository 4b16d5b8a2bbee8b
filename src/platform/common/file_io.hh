#pragma once
// What the file classes share across platforms, and the few primitives
// each platform's file source provides for them.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace vortelin {

inline constexpr std::size_t kInputBufferSize = 64 * 1024;
inline constexpr std::size_t kOutputFlushSize = 64 * 1024;

class Directory;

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

// Per platform: writes all of `bytes` to `fd`; 0 or an errno value.
int WriteAll(int fd, std::string_view bytes);
// Per platform: reads what comes next into `into`, at most its size; the
// bytes read, 0 at the end, or -1 with errno set.
std::ptrdiff_t ReadSome(int fd, std::span<std::uint8_t> into);
// Per platform: puts what was written to `fd` on disk; 0 or an errno value.
int SyncFile(int fd);
// Per platform: what of `name` a replacement keeps.
ReplacedFile InspectReplaced(const Directory& directory, const std::string& name);
// Per platform: creates `name` for writing, failing if anything (a link
// included) is already there, with `kept` as ReplacedFile has it; the
// descriptor, or -1 with errno set.
int CreateExclusive(const Directory& directory, const std::string& name, int kept);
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
unsigned long ProcessId();

}  // namespace vortelin
