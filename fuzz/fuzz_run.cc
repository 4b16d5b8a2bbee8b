// A whole run over any VORTELIN.SCR, any VORTELIN.CFG and any key stream,
// with an interrupt at any check point.
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>
#include <deque>
#include <string>

#include "driver/run_sequence.hh"
#include "script_check.hh"

namespace {

using namespace vortelin;

class Interrupts final : public InterruptSource {
 public:
  int trip_at = -1;
  int count = 0;
  bool pending = false;
  bool TakeRequest() override {
    const bool trip = pending || count++ == trip_at;
    pending = false;
    return trip;
  }
};

// Plays the key stream; when it runs out, input has ended.
class Keys final : public Keyboard {
 public:
  Keys(Interrupts& interrupts, std::string keys) : interrupts_(interrupts), keys_(keys.begin(), keys.end()) {}
  bool KeyWaiting() override { return true; }
  void AwaitKey() override {}
  std::uint8_t ReadKey() override {
    if (keys_.empty()) {
      interrupts_.pending = true;
      return 13;
    }
    const auto c = static_cast<std::uint8_t>(keys_.front());
    keys_.pop_front();
    return c;
  }

 private:
  Interrupts& interrupts_;
  std::deque<char> keys_;
};

class LastScreen final : public Display {
 public:
  void Show(const TextScreen& screen) override { last = screen; }
  TextScreen last;
};

int ScratchDirectory() {
  static const int fd = [] {
    char pattern[] = "/tmp/vortelin-fuzz-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) std::abort();
    return ::open(pattern, O_RDONLY | O_DIRECTORY);
  }();
  return fd;
}

void Put(int dir, const char* name, bool present, const std::string& bytes) {
  ::unlinkat(dir, name, 0);
  if (!present) return;
  const int fd = ::openat(dir, name, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
    std::abort();
  }
  ::close(fd);
}

std::string Read(int dir, const char* name) {
  std::string bytes;
  const int fd = ::openat(dir, name, O_RDONLY);
  if (fd < 0) return "<none>";
  char buffer[4096];
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) bytes.append(buffer, static_cast<std::size_t>(n));
  ::close(fd);
  return bytes;
}

bool Empty(int dir) {
  DIR* listing = ::fdopendir(::dup(dir));
  if (listing == nullptr) std::abort();
  bool empty = true;
  while (const dirent* entry = ::readdir(listing)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") empty = false;
  }
  ::closedir(listing);
  return empty;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const int dir = ScratchDirectory();
  const bool has_colours = input.ConsumeIntegralInRange<int>(0, 15) != 0;
  const bool has_config = input.ConsumeIntegralInRange<int>(0, 15) != 0;
  Interrupts interrupts;
  interrupts.trip_at = input.ConsumeIntegralInRange<int>(-1, 60);
  Put(dir, "VORTELIN.SCR", has_colours, input.ConsumeRandomLengthString(2100));
  Put(dir, "VORTELIN.CFG", has_config, input.ConsumeRandomLengthString(4000));
  Put(dir, "VESK.BAT", true, "OLD");
  Keys keys(interrupts, input.ConsumeRemainingBytesAsString());
  LastScreen display;

  const RunResult result = RunMenu({keys, display, interrupts, Directory(dir)});
  const std::string script = Read(dir, "VESK.BAT");
  if (result.exit_status == kExitNormal) {
    fuzz::CheckScript(script);
    if (!display.last.CursorHidden() || display.last.At(25, 80).attribute != kBlackOnBlack) {
      std::abort();
    }
  } else if (result.exit_status == kExitInterrupted) {
    if (script != "OLD") std::abort();
  } else {
    std::abort();
  }
  // No temporary file is ever left behind.
  Put(dir, "VESK.BAT", false, "");
  Put(dir, "VORTELIN.SCR", false, "");
  Put(dir, "VORTELIN.CFG", false, "");
  if (!Empty(dir)) std::abort();
  return 0;
}
