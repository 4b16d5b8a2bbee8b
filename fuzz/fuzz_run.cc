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
#include "platform/host/host_file_system.hh"
#include "fuzz_support.hh"

namespace {

using namespace vortelin;

// Interrupts the run in one of two ways: at the check point numbered `trip_at`, counted from 0, or
// at the next one after `pending` is set. With `trip_at` 2 the third call reports it; -1 matches
// no count, so only `pending` can then stop the run.
class Interrupts final : public InterruptSource {
 public:
  int trip_at = -1;
  int count = 0;
  bool pending = false;
  bool TakeRequest() override {
    // A pending request is answered without counting the call, since `||` stops at its left side.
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
      // Without this request a run that still wants keys would go on reading Enter for ever. The
      // 13 returned is only there to give the caller a value.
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

// Keeps a copy of the newest screen, so that the final one can be examined after the run.
class LastScreen final : public Display {
 public:
  void Show(const TextScreen& screen) override { last = screen; }
  TextScreen last;
};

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
  const int dir = fuzz::ScratchDirectory();
  // Each file is absent for one value in sixteen, so that runs without it are tried as well;
  // PutFile then removes what an earlier input left.
  const bool has_colours = input.ConsumeIntegralInRange<int>(0, 15) != 0;
  const bool has_config = input.ConsumeIntegralInRange<int>(0, 15) != 0;
  Interrupts interrupts;
  interrupts.trip_at = input.ConsumeIntegralInRange<int>(-1, 60);
  fuzz::PutFile(dir, "VORTELIN.SCR", input.ConsumeRandomLengthString(2100), has_colours);
  fuzz::PutFile(dir, "VORTELIN.CFG", input.ConsumeRandomLengthString(4000), has_config);
  // A known earlier script, so that a run that leaves it alone can be told from one that writes.
  fuzz::PutFile(dir, "VESK.BAT", "OLD", true);
  // Takes all the input that is left, so it must come after every other use of `input`.
  Keys keys(interrupts, input.ConsumeRemainingBytesAsString());
  LastScreen display;

  HostFileSystem files{Directory(dir)};
  const RunResult result = RunMenu({keys, display, interrupts, files});
  const std::string script = fuzz::ReadFile(dir, "VESK.BAT");
  if (result.exit_status == kExitNormal) {
    fuzz::CheckScript(script);
    // A normal end must leave the cursor hidden and the cell in row 25, column 80 black on black.
    if (!display.last.CursorHidden() || display.last.At(25, 80).attribute != kBlackOnBlack) {
      std::abort();
    }
  } else if (result.exit_status == kExitInterrupted) {
    // An interrupted run must not have touched the earlier script, wherever the interrupt came.
    if (script != "OLD") std::abort();
  } else {
    std::abort();
  }
  // No temporary file is ever left behind.
  fuzz::PutFile(dir, "VESK.BAT", "", false);
  fuzz::PutFile(dir, "VORTELIN.SCR", "", false);
  fuzz::PutFile(dir, "VORTELIN.CFG", "", false);
  if (!Empty(dir)) std::abort();
  return 0;
}
