#pragma once
// The keyboard and the display on a Windows console: key events read from
// its input and mapped to the PC key stream, the TextScreen written into
// its buffer cell by cell, Ctrl+C and Ctrl+Break turned into interrupt
// requests.

#include <cstdint>
#include <deque>
#include <optional>

#include "platform/host/stand_in_keyboard.hh"
#include "platform/display.hh"
#include "types/text_screen.hh"

namespace vortelin {

// At most one exists at a time: it takes over the process's console
// control handling.
class WindowsConsole final : public StandInKeyboard, public Display {
 public:
  // Opens the console itself (CONIN$, CONOUT$), wherever the standard
  // handles lead, as a program that reads the BIOS keyboard and writes the
  // screen would. Throws std::runtime_error when there is no console.
  WindowsConsole();
  WindowsConsole(const WindowsConsole&) = delete;
  WindowsConsole& operator=(const WindowsConsole&) = delete;
  ~WindowsConsole();

  bool KeyWaiting() override;
  void AwaitKey() override;

  void Show(const TextScreen& screen) override;

  // Ends the use of the console: the screen left as last shown, the
  // cursor as it was found but below the screen, the modes restored.
  // `line_follows`: a line is written next, which must not cover the
  // screen's last row. Later calls do nothing.
  void Finish(bool line_follows = false);

 private:
  bool HasRealKey() const override { return !keys_.empty(); }
  std::uint8_t TakeRealKey() override;
  // The console's input is gone, or nothing can be shown on it.
  bool Lost() const override { return input_lost_ || output_failed_; }
  // Takes every event the input holds, without waiting.
  void ReadEvents();
  void TakeControlEvents();
  void InputLost();
  void ShowCursor(bool visible);

  // Windows handles, kept as what they are (void*) to keep windows.h out.
  void* input_ = nullptr;
  void* output_ = nullptr;
  void* wake_ = nullptr;
  unsigned long found_input_mode_ = 0;
  unsigned long found_output_mode_ = 0;
  unsigned long found_cursor_size_ = 25;
  bool found_cursor_visible_ = true;
  // The buffer cell where the screen's top left cell goes: the top left of
  // the console's window when the run began.
  short left_ = 0;
  short top_ = 0;
  std::optional<bool> cursor_visible_;  // unknown until set
  std::deque<std::uint8_t> keys_;
  bool input_lost_ = false;
  bool output_failed_ = false;
  bool finished_ = false;
};

}  // namespace vortelin
