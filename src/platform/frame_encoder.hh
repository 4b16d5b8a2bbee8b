#pragma once
// Renders the TextScreen on an ANSI terminal: code page 437 as UTF-8, PC
// attributes as 16-colour SGR, only what changed since the last frame.

#include <optional>
#include <string>

#include "screens/text_screen.hh"

namespace vortelin {

struct TerminalSize {
  int rows = kScreenRows;
  int columns = kScreenColumns;
  bool operator==(const TerminalSize&) const = default;
};

class FrameEncoder {
 public:
  // The bytes that bring the terminal from what the previous frame left to
  // `screen`. The first frame, and the first after Invalidate(), paints
  // the whole screen. Nothing is written outside `size` (a smaller terminal
  // shows the part that fits) and nothing ever makes the terminal scroll.
  std::string Frame(const TextScreen& screen, TerminalSize size);

  // The terminal's content is unknown (resize, resume): repaint next time.
  void Invalidate();

  // The bytes for the end of the run: screen left as it is, SGR reset,
  // cursor shown at column 1 of row 26 (the last row on a shorter terminal).
  std::string Finish(TerminalSize size) const;

 private:
  // What the terminal is in after the bytes sent so far.
  struct TerminalState {
    int row = 1;
    int column = 1;
    // The last column was just written: the next character goes to the
    // start of the next row, and relative moves start from the last column.
    bool wrap_pending = false;
    std::optional<TextAttribute> sgr;  // unknown until set
  };
  class Painter;

  std::optional<TextScreen> shown_;
  TerminalSize shown_size_;
  TerminalState terminal_;
  std::optional<bool> cursor_shown_;  // unknown until stated
};

}  // namespace vortelin
