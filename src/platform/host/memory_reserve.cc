#include "platform/host/memory_reserve.hh"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace vortelin {
namespace {

// Enough for the exception, the bytes that give the terminal back and the
// message.
constexpr std::size_t kReserveSize = 64 * 1024;
void* g_reserve = nullptr;

void GiveBackReserve() {
  std::free(g_reserve);
  g_reserve = nullptr;
  // The next failure is thrown.
  std::set_new_handler(nullptr);
}

}  // namespace

bool HoldMemoryReserve() {
  if (g_reserve == nullptr) g_reserve = std::malloc(kReserveSize);
  if (g_reserve == nullptr) return false;
  std::set_new_handler(GiveBackReserve);
  return true;
}

int RunWithMemoryReserve(const char* program, int failed, int (*run)(int, char**), int argc,
                         char** argv) {
  if (HoldMemoryReserve()) {
    try {
      return run(argc, argv);
    } catch (const std::bad_alloc&) {
    }
  }
  std::fprintf(stderr, "%s: %s\n", program, std::strerror(ENOMEM));
  return failed;
}

}  // namespace vortelin
