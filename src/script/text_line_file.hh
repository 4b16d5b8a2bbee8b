#pragma once
// The one line file of a run: 80-character records, CR LF lines written,
// CR, CR LF and LF read. It reads the configuration file and later writes
// the batch script.

#include <cstddef>
#include <string>

#include "types/field.hh"
#include "types/file_status.hh"
#include "platform/common/file.hh"

namespace vortelin {

using FileName = Field<16>;
using LineRecord = Field<80>;

// A place in a file read as lines: line and column from 1, columns counted
// as the reader fills the record (a tab up to its tab stop, a 0 byte and
// the byte after it as one). Line 0 is no place.
struct TextPlace {
  std::size_t line = 0;
  std::size_t column = 0;
  bool operator==(const TextPlace&) const = default;
};

class TextLineFile {
 public:
  explicit TextLineFile(Directory directory) : directory_(directory) {}

  FileName& name() { return name_; }
  LineRecord& record() { return record_; }
  const LineRecord& record() const { return record_; }
  FileStatus status() const { return status_; }
  // The errno value behind the first failure since the last open, or 0.
  int first_error() const { return first_error_; }
  // Whether the last open for output failed because the folder took no
  // new file (and the file could not be written in place).
  bool folder_refused() const { return output_.folder_refused(); }

  void OpenInput();
  void OpenOutput();
  // Fills the record with the next line of a file open for input.
  void ReadNextLine();
  // Where the record just read begins: column 81 for the second record of
  // a longer line.
  TextPlace place() const { return place_; }
  // Where a Ctrl-Z ended the reading, if one did, and whether any bytes
  // follow it, unread.
  TextPlace ctrl_z_place() const { return ctrl_z_place_; }
  bool bytes_after_ctrl_z() const { return bytes_after_ctrl_z_; }
  // Writes the record as one line: trailing spaces dropped, a 0 byte before
  // every byte below 27, then CR LF.
  void WriteLine();
  // For output, puts the file in place, whole; then the object is closed.
  void Close();

 private:
  enum class Mode { kClosed, kInput, kOutput };

  std::string PathName() const;
  void Fail(int error);
  // What every open starts from.
  void ClearReadState();

  Directory directory_;
  FileName name_;
  LineRecord record_;
  FileStatus status_;
  Mode mode_ = Mode::kClosed;
  // A read ended other than with "00": the next ones report end of file.
  bool ended_ = false;
  // The last line had no line end: the next read finds the end of the file.
  bool past_last_line_ = false;
  int first_error_ = 0;
  TextPlace place_;
  TextPlace next_place_;
  TextPlace ctrl_z_place_;
  bool bytes_after_ctrl_z_ = false;
  InputFile input_;
  ReplacementFile output_;
};

}  // namespace vortelin
