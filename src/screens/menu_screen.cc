/*
 * Turns the menu, drawn in the source as readable UTF-8, into 1,920 code page 437 bytes at compile
 * time, and puts it on the screen in two steps. ShowMenuImage writes the characters where they
 * can't be seen, and ApplyColourMap then colours the cells, which makes the menu appear.
 * InitialColourMap returns a uniform map by value, for the caller to keep and pass on.
 */
#include "screens/menu_screen.hh"

#include "types/cp437.hh"

namespace vortelin {
namespace {

// The menu as it looks, one row of 80 cells per line. The banner letters in
// rows 3 to 5 spell VORTELIN.
constexpr std::array<std::string_view, kMenuImageRows> kMenuRows = {
    "                                                                                ",
    " ▀▀▀  ▀▀▀                                                               ▀▀▀▓▓▀▀▀",
    "       └───────────── ╥   ╥ ╓──╖ ╓──╖ ──╥── ╓─── ╥    ╥ ╥╖ ╥ ───────────┘  ▓▓   ",
    " ▀▀▀  ▀▀▀             ╙╖ ╓╜ ║  ║ ╟─╥╜   ║   ╟──  ║    ║ ║╙╖║            ▀▀▀▓▓▀▀▀",
    "       └─────────────  ╙─╜  ╙──╜ ╨ ╙─   ╨   ╙─── ╙─── ╨ ╨ ╙╜ ───────────┘  ▓▓   ",
    "                                                                           ▓▓   ",
    "     ║                                                                     ║    ",
    "     ╚════════════════Hit approprite key E,L,S,T,D,U,Q═════════════════════╝    ",
    "                                                                                ",
    "  ╓──╖                          ╓──┐                       ─╥──┐                ",
    "  ║─    Editor                  ╙──┐  Special               ║  │  Download Files",
    "  ╙──╜                          ╙──┘                       ─╨──┘                ",
    "                                                                                ",
    "  ╥─                            ╓─╥─┐                       ╥  ┬                ",
    "  ║     List-Browser              ║   Tag Uploads           ║  │  Upload Files  ",
    "  ╨──┘                            ╨                         ╙──┘                ",
    "                                                                                ",
    "                                                                                ",
    "                                                                                ",
    "                                                                                ",
    "                                                                      ╓──┐      ",
    "                                                                      ║  │  Quit",
    "                                                                      ╙─┼┘      ",
    "                                                                                ",
};

constexpr std::array<char, kMenuImageSize> BuildMenuImage() {
  std::array<char, kMenuImageSize> image{};
  std::size_t cell = 0;
  for (const std::string_view row : kMenuRows) {
    // Encode demands exactly 80 glyphs, each in code page 437, or the build stops. Box characters
    // take three bytes in UTF-8 but one here, so row 3 starts at cell 2 * 80 = 160. A row missing
    // from the table would be an empty string and fail as well.
    for (const char c : cp437::Encode<kScreenColumns>(row)) image[cell++] = c;
  }
  return image;
}

constexpr std::array<char, kMenuImageSize> kMenuImage = BuildMenuImage();

}  // namespace

// The array has no terminating zero, so the size must go with the pointer; it is static, so the
// view stays valid for the whole run.
std::string_view MenuImage() { return {kMenuImage.data(), kMenuImage.size()}; }

ColourMap InitialColourMap() {
  ColourMap map;
  // High nibble 2 is the background, low nibble 0 the foreground.
  map.fill(0x20);
  return map;
}

void ShowMenuImage(TextScreen& screen) {
  // Must come before ApplyColourMap: run after it, this would hide the text again.
  screen.DisplayAt(ScreenPosition("0101"), MenuImage(), kBlackOnBlack);
}

void ApplyColourMap(TextScreen& screen, const ColourMap& map) { screen.SetAttributes(map); }

}  // namespace vortelin
