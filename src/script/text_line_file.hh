#pragma once
// The one line file of a run: 80-character records, CR LF lines written,
// CR, CR LF and LF read. It reads the configuration file and later writes
// the batch script.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/files.hh"
#include "types/field.hh"
#include "types/file_status.hh"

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

// The bytes of an input file one at a time, over the span that each
// ReadSome() hands over: no call into the platform per byte.
class InputCursor {
 public:
  static constexpr int kEnd = -1;
  static constexpr int kError = -2;

  void Start(InputFile* file) {
    file_ = file;
    next_ = end_ = nullptr;
  }
  // The next byte without taking it: 0-255, kEnd or kError.
  int Peek() { return next_ != end_ ? *next_ : Refill(); }
  void Skip() { ++next_; }
  void Skip(std::size_t count) { next_ += count; }
  // What is at hand from the current byte on, without reading more.
  std::span<const std::uint8_t> Unread() const { return {next_, end_}; }

 private:
  int Refill();

  InputFile* file_ = nullptr;
  const std::uint8_t* next_ = nullptr;
  const std::uint8_t* end_ = nullptr;
};

class TextLineFile {
 public:
  explicit constexpr TextLineFile(FileSystem& files) : files_(files) {}

  FileName& name() { return name_; }
  LineRecord& record() { return record_; }
  const LineRecord& record() const { return record_; }
  FileStatus status() const { return status_; }
  // The first failure since the last open; code 0 when there was none.
  FileError first_error() const { return first_error_; }

  void OpenInput() { Open(Mode::kInput); }
  void OpenOutput() { Open(Mode::kOutput); }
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
  // Closes what is open without finishing it: output is dropped and its
  // target keeps what it held. For a run that stops.
  void Drop();

 private:
  enum class Mode { kClosed, kInput, kOutput };

  void Open(Mode mode);
  std::string_view PathName() const;
  void Fail(FileError error);
  // What every open starts from.
  void ClearReadState();

  FileSystem& files_;
  FileName name_;
  LineRecord record_;
  FileStatus status_;
  Mode mode_ = Mode::kClosed;
  // A read ended other than with "00": the next ones report end of file.
  bool ended_ = false;
  // The last line had no line end: the next read finds the end of the file.
  bool past_last_line_ = false;
  FileError first_error_;
  TextPlace place_;
  TextPlace next_place_;
  TextPlace ctrl_z_place_;
  bool bytes_after_ctrl_z_ = false;
  InputFile* input_ = nullptr;
  InputCursor cursor_;
  OutputFile* output_ = nullptr;
};

}  // namespace vortelin
