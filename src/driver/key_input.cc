/*
 * Both waits show the screen before blocking; the full wait first parks the cursor and passes a
 * check point, then becomes the short one. Callers test the stop before they use the key.
 */
#include "driver/key_input.hh"

namespace vortelin {

KeyRead KeyInput::FullKeyWait() {
  screen_.ParkCursor();
  if (check_points_.After()) return {0, kStop};
  return ShortKeyWait();
}

KeyRead KeyInput::ShortKeyWait() {
  display_.Show(screen_);
  while (!keyboard_.KeyWaiting()) keyboard_.AwaitKey();
  const std::uint8_t key = keyboard_.ReadKey();
  return {UpperCaseKey(key), check_points_.After()};
}

}  // namespace vortelin
