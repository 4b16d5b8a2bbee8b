#pragma once
// What the file classes share across platforms; each platform's file
// source provides WriteAll.

#include <cstddef>
#include <string>
#include <string_view>

namespace vortelin {

inline constexpr std::size_t kInputBufferSize = 64 * 1024;
inline constexpr std::size_t kOutputFlushSize = 64 * 1024;

// Writes all of `bytes` to `fd`; 0 or an errno value.
int WriteAll(int fd, std::string_view bytes);

// A fresh hidden name beside `name` for its replacement; a new one on
// every call.
std::string TemporaryName(const std::string& name, unsigned long process_id);

}  // namespace vortelin
