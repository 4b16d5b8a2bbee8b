/*
 * Fills the screen's cells and moves its cursor; parking goes through DisplayAt, whose clipping
 * stops at the last cell.
 */
#include "types/text_screen.hh"

namespace vortelin {

void TextScreen::ClearScreen() {
  cells_.fill(ScreenCell{' ', kLightGreyOnBlack});
  cursor_ = 0;
}

void TextScreen::DisplayAt(ScreenPosition position, std::string_view text,
                           TextAttribute attribute) {
  int cell = position.Cell();
  for (char c : text) {
    if (cell >= kScreenCells) break;
    cells_[static_cast<std::size_t>(cell)] = ScreenCell{static_cast<std::uint8_t>(c), attribute};
    ++cell;
  }
  cursor_ = cell;
}

void TextScreen::ParkCursor() {
  constexpr std::string_view kCursorParkChar = " ";
  // Row 25, column 80 is cell 24 * 80 + 79 = 1999, so writing one character leaves the cursor at
  // 2000, kScreenCells.
  DisplayAt(ScreenPosition("2580"), kCursorParkChar, kBlackOnBlack);
}

void TextScreen::SetAttributes(const Attributes& attributes) {
  for (std::size_t i = 0; i < cells_.size(); ++i) {
    cells_[i].attribute = TextAttribute{attributes[i]};
  }
}

}  // namespace vortelin
