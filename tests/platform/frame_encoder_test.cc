#include "platform/terminal/frame_encoder.hh"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "types/cp437.hh"

namespace vortelin {
namespace {

using namespace std::literals;

const std::string kHide = "\x1b[?25l";
const std::string kShow = "\x1b[?25h";
// The erase every repaint starts with, from an unknown SGR state.
const std::string kClearGrey = "\x1b[0;37;40m\x1b[H\x1b[2J";

constexpr TerminalSize kFull{25, 80};

TextScreen Cleared() {
  TextScreen screen;
  screen.ClearScreen();
  return screen;
}

// Just enough of a terminal for the encoder's output: CUP, CUF, CNL, ED 2,
// SGR, cursor visibility, and UTF-8 text with a pending wrap at the last
// column. Anything else fails the test, and so does whatever would scroll,
// move off the terminal or print outside the 80 x 25 screen. Erased cells
// take the background in use (back-colour erase) unless `erase` says that
// the encoder must not rely on it: then they show the default colours.
class MiniTerminal {
 public:
  struct Cell {
    char32_t glyph = U'\uFFFD';  // what the shell left there
    int foreground = -1;         // -1: the terminal's default colour
    int background = -1;
    bool blink = false;
    bool operator==(const Cell&) const = default;
  };

  explicit MiniTerminal(TerminalSize size, Erase erase = Erase::kInBackground)
      : size_(size),
        back_colour_erase_(erase == Erase::kInBackground),
        cells_(static_cast<std::size_t>(size.rows * size.columns)) {}

  void Feed(std::string_view bytes) {
    while (!bytes.empty()) {
      const auto byte = static_cast<unsigned char>(bytes[0]);
      if (byte == 0x1B) {
        bytes.remove_prefix(Control(bytes));
      } else if (byte < 0x20 || byte == 0x7F) {
        Fail("control byte " + std::to_string(byte));
        return;
      } else {
        const auto decoded = cp437::DecodeUtf8(bytes);
        if (!decoded) return Fail("malformed UTF-8");
        Print(decoded->code_point);
        bytes.remove_prefix(decoded->length);
      }
    }
  }

  // Old text and colours, as after another program ran in between.
  void Disturb() {
    for (std::size_t i = 0; i < cells_.size(); i += 7) cells_[i] = Cell{};
    foreground_ = background_ = -1;
    blink_ = false;
    row_ = column_ = 1;
    wrap_pending_ = false;
    cursor_visible_ = true;
  }

  const Cell& At(int row, int column) const {
    return cells_[static_cast<std::size_t>((row - 1) * size_.columns + column - 1)];
  }
  bool cursor_visible() const { return cursor_visible_; }
  bool CursorAt(int row, int column) const {
    return !wrap_pending_ && row_ == row && column_ == column;
  }
  const std::string& error() const { return error_; }

 private:
  void Fail(const std::string& what) {
    if (error_.empty()) error_ = what;
  }

