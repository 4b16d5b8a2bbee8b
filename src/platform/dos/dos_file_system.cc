#include "platform/dos/dos_file_system.hh"

namespace vortelin::dos {
namespace {

constexpr std::uint16_t kDirectory = 0x10;

FileError Failed(DosError error) { return {static_cast<int>(error)}; }

// Where the temporary file of `target` is tried: its name with the
// extension $$$, then $$1 to $$9, should an earlier run have left one.
DosName TemporaryName(std::string_view target, int attempt) {
  char name[DosName::kCapacity + 1] = {};
  std::size_t length = 0;
  while (length < target.size() && target[length] != '.' && length + 4 < DosName::kCapacity) {
    name[length] = target[length];
    ++length;
  }
  name[length++] = '.';
  name[length++] = '$';
  name[length++] = '$';
  name[length++] = attempt == 0 ? '$' : static_cast<char>('0' + attempt);
  return DosName({name, length});
}

}  // namespace

FileError DosInputFile::Open(std::string_view name) {
  error_ = {};
  const DosResult<FileHandle> opened = OpenForReading(DosName(name));
  if (!opened.ok()) return Failed(opened.error);
  const DosResult<bool> device = IsDevice(opened.value);
  if (!device.ok() || device.value) {
    dos::Close(opened.value);
    return Failed(device.ok() ? DosError::kAccessDenied : device.error);
  }
  handle_ = opened.value;
  open_ = true;
  return {};
}

std::span<const std::uint8_t> DosInputFile::ReadSome() {
  if (!open_ || error_.failed()) return {};
  const DosResult<std::uint16_t> read = Read(handle_, buffer_, kFileBufferSize);
  if (!read.ok()) {
    error_ = Failed(read.error);
    return {};
  }
  return {buffer_, read.value};
}

void DosInputFile::Close() {
  if (open_) dos::Close(handle_);
  open_ = false;
}

FileError DosOutputFile::Open(std::string_view target) {
  error_ = {};
  kept_attributes_ = 0;
  held_ = 0;
  written_ = 0;
  target_ = DosName(target);
  // A read-only target or a folder is kept: DOS would refuse to delete it
  // only after the new script had been written.
  const DosResult<std::uint16_t> attributes = GetAttributes(target_);
  if (attributes.ok() && (attributes.value & kDirectory) != 0) return Failed(DosError::kIsDirectory);
  if (attributes.ok() && (attributes.value & kReadOnly) != 0) return Failed(DosError::kAccessDenied);
  kept_attributes_ = attributes.ok() ? attributes.value & (kHidden | kSystem) : 0;
  DosResult<FileHandle> created;
  for (int attempt = 0; attempt < 10; ++attempt) {
    temporary_ = TemporaryName(target, attempt);
    created = CreateNew(temporary_);
    if (created.ok()) break;
    // A name taken by a folder fails with another error than one taken by
    // a file: either way, the next name.
    if (created.error != DosError::kFileExists && !GetAttributes(temporary_).ok()) break;
  }
  if (!created.ok()) {
    // FreeDOS says "too many open files" when the folder has no free
    // entry left, as a full root directory; a handle to spare tells.
    const bool folder_full = created.error == DosError::kTooManyOpenFiles && HandleToSpare();
    return {static_cast<int>(folder_full ? DosError::kDiskFull : created.error), true};
  }
  handle_ = created.value;
  open_ = true;
  return {};
}

FileError DosOutputFile::Flush() {
  if (held_ == 0 || error_.failed()) return error_;
  const DosResult<std::uint16_t> written = dos::Write(handle_, buffer_, held_);
  if (!written.ok()) {
    error_ = Failed(written.error);
  } else {
    written_ += written.value;
    if (written.value != held_) error_ = Failed(DosError::kDiskFull);
  }
  held_ = 0;
  return error_;
}

FileError DosOutputFile::Write(std::string_view bytes) {
  if (!open_) return Failed(DosError::kInvalidHandle);
  for (const char byte : bytes) {
    if (held_ == kFileBufferSize && Flush().failed()) return error_;
    buffer_[held_++] = static_cast<std::uint8_t>(byte);
  }
  return error_;
}

FileError DosOutputFile::Commit() {
  if (!open_) return Failed(DosError::kInvalidHandle);
  FileError error = Flush();
  if (!error.failed()) error = Failed(dos::Commit(handle_));
  const DosError closed = dos::Close(handle_);
  open_ = false;
  if (!error.failed()) error = Failed(closed);
  if (!error.failed()) {
    // DOSBox's folder drives take every write and let the host's full
    // disk fail only the close, unseen: the size on the disk tells.
    const DosResult<std::uint32_t> size = FileSize(temporary_);
    if (!size.ok()) {
      error = Failed(size.error);
    } else if (size.value != written_) {
      error = Failed(DosError::kDiskFull);
    }
  }
  bool target_deleted = false;
  if (!error.failed() && GetAttributes(target_).ok()) {
    // The target is there, so a refused delete is a refusal, whatever DOS
    // calls it (an immutable file in DOSBox's mounted folder: "not found").
    const DosError deleted = Delete(target_);
    if (deleted != DosError::kNone) {
      error = Failed(deleted == DosError::kFileNotFound || deleted == DosError::kPathNotFound
                         ? DosError::kAccessDenied
                         : deleted);
    }
    target_deleted = deleted == DosError::kNone;
  }
  if (!error.failed()) error = Failed(Rename(temporary_, target_));
  if (error.failed()) {
    // With the old script gone, the new one is all there is: it stays,
    // under the temporary name.
    if (!target_deleted) Delete(temporary_);
  } else if (kept_attributes_ != 0) {
    // The script is in place whatever this answers: a script that shows
    // in a listing is no reason to fail the run.
    SetAttributes(target_, kept_attributes_ | kArchive);
  }
  return error;
}

void DosOutputFile::Discard() { Drop(); }

void DosOutputFile::Drop() {
  if (!open_) return;
  dos::Close(handle_);
  open_ = false;
  Delete(temporary_);
}

FileSystem::OpenedInput DosFileSystem::OpenInput(std::string_view name) {
  const FileError error = input_.Open(name);
  if (error.failed()) return {nullptr, error};
  return {&input_, {}};
}

FileSystem::OpenedOutput DosFileSystem::OpenReplacement(std::string_view name) {
  const FileError error = output_.Open(name);
  if (error.failed()) return {nullptr, error};
  return {&output_, {}};
}

}  // namespace vortelin::dos
