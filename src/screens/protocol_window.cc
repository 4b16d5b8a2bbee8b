/*
 * Draws and erases the protocol pop-up from one constant string and a table that cuts it into
 * pieces. ShowProtocolWindow walks the table in order, and each entry takes its length from the
 * front of what is left, so text and table must keep the same order. Erasing paints blanks and
 * does not bring back what was under the window.
 */
#include "screens/protocol_window.hh"

#include <array>
#include <string_view>

#include "types/cp437.hh"

namespace vortelin {
namespace {

// Colour attributes are declared as a foreground 0-7, a background and a
// highlight flag that adds 8 to the foreground.
constexpr TextAttribute Colouring(int foreground, int background, bool highlight) {
  return TextAttribute{static_cast<std::uint8_t>((background << 4) | foreground | (highlight ? 8 : 0))};
}
// Worked through: 4 << 4 is 0x40, and 6 with the highlight's 8 is 0x0E, giving 0x4E.
static_assert(Colouring(6, 4, true) == kProtocolBox);
static_assert(Colouring(6, 0, true) == kProtocolPrompt);
static_assert(Colouring(7, 4, true) == kProtocolKey);

// The texts of all fields back to back; each field takes the next `length`
// characters.
constexpr auto kWindowText = cp437::Encode<206>(
    "╔═══════════════════╗"
    "║ P R O T O C O L S ║"
    "Hit appropriate key."
    "╠═══════════════════╣"
    "   Z,Y,P, or X"
    "║     Z= ZMODEM     ║"
    "║     Y= YMODEM-G   ║"
    "║     P= PUMA(MPT)  ║"
    "║     Q= QUIT       ║"
    "╚═══════════════════╝"
    "ZYPQ");

struct WindowField {
  int row;
  int column;
  std::size_t length;
  TextAttribute attribute;
};

// The box fills columns 30 to 50. The last four entries recolour single letters: column 36 is the
// seventh cell of a box row, where Z, Y, P and Q already stand.
constexpr std::array<WindowField, 14> kWindowFields = {{
    {18, 30, 21, kProtocolBox},
    {19, 30, 21, kProtocolBox},
    {20, 7, 20, kProtocolPrompt},
    {20, 30, 21, kProtocolBox},
    {21, 7, 14, kProtocolPrompt},
    {21, 30, 21, kProtocolBox},
    {22, 30, 21, kProtocolBox},
    {23, 30, 21, kProtocolBox},
    {24, 30, 21, kProtocolBox},
    {25, 30, 21, kProtocolBox},
    {21, 36, 1, kProtocolKey},
    {22, 36, 1, kProtocolKey},
    {23, 36, 1, kProtocolKey},
    {24, 36, 1, kProtocolKey},
}};

constexpr std::size_t TotalLength() {
  std::size_t total = 0;
  for (const auto& field : kWindowFields) total += field.length;
  return total;
}
// Eight box rows of 21, prompts of 20 and 14, and four key letters make 206. Equal sums don't show
// that each length fits its own piece.
static_assert(TotalLength() == kWindowText.size());

constexpr int kEraseFirstRow = 18;
constexpr int kEraseLastRow = 25;
constexpr int kEraseLastColumn = 60;

}  // namespace

void ShowProtocolWindow(TextScreen& screen) {
  std::string_view text(kWindowText.data(), kWindowText.size());
  for (const auto& field : kWindowFields) {
    screen.DisplayAt(ScreenPosition(field.row, field.column), text.substr(0, field.length),
                     field.attribute);
    text.remove_prefix(field.length);
  }
}

void EraseProtocolWindow(TextScreen& screen) {
  constexpr auto kBlanks = [] {
    std::array<char, kEraseLastColumn> blanks{};
    blanks.fill(' ');
    return blanks;
  }();
  const std::string_view blanks(kBlanks.data(), kBlanks.size());
  for (int row = kEraseFirstRow; row <= kEraseLastRow; ++row) {
    // One cell and then 59 reach column 60. The menu image has only spaces in this area, so no
    // menu text is lost, but the colours change.
    screen.DisplayAt(ScreenPosition(row, 1), blanks.substr(0, 1), kProtocolPrompt);
    screen.DisplayAt(ScreenPosition(row, 2), blanks.substr(1), kProtocolPrompt);
  }
}

}  // namespace vortelin
