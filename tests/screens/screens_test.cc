/*
 * Checks what ends up in the cells of an in-memory text screen of 25 rows and 80 columns. The
 * tests draw on a fresh TextScreen through DisplayAt or the menu and protocol functions, then
 * compare characters, attributes and the cursor with an expected picture built by hand. Row and
 * column count from 1, while a cell index counts from 0, so a place turns into (row - 1) * 80 +
 * column - 1. Backgrounds are filled with a marker character where a test must also prove that the
 * neighbouring cells were left alone.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "types/cp437.hh"
#include "screens/menu_screen.hh"
#include "screens/notices.hh"
#include "screens/protocol_window.hh"
#include "types/text_screen.hh"
#include "support/scripted.hh"

namespace vortelin {
namespace {

using testing::Cp437;
using testing::RowText;

// A position is four digits, two for the row and two for the column. Text is put on the screen
// first, so that the clear has something to remove and a cursor to bring home.
TEST(TextScreen, ClearScreenAndParkCursor) {
  TextScreen screen;
  screen.DisplayAt(ScreenPosition("1010"), "xyz", TextAttribute{0x1F});
  screen.ClearScreen();
  for (int cell = 0; cell < kScreenCells; ++cell) {
    ASSERT_EQ(screen.Cell(cell), (ScreenCell{' ', kLightGreyOnBlack}));
  }
  EXPECT_EQ(screen.Cursor(), 0);

  // Q lands in the last cell, so parking must be seen to blank that cell as well as hide the
  // cursor. The parked cursor is at kScreenCells, one past the last valid cell index.
  screen.DisplayAt(ScreenPosition("2580"), "Q", TextAttribute{0xFF});
  screen.ParkCursor();
  EXPECT_EQ(screen.At(25, 80), (ScreenCell{' ', kBlackOnBlack}));
  EXPECT_EQ(screen.Cursor(), kScreenCells);
  EXPECT_TRUE(screen.CursorHidden());
}

TEST(TextScreen, DisplayAtWrapsAndTouchesOnlyItsCells) {
  TextScreen screen;
  screen.ClearScreen();
  // Row 25 is filled before the 1920 characters that cover rows 1 to 24 (24 * 80). Written the
  // other way round, an overrun into row 25 would be painted over and go unnoticed.
  screen.DisplayAt(ScreenPosition("2501"), std::string(80, 'r'), TextAttribute{0x12});
  screen.DisplayAt(ScreenPosition("0101"), std::string(1920, 'x'), TextAttribute{0x34});
  EXPECT_EQ(RowText(screen, 24), std::string(80, 'x'));
  EXPECT_EQ(screen.At(24, 80).attribute, TextAttribute{0x34});
  EXPECT_EQ(RowText(screen, 25), std::string(80, 'r')) << "row 25 keeps its characters";
  EXPECT_EQ(screen.At(25, 1).attribute, TextAttribute{0x12});
  EXPECT_EQ(screen.Cursor(), ScreenPosition("2501").Cell());

  // Row 3 column 80 is cell 2 * 80 + 79 = 239, so b goes to cell 240, which is row 4 column 1. The
  // cells on either side must still hold the x fill.
  screen.DisplayAt(ScreenPosition("0380"), "ab", TextAttribute{0x56});
  EXPECT_EQ(screen.At(3, 80), (ScreenCell{'a', TextAttribute{0x56}}));
  EXPECT_EQ(screen.At(4, 1), (ScreenCell{'b', TextAttribute{0x56}})) << "continues on the next row";
  EXPECT_EQ(screen.At(4, 2), (ScreenCell{'x', TextAttribute{0x34}}));
  EXPECT_EQ(screen.At(3, 79), (ScreenCell{'x', TextAttribute{0x34}}));

  // Two cells remain from column 79, so e and n are written and d is dropped. The check reads from
  // column 78, where the r of the earlier fill still stands, hence "ren".
  screen.DisplayAt(ScreenPosition("2579"), "end", TextAttribute{0x07});
  EXPECT_EQ(screen.Cursor(), kScreenCells) << "nothing past the last cell";
  EXPECT_EQ(RowText(screen, 25, 78), "ren");
}

TEST(Cp437, TableAndReverse) {
  EXPECT_EQ(cp437::ToUtf8(0xC9), "╔");
  EXPECT_EQ(cp437::ToUtf8(0x00), " ");
  EXPECT_EQ(cp437::ToUtf8(0x01), "☺");
  EXPECT_EQ(cp437::ToUtf8(0x7F), "⌂");
  EXPECT_EQ(cp437::ToUtf8(0xFF), "\u00A0");
  std::set<char32_t> seen;
  // Byte 0 is left out because it shows as a space, the glyph of byte 0x20: it would fail as a
  // duplicate, and the way back from a space can give one byte only.
  for (int b = 1; b < 256; ++b) {
    const auto byte = static_cast<std::uint8_t>(b);
    EXPECT_TRUE(seen.insert(cp437::kToUnicode[byte]).second) << "glyphs are distinct: " << b;
    EXPECT_EQ(cp437::FromUnicode(cp437::kToUnicode[byte]), byte);
  }
  EXPECT_EQ(cp437::FromUnicode(U'é'), 130);
  EXPECT_EQ(cp437::FromUnicode(U'\u20AC'), std::nullopt);
  // Byte 0x7F shows the house glyph, so the control character U+007F has no byte of its own, and
  // neither has the euro sign above.
  EXPECT_EQ(cp437::FromUnicode(U'\x7F'), std::nullopt);
}

TEST(MenuImage, FixedTextsStandWhereTheyBelong) {
  // Row and column count from 1 and give the place of the first character. Whatever is not listed
  // must be a space, except in the banner area.
  const struct {
    int row;
    int column;
    const char* text;
  } placements[] = {
      {2, 2, "▀▀▀"}, {2, 7, "▀▀▀"}, {2, 73, "▀▀▀▓▓▀▀▀"},
      {3, 8, "└─────────────"}, {3, 62, "───────────┘"}, {3, 76, "▓▓"},
      {4, 2, "▀▀▀"}, {4, 7, "▀▀▀"}, {4, 73, "▀▀▀▓▓▀▀▀"},
      {5, 8, "└─────────────"}, {5, 62, "───────────┘"}, {5, 76, "▓▓"},
      {6, 76, "▓▓"}, {7, 6, "║"}, {7, 76, "║"},
      {8, 6, "╚════════════════Hit approprite key E,L,S,T,D,U,Q═════════════════════╝"},
      {10, 3, "╓──╖"}, {10, 33, "╓──┐"}, {10, 60, "─╥──┐"},
      {11, 3, "║─"}, {11, 9, "Editor"}, {11, 33, "╙──┐"}, {11, 39, "Special"}, {11, 61, "║"},
      {11, 64, "│"}, {11, 67, "Download Files"},
      {12, 3, "╙──╜"}, {12, 33, "╙──┘"}, {12, 60, "─╨──┘"},
      {14, 3, "╥─"}, {14, 33, "╓─╥─┐"}, {14, 61, "╥"}, {14, 64, "┬"},
      {15, 3, "║"}, {15, 9, "List-Browser"}, {15, 35, "║"}, {15, 39, "Tag Uploads"}, {15, 61, "║"},
      {15, 64, "│"}, {15, 67, "Upload Files"},
      {16, 3, "╨──┘"}, {16, 35, "╨"}, {16, 61, "╙──┘"},
      {21, 71, "╓──┐"}, {22, 71, "║"}, {22, 74, "│"}, {22, 77, "Quit"}, {23, 71, "╙─┼┘"},
  };
  const std::string_view image = MenuImage();
  ASSERT_EQ(image.size(), 1920u);
  std::string expected(1920, ' ');
  for (const auto& p : placements) {
    // Converting first makes one byte per column. The box characters take three bytes each in
    // UTF-8, so the size of the unconverted text would overwrite too many cells.
    const std::string text = Cp437(p.text);
    expected.replace(static_cast<std::size_t>((p.row - 1) * 80 + p.column - 1), text.size(), text);
  }
  // The banner letters are free in shape but keep to their area and their glyphs.
  const std::string banner_glyphs = Cp437(" ─║╓╖╙╜╥╨╟╢");
  for (int row = 3; row <= 5; ++row) {
    for (int column = 22; column <= 61; ++column) {
      const auto cell = static_cast<std::size_t>((row - 1) * 80 + column - 1);
      EXPECT_NE(banner_glyphs.find(image[cell]), std::string::npos) << row << "," << column;
      // The image's own byte is copied into the expectation once its glyph has passed, so that the
      // row comparison below accepts the banner and still checks the cells around it.
      expected[cell] = image[cell];
    }
  }
  // Comparing row by row lets a failure name the row instead of printing all 1920 bytes.
  for (std::size_t row = 0; row < 24; ++row) {
    EXPECT_EQ(image.substr(row * 80, 80), std::string_view(expected).substr(row * 80, 80))
        << "row " << row + 1;
  }
}

TEST(MenuImage, ShownBlackOnBlackThenColouredByTheMap) {
  TextScreen screen;
  screen.ClearScreen();
  ShowMenuImage(screen);
  EXPECT_EQ(screen.At(11, 9), (ScreenCell{'E', kBlackOnBlack}));
  EXPECT_EQ(screen.At(25, 1), (ScreenCell{' ', kLightGreyOnBlack})) << "row 25 untouched";
  EXPECT_EQ(screen.Cursor(), ScreenPosition("2501").Cell());

  ColourMap map;
  // The cast keeps the value modulo 256, so cell 37 gets 259 - 256 = 3. Neighbouring cells differ
  // by 7 and cells one row apart by 48, so a map applied with an offset would show up.
  for (std::size_t i = 0; i < map.size(); ++i) map[i] = static_cast<std::uint8_t>(i * 7);
  ApplyColourMap(screen, map);
  for (int cell = 0; cell < kScreenCells; ++cell) {
    ASSERT_EQ(screen.Cell(cell).attribute.value, map[static_cast<std::size_t>(cell)]);
  }
  EXPECT_EQ(screen.At(11, 9).character, 'E') << "characters unchanged";
  EXPECT_EQ(screen.Cursor(), ScreenPosition("2501").Cell()) << "cursor unchanged";
  ColourMap spaces;
  spaces.fill(0x20);
  EXPECT_EQ(InitialColourMap(), spaces);
}

TEST(ProtocolWindow, ShowWritesItsFieldsOverTheScreen) {
  TextScreen screen;
  screen.ClearScreen();
  // Dots in an attribute of their own fill all 2000 cells, so that even a space written by the
  // window can be told from a cell it left alone.
  screen.DisplayAt(ScreenPosition("0101"), std::string(2000, '.'), TextAttribute{0x21});
  ShowProtocolWindow(screen);
  const struct {
    int row;
    int column;
    const char* text;
    TextAttribute attribute;
  } fields[] = {
      {18, 30, "╔═══════════════════╗", kProtocolBox},
      {19, 30, "║ P R O T O C O L S ║", kProtocolBox},
      {20, 7, "Hit appropriate key.", kProtocolPrompt},
      {20, 30, "╠═══════════════════╣", kProtocolBox},
      {21, 7, "   Z,Y,P, or X", kProtocolPrompt},
      {21, 30, "║     ", kProtocolBox}, {21, 36, "Z", kProtocolKey}, {21, 37, "= ZMODEM     ║", kProtocolBox},
      {22, 30, "║     ", kProtocolBox}, {22, 36, "Y", kProtocolKey}, {22, 37, "= YMODEM-G   ║", kProtocolBox},
      {23, 30, "║     ", kProtocolBox}, {23, 36, "P", kProtocolKey}, {23, 37, "= PUMA(MPT)  ║", kProtocolBox},
      {24, 30, "║     ", kProtocolBox}, {24, 36, "Q", kProtocolKey}, {24, 37, "= QUIT       ║", kProtocolBox},
      {25, 30, "╚═══════════════════╝", kProtocolBox},
  };
  // Character and attribute are modelled side by side, starting from the dotted background, and
  // the fields are laid over both. Cells outside the fields thus have to keep their dot.
  std::string expected(2000, '.');
  std::vector<TextAttribute> attributes(2000, TextAttribute{0x21});
  for (const auto& f : fields) {
    const std::string text = Cp437(f.text);
    for (std::size_t i = 0; i < text.size(); ++i) {
      const auto cell = static_cast<std::size_t>((f.row - 1) * 80 + f.column - 1) + i;
      expected[cell] = text[i];
      attributes[cell] = f.attribute;
    }
  }
  for (int cell = 0; cell < kScreenCells; ++cell) {
    const auto i = static_cast<std::size_t>(cell);
    ASSERT_EQ(screen.Cell(cell), (ScreenCell{static_cast<std::uint8_t>(expected[i]), attributes[i]}))
        << "row " << cell / 80 + 1 << " column " << cell % 80 + 1;
  }
  // The cursor rests just right of the Q key in column 36 of row 24, although the bottom border is
  // one row lower.
  EXPECT_EQ(screen.Cursor(), ScreenPosition("2437").Cell());
}

TEST(ProtocolWindow, EraseBlanksColumnsOneToSixtyOfRows18To25) {
  TextScreen screen;
  screen.DisplayAt(ScreenPosition("0101"), std::string(2000, '.'), TextAttribute{0x21});
  ShowProtocolWindow(screen);
  EraseProtocolWindow(screen);
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      // The erased block is wider than the window, whose texts lie between columns 7 and 50. Rows
      // 1 to 17 and columns 61 to 80 keep the dots.
      const bool erased = row >= 18 && column <= 60;
      const ScreenCell expected =
          erased ? ScreenCell{' ', kProtocolPrompt} : ScreenCell{'.', TextAttribute{0x21}};
      EXPECT_EQ(screen.At(row, column), expected)
          << row << "," << column;
    }
  }
  EXPECT_EQ(screen.Cursor(), ScreenPosition("2561").Cell());
}

// A notice on a cleared screen: its first line blinks on row 4 from
// column 29, "HIT ANY KEY TO EXIT" stands on row 6 from column 30, and
// every other cell stays a light grey space.
TEST(Notices, Cells) {
  const struct {
    Notice notice;
    std::string_view first;
  } cases[] = {
      {Notice::kMissingFile, "MISSING FILE \"VORTELIN.SCR\""},
      {Notice::kMissingConfiguration, "MISSING CONFIGURATION"},
  };
  constexpr std::string_view kSecond = "HIT ANY KEY TO EXIT";
  for (const auto& c : cases) {
    TextScreen screen;
    screen.ClearScreen();
    // The lines are drawn here from their position, text and attribute, so the test covers the
    // data that NoticeLines returns.
    for (const NoticeLine& line : NoticeLines(c.notice)) {
      screen.DisplayAt(line.position, line.text, line.attribute);
    }
    for (int row = 1; row <= kScreenRows; ++row) {
      for (int column = 1; column <= kScreenColumns; ++column) {
        ScreenCell expected{' ', kLightGreyOnBlack};
        // The end of the range follows the text's length: "MISSING CONFIGURATION" has 21
        // characters and so takes columns 29 to 49.
        if (row == 4 && column >= 29 && column < 29 + static_cast<int>(c.first.size())) {
          expected = {static_cast<std::uint8_t>(c.first[static_cast<std::size_t>(column - 29)]), kBlinkingLightGrey};
        }
        if (row == 6 && column >= 30 && column < 30 + static_cast<int>(kSecond.size())) {
          expected = {static_cast<std::uint8_t>(kSecond[static_cast<std::size_t>(column - 30)]), kLightGreyOnBlack};
        }
        ASSERT_EQ(screen.At(row, column), expected) << c.first << " " << row << "," << column;
      }
    }
  }
}

}  // namespace
}  // namespace vortelin
