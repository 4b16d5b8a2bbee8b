/*
 * Gives each test a folder of its own and removes it at the end. The platforms differ in how the
 * name is made unique and in what a Directory is built from: the path on Windows, an open
 * descriptor on POSIX. The file helpers work on names inside the folder and open files in binary
 * mode, so line endings are compared exactly as written.
 */
#include "support/temp_dir.hh"

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace vortelin::testing {

#ifdef _WIN32
TempDir::TempDir() {
  std::random_device random;
  // path_ stays empty until a folder is made. create_directory returns false for one that exists
  // already, so another run's folder is not taken over; a new random name is tried, up to 100
  // times.
  for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
    const auto candidate =
        std::filesystem::temp_directory_path() / ("vortelin-test-" + std::to_string(random()));
    if (std::filesystem::create_directory(candidate)) path_ = candidate;
  }
  if (path_.empty()) throw std::runtime_error("cannot create a temporary folder");
}

Directory TempDir::directory() const { return Directory(path_); }
#else
TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "vortelin-test-XXXXXX").string();
  // mkdtemp replaces the X's in place, so it needs a writable buffer, and `pattern` then holds the
  // real name.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
  fd_ = ::open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd_ < 0) throw std::runtime_error("cannot open temporary folder");
}

Directory TempDir::directory() const { return Directory(fd_); }
#endif

TempDir::~TempDir() {
#ifndef _WIN32
  ::close(fd_);
#endif
  // A destructor must not throw, so errors in cleaning up are dropped.
  std::error_code ignored;
  // Must come before remove_all: entries cannot be deleted from a folder whose write permission a
  // test has taken away.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ignored);
  std::filesystem::remove_all(path_, ignored);
}

void TempDir::Write(const std::string& name, std::string_view bytes) const {
  std::ofstream out(path_ / name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + name);
}

std::string TempDir::Read(const std::string& name) const {
  std::ifstream in(path_ / name, std::ios::binary);
  // A missing file gives this marker, an empty one "", so a comparison tells them apart.
  if (!in) return "<missing>";
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool TempDir::Exists(const std::string& name) const {
  std::error_code ignored;
  // Does not follow links, so a link whose target is gone still exists here.
  return std::filesystem::symlink_status(path_ / name, ignored).type() !=
         std::filesystem::file_type::not_found;
}

std::string TempDir::Listing() const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(path_)) {
    names.push_back(entry.path().filename().string());
  }
  // The iterator's order is unspecified. Sorting goes by byte value, capitals before small
  // letters: "OUT.SCR VORTELIN.SCR menu.pic".
  std::sort(names.begin(), names.end());
  std::string out;
  for (const auto& n : names) out += (out.empty() ? "" : " ") + n;
  return out;
}

}  // namespace vortelin::testing
