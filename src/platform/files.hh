#pragma once
// Files as the core sees them: the run's folder, one file read at a time
// in the platform's own buffer, and one file written that replaces its
// target whole or not at all. Nothing here allocates; the platform owns
// the open files and their buffers.

#include <cstdint>
#include <span>
#include <string_view>

namespace vortelin {

// Why a file operation failed, in the platform's own code (errno on POSIX,
// the C runtime's errno on Windows, the DOS error code on DOS); code 0 is
// no failure, and negative codes are the core's own (types/file_status.hh).
// Only the platform's main turns a code into words.
struct FileError {
  int code = 0;
  // The folder took no new file, and the target could not be written in
  // place either: the message then names the folder.
  bool in_folder = false;

  constexpr bool failed() const { return code != 0; }
  constexpr bool operator==(const FileError&) const = default;
};

// A file open for reading.
class InputFile {
 public:
  // The next bytes of the file, in the platform's buffer; valid until the
  // next call. Empty at the end of the file and after a failure, which
  // error() then reports.
  virtual std::span<const std::uint8_t> ReadSome() = 0;
  virtual FileError error() const = 0;
  // Closes the file; the object is not used again.
  virtual void Close() = 0;

 protected:
  ~InputFile() = default;
};

// A file being written in place of its target. Until Commit() succeeds the
// target keeps what it held; a file neither committed nor written in place
// is dropped by Discard().
class OutputFile {
 public:
  // Takes `bytes` (the platform may hold them until Commit()).
  virtual FileError Write(std::string_view bytes) = 0;
  // Writes what is held, puts it on disk and in the target's place; then
  // the file is closed.
  virtual FileError Commit() = 0;
  // Drops what was written; the target is untouched. The file is closed.
  virtual void Discard() = 0;

 protected:
  ~OutputFile() = default;
};

// The folder a run reads and writes in. At most one file is open for
// reading and one for writing at any time.
class FileSystem {
 public:
  struct OpenedInput {
    InputFile* file = nullptr;  // null when the open failed
    FileError error;
  };
  struct OpenedOutput {
    OutputFile* file = nullptr;  // null when the open failed
    FileError error;
  };

  // Opens the existing regular file `name` (upper case, as the PC names
  // it; where names are case-sensitive its lower-case form is tried next).
  // Anything else (a folder, a device, a FIFO) fails to open.
  virtual OpenedInput OpenInput(std::string_view name) = 0;
  // Starts the replacement of `name`, which need not exist. A target the
  // user may not write is kept, and the open fails.
  virtual OpenedOutput OpenReplacement(std::string_view name) = 0;

 protected:
  ~FileSystem() = default;
};

}  // namespace vortelin
