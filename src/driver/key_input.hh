#pragma once
// Waiting for a key and handing it over with a to z upper-cased.

#include <cstdint>

#include "platform/check_points.hh"
#include "platform/display.hh"
#include "platform/keyboard.hh"
#include "types/text_screen.hh"

namespace vortelin {

// Lower-case letters a to z become capitals; every other code, those above
// 127 included, stays as it is.
constexpr std::uint8_t UpperCaseKey(std::uint8_t key) {
  constexpr std::uint8_t kCaseOffset = ' ';
  return key >= 'a' && key <= 'z' ? static_cast<std::uint8_t>(key - kCaseOffset) : key;
}

// A key read, upper-cased, or the stop that a check point found.
struct [[nodiscard]] KeyRead {
  std::uint8_t key = 0;
  Stopped stopped;
};

class KeyInput {
 public:
  constexpr KeyInput(Keyboard& keyboard, Display& display, TextScreen& screen, CheckPoints& check_points)
      : keyboard_(keyboard), display_(display), screen_(screen), check_points_(check_points) {}

  // Parks the cursor, then waits for and reads a key.
  KeyRead FullKeyWait();
  // Waits for and reads a key; touches nothing on the screen.
  KeyRead ShortKeyWait();

 private:
  Keyboard& keyboard_;
  Display& display_;
  TextScreen& screen_;
  CheckPoints& check_points_;
};

}  // namespace vortelin
