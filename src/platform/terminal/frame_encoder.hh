#pragma once
// Renders the TextScreen on an ANSI terminal: code page 437 as UTF-8, PC
// attributes as 16-colour SGR, only what changed since the last frame.

#include <optional>
#include <string>
#include <string_view>

#include "types/text_screen.hh"

namespace vortelin {

struct TerminalSize {
  int rows = kScreenRows;
  int columns = kScreenColumns;
  bool operator==(const TerminalSize&) const = default;
};

// How a repaint clears the terminal. Most terminals fill erased cells with
// the background colour in use (back-colour erase); GNU screen by default
// does not, and its erased cells show the terminal's own colours.
enum class Erase { kInBackground, kPaintEveryCell };

// From the value of TERM: screen's own entries, but for those made for its
// `defbce on` (screen-bce, screen-256color-bce), lack back-colour erase.
Erase EraseFromTerm(std::string_view term);

class FrameEncoder {
 public:
  explicit FrameEncoder(Erase erase = Erase::kInBackground) : erase_(erase) {}

  // The bytes that bring the terminal from what the previous frame left to
  // `screen`. The first frame, and the first after Invalidate(), paints
  // the whole screen. Nothing is written outside `size` (a smaller terminal
  // shows the part that fits) and nothing ever makes the terminal scroll.
  std::string Frame(const TextScreen& screen, TerminalSize size);

  // The terminal's content is unknown (resize, resume): repaint next time.
  void Invalidate();

  // The bytes for the end of the run: screen left as it is, SGR reset,
  // cursor shown at column 1 of row 26 (the last row on a shorter terminal).
  // When `line_follows`, a terminal with no row below the screen is given
  // one by a line feed (the screen moves up a row), so that the line comes
  // below the screen rather than over its last row.
  std::string Finish(TerminalSize size, bool line_follows = false) const;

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

  Erase erase_;
  std::optional<TextScreen> shown_;
  TerminalSize shown_size_;
  TerminalState terminal_;
  std::optional<bool> cursor_shown_;  // unknown until stated
};

}  // namespace vortelin
