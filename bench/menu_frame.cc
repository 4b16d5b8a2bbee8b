/*
 * Gets the menu's first screen by running RunMenu itself with devices that give no keys and no
 * interrupts, and turns a screen into terminal bytes with FrameEncoder. The display throws the
 * first screen it is shown, which unwinds RunMenu back into FirstMenuScreen, so the run goes no
 * further. The two byte functions put the mode strings of the terminal's dialect before what the
 * encoder gives.
 */
#include "menu_frame.hh"

#include <fcntl.h>
#include <unistd.h>

#include <optional>
#include <stdexcept>

#include "driver/run_sequence.hh"
#include "platform/host/host_file_system.hh"
#include "platform/interrupt.hh"
#include "platform/keyboard.hh"

namespace vortelin::bench {
namespace {

// Stops the run at its first frame, before any key is read.
struct FirstFrame {
  TextScreen screen;
};

class StopAtFirstFrame final : public Display {
 public:
  void Show(const TextScreen& screen) override { throw FirstFrame{screen}; }
};

class NoKeys final : public Keyboard {
 public:
  bool KeyWaiting() override { return false; }
  void AwaitKey() override {}
  std::uint8_t ReadKey() override { throw std::logic_error("the first frame comes before a key"); }
};

class NoInterrupts final : public InterruptSource {
 public:
  bool TakeRequest() override { return false; }
};

}  // namespace

TextScreen FirstMenuScreen(const std::filesystem::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) throw std::runtime_error("cannot open " + folder.string());
  NoKeys keyboard;
  StopAtFirstFrame display;
  NoInterrupts interrupts;
  std::optional<TextScreen> first;
  try {
    HostFileSystem files{Directory(fd)};
    RunMenu({keyboard, display, interrupts, files});
  } catch (const FirstFrame& frame) {
    // Copied out here because the exception object is gone once the handler ends.
    first = frame.screen;
  }
  ::close(fd);
  // Still empty when RunMenu returns without a call to Show.
  if (!first) throw std::runtime_error("the run showed no frame");
  return *first;
}

std::string FirstFrameBytes(const TextScreen& screen, TerminalSize size, TerminalType type) {
  // The encoder is new for each call, so it knows no earlier frame and repaints the whole screen.
  return std::string(ModesFor(type.dialect).set) + FrameEncoder(type.erase).Frame(screen, size);
}

std::string EndBytes(TerminalSize size, TerminalType type) {
  return std::string(ModesFor(type.dialect).reset) + FrameEncoder(type.erase).Finish(size);
}

}  // namespace vortelin::bench
