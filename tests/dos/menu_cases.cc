/*
 * Builds the menu cases, lays out their files, and compares what a DOS run left with what the core
 * leaves on the host. One MenuCase feeds both sides: its BIOS keystrokes go to DOS as they are,
 * KeyStream turns them into the core's keys for HostRun, and WriteFiles gives both the same files.
 * The two checks of a whole run look at status and cursor themselves and leave the cells to
 * ExpectScreen, with a row offset for how far the screen moved up when the program ended.
 */
#include "dos/menu_cases.hh"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "support/config_lines.hh"
#include "support/expected_scripts.hh"

namespace vortelin::testing {

// Scan codes run on from key to key within a letter row, so the place in the row added to the
// row's first code gives the key's. 'D' is looked up as 'd', third in the second row: 0x1E + 2 =
// 0x20, and the result is 0x2044, as the low byte keeps the case given. Anything but a letter
// throws.
BiosKeystroke Letter(char c) {
  constexpr std::string_view kRows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
  constexpr int kFirstScan[] = {0x10, 0x1E, 0x2C};
  const char lower = static_cast<char>(c | 0x20);
  for (int row = 0; row < 3; ++row) {
    const std::size_t at = kRows[row].find(lower);
    if (at != std::string_view::npos) {
      return static_cast<BiosKeystroke>((kFirstScan[row] + static_cast<int>(at)) << 8 | static_cast<std::uint8_t>(c));
    }
  }
  throw std::invalid_argument("not a letter");
}

std::vector<BiosKeystroke> Letters(std::string_view typed) {
  std::vector<BiosKeystroke> keys;
  for (const char c : typed) keys.push_back(Letter(c));
  return keys;
}

std::vector<Key> KeyStream(const std::vector<BiosKeystroke>& keys) {
  std::vector<Key> stream;
  for (const BiosKeystroke key : keys) {
    const auto character = static_cast<std::uint8_t>(key);
    const auto scan_code = static_cast<std::uint8_t>(key >> 8);
    // Must come before the test for character 0, which would turn 0000h into a key with scan code
    // 0. 4400h gets past it and becomes Scan(0x44).
    if (key == kCtrlBreak) continue;
    if (character == 3) {
      stream.push_back(Key::Interrupt());
    } else if (character == 0) {
      stream.push_back(Key::Scan(scan_code));
    } else {
      stream.push_back(Key::Char(character));
    }
  }
  return stream;
}

std::string PatternColours() {
  std::string bytes(2000, '\0');
  // 37 is odd, so 256 cells in a row all differ before the values repeat: 11, 48, 85 and so on.
  // The cell one row down differs by 80 * 37 % 256 = 144, so a screen compared at the wrong row
  // offset fails.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 37 + 11) % 256);
  return bytes;
}

std::vector<MenuCase> ActionCases() {
  std::vector<MenuCase> cases;
  for (const auto& [typed, script] : expected_scripts::kActions) cases.push_back({typed, Letters(typed), 0, script});
  return cases;
}

std::vector<MenuCase> KeyCases() {
  return {
      {"F10 downloads", {kF10, Letter('z')}, 0, Script({expected_scripts::kDownloadZmodem})},
      {"Delete is Special", {kDelete}, 0, Script({"special"})},
      {"Page Down quits", {kPageDown}, 0, Script({})},
      {"Shift+F1 tags", {kShiftF1}, 0, Script(expected_scripts::kTagLines)},
      {"Shift+F2 uploads", {kShiftF2, Letter('Y')}, 0, Script({expected_scripts::kUploadYmodem})},
      {"Escape cancels the window", {Letter('U'), kEscape, Letter('q')}, 0, Script({})},
      {"Page Down in the window cancels, then quits", {Letter('d'), kPageDown}, 0, Script({})},
      {"no colour file", {Letter('x')}, 0, std::string(kNoticeScript), false},
      {"no configuration", {kF10}, 0, std::string(kNoticeScript), true, false},
  };
}

void WriteFiles(const std::filesystem::path& folder, const MenuCase& c) {
  std::filesystem::create_directories(folder);
  const auto write = [&](const char* name, std::string_view bytes) {
    std::ofstream(folder / name, std::ios::binary) << bytes;
  };
  if (c.colours) write("VORTELIN.SCR", PatternColours());
  if (c.config) write("VORTELIN.CFG", StandardConfig());
  if (!c.folder.empty()) std::filesystem::create_directory(folder / c.folder);
  // A folder of that name already holds the place, so such a case has no old script.
  if (c.folder != "VESK.BAT") write("VESK.BAT", kOldScript);
}

// A file that cannot be opened reads as an empty string, so a missing script shows up as wrong
// content.
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::string Listing(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  // The directory iterator's order is unspecified; sorted, the listing can be compared with a
  // fixed string.
  std::sort(names.begin(), names.end());
  std::string listing;
  for (const auto& name : names) listing += (listing.empty() ? "" : " ") + name;
  return listing;
}

// Rows and columns count from 1, and `last` + `offset` must not pass the bottom row. Differences
// after the tenth are still counted, so the closing check tells the full number.
void ExpectScreen(const TextScreen& expected, const ExitDump& dump, int first, int offset, int last) {
  int wrong = 0;
  for (int row = first; row <= last; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      const ScreenCell& cell = expected.At(row + offset, column);
      const std::uint8_t character = dump.Character(row, column);
      const std::uint8_t attribute = dump.Attribute(row, column);
      if (character == cell.character && attribute == cell.attribute.value) continue;
      if (++wrong <= 10) {
        ADD_FAILURE() << "row " << row << ", column " << column << ": " << +character << " in " << std::hex
                      << +attribute << ", expected " << std::dec << +cell.character << " in " << std::hex
                      << +cell.attribute.value << std::dec << "\n  row: " << dump.Text(row);
      }
    }
  }
  EXPECT_EQ(wrong, 0);
}

