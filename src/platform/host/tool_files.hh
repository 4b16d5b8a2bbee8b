#pragma once
// What the companion tools do with files beyond vortelin's own: standard
// output for bytes, a file written wherever its path leads, a name looked
// up, and a scratch folder.
// One source per platform (posix/posix_tool_files.cc,
// windows/windows_tool_files.cc).

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>

#include "platform/host/file.hh"

namespace vortelin {

// First thing in a tool: standard output takes bytes as they are on every
// system (a script, a colour file; Windows would make each LF a CR LF), and
// on POSIX a closed standard descriptor is opened on /dev/null.
void PrepareStandardOutput();

// A tool's standard output and standard error (tied to the output, each
// write of it whole). On a Windows console the UTF-8 text is written as
// the console's characters, a whole buffer at a time, never a character in
// pieces; anywhere else the bytes go as they are.
std::ostream& ToolOutput();
std::ostream& ToolErrors();
// The errno value of the first write to ToolOutput() that failed; 0 while
// none has.
int ToolOutputError();

// The last thing in a tool: flushes ToolOutput() and, when anything of it
// could not be written, says why on ToolErrors(). False then.
inline bool FinishToolOutput(std::string_view program) {
  std::ostream& out = ToolOutput();
  if (out.flush()) return true;
  const int error = ToolOutputError();
  ToolErrors() << program << ": cannot write standard output: "
               << std::strerror(error != 0 ? error : EIO) << "\n";
  return false;
}

// Writes `bytes` as `path`, relative to `base`: a regular file, or a name
// not there yet, is replaced whole or not at all; anything else but a
// folder (a device, a FIFO, a link) is written straight through, as a
// shell's redirection would. 0 or an errno value, or kInterruptedWrite:
// Ctrl+C or a signal (SIGINT, SIGTERM, SIGHUP, SIGQUIT) came before the
// file was in place, and the old one is kept.
// `mode_error` (if given): 0, or the errno value of giving a replacement
// the old file's permissions, which it then goes without.
inline constexpr int kInterruptedWrite = EINTR;
int WriteWholeFile(const Directory& base, const std::string& path, std::string_view bytes,
                   int* mode_error = nullptr);

// Whether anything is there under `name` in `directory`.
bool NameExists(const Directory& directory, const std::string& name);

// A new folder of its own in the system's temporary folder, removed with
// what it holds on destruction. Throws std::system_error when it cannot
// be made.
class ScratchFolder {
 public:
  explicit ScratchFolder(std::string_view prefix);
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  ~ScratchFolder();

  const std::filesystem::path& path() const { return path_; }
  const Directory& directory() const { return directory_; }

 private:
  std::filesystem::path path_;
  FileDescriptor folder_;  // POSIX: what directory_ refers to
  Directory directory_ = Directory::Current();
};

}  // namespace vortelin
