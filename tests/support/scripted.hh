#pragma once
// Stand-ins for the terminal in core tests: a keyboard that plays a fixed
// key stream, a display that keeps every frame, and an interrupt source.

#include <cstdint>
#include <deque>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "driver/run_sequence.hh"
#include "platform/display.hh"
#include "platform/interrupt.hh"
#include "platform/keyboard.hh"
#include "support/temp_dir.hh"

namespace vortelin::testing {

class TestInterrupts final : public InterruptSource {
 public:
  // Trips at the check point with this index (0 = the first of the run).
  std::optional<int> trip_at;
  bool pending = false;
  int check_points = 0;

  bool TakeRequest() override {
    const bool trip = pending || (trip_at && *trip_at == check_points);
    ++check_points;
    pending = false;
    return trip;
  }
};

// One keystroke's worth of the PC key stream, or Ctrl+C.
struct Key {
  static Key Char(std::uint8_t c) { return {{c}, false}; }
  static Key Scan(std::uint8_t scan_code) { return {{0, scan_code}, false}; }
  static Key Interrupt() { return {{13}, true}; }
  std::vector<std::uint8_t> chars;
  bool interrupt = false;
};

// Plays `keys` in order. Ctrl+C raises the request and leaves 13 in its
// place; once the keys run out it behaves like an ended input: the request
// is raised, so a run never waits for ever.
class ScriptedKeyboard final : public Keyboard {
 public:
  ScriptedKeyboard(TestInterrupts& interrupts, std::vector<Key> keys);
  // Every character as text: "Q", "DQ"; use the Key list form for others.
  ScriptedKeyboard(TestInterrupts& interrupts, std::string_view typed);

  bool KeyWaiting() override { return true; }
  void AwaitKey() override {}
  std::uint8_t ReadKey() override;

  int reads() const { return reads_; }
  bool ran_dry() const { return ran_dry_; }
  std::size_t left() const { return chars_.size(); }

 private:
  TestInterrupts& interrupts_;
  std::deque<std::pair<std::uint8_t, bool>> chars_;
  int reads_ = 0;
  bool ran_dry_ = false;
};

class RecordingDisplay final : public Display {
 public:
  void Show(const TextScreen& screen) override { frames.push_back(screen); }
  const TextScreen& Last() const { return frames.back(); }
  std::vector<TextScreen> frames;
};

// A whole run in `dir` with the given keys.
struct Outcome {
  RunResult result;
  TextScreen screen;  // the last frame shown
  int reads = 0;
  bool ran_dry = false;
  int check_points = 0;
};
Outcome RunWith(const TempDir& dir, std::vector<Key> keys, std::optional<int> trip_at = {});
Outcome RunWith(const TempDir& dir, std::string_view typed, std::optional<int> trip_at = {});

// Text of a screen row (code page 437 bytes), columns `from` to `to`.
std::string RowText(const TextScreen& screen, int row, int from = 1, int to = kScreenColumns);

}  // namespace vortelin::testing

namespace vortelin::testing {
// Readable UTF-8 text as code page 437 bytes.
std::string Cp437(std::string_view utf8);
}  // namespace vortelin::testing
