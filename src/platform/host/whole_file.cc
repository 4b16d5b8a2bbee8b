/*
 * Reads a file piece by piece through one fixed buffer; the whole-file read appends those pieces
 * to a string.
 */
#include "platform/host/whole_file.hh"

#include <array>

namespace vortelin {

int ReadInPieces(const Directory& directory, const std::string& path,
                 const std::function<void(std::span<const std::uint8_t>)>& take) {
  HostInputFile file;
  if (const int error = file.Open(directory, path); error != 0) return error;
  std::array<std::uint8_t, 16 * 1024> chunk;
  for (;;) {
    const std::size_t got = file.Read(chunk);
    take(std::span(chunk).first(got));
    if (file.error() != 0) return file.error();
    // Only a short read ends the loop: a file of 16384 bytes needs a second, empty one.
    if (got < chunk.size()) return 0;
  }
}

int ReadWholeFile(const Directory& directory, const std::string& path, std::string& bytes) {
  return ReadInPieces(directory, path, [&](std::span<const std::uint8_t> piece) {
    // Earlier contents stay, and a failed read leaves its part here.
    bytes.append(reinterpret_cast<const char*>(piece.data()), piece.size());
  });
}

}  // namespace vortelin
