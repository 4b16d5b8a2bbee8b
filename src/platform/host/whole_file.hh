#pragma once
// Whole files at once, for the companion tools.

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "platform/host/file.hh"

namespace vortelin {

// Hands the bytes of `path`, relative to `directory`, to `take` a buffer at
// a time, in order; 0 or the errno value of the open or read that failed.
int ReadInPieces(const Directory& directory, const std::string& path,
                 const std::function<void(std::span<const std::uint8_t>)>& take);

// All of `path` in `bytes`; 0 or an errno value.
int ReadWholeFile(const Directory& directory, const std::string& path, std::string& bytes);

}  // namespace vortelin