  // Handles the CSI sequence at the front; returns its length.
  std::size_t Control(std::string_view bytes) {
    std::size_t i = 1;
    if (i >= bytes.size() || bytes[i] != '[') return Fail("ESC without ["), bytes.size();
    ++i;
    const bool private_mode = i < bytes.size() && bytes[i] == '?';
    if (private_mode) ++i;
    std::vector<int> params{-1};  // -1: left out
    for (; i < bytes.size() && (bytes[i] == ';' || (bytes[i] >= '0' && bytes[i] <= '9')); ++i) {
      if (bytes[i] == ';') {
        params.push_back(-1);
      } else {
        params.back() = std::max(params.back(), 0) * 10 + (bytes[i] - '0');
      }
    }
    if (i >= bytes.size()) return Fail("unfinished sequence"), bytes.size();
    const char command = bytes[i];
    const auto param = [&](std::size_t n, int fallback) {
      return n < params.size() && params[n] > 0 ? params[n] : fallback;
    };
    if (private_mode) {
      if (params != std::vector<int>{25} || (command != 'h' && command != 'l')) {
        Fail("unknown private mode");
      }
      cursor_visible_ = command == 'h';
    } else if (command == 'H') {
      MoveTo(param(0, 1), param(1, 1));
    } else if (command == 'C') {
      MoveTo(row_, std::min(column_ + param(0, 1), size_.columns));
    } else if (command == 'E') {
      MoveTo(row_ + param(0, 1), 1);
    } else if (command == 'J') {
      if (param(0, 0) != 2) Fail("erase other than the whole display");
      // Erased cells take the colours in use, never blink.
      const Cell erased = back_colour_erase_ ? Cell{U' ', foreground_, background_, false}
                                             : Cell{U' ', -1, -1, false};
      for (Cell& cell : cells_) cell = erased;
    } else if (command == 'm') {
      for (const int p : params) Sgr(std::max(p, 0));
    } else {
      Fail("unknown sequence ending in "s + command);
    }
    return i + 1;
  }

  void MoveTo(int row, int column) {
    if (row < 1 || row > size_.rows || column < 1 || column > size_.columns) {
      return Fail("cursor moved off the terminal");
    }
    row_ = row;
    column_ = column;
    wrap_pending_ = false;
  }

  void Sgr(int p) {
    if (p == 0) {
      foreground_ = background_ = -1;
      blink_ = false;
    } else if (p == 5 || p == 25) {
      blink_ = p == 5;
    } else if (p >= 30 && p <= 37) {
      foreground_ = p - 30;
    } else if (p >= 90 && p <= 97) {
      foreground_ = p - 90 + 8;
    } else if (p >= 40 && p <= 47) {
      background_ = p - 40;
    } else {
      Fail("unknown SGR " + std::to_string(p));
    }
  }

  void Print(char32_t glyph) {
    if (wrap_pending_) {
      if (row_ == size_.rows) return Fail("printing would scroll");
      ++row_;
      column_ = 1;
      wrap_pending_ = false;
    }
    if (row_ > kScreenRows || column_ > kScreenColumns) return Fail("printed outside 80 x 25");
    cells_[static_cast<std::size_t>((row_ - 1) * size_.columns + column_ - 1)] =
        Cell{glyph, foreground_, background_, blink_};
    if (column_ < size_.columns) {
      ++column_;
    } else {
      wrap_pending_ = true;
    }
  }

