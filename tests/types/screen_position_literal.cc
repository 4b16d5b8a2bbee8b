// Compiled alone, with POSITION a four-character literal: the build passes
// only for digits that name a cell (tests/CMakeLists.txt lists the cases).
#include "types/text_screen.hh"

constexpr vortelin::ScreenPosition kPosition(POSITION);
static_assert(kPosition.Row() >= 1);
