#pragma once
// Files of every kind but the regular one, made where a test needs them in
// its own folder. Device nodes are made there too (as root), never taken
// from /dev. POSIX only.

#ifndef _WIN32
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace vortelin::testing {

// Minor numbers of the kernel's memory devices (major 1).
inline constexpr unsigned kNullDevice = 3;
inline constexpr unsigned kZeroDevice = 5;
// Takes no byte: every write fails with ENOSPC.
inline constexpr unsigned kFullDevice = 7;

void MakeFifo(const std::filesystem::path& path);
// A Unix-domain socket bound to `path`, which stays after it is closed.
void MakeSocket(const std::filesystem::path& path);
// One of the memory devices as a node at `path`; false, with nothing made,
// when we may not make device nodes.
bool MakeMemoryDevice(const std::filesystem::path& path, unsigned minor);

struct FileKind {
  std::string name;
  // Makes one at `path` (a link may put its target beside it); false when
  // that cannot be done here, which skips the test.
  std::function<bool(const std::filesystem::path& path)> make;
  bool folder;  // a folder, or a link to one
};

inline void PrintTo(const FileKind& kind, std::ostream* out) { *out << kind.name; }

// A FIFO, a socket, a folder, the zero device, and links to a FIFO and to
// the zero device.
std::vector<FileKind> NonRegularKinds();

}  // namespace vortelin::testing
#endif
