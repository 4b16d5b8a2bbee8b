#pragma once
// Colour pictures: VORTELIN.SCR as a text a person can edit in any editor.
//
// A picture is UTF-8 text. Lines end at LF; a CR before the LF is dropped,
// and so is a byte-order mark at the very start.
//
//   # Lines that start with '#' (blanks before it allowed) are comments,
//   # anywhere in the picture.
//   # Blank lines are allowed before the grid and in the legend.
//   KKKKKKKKKKKKKKKK...   the grid: 25 lines of exactly 80 cell letters,
//   KBBBBBBYYYYBBBBB...   one letter per screen cell, row 1 first, nothing
//   ...                   between the letters and nothing after the 80th
//
//   K = light grey on black      the legend: one line per letter,
//   B = white on blue            LETTER = FOREGROUND on BACKGROUND [blink]
//   Y = yellow on blue blink     # an optional comment may end the line
//
// Cell letters: printable ASCII except space, '#' and '='; the Latin-1
// letters and signs U+00A1 to U+00FF except the soft hyphen U+00AD; and
// Latin Extended-A, U+0100 to U+017F. That makes 314, more than the 256
// attributes, so one picture can hold every attribute.
//
// Colours, in attribute order (words are case-insensitive, and blanks
// between them may be spaces or tabs): black, blue, green, cyan, red,
// magenta, brown, light grey, dark grey, light blue, light green, light
// cyan, light red, light magenta, yellow, white. "grey" may be written
// "gray", and "light" or "dark" may be joined to the colour ("lightgrey").
// A background is one of the first eight. "blink" sets the blink bit.
//
// Every letter in the grid needs a legend line, no letter may have two,
// and a legend line for a letter the grid does not use is allowed. The
// first fault found is reported with its line and column (columns count
// characters from 1); legend faults are found before letters that lack a
// legend line.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "screens/menu_screen.hh"

namespace vortelin {

struct PictureError {
  int line = 0;
  int column = 0;
  std::string message;
  bool operator==(const PictureError&) const = default;
};

std::variant<ColourMap, PictureError> ParseColourPicture(std::string_view text);

// A picture of `map`. `notes` (lines without their '#') come first as
// comments. Letters are chosen from the colours: the most frequent
// attributes get the initial of their background or foreground colour,
// upper case, or lower case when they blink.
std::string FormatColourPicture(const ColourMap& map, std::span<const std::string> notes = {});

// "yellow on blue", "white on red blink".
std::string DescribeAttribute(std::uint8_t attribute);

// The colour's name as the legend writes it, for 0-15.
std::string_view ColourName(int colour);

}  // namespace vortelin
