#pragma once
// The core's files on DOS: INT 21h on names in the current directory, as
// given (DOS itself makes them upper case), through small fixed buffers.
// A replacement is written to a new temporary file, committed, and put in
// the target's place by deleting the target and renaming: DOS renames
// over nothing. The target's hidden and system attributes go to the new
// file, as the other systems keep the old file's mode.

#include <cstdint>
#include <span>
#include <string_view>

#include "platform/dos/dos_files.hh"
#include "platform/files.hh"

namespace vortelin::dos {

inline constexpr std::uint16_t kFileBufferSize = 512;

class DosInputFile final : public InputFile {
 public:
  // Opens `name` if it is a file (not a device such as CON or NUL).
  FileError Open(std::string_view name);

  std::span<const std::uint8_t> ReadSome() override;
  FileError error() const override { return error_; }
  void Close() override;

 private:
  FileHandle handle_;
  bool open_ = false;
  FileError error_;
  std::uint8_t buffer_[kFileBufferSize] = {};
};

class DosOutputFile final : public OutputFile {
 public:
  // Checks the target and creates the temporary file beside it.
  FileError Open(std::string_view target);

  FileError Write(std::string_view bytes) override;
  FileError Commit() override;
  void Discard() override;

  // The temporary file's name while one is open.
  const DosName& temporary() const { return temporary_; }

 private:
  FileError Flush();
  // Closes the temporary file and deletes it.
  void Drop();

  DosName target_{""};
  DosName temporary_{""};
  FileHandle handle_;
  bool open_ = false;
  FileError error_;
  std::uint16_t held_ = 0;
  std::uint32_t written_ = 0;  // what DOS took, all told
  std::uint16_t kept_attributes_ = 0;  // the target's hidden and system bits
  std::uint8_t buffer_[kFileBufferSize] = {};
};

class DosFileSystem final : public FileSystem {
 public:
  OpenedInput OpenInput(std::string_view name) override;
  OpenedOutput OpenReplacement(std::string_view name) override;

 private:
  DosInputFile input_;
  DosOutputFile output_;
};

}  // namespace vortelin::dos
