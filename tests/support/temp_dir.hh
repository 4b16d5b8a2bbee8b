#pragma once
// A fresh temporary folder for one test, removed with everything in it.

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/host/file.hh"

namespace vortelin::testing {

class TempDir {
 public:
  TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  ~TempDir();

  const std::filesystem::path& path() const { return path_; }
  Directory directory() const;

  void Write(const std::string& name, std::string_view bytes) const;
  std::string Read(const std::string& name) const;
  bool Exists(const std::string& name) const;
  // Names of every entry in the folder, sorted.
  std::string Listing() const;

 private:
  std::filesystem::path path_;
  int fd_ = -1;  // POSIX only: there Directory is a descriptor
};

}  // namespace vortelin::testing