  TerminalSize size_;
  bool back_colour_erase_;
  std::vector<Cell> cells_;
  int row_ = 1;
  int column_ = 1;
  bool wrap_pending_ = false;
  int foreground_ = -1;
  int background_ = -1;
  bool blink_ = false;
  bool cursor_visible_ = true;
  std::string error_;
};

// What the terminal must show for a cell, colours as ANSI numbers.
MiniTerminal::Cell Expected(const ScreenCell& cell) {
  static constexpr std::array<int, 8> kAnsi = {0, 4, 2, 6, 1, 5, 3, 7};
  const TextAttribute a = cell.attribute;
  return {cp437::kToUnicode[cell.character],
          kAnsi[static_cast<std::size_t>(a.Foreground() & 7)] + (a.Foreground() & 8),
          kAnsi[static_cast<std::size_t>(a.Background())], a.Blink()};
}

// Compares the part of `screen` that fits, the cursor, and that nothing
// the shell left remains anywhere on the terminal.
::testing::AssertionResult Shows(const MiniTerminal& terminal, const TextScreen& screen,
                                 TerminalSize size) {
  if (!terminal.error().empty()) return ::testing::AssertionFailure() << terminal.error();
  for (int row = 1; row <= size.rows; ++row) {
    for (int column = 1; column <= size.columns; ++column) {
      const MiniTerminal::Cell& shown = terminal.At(row, column);
      if (row > kScreenRows || column > kScreenColumns) {
        if (shown.glyph != U' ') {
          return ::testing::AssertionFailure() << "old text at " << row << "," << column;
        }
      } else if (!(shown == Expected(screen.At(row, column)))) {
        return ::testing::AssertionFailure() << "cell " << row << "," << column;
      }
    }
  }
  const ScreenPosition cursor = ScreenPosition::FromCell(screen.Cursor());
  const bool fits = cursor.Row() <= size.rows && cursor.Column() <= size.columns;
  if (screen.CursorHidden() || !fits) {
    if (terminal.cursor_visible()) return ::testing::AssertionFailure() << "cursor visible";
  } else if (!terminal.cursor_visible() || !terminal.CursorAt(cursor.Row(), cursor.Column())) {
    return ::testing::AssertionFailure() << "cursor not shown at " << screen.Cursor();
  }
  return ::testing::AssertionSuccess();
}

TEST(FrameEncoder, FirstFrameOfClearedScreen) {
  FrameEncoder shown_cursor;
  EXPECT_EQ(shown_cursor.Frame(Cleared(), kFull), kClearGrey + kShow);

  TextScreen parked = Cleared();
  parked.ParkCursor();
  FrameEncoder encoder;
  EXPECT_EQ(encoder.Frame(parked, kFull), kHide + kClearGrey + "\x1b[25;80H\x1b[30m ");
  EXPECT_EQ(encoder.Frame(parked, kFull), "") << "nothing changed";
}

// Without back-colour erase the erase is in the default colours and every
// cell is painted, the blanks included; later frames are differences.
TEST(FrameEncoder, FirstFrameWithoutBackColourErasePaintsEveryCell) {
  TextScreen screen = Cleared();
  screen.DisplayAt(ScreenPosition("0101"), "AB", TextAttribute{0x1E});
  screen.ParkCursor();
  FrameEncoder encoder(Erase::kPaintEveryCell);
  EXPECT_EQ(encoder.Frame(screen, kFull), kHide + "\x1b[0m\x1b[H\x1b[2J\x1b[0;93;44mAB\x1b[37;40m" +
                                              std::string(1997, ' ') + "\x1b[30m ");
  screen.DisplayAt(ScreenPosition("1005"), "C", TextAttribute{0x4F});
  screen.ParkCursor();
  EXPECT_EQ(encoder.Frame(screen, kFull), "\x1b[10;5H\x1b[97;41mC");
}

TEST(FrameEncoder, EraseFromTerm) {
  const struct {
    std::string_view term;
    Erase erase;
  } cases[] = {
      {"screen", Erase::kPaintEveryCell},
      {"screen-256color", Erase::kPaintEveryCell},
      {"screen.xterm-256color", Erase::kPaintEveryCell},
      {"screen-bce", Erase::kInBackground},
      {"screen-256color-bce", Erase::kInBackground},
      {"tmux-256color", Erase::kInBackground},
      {"xterm-256color", Erase::kInBackground},
      {"linux", Erase::kInBackground},
      {"", Erase::kInBackground},
  };
  for (const auto& c : cases) EXPECT_EQ(EraseFromTerm(c.term), c.erase) << c.term;
}

TEST(FrameEncoder, OneChangedCell) {
  TextScreen screen = Cleared();
  screen.ParkCursor();
  FrameEncoder encoder;
  encoder.Frame(screen, kFull);

  screen.DisplayAt(ScreenPosition("1005"), "A", TextAttribute{0x1E});
  screen.ParkCursor();
  EXPECT_EQ(encoder.Frame(screen, kFull), "\x1b[10;5H\x1b[93;44mA");
  EXPECT_EQ(encoder.Frame(screen, kFull), "");
}

// One cell in `attribute` on a cleared screen: the SGR before it says it
// all, and through the PC-to-ANSI colour order.
TEST(FrameEncoder, AttributeToSgr) {
  const struct {
    std::uint8_t attribute;
    std::string sgr;
  } cases[] = {
      {0x00, "\x1b[30m"}, {0x01, "\x1b[34m"}, {0x02, "\x1b[32m"},    {0x03, "\x1b[36m"},
      {0x04, "\x1b[31m"}, {0x05, "\x1b[35m"}, {0x06, "\x1b[33m"},    {0x07, ""},
      {0x08, "\x1b[90m"}, {0x09, "\x1b[94m"}, {0x0A, "\x1b[92m"},    {0x0B, "\x1b[96m"},
      {0x0C, "\x1b[91m"}, {0x0D, "\x1b[95m"}, {0x0E, "\x1b[93m"},    {0x0F, "\x1b[97m"},
      {0x17, "\x1b[44m"}, {0x27, "\x1b[42m"}, {0x37, "\x1b[46m"},    {0x47, "\x1b[41m"},
      {0x57, "\x1b[45m"}, {0x67, "\x1b[43m"}, {0x77, "\x1b[47m"},    {0x87, "\x1b[5m"},
      {0x8F, "\x1b[5;97m"}, {0xCE, "\x1b[5;93;41m"},
  };
  for (const auto& c : cases) {
    TextScreen screen = Cleared();
    screen.DisplayAt(ScreenPosition("0101"), "X", TextAttribute{c.attribute});
    FrameEncoder encoder;
    EXPECT_EQ(encoder.Frame(screen, kFull), kClearGrey + c.sgr + "X" + kShow)
        << "attribute " << int{c.attribute};
  }
}

// Two neighbouring cells: the second SGR changes only what differs, or
// resets when that is shorter (turning blink off needs 25 otherwise).
TEST(FrameEncoder, SgrChangesOnlyWhatDiffers) {
  const struct {
    std::uint8_t first;
    std::uint8_t second;
    std::string sgr;
  } cases[] = {
      {0x1E, 0x1A, "\x1b[92m"},         // foreground only
      {0x1E, 0x4E, "\x1b[41m"},         // background only
      {0x1E, 0x1E, ""},                 // nothing
      {0x87, 0x07, "\x1b[25m"},         // blink off
      {0x9E, 0x1A, "\x1b[25;92m"},      // blink off and foreground
      {0x9E, 0x42, "\x1b[0;32;41m"},    // everything: reset is shorter
  };
  for (const auto& c : cases) {
    TextScreen screen = Cleared();
    screen.DisplayAt(ScreenPosition("0101"), "X", TextAttribute{c.first});
    screen.DisplayAt(ScreenPosition("0102"), "Y", TextAttribute{c.second});
    FrameEncoder encoder;
    const std::string frame = encoder.Frame(screen, kFull);
    const std::string tail = "X" + c.sgr + "Y" + kShow;
    ASSERT_GE(frame.size(), tail.size());
    EXPECT_EQ(frame.substr(frame.size() - tail.size()), tail)
        << int{c.first} << " to " << int{c.second};
  }
}

TEST(FrameEncoder, GlyphsAreUtf8AndNulShowsAsSpace) {
  TextScreen screen = Cleared();
  screen.DisplayAt(ScreenPosition("0101"), "\xC9\x01", kLightGreyOnBlack);
  screen.DisplayAt(ScreenPosition("0103"), "\0"sv, TextAttribute{0x70});
  screen.ParkCursor();
  FrameEncoder encoder;
  EXPECT_EQ(encoder.Frame(screen, kFull), kHide + kClearGrey +
                                              "\xE2\x95\x94"   // U+2554
                                              "\xE2\x98\xBA"   // U+263A
                                              "\x1b[30;47m \x1b[25;80H\x1b[40m ");

  // 0x00 and the space look alike: swapping them is no change.
  screen.DisplayAt(ScreenPosition("0103"), " ", TextAttribute{0x70});
  screen.ParkCursor();
  EXPECT_EQ(encoder.Frame(screen, kFull), "");
}

// Printing runs on into the next row where the terminal is 80 columns or
// narrower; on a wider one each row needs a move. Nothing lands outside
// the terminal.
TEST(FrameEncoder, TerminalSizes) {
  TextScreen screen = Cleared();
  screen.DisplayAt(ScreenPosition("0138"), "ABCDEF", kLightGreyOnBlack);
  screen.DisplayAt(ScreenPosition("0201"), "Q", kLightGreyOnBlack);
  screen.DisplayAt(ScreenPosition("0180"), "Z", kLightGreyOnBlack);
  screen.DisplayAt(ScreenPosition("1101"), "W", TextAttribute{0x1F});
  screen.ParkCursor();
  const struct {
    TerminalSize size;
    std::string frame;
  } cases[] = {
      {{10, 40}, kHide + kClearGrey + "\x1b[37CABCQ"},
      {{25, 80}, kHide + kClearGrey + "\x1b[37CABCDEF\x1b[36CZQ\x1b[9E\x1b[97;44mW" +
                     "\x1b[25;80H\x1b[30;40m "},
      {{30, 100}, kHide + kClearGrey + "\x1b[37CABCDEF\x1b[36CZ\x1b[EQ\x1b[9E\x1b[97;44mW" +
                      "\x1b[25;80H\x1b[30;40m "},
  };
  for (const auto& c : cases) {
    FrameEncoder encoder;
    EXPECT_EQ(encoder.Frame(screen, c.size), c.frame) << c.size.rows << "x" << c.size.columns;
  }
}

TEST(FrameEncoder, CursorStateOnlyWhenItChanges) {
  TextScreen screen = Cleared();
  FrameEncoder encoder;
  EXPECT_EQ(encoder.Frame(screen, kFull), kClearGrey + kShow);

  screen.DisplayAt(ScreenPosition("0510"), "", kLightGreyOnBlack);
  EXPECT_EQ(encoder.Frame(screen, kFull), "\x1b[5;10H") << "moved, still shown";

  screen.ParkCursor();
  EXPECT_EQ(encoder.Frame(screen, kFull), kHide + "\x1b[25;80H\x1b[30m ");

  screen.DisplayAt(ScreenPosition("0301"), "", kLightGreyOnBlack);
  EXPECT_EQ(encoder.Frame(screen, kFull), "\x1b[3H" + kShow);

  // A cursor on a cell the terminal does not have cannot be shown.
  EXPECT_EQ(encoder.Frame(screen, {2, 80}).substr(0, kHide.size()), kHide);
}

TEST(FrameEncoder, InvalidateOrResizeRepaints) {
  TextScreen screen = Cleared();
  screen.DisplayAt(ScreenPosition("0710"), "menu", TextAttribute{0x4E});
  screen.ParkCursor();
  FrameEncoder encoder;
  const std::string first = encoder.Frame(screen, kFull);
  EXPECT_EQ(encoder.Frame(screen, kFull), "");

  encoder.Invalidate();
  EXPECT_EQ(encoder.Frame(screen, kFull), first);

  const std::string resized = encoder.Frame(screen, {30, 100});
  EXPECT_NE(resized.find("\x1b[2J"), std::string::npos);
  EXPECT_NE(resized.find("menu"), std::string::npos);
}

// A change of nearly every cell costs no more than a repaint.
TEST(FrameEncoder, LargeChangeRepaintsWhenShorter) {
  std::mt19937 rng(7);
  TextScreen screen;
  TextScreen::Attributes attributes;
  for (auto& a : attributes) a = static_cast<std::uint8_t>(rng());
  screen.SetAttributes(attributes);
  screen.ParkCursor();
  FrameEncoder encoder;
  encoder.Frame(screen, kFull);

  screen.ClearScreen();
  screen.ParkCursor();
  const std::string frame = encoder.Frame(screen, kFull);
  EXPECT_NE(frame.find("\x1b[H\x1b[2J"), std::string::npos);
  EXPECT_LT(frame.size(), 40u);
}

TEST(FrameEncoder, Finish) {
  const struct {
    int rows;
    bool line_follows;
    std::string bytes;
  } cases[] = {
      {25, false, "\x1b[0m\x1b[?25h\x1b[25;1H"},
      {24, false, "\x1b[0m\x1b[?25h\x1b[24;1H"},
      {26, false, "\x1b[0m\x1b[?25h\x1b[26;1H"},
      {30, false, "\x1b[0m\x1b[?25h\x1b[26;1H"},
      // A line to come gets a row of its own where there is none below.
      {25, true, "\x1b[0m\x1b[?25h\x1b[25;1H\n"},
      {24, true, "\x1b[0m\x1b[?25h\x1b[24;1H\n"},
      {26, true, "\x1b[0m\x1b[?25h\x1b[26;1H"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FrameEncoder().Finish({c.rows, 80}, c.line_follows), c.bytes)
        << c.rows << " rows, line follows: " << c.line_follows;
  }
}

// Random edits the way the program makes them: runs of text in one
// attribute, whole colour maps, clears, the cursor park.
void Scribble(TextScreen& screen, std::mt19937& rng) {
  static constexpr std::array<std::uint8_t, 6> kCommon = {0x07, 0x00, 0x1F, 0x4E, 0x87, 0x0E};
  const auto attribute = [&] {
    return TextAttribute{rng() % 2 ? kCommon[rng() % kCommon.size()]
                                   : static_cast<std::uint8_t>(rng())};
  };
  switch (rng() % 10) {
    case 0:
      screen.ClearScreen();
      break;
    case 1: {
      TextScreen::Attributes attributes;
      const TextAttribute base = attribute();
      for (auto& a : attributes) a = rng() % 4 ? base.value : static_cast<std::uint8_t>(rng());
      screen.SetAttributes(attributes);
      break;
    }
    case 2:
      screen.ParkCursor();
      break;
    default: {
      std::string text(1 + rng() % 120, ' ');
      for (char& c : text) {
        if (rng() % 3) c = static_cast<char>(rng() % 3 ? 'A' + rng() % 26 : rng() % 256);
      }
      screen.DisplayAt(ScreenPosition::FromCell(static_cast<int>(rng() % kScreenCells)), text,
                       attribute());
    }
  }
}

// Both ways of erasing, each on a terminal that erases that way only.
TEST(FrameEncoder, ReplayedFramesShowTheScreen) {
  const TerminalSize sizes[] = {{25, 80}, {30, 100}, {10, 40}, {24, 79},
                                {26, 81}, {25, 81}, {1, 1}};
  std::mt19937 rng(2024);
  for (const Erase erase : {Erase::kInBackground, Erase::kPaintEveryCell}) {
    for (const TerminalSize size : sizes) {
      SCOPED_TRACE(std::to_string(size.rows) + "x" + std::to_string(size.columns) +
                   (erase == Erase::kInBackground ? " with" : " without") + " back-colour erase");
      FrameEncoder encoder(erase);
      MiniTerminal terminal(size, erase);
      TextScreen screen;
      for (int step = 0; step < 250; ++step) {
        const int edits = step % 50 == 0 ? 20 : 1 + static_cast<int>(rng() % 3);
        for (int i = 0; i < edits; ++i) Scribble(screen, rng);
        if (rng() % 2) screen.ParkCursor();
        if (rng() % 12 == 0) {
          encoder.Invalidate();
          terminal.Disturb();
        }
        terminal.Feed(encoder.Frame(screen, size));
        ASSERT_TRUE(Shows(terminal, screen, size)) << "step " << step;
        ASSERT_EQ(encoder.Frame(screen, size), "") << "step " << step;
      }
    }
  }
}

}  // namespace
}  // namespace vortelin
