#include "ideal_frame.hh"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "types/cp437.hh"

namespace vortelin::bench {
namespace {

constexpr std::array<int, 8> kAnsiOrder = {0, 4, 2, 6, 1, 5, 3, 7};

int ForegroundCode(TextAttribute a) {
  const int f = a.Foreground();
  return f < 8 ? 30 + kAnsiOrder[static_cast<std::size_t>(f)]
               : 90 + kAnsiOrder[static_cast<std::size_t>(f - 8)];
}
int BackgroundCode(TextAttribute a) {
  return 40 + kAnsiOrder[static_cast<std::size_t>(a.Background())];
}

std::size_t Digits(int n) { return n >= 10 ? 1 + Digits(n / 10) : 1; }

// What the terminal's SGR is known to be.
struct Rendition {
  std::optional<int> foreground;
  std::optional<int> background;
  bool blink = false;
};

std::size_t SgrBytes(const std::vector<int>& parameters) {
  if (parameters.empty()) return 0;
  std::size_t bytes = 3 + parameters.size() - 1;  // CSI ... m and the separators
  for (const int p : parameters) bytes += Digits(p);
  return bytes;
}

// The SGR that brings `state` to `to`, with only the parameters that change.
std::size_t SetAttribute(Rendition& state, TextAttribute to) {
  std::vector<int> parameters;
  if (state.blink != to.Blink()) parameters.push_back(to.Blink() ? 5 : 25);
  if (state.foreground != ForegroundCode(to)) parameters.push_back(ForegroundCode(to));
  if (state.background != BackgroundCode(to)) parameters.push_back(BackgroundCode(to));
  state = {ForegroundCode(to), BackgroundCode(to), to.Blink()};
  return SgrBytes(parameters);
}

std::size_t SetBackground(Rendition& state, int background) {
  if (state.background == background) return 0;
  state.background = background;
  return SgrBytes({background});
}

std::size_t GlyphBytes(const ScreenCell& cell) { return cp437::ToUtf8(cell.character).size(); }

bool ShowsBlank(const ScreenCell& cell) { return cell.character == 0 || cell.character == ' '; }

// The shortest of CUP, CUF along the row and CNL (plus CUF) to a later row,
// from (row, column) to the cell `to`.
std::size_t MoveBytes(int row, int column, bool wrap_pending, int to) {
  const ScreenPosition target = ScreenPosition::FromCell(to);
  const int r = target.Row();
  const int c = target.Column();
  const auto count = [](int n) -> std::size_t { return n == 1 ? 0 : Digits(n); };
  std::size_t best = 3;  // CSI H
  if (r != 1 || c != 1) best += Digits(r) + (c == 1 ? 0 : 1 + Digits(c));
  if (!wrap_pending && r == row && c > column) best = std::min(best, 3 + count(c - column));
  if (r > row) best = std::min(best, 3 + count(r - row) + (c > 1 ? 3 + count(c - 1) : 0));
  return best;
}

}  // namespace

IdealFrame ComputeIdealFrame(const TextScreen& screen) {
  IdealFrame ideal;

  Rendition state;
  ideal.paint_all = 3;  // CSI H
  for (int i = 0; i < kScreenCells; ++i) {
    const ScreenCell& cell = screen.Cell(i);
    ideal.paint_all += SetAttribute(state, cell.attribute) + GlyphBytes(cell);
  }

  std::array<int, 8> backgrounds{};
  for (int i = 0; i < kScreenCells; ++i) ++backgrounds[static_cast<std::size_t>(screen.Cell(i).attribute.Background())];
  const auto commonest = static_cast<int>(std::max_element(backgrounds.begin(), backgrounds.end()) -
                                          backgrounds.begin());
  const int erase_background = 40 + kAnsiOrder[static_cast<std::size_t>(commonest)];
  const auto erased = [&](const ScreenCell& cell) {
    return ShowsBlank(cell) && cell.attribute.Background() == commonest;
  };

  state = {};
  ideal.erase_first = SetBackground(state, erase_background) + 3 + 4;  // SGR, CSI H, CSI 2J
  int next = 0;  // the cell the next character lands in
  bool wrap_pending = false;
  for (int i = 0; i < kScreenCells; ++i) {
    const ScreenCell& cell = screen.Cell(i);
    if (erased(cell)) continue;
    if (next != i) {
      // The cells skipped all show the erased blank: print them as spaces,
      // or move over them, whichever is shorter.
      Rendition printed = state;
      const std::size_t print = SetBackground(printed, erase_background) +
                                static_cast<std::size_t>(i - next) +
                                SetAttribute(printed, cell.attribute);
      Rendition moved = state;
      const ScreenPosition from = ScreenPosition::FromCell(wrap_pending ? next - 1 : next);
      const std::size_t move = MoveBytes(from.Row(), from.Column(), wrap_pending, i) +
                               SetAttribute(moved, cell.attribute);
      ideal.erase_first += std::min(print, move);
      state = print < move ? printed : moved;
    } else {
      ideal.erase_first += SetAttribute(state, cell.attribute);
    }
    ideal.erase_first += GlyphBytes(cell);
    next = i + 1;
    wrap_pending = next % kScreenColumns == 0;
  }
  return ideal;
}

}  // namespace vortelin::bench
