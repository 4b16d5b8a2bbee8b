#include "platform/dos/dos_display.hh"

namespace vortelin::dos {

void DosDisplay::TakeScreen() {
  if (shown_) return;
  video_ = EnsureText80x25();
  shown_ = true;
}

void DosDisplay::Show(const TextScreen& screen) {
  TakeScreen();
  for (int i = 0; i < kScreenCells; ++i) {
    const ScreenCell& cell = screen.Cell(i);
    cells_[i] = Cell(cell.character, cell.attribute.value);
  }
  // One copy of the whole buffer, so that a frame never shows half drawn
  // for longer than the copy takes.
  WriteCells(video_, 0, cells_, kTextCells);
  const int cursor = screen.Cursor();
  SetCursor(video_, static_cast<std::uint8_t>(cursor / kScreenColumns),
            static_cast<std::uint8_t>(cursor % kScreenColumns));
}

void DosDisplay::OpenRowBelow() {
  TakeScreen();
  constexpr std::uint16_t kLastRow = kTextCells - kTextColumns;
  for (std::uint16_t i = 0; i < kLastRow; ++i) cells_[i] = cells_[i + kTextColumns];
  for (std::uint16_t i = kLastRow; i < kTextCells; ++i) cells_[i] = Cell(' ', 0x07);
  WriteCells(video_, 0, cells_, kTextCells);
  SetCursor(video_, kTextRows - 1, 0);
}

}  // namespace vortelin::dos
