#pragma once
// The DOS machine's side of a test: its keystrokes, and what the text
// screen held as a program ended, as EXITDUMP.COM
// writes it (the 4000 bytes of the buffer, then the cursor's column and
// row, the exit status and the video mode); the same layout serves for a
// screen read from a running machine.

#include <array>
#include <cstdint>
#include <string>

namespace vortelin::testing {

// A keystroke as the BIOS keeps it: scan code in the high byte, character
// in the low one (0x1E61 is a, 0x4400 F10, 0x2E03 Ctrl+C, 0 Ctrl+Break).
using BiosKeystroke = std::uint16_t;

struct ExitDump {
  static constexpr int kRows = 25;
  static constexpr int kColumns = 80;
  static constexpr std::size_t kBufferSize = kRows * kColumns * 2;
  static constexpr std::size_t kFileSize = kBufferSize + 4;

  std::array<std::uint8_t, kBufferSize> buffer{};  // character, attribute, row by row
  int cursor_row = 0;     // from 0; 25 is one past the last row
  int cursor_column = 0;  // from 0
  int status = 0;         // AL of the AH=4Ch call: the ERRORLEVEL
  int video_mode = 0;

  // From the bytes of a dump file; throws for any other size.
  static ExitDump Parse(const std::string& bytes);

  // Rows and columns from 1.
  std::uint8_t Character(int row, int column) const { return buffer[Index(row, column)]; }
  std::uint8_t Attribute(int row, int column) const { return buffer[Index(row, column) + 1]; }
  // The row's characters, trailing spaces dropped.
  std::string Text(int row) const;
  // Every row's text, numbered, for failure messages.
  std::string Rows() const;

 private:
  static std::size_t Index(int row, int column) {
    return static_cast<std::size_t>(((row - 1) * kColumns + column - 1) * 2);
  }
};

}  // namespace vortelin::testing
