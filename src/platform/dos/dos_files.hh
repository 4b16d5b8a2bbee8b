#pragma once
// Files through INT 21h, by handle, on names in the current directory.
// Every call answers with DOS's error code: 0 for success.

#include <cstdint>
#include <string_view>

namespace vortelin::dos {

// DOS's extended error codes that the callers tell apart.
enum class DosError : std::uint16_t {
  kNone = 0,
  kFileNotFound = 2,
  kPathNotFound = 3,
  kTooManyOpenFiles = 4,
  kAccessDenied = 5,
  kInvalidHandle = 6,
  kWriteProtected = 19,
  kNotReady = 21,
  kDiskFull = 39,  // also what a short write means
  kFileExists = 80,
  // Not DOS's, which calls it access denied: a folder where a file goes.
  kIsDirectory = 0x100,
};

// The words for `error` in a message: DOS's own names, and the words the
// other systems use where they name the same cause (5 is "Permission
// denied", as POSIX says it).
std::string_view ErrorText(std::uint16_t error);

template <typename T>
struct DosResult {
  T value{};
  DosError error = DosError::kNone;
  constexpr bool ok() const { return error == DosError::kNone; }
};

// A name as DOS takes it: at most kCapacity characters, then a 0. Built
// from a text up to its first space or 0; too long a text gives an empty
// name, which every call refuses.
class DosName {
 public:
  static constexpr std::size_t kCapacity = 64;
  explicit constexpr DosName(std::string_view text) {
    std::size_t length = 0;
    while (length < text.size() && text[length] != ' ' && text[length] != 0) ++length;
    if (length > kCapacity) return;
    for (std::size_t i = 0; i < length; ++i) text_[i] = text[i];
  }
  const char* c_str() const { return text_; }
  bool empty() const { return text_[0] == 0; }

 private:
  char text_[kCapacity + 1] = {};
};

struct FileHandle {
  std::uint16_t value = 0;
};
inline constexpr FileHandle kStandardError{2};

// The attribute bits.
inline constexpr std::uint16_t kReadOnly = 0x01;
inline constexpr std::uint16_t kHidden = 0x02;
inline constexpr std::uint16_t kSystem = 0x04;
inline constexpr std::uint16_t kArchive = 0x20;

// AH=3Dh: an existing file, for reading only.
DosResult<FileHandle> OpenForReading(const DosName& name);
// AH=5Bh: a new file for reading and writing; kFileExists if anything of
// that name is there.
DosResult<FileHandle> CreateNew(const DosName& name);
// AH=3Ch: a new or emptied file for reading and writing.
DosResult<FileHandle> CreateOrTruncate(const DosName& name);
// AH=3Fh and AH=40h: the bytes moved, which may be fewer than asked (at
// the end of a file; on a full disk).
DosResult<std::uint16_t> Read(FileHandle file, void* bytes, std::uint16_t count);
DosResult<std::uint16_t> Write(FileHandle file, const void* bytes, std::uint16_t count);
// AX=4400h: whether the handle is a device (CON, NUL, a port) rather
// than a file.
DosResult<bool> IsDevice(FileHandle file);
// AH=68h (DOS 3.3): what is written goes to the disk. Where DOS lacks the
// call, closing does the same.
DosError Commit(FileHandle file);
// AH=3Eh.
DosError Close(FileHandle file);
// Whether a handle is free: AH=45h copies one and the copy is closed.
bool HandleToSpare();
// AH=41h: fails for a read-only file.
DosError Delete(const DosName& name);
// AH=56h: fails when `to` exists; DOS renames over nothing.
DosError Rename(const DosName& from, const DosName& to);
// The size of the named file, from AX=4202h on it opened for reading.
DosResult<std::uint32_t> FileSize(const DosName& name);

// AX=4300h and AX=4301h.
DosResult<std::uint16_t> GetAttributes(const DosName& name);
DosError SetAttributes(const DosName& name, std::uint16_t attributes);

}  // namespace vortelin::dos
