#include "platform/terminal/frame_encoder.hh"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>

#include "types/cp437.hh"

namespace vortelin {
namespace {

// PC colour numbers in ANSI order: PC counts blue, green, red; ANSI red,
// green, blue. So PC 1 (blue) is ANSI 4 and PC 6 (brown) is ANSI 3.
constexpr std::array<int, 16> kForegroundSgr = {30, 34, 32, 36, 31, 35, 33, 37,
                                                90, 94, 92, 96, 91, 95, 93, 97};
constexpr std::array<int, 8> kBackgroundSgr = {40, 44, 42, 46, 41, 45, 43, 47};
constexpr int kBlinkOn = 5;
constexpr int kBlinkOff = 25;
constexpr int kReset = 0;

// A large change may come out shorter as a repaint; below this many cells
// a diff is not worth pricing against one.
constexpr int kRepaintCheckCells = 32;
constexpr std::size_t kRepaintReserve = 8192;
constexpr std::size_t kDiffReserve = 256;

int ForegroundSgr(TextAttribute attribute) {
  return kForegroundSgr[static_cast<std::size_t>(attribute.Foreground())];
}
int BackgroundSgr(TextAttribute attribute) {
  return kBackgroundSgr[static_cast<std::size_t>(attribute.Background())];
}

int Digits(int n) { return n >= 10 ? 1 + Digits(n / 10) : 1; }

// A control sequence or two, built on the stack so they can be priced
// before they are sent. The longest is a reset SGR with blink and both
// colours (12 bytes); CNL plus CUF takes at most 10.
class Sequence {
 public:
  void Add(char c) { text_[length_++] = c; }
  void Add(std::string_view text) {
    for (const char c : text) Add(c);
  }
  void AddNumber(int n) {
    if (n >= 10) AddNumber(n / 10);
    Add(static_cast<char>('0' + n % 10));
  }
  std::size_t size() const { return length_; }
  std::string_view View() const { return {text_.data(), length_}; }

 private:
  std::array<char, 24> text_{};
  std::size_t length_ = 0;
};

struct SgrParameters {
  std::array<int, 4> values{};
  std::size_t count = 0;

  void Push(int value) { values[count++] = value; }
  int Length() const {
    int length = count == 0 ? 0 : static_cast<int>(count) - 1;
    for (std::size_t i = 0; i < count; ++i) length += Digits(values[i]);
    return length;
  }
};

// The SGR that takes the terminal from `from` (nullopt: unknown) to `to`:
// only the parameters that change, or a reset followed by the whole
// attribute where that is shorter. A reset alone would leave the
// terminal's default colours, so both colours always follow it.
Sequence Sgr(const std::optional<TextAttribute>& from, TextAttribute to) {
  Sequence sequence;
  if (from && *from == to) return sequence;

  SgrParameters whole;
  whole.Push(kReset);
  if (to.Blink()) whole.Push(kBlinkOn);
  whole.Push(ForegroundSgr(to));
  whole.Push(BackgroundSgr(to));

  const SgrParameters* chosen = &whole;
  SgrParameters changed;
  if (from) {
    if (from->Blink() != to.Blink()) changed.Push(to.Blink() ? kBlinkOn : kBlinkOff);
    if (from->Foreground() != to.Foreground()) changed.Push(ForegroundSgr(to));
    if (from->Background() != to.Background()) changed.Push(BackgroundSgr(to));
    if (changed.Length() <= whole.Length()) chosen = &changed;
  }

  sequence.Add("\x1b[");
  for (std::size_t i = 0; i < chosen->count; ++i) {
    if (i > 0) sequence.Add(';');
    sequence.AddNumber(chosen->values[i]);
  }
  sequence.Add('m');
  return sequence;
}

// CUP, leaving out the parameters that default to 1.
Sequence CursorPosition(int row, int column) {
  Sequence sequence;
  sequence.Add("\x1b[");
  if (row != 1 || column != 1) {
    sequence.AddNumber(row);
    if (column != 1) {
      sequence.Add(';');
      sequence.AddNumber(column);
    }
  }
  sequence.Add('H');
  return sequence;
}

// CUF (`command` 'C') or CNL ('E'), whose count defaults to 1.
void AddRelativeMove(Sequence& sequence, int count, char command) {
  sequence.Add("\x1b[");
  if (count != 1) sequence.AddNumber(count);
  sequence.Add(command);
}

// 0x00 shows as a space.
std::uint8_t Shown(std::uint8_t character) { return character == 0 ? ' ' : character; }

bool SameLook(const ScreenCell& a, const ScreenCell& b) {
  return a.attribute == b.attribute && Shown(a.character) == Shown(b.character);
}

bool IsBlank(const ScreenCell& cell) { return Shown(cell.character) == ' '; }

// The screens' equality at the cost of one memcmp: a cell is two plain
// bytes, and the cells lie in one array.
bool SameScreen(const TextScreen& a, const TextScreen& b) {
  static_assert(std::has_unique_object_representations_v<ScreenCell>);
  return a.Cursor() == b.Cursor() &&
         std::memcmp(&a.Cell(0), &b.Cell(0), sizeof(ScreenCell) * kScreenCells) == 0;
}

using CellMask = std::array<bool, kScreenCells>;

std::size_t Index(int row, int column) {
  return static_cast<std::size_t>((row - 1) * kScreenColumns + column - 1);
}

}  // namespace

Erase EraseFromTerm(std::string_view term) {
  return term.starts_with("screen") && term.find("bce") == std::string_view::npos
             ? Erase::kPaintEveryCell
             : Erase::kInBackground;
}

// Writes cells and cursor moves into one frame's bytes, keeping track of
// where the terminal's cursor and SGR stand. Cells are painted in screen
// order; between two painted cells it sends whichever is shorter: a cursor
// move, or the cells in between once more (they already show right).
class FrameEncoder::Painter {
 public:
  Painter(const TextScreen& screen, TerminalSize size, TerminalState& terminal, std::string& out)
      : screen_(screen),
        rows_(std::clamp(size.rows, 0, kScreenRows)),
        columns_(std::clamp(size.columns, 0, kScreenColumns)),
        terminal_columns_(size.columns),
        terminal_(terminal),
        out_(out) {}

