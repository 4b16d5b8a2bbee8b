#pragma once
// The core's files on the hosts' buffered file classes, in one folder.

#include <cstdint>
#include <span>
#include <string_view>

#include "platform/host/file.hh"
#include "platform/files.hh"

namespace vortelin {

class HostFileSystem final : public FileSystem {
 public:
  explicit HostFileSystem(Directory directory = Directory::Current()) : directory_(directory) {}
  HostFileSystem(const HostFileSystem&) = delete;
  HostFileSystem& operator=(const HostFileSystem&) = delete;
  // A replacement still open is dropped.
  ~HostFileSystem() = default;

  OpenedInput OpenInput(std::string_view name) override;
  OpenedOutput OpenReplacement(std::string_view name) override;
  // 0, or the errno value of giving the last replacement the replaced
  // file's permission bits.
  int mode_error() const { return output_.file.mode_error(); }

 private:
  class Input final : public InputFile {
   public:
    std::span<const std::uint8_t> ReadSome() override;
    FileError error() const override { return {file.error()}; }
    void Close() override { file.Close(); }

    HostInputFile file;
  };

  class Output final : public OutputFile {
   public:
    FileError Write(std::string_view bytes) override { return {file.Write(bytes)}; }
    FileError Commit() override { return {file.Commit()}; }
    void Discard() override { file.Discard(); }

    HostReplacementFile file;
  };

  Directory directory_;
  Input input_;
  Output output_;
};

}  // namespace vortelin
