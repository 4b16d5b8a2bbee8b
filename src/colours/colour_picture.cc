/*
 * Converts screen attribute maps to editable text pictures and back. Parsing walks the text line
 * by line: the count of finished grid rows decides whether a line belongs to the grid or to the
 * legend, and only after the last line are the stored letters looked up in the legend to give
 * attribute bytes. Formatting goes the other way: it counts the attributes, gives each one in use
 * its own letter, then writes notes, grid and legend in a form the parser accepts. Both directions
 * share the colour name table and the test for cell letters, so a change to either affects reading
 * and writing together.
 */
#include "colours/colour_picture.hh"

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <optional>
#include <vector>

#include "types/cp437.hh"
#include "types/utf8.hh"

namespace vortelin {
namespace {

// The error messages spell out 25 and 80 as text, so they have to change along with these
// constants.
constexpr int kGridRows = kScreenRows;
constexpr int kGridColumns = kScreenColumns;

// The index is the colour number in an attribute: LookUpColour returns it and ColourName reads by
// it, so the order is fixed. Names of two words hold exactly one space, which LookUpColour removes
// to get the joined form.
constexpr std::array<std::string_view, 16> kColourNames = {
    "black",     "blue",          "green",     "cyan",       "red",         "magenta",
    "brown",     "light grey",    "dark grey", "light blue", "light green", "light cyan",
    "light red", "light magenta", "yellow",    "white"};

// The letter a colour suggests when a picture is written; the bright forms
// share their base colour's letter where they have no name of their own.
constexpr std::string_view kColourInitials = "KBGCRMNLDBGCRMYW";

// '#' is barred because a row beginning with it would be skipped as a comment, and '=' because it
// separates the letter from its colours in the legend.
bool IsCellLetter(char32_t c) {
  if (c < 0x80) return c > 0x20 && c < 0x7F && c != '#' && c != '=';
  // Starting at 0xA1 leaves out the control codes from 0x80 and the no-break space 0xA0; the soft
  // hyphen 0xAD is often invisible in an editor.
  return (c >= 0xA1 && c <= 0x17F && c != 0xAD);
}

bool IsBlank(char32_t c) { return c == ' ' || c == '\t'; }

void AppendUtf8(std::string& out, char32_t c) { out += utf8::Encode(c).View(); }

// Names a character for an error message. Control codes appear as a code alone, visible ASCII in
// quotes, and anything from 0xA0 up as both, since look-alikes are hard to tell apart: 0xE9 gives
// 'é' (U+00E9).
std::string Quoted(char32_t c) {
  if (c == ' ') return "a space";
  if (c == '\t') return "a tab";
  char code[16];
  std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
  if (c < 0x20 || (c >= 0x7F && c < 0xA0)) return code;
  std::string out = "'";
  AppendUtf8(out, c);
  out += "'";
  if (c >= 0x80) out += std::string(" (") + code + ")";
  return out;
}

// Changes ASCII letters only. The bytes of a multi-byte UTF-8 character are all 0x80 or above, so
// they pass through intact.
std::string Lower(std::string_view word) {
  std::string out(word);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// Expects lower-case input and returns the index into kColourNames, or nothing for an unknown
// word. "lightgray" first becomes "lightgrey", which then equals "light grey" with its space
// removed, giving 7.
std::optional<int> LookUpColour(std::string_view lowered) {
  std::string name(lowered);
  // "gray" for "grey", and "light"/"dark" joined to the colour.
  if (const auto gray = name.find("gray"); gray != std::string::npos) name.replace(gray, 4, "grey");
  for (std::size_t i = 0; i < kColourNames.size(); ++i) {
    std::string joined(kColourNames[i]);
    joined.erase(std::remove(joined.begin(), joined.end(), ' '), joined.end());
    if (name == kColourNames[i] || name == joined) return static_cast<int>(i);
  }
  return std::nullopt;
}

// One character of a line, with its column.
struct Char {
  char32_t c;
  int column;
};

// Splits a line into characters; a malformed UTF-8 sequence yields the
// column at which it stands.
std::variant<std::vector<Char>, int> Characters(std::string_view line) {
  std::vector<Char> out;
  int column = 1;
  while (!line.empty()) {
    // Each pass removes the bytes of one whole character but adds one to the column, so columns
    // count characters and not bytes.
    const auto decoded = cp437::DecodeUtf8(line);
    if (!decoded) return column;
    out.push_back({decoded->code_point, column++});
    line.remove_prefix(decoded->length);
  }
  return out;
}

// The text keeps the case in which it was typed, so messages can quote it; comparisons use a
// lowered copy. The column is that of the first character.
struct Word {
  std::string text;
  int column;
};

// Good for one Run, which eats up text_ and fills the members as it goes. It holds only a view, so
// the caller's text must outlive the parser.
class Parser {
 public:
  explicit Parser(std::string_view text) : text_(text) {}

  std::variant<ColourMap, PictureError> Run() {
    // The mark goes before any line is split off; otherwise it would count as a character in
    // column 1 of the first line.
    if (text_.starts_with("\xEF\xBB\xBF")) text_.remove_prefix(3);
    int number = 0;
    while (!text_.empty()) {
      const std::size_t end = text_.find('\n');
      std::string_view line = text_.substr(0, end);
      // The LF is removed with its line, so a text that ends in LF does not produce an extra empty
      // line. Without a final LF, the rest of the text is the last line.
      text_.remove_prefix(end == std::string_view::npos ? text_.size() : end + 1);
      if (line.ends_with('\r')) line.remove_suffix(1);
      ++number;
      // Line returns false only by way of Fail, so error_ is always set here.
      if (!Line(number, line)) return *error_;
    }
    if (rows_ < kGridRows) {
      return PictureError{
          number + 1, 1,
          "the picture ends after " + std::to_string(rows_) + " grid rows; the grid needs 25"};
    }
    ColourMap map{};
    // Letters are resolved only now, because the legend follows the grid. Cells are visited in
    // screen order, so the first letter without a legend line is reported where it first occurs.
    // Cell 85, for example, is in row index 1 at column 85 % 80 + 1 = 6.
    for (std::size_t cell = 0; cell < cells_.size(); ++cell) {
      const auto entry = legend_.find(cells_[cell]);
      const int row = static_cast<int>(cell) / kGridColumns;
      if (entry == legend_.end()) {
        return PictureError{row_lines_[static_cast<std::size_t>(row)],
                            static_cast<int>(cell) % kGridColumns + 1,
                            "letter " + Quoted(cells_[cell]) + " has no legend line"};
      }
      map[cell] = entry->second.attribute;
    }
    return map;
  }

 private:
  // The line number is kept so that a second legend line for the same letter can point to the
  // first.
  struct LegendEntry {
    std::uint8_t attribute;
    int line;
  };

  // Returns false so that a caller can record the fault and leave in one statement. Run stops at
  // the first false, so a later fault never replaces it.
  bool Fail(int line, int column, std::string message) {
    error_ = PictureError{line, column, std::move(message)};
    return false;
  }

  bool Line(int number, std::string_view line) {
    // Comments are recognised before the UTF-8 check, so a comment may hold malformed bytes. For a
    // line of blanks find_first_not_of gives npos, which min turns into the line's length, since
    // substr throws on a position past the end.
    if (line.substr(std::min(line.find_first_not_of(" \t"), line.size())).starts_with('#')) {
      return true;
    }
    const auto split = Characters(line);
    if (const int* bad = std::get_if<int>(&split)) return Fail(number, *bad, "invalid UTF-8");
    const auto& chars = std::get<std::vector<Char>>(split);
    const bool blank =
        std::all_of(chars.begin(), chars.end(), [](Char ch) { return IsBlank(ch.c); });
    // rows_ is the parser's whole state: below 25 a line is taken as part of the grid, from 25 on
    // as part of the legend. Blank lines pass before the first row and after the last, but not
    // between rows.
    if (rows_ < kGridRows) {
      if (blank) {
        if (rows_ == 0) return true;
        return Fail(number, 1,
                    "grid row " + std::to_string(rows_ + 1) +
                        " is empty; the grid needs 25 rows of 80 cells");
      }
      // Checked before GridRow, so that a grid with missing rows is reported as such and not as a
      // bad letter or a short row in the legend line.
      if (LooksLikeLegend(chars)) {
        return Fail(
            number, 1,
            "legend line after only " + std::to_string(rows_) + " grid rows; the grid needs 25");
      }
      return GridRow(number, chars);
    }
    if (blank) return true;
    return LegendLine(number, chars);
  }

  // True when '=' is the first thing after one character, with or without blanks around it: "K =
  // red" and "K=red" both match. No valid grid row can match, as '=' is not a cell letter. The
  // index may step past the end of the line, so each access is preceded by a bounds check.
  static bool LooksLikeLegend(const std::vector<Char>& chars) {
    std::size_t i = 0;
    while (i < chars.size() && IsBlank(chars[i].c)) ++i;
    ++i;  // the letter
    while (i < chars.size() && IsBlank(chars[i].c)) ++i;
    return i < chars.size() && chars[i].c == '=';
  }

  bool GridRow(int number, const std::vector<Char>& chars) {
    const std::string row = "grid row " + std::to_string(rows_ + 1);
    for (const Char& ch : chars) {
      // Must come before the store below, which would otherwise write into the next row or, in the
      // last row, past the end of cells_.
      if (ch.column > kGridColumns) {
        return Fail(number, ch.column,
                    IsBlank(ch.c) ? row + " has a blank after its 80 cells"
                                  : row + " has more than 80 cells");
      }
      if (!IsCellLetter(ch.c))
        return Fail(number, ch.column, Quoted(ch.c) + " is not a cell letter");
      cells_[static_cast<std::size_t>(rows_ * kGridColumns + ch.column - 1)] = ch.c;
    }
    if (chars.size() < static_cast<std::size_t>(kGridColumns)) {
      return Fail(number, static_cast<int>(chars.size()) + 1,
                  row + " has only " + std::to_string(chars.size()) + " of its 80 cells");
    }
    // rows_ advances only once all 80 cells are stored; the postfix form uses the old value as the
    // zero-based row index.
    row_lines_[static_cast<std::size_t>(rows_++)] = number;
    return true;
  }

  bool LegendLine(int number, const std::vector<Char>& chars) {
    // Catches a surplus grid row, which would otherwise get a puzzling message about a missing
    // '='. A single character is not enough to tell and goes on to the checks below.
    const bool grid_like =
        chars.size() > 1 && std::none_of(chars.begin(), chars.end(),
                                         [](Char ch) { return IsBlank(ch.c) || ch.c == '='; });
    if (grid_like) return Fail(number, 1, "a grid row after the 25th; the grid has 25 rows");
    std::size_t i = 0;
    while (IsBlank(chars[i].c)) ++i;  // the line is not blank
    const Char letter = chars[i++];
    if (letter.c == '=') return Fail(number, letter.column, "expected a letter before '='");
    if (!IsCellLetter(letter.c)) {
      return Fail(number, letter.column, Quoted(letter.c) + " is not a cell letter");
    }
    if (i < chars.size() && !IsBlank(chars[i].c) && chars[i].c != '=') {
      return Fail(number, chars[i].column,
                  "expected '=' after the letter; a legend line names one letter");
    }
    while (i < chars.size() && IsBlank(chars[i].c)) ++i;
    // Covers both a line that ends after the letter, reported one past its last character, and a
    // wrong character after blanks, reported where it stands.
    if (i == chars.size() || chars[i].c != '=') {
      const int column = i < chars.size() ? chars[i].column : static_cast<int>(chars.size()) + 1;
      return Fail(number, column, "expected '=' after the letter");
    }
    // One past the last character that counted, where a missing word is reported. In "K = red" it
    // ends up as 8; trailing blanks and comments do not move it.
    int end_column = chars[i++].column + 1;

    // The words after '=', up to a comment.
    std::vector<Word> words;
    while (i < chars.size() && chars[i].c != '#') {
      if (IsBlank(chars[i].c)) {
        ++i;
        continue;
      }
      Word word{"", chars[i].column};
      // A '#' ends a word even without a blank before it, so "blue#note" yields "blue".
      for (; i < chars.size() && !IsBlank(chars[i].c) && chars[i].c != '#'; ++i) {
        AppendUtf8(word.text, chars[i].c);
        end_column = chars[i].column + 1;
      }
      words.push_back(std::move(word));
    }

    std::size_t w = 0;
    // Reads one colour of one or two words at w. On success w moves past it; on failure the error
    // is already recorded and the caller only has to return false.
    const auto colour = [&](std::string_view what) -> std::optional<int> {
      if (w == words.size()) {
        Fail(number, end_column, "expected " + std::string(what));
        return std::nullopt;
      }
      const Word& first = words[w];
      const std::string lowered = Lower(first.text);
      // A lone "light" or "dark" is joined to the next word, so "light" and "blue" are looked up
      // as "lightblue". As the last word on the line it falls through and is reported as an
      // unknown colour by itself.
      if ((lowered == "light" || lowered == "dark") && w + 1 < words.size()) {
        if (const auto c = LookUpColour(lowered + Lower(words[w + 1].text))) {
          w += 2;
          return c;
        }
        Fail(number, first.column, "unknown colour '" + first.text + " " + words[w + 1].text + "'");
        return std::nullopt;
      }
      if (const auto c = LookUpColour(lowered)) {
        ++w;
        return c;
      }
      Fail(number, first.column, "unknown colour '" + first.text + "'");
      return std::nullopt;
    };

    const auto foreground = colour("a foreground colour after '='");
    if (!foreground) return false;
    if (w == words.size()) return Fail(number, end_column, "expected 'on' and a background colour");
    if (Lower(words[w].text) != "on") {
      return Fail(number, words[w].column,
                  "expected 'on' after the foreground colour, not '" + words[w].text + "'");
    }
    ++w;
    // Taken before the call, because colour() moves w past the word that a bad background must be
    // reported at.
    const int background_column = w < words.size() ? words[w].column : end_column;
    const auto background = colour("a background colour after 'on'");
    if (!background) return false;
    // The background has three bits, 4 to 6. A value above 7 would spill into bit 7, which is
    // blink.
    if (*background > 7) {
      // A char first: GCC 12 warns of an overlap that cannot happen in a
      // one-letter string before a temporary one (-Wrestrict).
      return Fail(number, background_column,
                  '\'' + std::string(kColourNames[static_cast<std::size_t>(*background)]) +
                      "' cannot be a background; backgrounds are black, blue, green, cyan, "
                      "red, magenta, brown and light grey");
    }
    bool blink = false;
    if (w < words.size() && Lower(words[w].text) == "blink") {
      blink = true;
      ++w;
    }
    if (w < words.size()) {
      return Fail(number, words[w].column,
                  "unexpected '" + words[w].text + "'" +
                      (blink ? " after 'blink'" : "; only 'blink' may follow the background"));
    }

    // Tested last, so a repeated letter is reported only when the rest of its line is sound.
    if (const auto earlier = legend_.find(letter.c); earlier != legend_.end()) {
      return Fail(number, letter.column,
                  "letter " + Quoted(letter.c) + " already has a legend line, line " +
                      std::to_string(earlier->second.line));
    }
    // Foreground in bits 0 to 3, background in bits 4 to 6, blink in bit 7. Yellow on blue blink
    // is 14 | 1 << 4 | 0x80 = 0x9E.
    legend_[letter.c] = {
        static_cast<std::uint8_t>(*foreground | *background << 4 | (blink ? 0x80 : 0)), number};
    return true;
  }

  std::string_view text_;
  int rows_ = 0;
  // The text line of each grid row, needed because comments between rows make the two numberings
  // differ.
  std::array<int, kGridRows> row_lines_{};
  std::array<char32_t, kScreenCells> cells_{};
  std::map<char32_t, LegendEntry> legend_;
  std::optional<PictureError> error_;
};

// Letters offered once the mnemonic ones are taken, best first.
std::vector<char32_t> SpareLetters() {
  std::vector<char32_t> out;
  for (char32_t c = 'A'; c <= 'Z'; ++c) out.push_back(c);
  for (char32_t c = 'a'; c <= 'z'; ++c) out.push_back(c);
  for (char32_t c = '0'; c <= '9'; ++c) out.push_back(c);
  for (char32_t c = 0x21; c < 0x7F; ++c) {
    const bool alphanumeric =
        (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    if (!alphanumeric && IsCellLetter(c)) out.push_back(c);
  }
  // With the 92 ASCII letters above, these 222 bring the list to 314. FormatColourPicture counts
  // on having more than 256.
  for (char32_t c = 0xA1; c <= 0x17F; ++c) {
    if (IsCellLetter(c)) out.push_back(c);
  }
  return out;
}

char32_t InCase(char c, bool lower) { return static_cast<char32_t>(lower ? c - 'A' + 'a' : c); }

}  // namespace

std::variant<ColourMap, PictureError> ParseColourPicture(std::string_view text) {
  return Parser(text).Run();
}

// The mask keeps the index inside the table for any int: 16 gives black, as 0 does.
std::string_view ColourName(int colour) {
  return kColourNames[static_cast<std::size_t>(colour & 0x0F)];
}

std::string DescribeAttribute(std::uint8_t attribute) {
  const TextAttribute a{attribute};
  std::string out(ColourName(a.Foreground()));
  out += " on ";
  out += ColourName(a.Background());
  if (a.Blink()) out += " blink";
  return out;
}

std::string FormatColourPicture(const ColourMap& map, std::span<const std::string> notes) {
  std::array<int, 256> count{};
  std::array<std::size_t, 256> first{};
  // Runs backwards so that the last write to first[] is the lowest cell holding that attribute.
  // Entries with a count of zero keep a meaningless 0 in first[].
  for (std::size_t cell = map.size(); cell-- > 0;) {
    ++count[map[cell]];
    first[map[cell]] = cell;
  }
  std::vector<std::uint8_t> used;
  for (int a = 0; a < 256; ++a) {
    if (count[static_cast<std::size_t>(a)] > 0) used.push_back(static_cast<std::uint8_t>(a));
  }

  // The most frequent attributes choose first, so the colours that fill the
  // screen get the letters that name them.
  std::vector<std::uint8_t> by_frequency = used;
  // Two attributes never share a first cell, so ties in the count are always settled and the same
  // map always gives the same letters.
  std::sort(by_frequency.begin(), by_frequency.end(), [&](std::uint8_t x, std::uint8_t y) {
    if (count[x] != count[y]) return count[x] > count[y];
    return first[x] < first[y];
  });
  std::array<char32_t, 256> letter{};
  std::vector<char32_t> taken;
  const auto free = [&](char32_t c) {
    return std::find(taken.begin(), taken.end(), c) == taken.end();
  };
  const std::vector<char32_t> spare = SpareLetters();
  for (const std::uint8_t a : by_frequency) {
    const TextAttribute attribute{a};
    const char background = kColourInitials[static_cast<std::size_t>(attribute.Background())];
    const char foreground = kColourInitials[static_cast<std::size_t>(attribute.Foreground())];
    const bool lower = attribute.Blink();
    // Yellow on blue asks for B, Y, y, b in turn; with blink it asks for b, y, Y, B.
    const char32_t wishes[] = {InCase(background, lower), InCase(foreground, lower),
                               InCase(foreground, !lower), InCase(background, !lower)};
    char32_t chosen = 0;
    for (const char32_t c : wishes) {
      if (free(c)) {
        chosen = c;
        break;
      }
    }
    // Zero means that no wish was free. At most 255 letters are taken at this point and the spare
    // list has 314, so the search ends inside the list.
    for (std::size_t i = 0; chosen == 0; ++i) {
      if (free(spare[i])) chosen = spare[i];
    }
    letter[a] = chosen;
    taken.push_back(chosen);
  }

  std::string out;
  for (const std::string& note : notes) out += note.empty() ? "#\n" : "# " + note + "\n";
  for (std::size_t cell = 0; cell < map.size(); ++cell) {
    AppendUtf8(out, letter[map[cell]]);
    if (cell % kGridColumns == kGridColumns - 1) out += '\n';
  }
  out += '\n';

  // The legend in the order in which its letters first appear.
  std::sort(used.begin(), used.end(),
            [&](std::uint8_t x, std::uint8_t y) { return first[x] < first[y]; });
  for (const std::uint8_t a : used) {
    const std::string description = DescribeAttribute(a);
    AppendUtf8(out, letter[a]);
    // The spacing after this aligns the value comments and always leaves at least two blanks
    // before them.
    out += " = " + description;
    // The letter is one column however many bytes it takes.
    out.append(std::max<std::size_t>(2, 36 - description.size()), ' ');
    // The text is six characters and a terminator, as in "# 0x1E". Its '#' makes it a comment, so
    // the parser ignores it and editing the value changes nothing.
    char value[8];
    std::snprintf(value, sizeof value, "# 0x%02X", a);
    out += std::string(value) + "\n";
  }
  return out;
}

}  // namespace vortelin
