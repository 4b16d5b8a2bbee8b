#pragma once
// The pop-up that asks for the transfer protocol, and its erase.

#include "types/text_screen.hh"

namespace vortelin {

// Yellow on red, yellow on black, bright white on red.
inline constexpr TextAttribute kProtocolBox{0x4E};
inline constexpr TextAttribute kProtocolPrompt{0x0E};
inline constexpr TextAttribute kProtocolKey{0x4F};

// Writes the window's 14 fields; the key letters last, so their colour wins.
void ShowProtocolWindow(TextScreen& screen);

// Blanks columns 1 to 60 of rows 18 to 25 in yellow on black; the rest of
// those rows, with the Quit box, stays as it is.
void EraseProtocolWindow(TextScreen& screen);

}  // namespace vortelin
