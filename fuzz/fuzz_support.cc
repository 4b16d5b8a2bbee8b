/*
 * Gives the fuzz targets a scratch directory, whole-file reads and writes in it, and a check of
 * the script a run leaves. The check first splits the bytes into lines, undoing the 0-byte
 * escapes, then tests the lines' count, contents and lengths. Any broken rule prints its reason
 * and aborts, which the fuzzer records as a crash.
 */
#include "fuzz_support.hh"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace vortelin::fuzz {

void Fail(const char* what) {
  std::fprintf(stderr, "property violated: %s\n", what);
  std::abort();
}

int ScratchDirectory() {
  // Made on the first call and shared by later ones, so callers must leave the descriptor open.
  static const int fd = [] {
    char pattern[] = "/tmp/vortelin-fuzz-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) std::abort();
    return ::open(pattern, O_RDONLY | O_DIRECTORY);
  }();
  return fd;
}

void PutFile(int dir, const char* name, const std::string& bytes, bool present) {
  ::unlinkat(dir, name, 0);
  if (!present) return;
  const int fd = ::openat(dir, name, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
    Fail("cannot write a scratch file");
  }
  ::close(fd);
}

std::string ReadFile(int dir, const char* name) {
  const int fd = ::openat(dir, name, O_RDONLY);
  // Keeps a missing file apart from an empty one.
  if (fd < 0) return "<none>";
  std::string bytes;
  char buffer[4096];
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) {
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return bytes;
}

std::vector<std::string> ScriptLines(std::string_view bytes) {
  std::vector<std::string> lines;
  std::string line;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    // A 0 byte makes the next byte, which must be below 27, plain text: 0 then 13 puts a 13 in the
    // line and does not end it.
    if (c == '\0') {
      if (i + 1 == bytes.size()) Fail("0 byte at the end of the script");
      const auto escaped = static_cast<unsigned char>(bytes[++i]);
      if (escaped >= 27) Fail("0 byte before a byte that needs none");
      line.push_back(static_cast<char>(escaped));
    } else if (c == '\r') {
      if (i + 1 == bytes.size() || bytes[i + 1] != '\n') Fail("CR without LF");
      ++i;
      lines.push_back(line);
      line.clear();
    } else {
      if (static_cast<unsigned char>(c) < 27) Fail("control byte without a 0 before it");
      line.push_back(c);
    }
  }
  if (!line.empty()) Fail("bytes after the last CR LF");
  return lines;
}

void CheckScript(std::string_view bytes) {
  const std::vector<std::string> lines = ScriptLines(bytes);
  // Tested first because the indexes below need at least four lines.
  if (lines.size() != 4 && lines.size() != 5 && lines.size() != 7) Fail("line count");
  if (lines[0] != "ECHO OFF" || lines[1] != "CLS") Fail("header");
  const std::size_t n = lines.size();
  if (lines[n - 2].size() > 2) Fail("drive line longer than 2");
  if (lines[n - 1].size() > 27 || lines[n - 1].rfind("CD\\", 0) != 0) Fail("return line");
  // Covers the lines between the two header lines and the last two: none of 4, one of 5, three of
  // 7.
  for (std::size_t i = 2; i + 2 < n; ++i) {
    if (lines[i].size() > 65) Fail("action line longer than its field");
    if (!lines[i].empty() && lines[i].back() == ' ') Fail("trailing space");
  }
  if (n == 7 && (lines[2].size() > 27 || lines[3].size() > 50 || lines[4].size() > 30)) {
    Fail("tag line longer than its field");
  }
}

}  // namespace vortelin::fuzz
