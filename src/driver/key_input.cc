#include "driver/key_input.hh"

namespace vortelin {

std::uint8_t KeyInput::FullKeyWait() {
  screen_.ParkCursor();
  check_points_.After(CheckPoint::kScreen);
  return ShortKeyWait();
}

std::uint8_t KeyInput::ShortKeyWait() {
  display_.Show(screen_);
  while (!keyboard_.KeyWaiting()) keyboard_.AwaitKey();
  const std::uint8_t key = keyboard_.ReadKey();
  check_points_.After(CheckPoint::kKeyRead);
  return UpperCaseKey(key);
}

}  // namespace vortelin
