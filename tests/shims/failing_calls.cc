// Preloaded into a program under test (LD_PRELOAD): makes its calls of
// tcsetattr or write fail as a terminal can make them fail, which no real
// terminal does on demand. Linux and glibc only. Driven by:
//   VORTELIN_FAIL_CALL   tcsetattr or write
//   VORTELIN_FAIL_BYTES  write only: just the writes that hold these bytes count
//   VORTELIN_FAIL_NTH    the first counted call that fails, from 1
//   VORTELIN_FAIL_TIMES  how many fail from there on; 0: every one
//   VORTELIN_FAIL_ERRNO  the errno value they fail with
// A failed call does nothing else. Safe in a signal handler: the setting
// is read and the real calls looked up before main (sooner if called sooner).

#include <dlfcn.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

using WriteCall = ssize_t (*)(int, const void*, size_t);
using SetAttrCall = int (*)(int, int, const termios*);

enum class Kind { kNone, kTcsetattr, kWrite };

WriteCall g_real_write = nullptr;
SetAttrCall g_real_tcsetattr = nullptr;
Kind g_kind = Kind::kNone;
const char* g_bytes = nullptr;
std::size_t g_bytes_length = 0;
long g_nth = 0;
long g_times = 1;
int g_errno = 0;
std::atomic<long> g_counted{0};

long Number(const char* name, long otherwise) {
  const char* text = std::getenv(name);
  return text != nullptr && *text != '\0' ? std::strtol(text, nullptr, 10) : otherwise;
}

__attribute__((constructor)) void ReadSetting() {
  g_real_write = reinterpret_cast<WriteCall>(::dlsym(RTLD_NEXT, "write"));
  g_real_tcsetattr = reinterpret_cast<SetAttrCall>(::dlsym(RTLD_NEXT, "tcsetattr"));
  const char* call = std::getenv("VORTELIN_FAIL_CALL");
  if (call == nullptr) return;
  if (std::strcmp(call, "tcsetattr") == 0) g_kind = Kind::kTcsetattr;
  if (std::strcmp(call, "write") == 0) g_kind = Kind::kWrite;
  g_bytes = std::getenv("VORTELIN_FAIL_BYTES");
  if (g_bytes != nullptr) g_bytes_length = std::strlen(g_bytes);
  g_nth = Number("VORTELIN_FAIL_NTH", 1);
  g_times = Number("VORTELIN_FAIL_TIMES", 1);
  g_errno = static_cast<int>(Number("VORTELIN_FAIL_ERRNO", EIO));
}

// Counts the call; whether it is one to fail.
bool Fails() {
  const long n = g_counted.fetch_add(1) + 1;
  return n >= g_nth && (g_times == 0 || n < g_nth + g_times);
}

}  // namespace

extern "C" ssize_t write(int fd, const void* data, size_t size) {
  if (g_kind == Kind::kWrite &&
      (g_bytes_length == 0 || ::memmem(data, size, g_bytes, g_bytes_length) != nullptr) && Fails()) {
    errno = g_errno;
    return -1;
  }
  if (g_real_write == nullptr) g_real_write = reinterpret_cast<WriteCall>(::dlsym(RTLD_NEXT, "write"));
  return g_real_write(fd, data, size);
}

extern "C" int tcsetattr(int fd, int when, const termios* mode) {
  if (g_kind == Kind::kTcsetattr && Fails()) {
    errno = g_errno;
    return -1;
  }
  if (g_real_tcsetattr == nullptr) {
    g_real_tcsetattr = reinterpret_cast<SetAttrCall>(::dlsym(RTLD_NEXT, "tcsetattr"));
  }
  return g_real_tcsetattr(fd, when, mode);
}
