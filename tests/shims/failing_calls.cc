// Preloaded into a program under test (LD_PRELOAD): makes its calls of
// tcsetattr or write fail as a terminal can make them fail, which no real
// terminal does on demand, or its file calls at a chosen moment. Linux and
// glibc only. Driven by:
//   VORTELIN_FAIL_CALL    tcsetattr, write, renameat, fchmod, or fcntl (F_SETFL only)
//   VORTELIN_FAIL_BYTES   write only: just the writes that hold these bytes count
//   VORTELIN_FAIL_FILE    fcntl only: just the calls on a file so named count
//   VORTELIN_FAIL_NTH     the first counted call that fails, from 1
//   VORTELIN_FAIL_TIMES   how many fail from there on; 0: every one
//   VORTELIN_FAIL_ERRNO   the errno value they fail with
//   VORTELIN_FAIL_SIGNAL  instead of failing, the call raises this signal and
//                         then goes on (SIGKILL: kills the program there)
// A failed call does nothing else. Safe in a signal handler: the setting
// is read and the real calls looked up before main (sooner if called sooner).

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

namespace {

using WriteCall = ssize_t (*)(int, const void*, size_t);
using SetAttrCall = int (*)(int, int, const termios*);
using ControlCall = int (*)(int, int, ...);
using RenameCall = int (*)(int, const char*, int, const char*);
using ModeCall = int (*)(int, mode_t);

enum class Kind { kNone, kTcsetattr, kWrite, kRenameat, kFcntl, kFchmod };

WriteCall g_real_write = nullptr;
SetAttrCall g_real_tcsetattr = nullptr;
ControlCall g_real_fcntl = nullptr;
RenameCall g_real_renameat = nullptr;
ModeCall g_real_fchmod = nullptr;
Kind g_kind = Kind::kNone;
const char* g_bytes = nullptr;
std::size_t g_bytes_length = 0;
const char* g_file = nullptr;
long g_nth = 0;
long g_times = 1;
int g_errno = 0;
int g_signal = 0;
std::atomic<long> g_counted{0};

long Number(const char* name, long otherwise) {
  const char* text = std::getenv(name);
  return text != nullptr && *text != '\0' ? std::strtol(text, nullptr, 10) : otherwise;
}

__attribute__((constructor)) void ReadSetting() {
  g_real_write = reinterpret_cast<WriteCall>(::dlsym(RTLD_NEXT, "write"));
  g_real_tcsetattr = reinterpret_cast<SetAttrCall>(::dlsym(RTLD_NEXT, "tcsetattr"));
  g_real_fcntl = reinterpret_cast<ControlCall>(::dlsym(RTLD_NEXT, "fcntl"));
  g_real_renameat = reinterpret_cast<RenameCall>(::dlsym(RTLD_NEXT, "renameat"));
  g_real_fchmod = reinterpret_cast<ModeCall>(::dlsym(RTLD_NEXT, "fchmod"));
  const char* call = std::getenv("VORTELIN_FAIL_CALL");
  if (call == nullptr) return;
  if (std::strcmp(call, "tcsetattr") == 0) g_kind = Kind::kTcsetattr;
  if (std::strcmp(call, "write") == 0) g_kind = Kind::kWrite;
  if (std::strcmp(call, "renameat") == 0) g_kind = Kind::kRenameat;
  if (std::strcmp(call, "fcntl") == 0) g_kind = Kind::kFcntl;
  if (std::strcmp(call, "fchmod") == 0) g_kind = Kind::kFchmod;
  g_bytes = std::getenv("VORTELIN_FAIL_BYTES");
  if (g_bytes != nullptr) g_bytes_length = std::strlen(g_bytes);
  g_file = std::getenv("VORTELIN_FAIL_FILE");
  if (g_file != nullptr && *g_file == '\0') g_file = nullptr;
  g_nth = Number("VORTELIN_FAIL_NTH", 1);
  g_times = Number("VORTELIN_FAIL_TIMES", 1);
  g_errno = static_cast<int>(Number("VORTELIN_FAIL_ERRNO", EIO));
  g_signal = static_cast<int>(Number("VORTELIN_FAIL_SIGNAL", 0));
}

// Counts the call; whether it is one to fail.
bool Fails() {
  const long n = g_counted.fetch_add(1) + 1;
  return n >= g_nth && (g_times == 0 || n < g_nth + g_times);
}

// Fails the call (true: errno is set), or raises the signal and lets it go on.
bool Act() {
  if (g_signal == 0) {
    errno = g_errno;
    return true;
  }
  std::raise(g_signal);
  return false;
}

// Whether `fd` is open on a file whose own name is g_file.
bool OnTheFile(int fd) {
  if (g_file == nullptr) return true;
  char link[32] = "/proc/self/fd/";
  char digits[16];
  int count = 0;
  for (unsigned rest = static_cast<unsigned>(fd); count == 0 || rest != 0; rest /= 10) {
    digits[count++] = static_cast<char>('0' + rest % 10);
  }
  char* end = link + std::strlen(link);
  while (count > 0) *end++ = digits[--count];
  *end = '\0';
  char target[4096];
  const ssize_t n = ::readlink(link, target, sizeof target - 1);
  if (n <= 0) return false;
  target[n] = '\0';
  const char* slash = std::strrchr(target, '/');
  return std::strcmp(slash != nullptr ? slash + 1 : target, g_file) == 0;
}

}  // namespace

