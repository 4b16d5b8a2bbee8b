/*
 * Runs the menu core in memory against a scripted key stream and gathers what a test can check.
 * Both RunWith forms build the interrupt source and a keyboard that shares it, then hand them to
 * Run, which adds a recording display and the folder's files and calls RunMenu. The keyboard
 * signals Ctrl+C only by setting the shared pending flag, so both must use the same
 * TestInterrupts.
 */
#include "support/scripted.hh"

#include "platform/host/host_file_system.hh"

namespace vortelin::testing {

ScriptedKeyboard::ScriptedKeyboard(TestInterrupts& interrupts, std::vector<Key> keys)
    : interrupts_(interrupts) {
  for (const Key& key : keys) {
    for (std::size_t i = 0; i < key.chars.size(); ++i) {
      // Only a key's first byte carries the interrupt, so one key raises it once; Scan(72) queues
      // 0 and then 72, both unflagged.
      chars_.emplace_back(key.chars[i], key.interrupt && i == 0);
    }
  }
}

ScriptedKeyboard::ScriptedKeyboard(TestInterrupts& interrupts, std::string_view typed)
    : interrupts_(interrupts) {
  for (const char c : typed) chars_.emplace_back(static_cast<std::uint8_t>(c), false);
}

std::uint8_t ScriptedKeyboard::ReadKey() {
  ++reads_;
  if (chars_.empty()) {
    // Reads past the end still count in reads_, and each one sets pending again after TakeRequest
    // has cleared it.
    ran_dry_ = true;
    interrupts_.pending = true;
    return 13;
  }
  const auto [c, interrupt] = chars_.front();
  chars_.pop_front();
  if (interrupt) interrupts_.pending = true;
  return c;
}

namespace {

Outcome Run(const TempDir& dir, TestInterrupts& interrupts, ScriptedKeyboard& keyboard) {
  RecordingDisplay display;
  Outcome outcome;
  HostFileSystem files(dir.directory());
  outcome.result = RunMenu({keyboard, display, interrupts, files});
  // Last() needs at least one frame; without any, the screen stays as Outcome made it.
  if (!display.frames.empty()) outcome.screen = display.Last();
  outcome.reads = keyboard.reads();
  outcome.ran_dry = keyboard.ran_dry();
  outcome.check_points = interrupts.check_points;
  return outcome;
}

}  // namespace

Outcome RunWith(const TempDir& dir, std::vector<Key> keys, std::optional<int> trip_at) {
  TestInterrupts interrupts;
  interrupts.trip_at = trip_at;
  ScriptedKeyboard keyboard(interrupts, std::move(keys));
  return Run(dir, interrupts, keyboard);
}

Outcome RunWith(const TempDir& dir, std::string_view typed, std::optional<int> trip_at) {
  TestInterrupts interrupts;
  interrupts.trip_at = trip_at;
  ScriptedKeyboard keyboard(interrupts, typed);
  return Run(dir, interrupts, keyboard);
}

std::string RowText(const TextScreen& screen, int row, int from, int to) {
  std::string text;
  // Both ends are included: 30 to 50 gives 21 characters, and from > to gives an empty string.
  for (int column = from; column <= to; ++column) {
    text.push_back(static_cast<char>(screen.At(row, column).character));
  }
  return text;
}

}  // namespace vortelin::testing

#include <stdexcept>

#include "types/cp437.hh"

namespace vortelin::testing {
std::string Cp437(std::string_view utf8) {
  std::string out;
  while (!utf8.empty()) {
    const auto decoded = cp437::DecodeUtf8(utf8);
    // A failed decode and a character outside the code page both end as nullopt here, so one check
    // covers both.
    const auto byte = decoded ? cp437::FromUnicode(decoded->code_point) : std::nullopt;
    if (!byte) throw std::invalid_argument("not code page 437 text");
    out.push_back(static_cast<char>(*byte));
    utf8.remove_prefix(decoded->length);
  }
  return out;
}
}  // namespace vortelin::testing
