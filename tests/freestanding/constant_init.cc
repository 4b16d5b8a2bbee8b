// Compiled only by the freestanding check: the core's objects that a
// platform keeps for the whole run are constant-initialised, so a build
// with no C++ runtime needs no code to set them up.

#include "driver/key_input.hh"
#include "screens/colour_file.hh"
#include "script/batch_script.hh"
#include "script/text_line_file.hh"
#include "types/text_screen.hh"

namespace vortelin {
namespace {

class NoFiles final : public FileSystem {
 public:
  OpenedInput OpenInput(std::string_view) override { return {}; }
  OpenedOutput OpenReplacement(std::string_view) override { return {}; }
};

class NoInterrupts final : public InterruptSource {
 public:
  bool TakeRequest() override { return false; }
};

class NoTerminal final : public Keyboard, public Display {
 public:
  bool KeyWaiting() override { return true; }
  void AwaitKey() override {}
  std::uint8_t ReadKey() override { return 0; }
  void Show(const TextScreen&) override {}
};

constinit NoFiles files;
constinit NoInterrupts interrupts;
constinit NoTerminal terminal;
constinit TextScreen screen;
constinit CheckPoints check_points(interrupts);
constinit KeyInput keys(terminal, terminal, screen, check_points);
constinit ColourFile colour_file(files);
constinit TextLineFile line_file(files);
constinit BatchScript script(line_file, check_points);

}  // namespace

// Keeps them, and so the check, from being optimised away.
void* ConstantInitialised() {
  static void* const kept[] = {&colour_file, &keys, &script};
  return kept[0];
}

}  // namespace vortelin
