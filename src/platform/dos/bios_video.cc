/*
 * Learns mode, page and size from INT 10h and the BIOS data area, then copies cells straight to
 * and from video memory, leaving only the cursor to the BIOS. Callers pass the VideoState they got
 * to the other functions, so it must be fetched again after a mode change.
 */
#include "platform/dos/bios_video.hh"

namespace vortelin::dos {
namespace {

constexpr std::uint16_t kBiosData = 0x0040;
constexpr std::uint16_t kRowsMinusOne = 0x0084;  // EGA and later; 0 before
constexpr std::uint16_t kPageOffset = 0x004E;

FarPointer CellAddress(const VideoState& video, std::uint16_t cell) {
  FarPointer at = TextBuffer(video);
  // Two bytes a cell: cell 81, row 1 column 1, lies 162 bytes past the page's start.
  at.offset = static_cast<std::uint16_t>(at.offset + cell * 2);
  return at;
}

}  // namespace

VideoState QueryVideo() {
  const Registers r = Interrupt<0x10>({.ax = 0x0F00});
  VideoState video;
  video.mode = static_cast<std::uint8_t>(r.al() & 0x7F);  // bit 7: not cleared at the switch
  video.columns = r.ah();
  video.page = static_cast<std::uint8_t>(r.bx >> 8);
  const std::uint8_t rows_minus_one = PeekByte({kRowsMinusOne, kBiosData});
  video.rows = rows_minus_one == 0 ? kTextRows : static_cast<std::uint8_t>(rows_minus_one + 1);
  return video;
}

VideoState EnsureText80x25() {
  const VideoState video = QueryVideo();
  if (video.IsText80x25()) return video;
  Interrupt<0x10>({.ax = 0x0003});
  // Asked again, since the mode switch has made the first answer stale.
  return QueryVideo();
}

FarPointer TextBuffer(const VideoState& video) {
  const std::uint16_t segment = video.mode == 7 ? 0xB000 : 0xB800;
  // The offset is read afresh on each call, while the segment follows the mode stored in `video`.
  return {PeekWord({kPageOffset, kBiosData}), segment};
}

void WriteCells(const VideoState& video, std::uint16_t cell, const std::uint16_t* cells, std::uint16_t count) {
  CopyWordsToFar(CellAddress(video, cell), cells, count);
}

void ReadCells(const VideoState& video, std::uint16_t cell, std::uint16_t* cells, std::uint16_t count) {
  CopyWordsFromFar(cells, CellAddress(video, cell), count);
}

void SetCursor(const VideoState& video, std::uint8_t row, std::uint8_t column) {
  Interrupt<0x10>({.ax = 0x0200, .bx = Pair(video.page, 0), .dx = Pair(row, column)});
}

CursorPosition GetCursor(const VideoState& video) {
  const Registers r = Interrupt<0x10>({.ax = 0x0300, .bx = Pair(video.page, 0)});
  return {static_cast<std::uint8_t>(r.dx >> 8), static_cast<std::uint8_t>(r.dx)};
}

}  // namespace vortelin::dos