  bool Visible(int row, int column) const {
    return row >= 1 && row <= rows_ && column >= 1 && column <= columns_;
  }

  // Erases the whole terminal (beyond 80 x 25 too, so no old text stays)
  // in the commonest blank attribute, then paints every cell that does not
  // look like that blank. Erased cells take the colours but never blink,
  // so only a blank without blink can stand for them. Without back-colour
  // erase the erase is in the terminal's default colours, which no cell
  // has, and every cell is painted.
  void Repaint(Erase erase) {
    std::optional<TextAttribute> erased;
    if (erase == Erase::kInBackground) {
      erased = CommonestBlank();
      out_.append(Sgr(terminal_.sgr, *erased).View());
    } else {
      out_.append("\x1b[0m");
    }
    terminal_.sgr = erased;
    out_.append("\x1b[H\x1b[2J");  // home, then erase everything
    terminal_.row = 1;
    terminal_.column = 1;
    terminal_.wrap_pending = false;

    CellMask dirty{};
    for (int row = 1; row <= rows_; ++row) {
      for (int column = 1; column <= columns_; ++column) {
        dirty[Index(row, column)] =
            !erased || !SameLook(screen_.At(row, column), ScreenCell{' ', *erased});
      }
    }
    Paint(dirty);
  }

  // Paints the visible cells marked in `dirty`; the others show right already.
  void Paint(const CellMask& dirty) {
    for (int row = 1; row <= rows_; ++row) {
      for (int column = 1; column <= columns_; ++column) {
        if (!dirty[Index(row, column)]) continue;
        const ScreenCell& cell = screen_.At(row, column);
        MoveTo(row, column, cell.attribute);
        Put(cell);
      }
    }
  }

  void PlaceCursor(int row, int column) {
    if (At(row, column)) return;
    out_.append(ShortestMove(row, column).View());
    SetPosition(row, column);
  }

 private:
  // The attribute of the commonest visible blank without blink.
  TextAttribute CommonestBlank() const {
    std::array<int, 128> blanks{};
    for (int row = 1; row <= rows_; ++row) {
      for (int column = 1; column <= columns_; ++column) {
        const ScreenCell& cell = screen_.At(row, column);
        if (IsBlank(cell) && !cell.attribute.Blink()) ++blanks[cell.attribute.value];
      }
    }
    const auto commonest = std::max_element(blanks.begin(), blanks.end());
    TextAttribute blank = kLightGreyOnBlack;
    if (*commonest > 0) {
      blank.value = static_cast<std::uint8_t>(commonest - blanks.begin());
    } else if (rows_ > 0 && columns_ > 0) {
      blank.value = static_cast<std::uint8_t>(screen_.At(1, 1).attribute.value & 0x7F);
    }
    return blank;
  }

  bool At(int row, int column) const {
    return !terminal_.wrap_pending && terminal_.row == row && terminal_.column == column;
  }

  void SetPosition(int row, int column) {
    terminal_.row = row;
    terminal_.column = column;
    terminal_.wrap_pending = false;
  }

  // Prints `cell` where the terminal's cursor says.
  void Put(const ScreenCell& cell) {
    out_.append(Sgr(terminal_.sgr, cell.attribute).View());
    terminal_.sgr = cell.attribute;
    out_.append(cp437::ToUtf8(cell.character));
    if (terminal_.wrap_pending) SetPosition(terminal_.row + 1, 1);
    if (terminal_.column < terminal_columns_) {
      ++terminal_.column;
    } else {
      terminal_.wrap_pending = true;  // the last column: no scroll until the next character
    }
  }