extern "C" ssize_t write(int fd, const void* data, size_t size) {
  if (g_kind == Kind::kWrite &&
      (g_bytes_length == 0 || ::memmem(data, size, g_bytes, g_bytes_length) != nullptr) && Fails() &&
      Act()) {
    return -1;
  }
  if (g_real_write == nullptr) g_real_write = reinterpret_cast<WriteCall>(::dlsym(RTLD_NEXT, "write"));
  return g_real_write(fd, data, size);
}

extern "C" int tcsetattr(int fd, int when, const termios* mode) {
  if (g_kind == Kind::kTcsetattr && Fails() && Act()) return -1;
  if (g_real_tcsetattr == nullptr) {
    g_real_tcsetattr = reinterpret_cast<SetAttrCall>(::dlsym(RTLD_NEXT, "tcsetattr"));
  }
  return g_real_tcsetattr(fd, when, mode);
}

extern "C" int renameat(int from_folder, const char* from, int to_folder, const char* to) {
  if (g_kind == Kind::kRenameat && Fails() && Act()) return -1;
  if (g_real_renameat == nullptr) {
    g_real_renameat = reinterpret_cast<RenameCall>(::dlsym(RTLD_NEXT, "renameat"));
  }
  return g_real_renameat(from_folder, from, to_folder, to);
}

extern "C" int fchmod(int fd, mode_t mode) {
  if (g_kind == Kind::kFchmod && Fails() && Act()) return -1;
  if (g_real_fchmod == nullptr) g_real_fchmod = reinterpret_cast<ModeCall>(::dlsym(RTLD_NEXT, "fchmod"));
  return g_real_fchmod(fd, mode);
}

namespace {

// Every command of fcntl takes at most one argument, an int or a pointer,
// which goes on as it came.
int Control(int fd, int command, void* argument) {
  if (g_kind == Kind::kFcntl && command == F_SETFL && OnTheFile(fd) && Fails() && Act()) return -1;
  if (g_real_fcntl == nullptr) g_real_fcntl = reinterpret_cast<ControlCall>(::dlsym(RTLD_NEXT, "fcntl"));
  return g_real_fcntl(fd, command, argument);
}

}  // namespace

extern "C" int fcntl(int fd, int command, ...) {
  va_list rest;
  va_start(rest, command);
  void* const argument = va_arg(rest, void*);
  va_end(rest);
  return Control(fd, command, argument);
}

// What the C library's fcntl is called where off_t is 64 bits wide.
extern "C" int fcntl64(int fd, int command, ...) __attribute__((alias("fcntl")));
