/*
 * Cuts a dump file into the screen buffer and the four bytes after it, and turns the buffer's rows
 * back into text.
 */
#include "dos/exit_dump.hh"

#include <algorithm>
#include <stdexcept>

namespace vortelin::testing {

ExitDump ExitDump::Parse(const std::string& bytes) {
  if (bytes.size() != kFileSize) throw std::runtime_error("an exit dump of " + std::to_string(bytes.size()) + " bytes");
  ExitDump dump;
  std::copy_n(bytes.begin(), dump.buffer.size(), dump.buffer.begin());
  // A plain char may be signed: without the cast, status 150 could come out as -106.
  const auto trailer = [&](std::size_t i) { return static_cast<std::uint8_t>(bytes[kBufferSize + i]); };
  dump.cursor_column = trailer(0);
  dump.cursor_row = trailer(1);
  dump.status = trailer(2);
  dump.video_mode = trailer(3);
  return dump;
}

std::string ExitDump::Text(int row) const {
  std::string text;
  for (int column = 1; column <= kColumns; ++column) text += static_cast<char>(Character(row, column));
  // In a blank row the search gives npos, and npos + 1 is 0, so the whole text goes.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

std::string ExitDump::Rows() const {
  std::string rows;
  for (int row = 1; row <= kRows; ++row) rows += (row < 10 ? " " : "") + std::to_string(row) + "|" + Text(row) + "\n";
  return rows;
}

}  // namespace vortelin::testing
