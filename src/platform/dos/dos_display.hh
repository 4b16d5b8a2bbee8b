#pragma once
// The core's TextScreen in the text buffer, cell by cell as character and
// attribute, with the cursor where the screen has it: one past the last
// cell (row 25, column 0 as the BIOS counts) hides it.

#include <cstdint>

#include "platform/display.hh"
#include "platform/dos/bios_video.hh"

namespace vortelin::dos {

class DosDisplay final : public Display {
 public:
  void Show(const TextScreen& screen) override;

  // Moves the screen up by one row, as a terminal's when a line is written
  // below a full screen, and puts the cursor at the start of the new last
  // row, light grey spaces: a line that DOS writes there then comes below
  // the whole screen (its line end scrolls by one row more).
  void OpenRowBelow();

  // Whether a frame has been shown, and the video state it was shown in.
  bool shown() const { return shown_; }
  const VideoState& video() const { return video_; }

 private:
  // The first use switches a screen that is not 80 x 25 text to mode 3.
  void TakeScreen();

  VideoState video_;
  bool shown_ = false;
  std::uint16_t cells_[kTextCells] = {};
};

}  // namespace vortelin::dos
