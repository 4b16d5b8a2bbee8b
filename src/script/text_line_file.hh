#pragma once
// The one line file of a run: 80-character records, CR LF lines. It reads
// the configuration file and later writes the batch script.

#include <string>

#include "driver/field.hh"
#include "script/file_status.hh"
#include "platform/file.hh"

namespace vortelin {

using FileName = Field<16>;
using LineRecord = Field<80>;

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
  // Writes the record as one line: trailing spaces dropped, a 0 byte before
  // every byte below 27, then CR LF.
  void WriteLine();
  // For output, puts the file in place, whole; then the object is closed.
  void Close();

 private:
  enum class Mode { kClosed, kInput, kOutput };

  std::string PathName() const;
  void Fail(int error);

  Directory directory_;
  FileName name_;
  LineRecord record_;
  FileStatus status_;
  Mode mode_ = Mode::kClosed;
  bool ended_ = false;
  int first_error_ = 0;
  InputFile input_;
  ReplacementFile output_;
};

}  // namespace vortelin
