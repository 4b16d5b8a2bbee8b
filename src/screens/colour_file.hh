#pragma once
// VORTELIN.SCR: raw attribute bytes, read as one 2000-byte record.

#include "platform/files.hh"
#include "screens/menu_screen.hh"
#include "types/file_status.hh"

namespace vortelin {

class ColourFile {
 public:
  explicit constexpr ColourFile(FileSystem& files) : files_(files) {}

  // Each operation leaves a status; callers test its first character.
  FileStatus Open();
  // "00" for a whole record, "10" for an empty file, "9x" for a short one
  // or a failed read; the bytes that came are in `map` in each case.
  FileStatus ReadRecord(ColourMap& map);
  FileStatus Close();
  // Closes the file if it is open. For a run that ends, by either path.
  void Drop();

 private:
  FileSystem& files_;
  InputFile* input_ = nullptr;
};

}  // namespace vortelin
