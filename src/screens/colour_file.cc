/*
 * Reads one fixed-size record into a ColourMap, with input_ linking the calls: Open sets it,
 * ReadRecord and Close give kFileNotOpen while it is null, and Drop clears it.
 */
#include "screens/colour_file.hh"

#include <algorithm>
#include <cstring>

namespace vortelin {

FileStatus ColourFile::Open() {
  Drop();
  const FileSystem::OpenedInput opened = files_.OpenInput(kColourFileName);
  input_ = opened.file;
  return opened.error.failed() ? FileStatus::Failure(opened.error.code) : FileStatus::Success();
}

FileStatus ColourFile::ReadRecord(ColourMap& map) {
  if (input_ == nullptr) return FileStatus::Failure(kFileNotOpen);
  std::size_t got = 0;
  // One read may bring less than a record: pieces of 1500 and 1000 bytes fill a 2000-byte map with
  // 1500, then 500.
  while (got < map.size()) {
    const std::span<const std::uint8_t> bytes = input_->ReadSome();
    if (bytes.empty()) break;
    const std::size_t taken = std::min(bytes.size(), map.size() - got);
    std::memcpy(map.data() + got, bytes.data(), taken);
    got += taken;
  }
  if (got == map.size()) return FileStatus::Success();
  // Tested before the count, so a read that fails with no bytes is not taken for an empty file.
  if (const FileError error = input_->error(); error.failed()) return FileStatus::Failure(error.code);
  if (got == 0) return FileStatus::EndOfFile();
  return FileStatus::Failure(kShortRecord);
}

FileStatus ColourFile::Close() {
  if (input_ == nullptr) return FileStatus::Failure(kFileNotOpen);
  Drop();
  return FileStatus::Success();
}

void ColourFile::Drop() {
  if (input_ == nullptr) return;
  input_->Close();
  input_ = nullptr;
}

}  // namespace vortelin
