#pragma once
// The 25 x 80 text screen the whole program draws on: code page 437
// characters, one PC text attribute per cell, and a cursor.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vortelin {

inline constexpr int kScreenRows = 25;
inline constexpr int kScreenColumns = 80;
inline constexpr int kScreenCells = kScreenRows * kScreenColumns;

// PC text attribute: bits 0-3 foreground, 4-6 background, 7 blink.
struct TextAttribute {
  std::uint8_t value = 0;

  constexpr int Foreground() const { return value & 0x0F; }
  constexpr int Background() const { return (value >> 4) & 0x07; }
  constexpr bool Blink() const { return (value & 0x80) != 0; }
  constexpr bool operator==(const TextAttribute&) const = default;
};

inline constexpr TextAttribute kLightGreyOnBlack{0x07};
inline constexpr TextAttribute kBlinkingLightGrey{0x87};
inline constexpr TextAttribute kBlackOnBlack{0x00};

// Declared only and not constexpr: a ScreenPosition written with digits
// that name no cell calls it, and so fails to compile.
void ScreenPositionOutOfRange();

// Four digits: row 01-25, then column 01-80, both counted from 1.
class ScreenPosition {
 public:
  // `digits` must be four decimal digits naming a cell; one past the last
  // cell comes only from FromCell(kScreenCells).
  consteval ScreenPosition(const char (&digits)[5])
      : row_((digits[0] - '0') * 10 + (digits[1] - '0')),
        column_((digits[2] - '0') * 10 + (digits[3] - '0')) {
    for (int i = 0; i < 4; ++i) {
      if (digits[i] < '0' || digits[i] > '9') ScreenPositionOutOfRange();
    }
    if (row_ < 1 || row_ > kScreenRows || column_ < 1 || column_ > kScreenColumns) {
      ScreenPositionOutOfRange();
    }
  }
  constexpr ScreenPosition(int row, int column) : row_(row), column_(column) {}

  constexpr int Row() const { return row_; }
  constexpr int Column() const { return column_; }
  // Cell number, row by row from 0; kScreenCells is one past the last cell.
  constexpr int Cell() const { return (row_ - 1) * kScreenColumns + (column_ - 1); }
  static constexpr ScreenPosition FromCell(int cell) {
    return {cell / kScreenColumns + 1, cell % kScreenColumns + 1};
  }
  constexpr bool operator==(const ScreenPosition&) const = default;

 private:
  int row_;
  int column_;
};

struct ScreenCell {
  std::uint8_t character = ' ';  // code page 437
  TextAttribute attribute = kLightGreyOnBlack;
  constexpr bool operator==(const ScreenCell&) const = default;
};

class TextScreen {
 public:
  using Attributes = std::array<std::uint8_t, kScreenCells>;

  // Every cell a space in light grey on black; cursor at the top left.
  void ClearScreen();

  // Writes `text` (code page 437) with `attribute` from `position` on,
  // continuing on the next row after column 80. Leaves the cursor after the
  // last character written. Nothing is ever written past the last cell.
  void DisplayAt(ScreenPosition position, std::string_view text, TextAttribute attribute);

  // A space in black on black at row 25, column 80; the cursor then stands
  // one past the last cell, where it cannot be seen.
  void ParkCursor();

  // Sets every cell's attribute, characters and cursor unchanged.
  void SetAttributes(const Attributes& attributes);

  const ScreenCell& At(int row, int column) const {
    return cells_[static_cast<std::size_t>((row - 1) * kScreenColumns + column - 1)];
  }
  const ScreenCell& Cell(int cell) const { return cells_[static_cast<std::size_t>(cell)]; }
  // 0 .. kScreenCells; kScreenCells is one past the last cell.
  int Cursor() const { return cursor_; }
  bool CursorHidden() const { return cursor_ >= kScreenCells; }

  bool operator==(const TextScreen&) const = default;

 private:
  std::array<ScreenCell, kScreenCells> cells_{};
  int cursor_ = 0;
};

}  // namespace vortelin
