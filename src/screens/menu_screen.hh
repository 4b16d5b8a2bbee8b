#pragma once
// The main menu: its fixed image, and the colour file whose 2000 bytes
// colour every cell of it.

#include <array>
#include <cstdint>
#include <string_view>

#include "types/text_screen.hh"

namespace vortelin {

inline constexpr int kMenuImageRows = 24;
inline constexpr std::size_t kMenuImageSize = kMenuImageRows * kScreenColumns;

// Rows 1 to 24 of the menu in code page 437; row 25 holds no menu text.
std::string_view MenuImage();

// One attribute per cell, row by row. Until the colour file is read every
// byte is 0x20, which shows black on green.
using ColourMap = TextScreen::Attributes;
ColourMap InitialColourMap();

inline constexpr std::string_view kColourFileName = "VORTELIN.SCR";

// The menu image in black on black, then the colour map over all cells.
void ShowMenuImage(TextScreen& screen);
void ApplyColourMap(TextScreen& screen, const ColourMap& map);

}  // namespace vortelin