HostRun::HostRun(const MenuCase& c, std::vector<Key> keys) {
  WriteFiles(folder.path(), c);
  outcome = RunWith(folder, std::move(keys));
}

const char* UnpackedDosArchive() { return std::getenv("VORTELIN_DOS_ARCHIVE"); }

// Runs on copies in a folder of its own, since the run writes VESK.BAT: in `folder` it would
// replace the script that DOS left there, which a caller wants to compare.
std::string HostScript(const std::filesystem::path& folder, std::string_view typed) {
  const TempDir host;
  for (const char* name : {"VORTELIN.CFG", "VORTELIN.SCR"}) host.Write(name, ReadFile(folder / name));
  RunWith(host, typed);
  return host.Read("VESK.BAT");
}

namespace {

// Row `row` of the dump holds light grey spaces only.
void ExpectBlankRow(const ExitDump& end, int row) {
  for (int column = 1; column <= kScreenColumns; ++column) {
    EXPECT_EQ(end.Character(row, column), ' ') << "row " << row << ", column " << column;
    EXPECT_EQ(end.Attribute(row, column), 0x07) << "row " << row << ", column " << column;
  }
}

}  // namespace

void ExpectEndAsOnTheHost(const MenuCase& c, const ExitDump& end, const std::string& script, std::vector<Key> keys) {
  EXPECT_EQ(end.status, c.status);
  EXPECT_EQ(script, c.script.empty() ? std::string(kOldScript) : c.script);

  const HostRun expected(c, std::move(keys));
  EXPECT_EQ(expected.outcome.result.exit_status, c.status);
  EXPECT_EQ(expected.folder.Read("VESK.BAT"), script);
  ExpectScreen(expected.outcome.screen, end, 1, 1, kScreenRows - 1);
  ExpectBlankRow(end, kScreenRows);
  // The cursor's row counts from 0 and the dump's rows from 1, so 24 here is the blank row 25.
  EXPECT_EQ(end.cursor_row, kScreenRows - 1);
  EXPECT_EQ(end.cursor_column, 0);
  EXPECT_EQ(end.video_mode, 3);
}

void ExpectMessageBelowTheScreen(const MenuCase& c, const ExitDump& end, std::string_view reason) {
  EXPECT_EQ(end.status, 1);
  // Supplies the screen only. Its folder is an ordinary one, without the full disk or undeletable
  // file of the DOS side, so its status and script may differ and are not compared. Dump rows 1 to
  // 23 match its rows 3 to 25.
  const HostRun expected(c);
  ExpectScreen(expected.outcome.screen, end, 1, 2, kScreenRows - 2);
  EXPECT_EQ(end.Text(24), "vortelin: cannot write VESK.BAT: " + std::string(reason));
  for (int column = 1; column <= kScreenColumns; ++column) EXPECT_EQ(end.Attribute(24, column), 0x07) << column;
  ExpectBlankRow(end, kScreenRows);
  EXPECT_EQ(end.cursor_row, 24);
  EXPECT_EQ(end.cursor_column, 0);
}

}  // namespace vortelin::testing
