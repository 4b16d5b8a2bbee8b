/*
 * Gives command-line tools their standard streams, whole-file writes and temporary folders. Text
 * for a stream gathers in a buffer that drains straight to the Windows handle, as UTF-16 to a
 * console and as unchanged bytes to anything else. A file write looks at what the name stands for
 * first: a folder is refused, a device or link is written directly, and the rest goes through a
 * replacement that takes effect at its commit. Failures of streams and file writes are reported as
 * errno values, while the scratch folder throws.
 */
#include "platform/windows/windows_api.hh"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <ostream>
#include <string>
#include <system_error>

#include "platform/host/drained_buffer.hh"
#include "platform/host/file_io.hh"
#include "platform/host/tool_files.hh"

namespace vortelin {
namespace {

// A full path in `name` replaces the directory, by the rule of the path `/` operator.
std::filesystem::path PathOf(const Directory& directory, const std::string& name) {
  return directory.path().empty() ? std::filesystem::path(name) : directory.path() / name;
}

// A device (NUL, CON, COM1) or a link: opened and written as cmd's
// redirection would. The descriptor, or -1 for a name that is neither.
int OpenStraightThrough(const std::filesystem::path& path, DWORD attributes) {
  const bool link = attributes != INVALID_FILE_ATTRIBUTES &&
                    (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  // Opened without a create flag, so a missing name fails here and is left to the replacement.
  const int fd = ::_wopen(path.c_str(), _O_WRONLY | _O_BINARY | _O_NOINHERIT);
  if (fd < 0) return -1;
  struct _stat64 status;
  if (link || (::_fstat64(fd, &status) == 0 && (status.st_mode & _S_IFMT) != _S_IFREG)) {
    // The open does not truncate, so a link's target is emptied here; otherwise the tail of longer
    // old contents would stay.
    if (link) static_cast<void>(::_chsize_s(fd, 0));
    return fd;
  }
  ::_close(fd);
  // A regular file is closed untouched, and the caller replaces it as a whole.
  return -1;
}

// The length of `text` but for a UTF-8 character begun at its end and not
// yet finished, which the next write completes.
std::size_t WholeCharacters(std::string_view text) {
  // Steps back over at most three continuation bytes to the lead byte. For 'a' E2 82, one is
  // passed and E2 announces 3 bytes where 2 are present, so the result is 1; once AC arrives all 4
  // bytes count.
  std::size_t continuation = 0;
  while (continuation < 3 && continuation < text.size() &&
         (static_cast<unsigned char>(text[text.size() - 1 - continuation]) & 0xC0) == 0x80) {
    ++continuation;
  }
  // Nothing but continuation bytes (or no text): no lead can complete them, so they are passed on
  // rather than held back.
  if (continuation == text.size()) return text.size();
  const auto lead = static_cast<unsigned char>(text[text.size() - 1 - continuation]);
  const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  return length > continuation + 1 ? text.size() - continuation - 1 : text.size();
}

// A standard handle for a tool's text. A console is given characters: a
// byte at a time, it would take each byte of a character for one of its
// own code page. Anything else is given the bytes, a buffer at a time.
class StandardBuffer final : public DrainedBuffer {
 public:
  explicit StandardBuffer(DWORD which) : handle_(::GetStdHandle(which)) {
    DWORD mode = 0;
    // GetConsoleMode succeeds only on a console handle, which tells a console from a file or pipe.
    console_ = handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE &&
               ::GetConsoleMode(handle_, &mode) != 0;
  }

 private:
  bool Drain() override {
    const std::string_view pending(pbase(), static_cast<std::size_t>(pptr() - pbase()));
    const std::size_t whole = console_ ? WholeCharacters(pending) : pending.size();
    const bool written = console_ ? WriteCharacters(pending.substr(0, whole))
                                  : WriteBytes(pending.substr(0, whole));
    // The error is fetched before any other API call can overwrite it.
    if (!written) Failed(ErrnoFromWindows(::GetLastError()));
    const std::size_t kept = pending.size() - whole;
    // The unfinished character, at most 3 bytes, moves to the front for the next drain. After a
    // failure the whole part is dropped all the same.
    std::memmove(buffer_.data(), pending.data() + whole, kept);
    setp(buffer_.data(), buffer_.data() + buffer_.size());
    // setp puts the write position back at the start, so it must step past the kept bytes.
    pbump(static_cast<int>(kept));
    return written;
  }

  bool WriteBytes(std::string_view bytes) const {
    while (!bytes.empty()) {
      DWORD written = 0;
      // A write may take only part of the bytes; one that takes none counts as failed, or the loop
      // would not end.
      if (!::WriteFile(handle_, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) ||
          written == 0) {
        return false;
      }
      bytes.remove_prefix(written);
    }
    return true;
  }

  bool WriteCharacters(std::string_view utf8) const {
    // A drain holding only an unfinished character comes here empty, and MultiByteToWideChar fails
    // on a length of 0.
    if (utf8.empty()) return true;
    const int size = static_cast<int>(utf8.size());
    std::wstring text(static_cast<std::size_t>(
                          ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0)),
                      L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, text.data(), static_cast<int>(text.size()));
    std::wstring_view rest = text;
    while (!rest.empty()) {
      DWORD written = 0;
      if (!::WriteConsoleW(handle_, rest.data(), static_cast<DWORD>(rest.size()), &written,
                           nullptr) ||
          written == 0) {
        return false;
      }
      rest.remove_prefix(written);
    }
    return true;
  }

  HANDLE handle_;
  bool console_ = false;
};

struct StandardStream {
  explicit StandardStream(DWORD which) : buffer(which) {}
  // Declared before the stream, which is built on its address and must be destroyed first.
  StandardBuffer buffer;
  std::ostream stream{&buffer};
};

StandardStream& Output() {
  static StandardStream output(STD_OUTPUT_HANDLE);
  return output;
}

}  // namespace

void PrepareStandardOutput() { ::_setmode(::_fileno(stdout), _O_BINARY); }

std::ostream& ToolOutput() { return Output().stream; }

int ToolOutputError() { return Output().buffer.error(); }

std::ostream& ToolErrors() {
  static StandardStream errors(STD_ERROR_HANDLE);
  static const bool prepared = [] {
    // Pending output is flushed before error text is written, so the two appear in order; unitbuf
    // then sends each error message at once.
    errors.stream.tie(&ToolOutput());
    errors.stream.setf(std::ios::unitbuf);
    return true;
  }();
  static_cast<void>(prepared);
  return errors.stream;
}

int WriteWholeFile(const Directory& base, const std::string& path, std::string_view bytes,
                   int* mode_error) {
  // Cleared first, so that the early returns leave it defined.
  if (mode_error != nullptr) *mode_error = 0;
  const std::filesystem::path target = PathOf(base, path);
  const DWORD attributes = ::GetFileAttributesW(target.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return EISDIR;
  }
  if (FileDescriptor file(OpenStraightThrough(target, attributes)); file.valid()) {
    int error = WriteDescriptor(file.get(), bytes);
    // A failed close counts too, but does not hide an earlier write error.
    if (const int close_error = file.Reset(); error == 0) error = close_error;
    return error;
  }
  HostReplacementFile file;
  const Directory directory(target.parent_path());
  if (const int error = file.Open(directory, target.filename().string()); error != 0) {
    return error;
  }
  if (mode_error != nullptr) *mode_error = file.mode_error();
  // Returning before Commit leaves the target unreplaced.
  if (const int error = file.Write(bytes); error != 0) return error;
  return file.Commit();
}

bool NameExists(const Directory& directory, const std::string& name) {
  return ::GetFileAttributesW(PathOf(directory, name).c_str()) != INVALID_FILE_ATTRIBUTES;
}

ScratchFolder::ScratchFolder(std::string_view prefix) {
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::filesystem::path candidate = std::filesystem::temp_directory_path() /
                                            (std::string(prefix) + "." + std::to_string(random()));
    // Creation fails on an existing name, so success means the folder is this object's own to
    // remove. Only a taken name is tried again, up to 100 times.
    if (::CreateDirectoryW(candidate.c_str(), nullptr)) {
      path_ = candidate;
      directory_ = Directory(path_);
      return;
    }
    if (const DWORD error = ::GetLastError(); error != ERROR_ALREADY_EXISTS) {
      throw std::system_error(static_cast<int>(error), std::system_category(),
                              "cannot make a scratch folder");
    }
  }
  throw std::system_error(EEXIST, std::generic_category(), "cannot make a scratch folder");
}

ScratchFolder::~ScratchFolder() {
  std::error_code ignored;
  // The error_code form keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace vortelin