  // Gets the cursor to the cell about to be painted with `attribute`.
  void MoveTo(int row, int column, TextAttribute attribute) {
    if (At(row, column)) return;
    const Sequence move = ShortestMove(row, column);
    const std::size_t move_cost = move.size() + Sgr(terminal_.sgr, attribute).size();

    // Where the next character would land. A pending wrap only ever comes
    // from the terminal's own last column, which for a terminal of 80
    // columns or fewer is the last visible one, so printing runs on into
    // the next row exactly as the screen does.
    int next_row = terminal_.row;
    int next_column = terminal_.column;
    if (terminal_.wrap_pending) {
      ++next_row;
      next_column = 1;
    }
    const bool runs_on = Visible(next_row, next_column) &&
                         (next_row < row || (next_row == row && next_column <= column)) &&
                         (next_row == row || terminal_columns_ <= kScreenColumns);
    if (runs_on) {
      std::size_t cost = 0;
      std::optional<TextAttribute> sgr = terminal_.sgr;
      int r = next_row;
      int c = next_column;
      while ((r != row || c != column) && cost <= move_cost) {
        const ScreenCell& cell = screen_.At(r, c);
        cost += Sgr(sgr, cell.attribute).size() + cp437::ToUtf8(cell.character).size();
        sgr = cell.attribute;
        if (++c > columns_) {
          c = 1;
          ++r;
        }
      }
      if (cost <= move_cost && cost + Sgr(sgr, attribute).size() <= move_cost) {
        for (r = next_row, c = next_column; r != row || c != column;) {
          Put(screen_.At(r, c));
          if (++c > columns_) {
            c = 1;
            ++r;
          }
        }
        return;
      }
    }
    out_.append(move.View());
    SetPosition(row, column);
  }

  // The shortest of CUP, CUF on the same row, and CNL (plus CUF) to a
  // later row. None of them scrolls.
  Sequence ShortestMove(int row, int column) const {
    Sequence best = CursorPosition(row, column);
    if (!terminal_.wrap_pending && row == terminal_.row && column > terminal_.column) {
      Sequence forward;
      AddRelativeMove(forward, column - terminal_.column, 'C');
      if (forward.size() < best.size()) best = forward;
    }
    if (row > terminal_.row) {
      Sequence next_line;
      AddRelativeMove(next_line, row - terminal_.row, 'E');
      if (column > 1) AddRelativeMove(next_line, column - 1, 'C');
      if (next_line.size() < best.size()) best = next_line;
    }
    return best;
  }

  const TextScreen& screen_;
  int rows_;
  int columns_;
  int terminal_columns_;
  TerminalState& terminal_;
  std::string& out_;
};

std::string FrameEncoder::Frame(const TextScreen& screen, TerminalSize size) {
  const bool repaint = !shown_ || size != shown_size_;
  // Unchanged, as at every key the menu ignores: no bytes, and no diff of
  // 2000 cells for each of a flood of keys typed ahead.
  if (!repaint && SameScreen(*shown_, screen)) return {};
  TerminalState terminal = terminal_;
  std::string out;
  out.reserve(repaint ? kRepaintReserve : kDiffReserve);
  Painter painter(screen, size, terminal, out);

  const ScreenPosition cursor = ScreenPosition::FromCell(screen.Cursor());
  const bool show_cursor = !screen.CursorHidden() && painter.Visible(cursor.Row(), cursor.Column());
  const bool cursor_state_changes = cursor_shown_ != show_cursor;
  if (!show_cursor && cursor_state_changes) out.append("\x1b[?25l");

  if (repaint) {
    terminal.sgr.reset();  // whatever ran before may have left anything set
    painter.Repaint(erase_);
  } else {
    CellMask dirty{};
    int dirty_cells = 0;
    for (int cell = 0; cell < kScreenCells; ++cell) {
      const ScreenPosition position = ScreenPosition::FromCell(cell);
      const auto i = static_cast<std::size_t>(cell);
      dirty[i] = painter.Visible(position.Row(), position.Column()) &&
                 !SameLook(screen.Cell(cell), shown_->Cell(cell));
      dirty_cells += dirty[i] ? 1 : 0;
    }
    const std::size_t prefix = out.size();
    painter.Paint(dirty);
    if (dirty_cells >= kRepaintCheckCells) {
      std::string whole = out.substr(0, prefix);
      whole.reserve(kRepaintReserve);
      TerminalState whole_terminal = terminal_;
      Painter(screen, size, whole_terminal, whole).Repaint(erase_);
      if (whole.size() < out.size()) {
        out.swap(whole);
        terminal = whole_terminal;
      }
    }
  }

  if (show_cursor) {
    painter.PlaceCursor(cursor.Row(), cursor.Column());
    if (cursor_state_changes) out.append("\x1b[?25h");
  }

  shown_ = screen;
  shown_size_ = size;
  terminal_ = terminal;
  cursor_shown_ = show_cursor;
  return out;
}

void FrameEncoder::Invalidate() {
  shown_.reset();
  terminal_.sgr.reset();
  cursor_shown_.reset();
}

std::string FrameEncoder::Finish(TerminalSize size, bool line_follows) const {
  const bool row_below = size.rows > kScreenRows;
  const int row = row_below ? kScreenRows + 1 : std::max(size.rows, 1);
  Sequence place;
  place.Add("\x1b[");
  place.AddNumber(row);
  place.Add(";1H");
  std::string out = "\x1b[0m\x1b[?25h";  // SGR reset, cursor shown
  out.append(place.View());
  if (line_follows && !row_below) out += '\n';
  return out;
}

}  // namespace vortelin
