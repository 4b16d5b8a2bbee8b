#pragma once
// The text screen through the BIOS (INT 10h) and its data area: the mode,
// the cursor, and the buffer of character and attribute words.

#include <cstdint>

#include "platform/dos/real_mode.hh"

namespace vortelin::dos {

inline constexpr int kTextRows = 25;
inline constexpr int kTextColumns = 80;
inline constexpr std::uint16_t kTextCells = kTextRows * kTextColumns;

struct VideoState {
  std::uint8_t mode = 0;
  std::uint8_t columns = 0;
  std::uint8_t rows = 0;  // from the data area on an EGA or later, else 25
  std::uint8_t page = 0;

  // Modes 2 and 3 (colour) and 7 (monochrome) are 80 x 25 text.
  constexpr bool IsText80x25() const {
    return (mode == 2 || mode == 3 || mode == 7) && columns == kTextColumns && rows == kTextRows;
  }
};

VideoState QueryVideo();

// Leaves the screen in an 80 x 25 text mode: as it is when it already is
// one, else switched to mode 3 (which also clears it). Returns the state.
VideoState EnsureText80x25();

// Where the cells of the shown page start: B800h, or B000h in mode 7, at
// the page's offset.
FarPointer TextBuffer(const VideoState& video);

// A cell as the buffer holds it: the character in the low byte.
constexpr std::uint16_t Cell(std::uint8_t character, std::uint8_t attribute) {
  return Pair(attribute, character);
}

// `count` cells from `cell` (0 is the top left, row by row) on.
void WriteCells(const VideoState& video, std::uint16_t cell, const std::uint16_t* cells, std::uint16_t count);
void ReadCells(const VideoState& video, std::uint16_t cell, std::uint16_t* cells, std::uint16_t count);

// The cursor of the shown page, rows and columns from 0. Row 25 column 0
// is one past the last cell: the BIOS keeps it there and shows no cursor.
void SetCursor(const VideoState& video, std::uint8_t row, std::uint8_t column);
struct CursorPosition {
  std::uint8_t row = 0;
  std::uint8_t column = 0;
};
CursorPosition GetCursor(const VideoState& video);

}  // namespace vortelin::dos
