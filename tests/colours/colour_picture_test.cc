#include "colours/colour_picture.hh"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "types/utf8.hh"

namespace vortelin {
namespace {

const std::string kRow(80, 'B');

// One comment line, then grid rows 1-25 on lines 2-26 (`rows` replaces
// some of them, by row number), a blank line, and the legend from line 28
// on.
std::string Picture(const std::map<int, std::string>& rows = {},
                    std::string legend = "B = yellow on blue\n") {
  std::string out = "# test picture\n";
  for (int row = 1; row <= 25; ++row) {
    const auto replaced = rows.find(row);
    out += (replaced == rows.end() ? kRow : replaced->second) + "\n";
  }
  return out + "\n" + legend;
}

// A comment line and `n` grid rows, nothing else.
std::string Rows(int n) {
  std::string out = "# rows\n";
  for (int i = 0; i < n; ++i) out += kRow + "\n";
  return out;
}

ColourMap Parsed(std::string_view text) {
  auto result = ParseColourPicture(text);
  if (const auto* error = std::get_if<PictureError>(&result)) {
    // ADD_FAILURE marks the test as failed and goes on, since the ASSERT macros do not work in a
    // function that returns a value; the caller then gets a default map.
    ADD_FAILURE() << error->line << ":" << error->column << ": " << error->message;
    return {};
  }
  return std::get<ColourMap>(result);
}

std::string Fault(std::string_view text) {
  const auto result = ParseColourPicture(text);
  const auto* error = std::get_if<PictureError>(&result);
  if (error == nullptr) return "<accepted>";
  return std::to_string(error->line) + ":" + std::to_string(error->column) + ": " + error->message;
}

// Every cell letter, in code point order.
std::vector<std::string> AllLetters() {
  std::vector<std::string> out;
  // From 0x21 to 0x7E there are 94 characters, 92 without '#' and '=', which start a comment and
  // end a legend letter. From 0xA1 to 0x17F there are 223, or 222 without the soft hyphen 0xAD.
  // Together they make the 314 checked later.
  for (char c = 0x21; c < 0x7F; ++c) {
    if (c != '#' && c != '=') out.emplace_back(1, c);
  }
  for (unsigned c = 0xA1; c <= 0x17F; ++c) {
    if (c == 0xAD) continue;
    // View points into the temporary that Encode returns, which lives until this statement ends,
    // so the string copies the bytes in time.
    out.emplace_back(utf8::Encode(c).View());
  }
  return out;
}

TEST(ColourPicture, EveryAttributeRoundTripsFromBytes) {
  // 7 shares no factor with 256, so any 256 cells in a row hold every attribute once, and the 2000
  // cells go through them more than seven times.
  ColourMap map;
  for (std::size_t cell = 0; cell < map.size(); ++cell)
    map[cell] = static_cast<std::uint8_t>(cell * 7 % 256);
  const std::string text = FormatColourPicture(map);
  EXPECT_EQ(Parsed(text), map);
  EXPECT_EQ(FormatColourPicture(Parsed(text)), text) << "the picture of a picture is the same text";
}

TEST(ColourPicture, EveryAttributeRoundTripsFromAPicture) {
  // A picture as a person might write it: other letters than the tool picks,
  // and every spelling of the colour names.
  const std::vector<std::string> letters = AllLetters();
  ASSERT_EQ(letters.size(), 314u);
  const auto letter = [&](int attribute) {
    // 5 is odd, so each attribute gets a different number modulo 256, and adding 40 gives indices
    // 40 to 295, inside the 314 letters. Attribute 255 gives 1278 % 256 = 254, index 294.
    return letters[static_cast<std::size_t>((attribute * 5 + 3) % 256 + 40)];
  };
  const std::map<int, std::string> spelling = {
      {7, "Light Gray"}, {8, "darkgray"}, {9, "LIGHTBLUE"}, {12, "light   red"}, {3, "Cyan"}};
  std::string text = "# every attribute\n\n";
  for (int cell = 0; cell < 2000; ++cell) {
    text += letter(cell * 13 % 256);
    if (cell % 80 == 79) text += "\r\n";
  }
  // All 256 attributes get a legend line, in falling order and straight after the grid with no
  // blank line between. Attribute 158, or 0x9E, splits into foreground 14, background 1 and the
  // blink bit: yellow on blue with BLINK.
  for (int a = 255; a >= 0; --a) {
    const int fg = a & 15, bg = (a >> 4) & 7;
    const auto name = [&](int c) {
      return spelling.contains(c) ? spelling.at(c) : std::string(ColourName(c));
    };
    text += "\t" + letter(a) + "=" + name(fg) + "\ton " + name(bg) + ((a & 0x80) ? " BLINK" : "") +
            "   # no. " + std::to_string(a) + "\r\n";
  }
  const ColourMap map = Parsed(text);
  for (std::size_t cell = 0; cell < map.size(); ++cell) {
    ASSERT_EQ(map[cell], cell * 13 % 256) << "cell " << cell;
  }
  EXPECT_EQ(Parsed(FormatColourPicture(map)), map);
}

TEST(ColourPicture, LettersNameTheColours) {
  ColourMap map;
  map.fill(0x17);
  map[0] = map[1] = map[2] = 0x1E;
  map[1999] = 0x9F;
  map[80] = 0x4F;
  const std::vector<std::string> notes = {"first note", "", "second"};
  // The letters expected are Y for yellow, B and R for the background, and b for white on blue
  // once B is in use. The legend follows the first appearance in the grid: cells 0, 3, 80 and
  // 1999.
  const std::string text = FormatColourPicture(map, notes);
  const std::string expected_start =
      "# first note\n#\n# second\nYYY" + std::string(77, 'B') + "\nR" + std::string(79, 'B') + "\n";
  EXPECT_EQ(text.substr(0, expected_start.size()), expected_start);
  const std::string expected_legend =
      "\n"
      "Y = yellow on blue                      # 0x1E\n"
      "B = light grey on blue                  # 0x17\n"
      "R = white on red                        # 0x4F\n"
      "b = white on blue blink                 # 0x9F\n";
  EXPECT_TRUE(text.ends_with(std::string(79, 'B') + "b\n" + expected_legend)) << text;
}

TEST(ColourPicture, AcceptsTheFreedomsItDocuments) {
  std::string text = "\xEF\xBB\xBF# comment before the grid\r\n\r\n   \n";
  for (int row = 1; row <= 25; ++row) {
    // The é takes two bytes but fills one cell, so 79 more letters complete the row.
    text += (row == 3 ? std::string("é") + std::string(79, 'k') : std::string(80, 'k')) + "\r\n";
    if (row == 10) text += "# a comment inside the grid\n";
  }
  text +=
      "  # the legend, after an indented comment\n"
      "\n"
      "  k   =   LIGHT GREY   on   Black\n"
      "é = yellow on brown blink# no blank before the comment\n"
      "z = red on green  # not used in the grid\n";
  const ColourMap map = Parsed(text);
  EXPECT_EQ(map[0], 0x07);
  // Yellow is 14, brown 6 shifted gives 0x60 and blink adds 0x80, which makes 0xEE; row 3 starts
  // at cell 2 * 80 = 160.
  EXPECT_EQ(map[160], 0xEE) << "row 3, column 1";
  EXPECT_EQ(map[161], 0x07);
  EXPECT_EQ(map[1999], 0x07);
}

TEST(ColourPicture, ColourNames) {
  const std::vector<std::pair<std::string, int>> names = {
      {"black", 0},       {"blue", 1},       {"green", 2},          {"cyan", 3},
      {"red", 4},         {"magenta", 5},    {"brown", 6},          {"light grey", 7},
      {"light gray", 7},  {"lightgrey", 7},  {"LightGray", 7},      {"dark grey", 8},
      {"dark gray", 8},   {"darkgrey", 8},   {"light blue", 9},     {"light green", 10},
      {"light cyan", 11}, {"light red", 12}, {"light magenta", 13}, {"lightmagenta", 13},
      {"yellow", 14},     {"White", 15},
  };
  for (const auto& [name, value] : names) {
    // Every cell is B and black adds no background bits, so cell 0 holds the bare colour number.
    const ColourMap map = Parsed(Picture({}, "B = " + name + " on black\n"));
    EXPECT_EQ(map[0], value) << name;
  }
  for (int c = 0; c < 8; ++c) {
    const ColourMap map =
        Parsed(Picture({}, "B = black on " + std::string(ColourName(c)) + " blink\n"));
    // The shift binds before the |: brown, 6, gives 0x80 | 0x60 = 0xE0.
    EXPECT_EQ(map[0], 0x80 | c << 4) << ColourName(c);
  }
  EXPECT_EQ(DescribeAttribute(0x4E), "yellow on red");
  EXPECT_EQ(DescribeAttribute(0xF8), "dark grey on light grey blink");
}

TEST(ColourPicture, RefusesFaultsWithTheirPlace) {
  // 39 letters, one other character and 40 more make a full row, so the character in column 40 is
  // its only fault. Behind two Ā and 37 B, é still counts as column 40, although it begins at byte
  // 42.
  const std::string b39(39, 'B'), b40(40, 'B');
  const struct {
    const char* what;
    std::string text;
    std::string fault;
  } cases[] = {
      {"short row", Picture({{5, std::string(79, 'B')}}),
       "6:80: grid row 5 has only 79 of its 80 cells"},
      {"long row", Picture({{5, std::string(81, 'B')}}), "6:81: grid row 5 has more than 80 cells"},
      {"trailing blank", Picture({{25, kRow + " "}}),
       "26:81: grid row 25 has a blank after its 80 cells"},
      {"space in a row", Picture({{3, "BBB BBBB"}}), "4:4: a space is not a cell letter"},
      {"tab in a row", Picture({{3, "BB\tB"}}), "4:3: a tab is not a cell letter"},
      {"= in a row", Picture({{3, b39 + "=" + b40}}), "4:40: '=' is not a cell letter"},
      {"box character", Picture({{1, "B─" + b39}}), "2:2: '─' (U+2500) is not a cell letter"},
      {"bad UTF-8", Picture({{2, "BBBBBB\xC3"}}), "3:7: invalid UTF-8"},
      {"letter without legend", Picture({{7, "BBBBBBBBBBBQ" + std::string(68, 'B')}}),
       "8:12: letter 'Q' has no legend line"},
      {"columns count characters",
       Picture({{1, "ĀĀ" + std::string(37, 'B') + "é" + b40}}, "B = red on blue\nĀ = red on red\n"),
       "2:40: letter 'é' (U+00E9) has no legend line"},
      {"blank row", Picture({{4, ""}}),
       "5:1: grid row 4 is empty; the grid needs 25 rows of 80 cells"},
      {"rows missing before the blank line", Rows(19) + "\nB = yellow on blue\n",
       "21:1: grid row 20 is empty; the grid needs 25 rows of 80 cells"},
      {"rows missing before the legend", Rows(19) + "B = yellow on blue\n",
       "21:1: legend line after only 19 grid rows; the grid needs 25"},
      {"no legend, short grid", "B\n", "1:2: grid row 1 has only 1 of its 80 cells"},
      {"ends inside the grid", Rows(10),
       "12:1: the picture ends after 10 grid rows; the grid needs 25"},
      {"unknown colour", Picture({}, "B = purple on blue\n"), "28:5: unknown colour 'purple'"},
      {"unknown light colour", Picture({}, "B = light purple on blue\n"),
       "28:5: unknown colour 'light purple'"},
      {"dark blue", Picture({}, "B = dark blue on blue\n"), "28:5: unknown colour 'dark blue'"},
      {"bright background", Picture({}, "B = white on yellow\n"),
       "28:14: 'yellow' cannot be a background; backgrounds are black, blue, green, cyan, red, "
       "magenta, brown and light grey"},
      {"no 'on'", Picture({}, "B = white blue\n"),
       "28:11: expected 'on' after the foreground colour, not 'blue'"},
      {"nothing after =", Picture({}, "B =\n"), "28:4: expected a foreground colour after '='"},
      {"no background", Picture({}, "B = white on  \n"),
       "28:13: expected a background colour after 'on'"},
      {"no 'on' at the end", Picture({}, "B = white # comment\n"),
       "28:10: expected 'on' and a background colour"},
      {"extra word", Picture({}, "B = white on blue bold\n"),
       "28:19: unexpected 'bold'; only 'blink' may follow the background"},
      {"word after blink", Picture({}, "B = white on blue blink now\n"),
       "28:25: unexpected 'now' after 'blink'"},
      {"duplicate letter", Picture({}, "B = white on blue\n\nB = red on blue\n"),
       "30:1: letter 'B' already has a legend line, line 28"},
      {"two letters", Picture({}, "BB = white on blue\n"),
       "28:2: expected '=' after the letter; a legend line names one letter"},
      {"no =", Picture({}, "B white on blue\n"), "28:3: expected '=' after the letter"},
      {"no letter", Picture({}, " = white on blue\n"), "28:2: expected a letter before '='"},
      {"legend letter not a cell letter", Picture({}, "B = white on blue\n─ = red on blue\n"),
       "29:1: '─' (U+2500) is not a cell letter"},
      {"a 26th grid row", Picture({}, kRow + "\nB = yellow on blue\n"),
       "28:1: a grid row after the 25th; the grid has 25 rows"},
      {"legend faults come first",
       Picture({{1, "Q" + std::string(79, 'B')}}, "B = purple on blue\n"),
       "28:5: unknown colour 'purple'"},
  };
  for (const auto& c : cases) EXPECT_EQ(Fault(c.text), c.fault) << c.what;
  // The unchanged picture must pass, or the refusals above could come from it instead of from the
  // change each case makes.
  EXPECT_EQ(Fault(Picture()), "<accepted>");
}

}  // namespace
}  // namespace vortelin
