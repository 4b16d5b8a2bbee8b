#pragma once
// VORTELIN.SCR: raw attribute bytes, read as one 2000-byte record.

#include "platform/common/file.hh"
#include "screens/menu_screen.hh"
#include "types/file_status.hh"

namespace vortelin {

class ColourFile {
 public:
  explicit ColourFile(Directory directory) : directory_(directory) {}

  // Each operation leaves a status; callers test its first character.
  FileStatus Open();
  // "00" for a whole record, "10" for an empty file, "9x" for a short one
  // or a failed read; the bytes that came are in `map` in each case.
  FileStatus ReadRecord(ColourMap& map);
  FileStatus Close();

 private:
  Directory directory_;
  InputFile input_;
};

}  // namespace vortelin
