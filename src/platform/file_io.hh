#pragma once
// What the file classes share across platforms, and the few primitives
// each platform's file source provides for them.

#include <cstddef>
#include <string>
#include <string_view>

namespace vortelin {

inline constexpr std::size_t kInputBufferSize = 64 * 1024;
inline constexpr std::size_t kOutputFlushSize = 64 * 1024;

class Directory;

// Per platform: writes all of `bytes` to `fd`; 0 or an errno value.
int WriteAll(int fd, std::string_view bytes);
// Per platform: creates `name` for writing, failing if anything (a link
// included) is already there; the descriptor, or -1 with errno set.
int CreateExclusive(const Directory& directory, const std::string& name);
// Per platform: puts `from` in the place of `to`; 0 or an errno value.
int RenameOver(const Directory& directory, const std::string& from, const std::string& to);
// Per platform: removes `name`, quietly.
void RemoveFile(const Directory& directory, const std::string& name) noexcept;
unsigned long ProcessId();

}  // namespace vortelin
