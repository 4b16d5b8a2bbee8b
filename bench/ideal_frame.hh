#pragma once
// A yardstick for the first frame's size: the bytes an ideal encoder would
// need for a screen, computed independently of vortelin's FrameEncoder.

#include <cstddef>

#include "types/text_screen.hh"

namespace vortelin::bench {

struct IdealFrame {
  // One cursor home, then every cell in screen order.
  std::size_t paint_all = 0;
  // SGR with the commonest background, cursor home, ED, then only the
  // cells that do not show as a blank in that background.
  std::size_t erase_first = 0;
  std::size_t Best() const { return paint_all < erase_first ? paint_all : erase_first; }
};

// Both encodings send an SGR only where the attribute changes and only
// with the parameters that change (the terminal is taken to start without
// blink, colours unknown), each character as UTF-8, and a cursor move only
// where it is shorter than printing the cells it skips.
IdealFrame ComputeIdealFrame(const TextScreen& screen);

}  // namespace vortelin::bench
