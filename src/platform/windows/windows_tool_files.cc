/*
 * Writes a whole file by name, tests whether a name exists and keeps a scratch folder for the
 * lifetime of an object. A write refuses a directory first, then tries the name as a device or
 * link, and otherwise goes through HostReplacementFile, whose Open, Write and Commit must succeed
 * in that order. Write failures come back as error numbers, while a scratch folder that cannot be
 * made throws.
 */
#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <random>
#include <system_error>

#include "platform/common/file_io.hh"
#include "platform/common/tool_files.hh"

namespace vortelin {
namespace {

std::filesystem::path PathOf(const Directory& directory, const std::string& name) {
  return directory.path().empty() ? std::filesystem::path(name) : directory.path() / name;
}

// A device (NUL, CON, COM1) or a link: opened and written as cmd's
// redirection would. The descriptor, or -1 for a name that is neither.
int OpenStraightThrough(const std::filesystem::path& path, DWORD attributes) {
  const bool link = attributes != INVALID_FILE_ATTRIBUTES &&
                    (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  // Without _O_CREAT a missing name fails here, and without _O_TRUNC a regular file keeps its
  // contents when this trial open is closed again.
  const int fd = ::_wopen(path.c_str(), _O_WRONLY | _O_BINARY | _O_NOINHERIT);
  if (fd < 0) return -1;
  struct _stat64 status;
  if (link || (::_fstat64(fd, &status) == 0 && (status.st_mode & _S_IFMT) != _S_IFREG)) {
    // The open did not truncate, so the tail of longer old contents would remain behind a link.
    if (link) static_cast<void>(::_chsize_s(fd, 0));
    return fd;
  }
  ::_close(fd);
  return -1;
}

}  // namespace

// Text mode would write each line feed as CR LF.
void PrepareStandardOutput() { ::_setmode(::_fileno(stdout), _O_BINARY); }

int WriteWholeFile(const Directory& base, const std::string& path, std::string_view bytes) {
  const std::filesystem::path target = PathOf(base, path);
  const DWORD attributes = ::GetFileAttributesW(target.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return EISDIR;
  }
  if (FileDescriptor file(OpenStraightThrough(target, attributes)); file.valid()) {
    int error = WriteAll(file.get(), bytes);
    // Reset runs even after a failed write, but the first error wins: ENOSPC from WriteAll stays,
    // and a close error counts only after a 0.
    if (const int close_error = file.Reset(); error == 0) error = close_error;
    return error;
  }
  HostReplacementFile file;
  const Directory directory(target.parent_path());
  if (const int error = file.Open(directory, target.filename().string()); error != 0) {
    return error;
  }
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
    // Creating the folder is itself the test for a free name: a taken one leads to another random
    // number, any other error throws at once.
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
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace vortelin
