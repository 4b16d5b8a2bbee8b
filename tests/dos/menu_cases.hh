#pragma once
// The cases that VORTELIN.COM runs on a DOS, in DOSBox or on FreeDOS, and
// what each must leave: the host's core run on the same keys and files
// gives the expected script, status and last screen.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "dos/exit_dump.hh"
#include "support/scripted.hh"
#include "support/temp_dir.hh"
#include "types/text_screen.hh"

namespace vortelin::testing {

// A letter as the BIOS stores it, with the scan code of its key.
BiosKeystroke Letter(char c);
std::vector<BiosKeystroke> Letters(std::string_view typed);

inline constexpr BiosKeystroke kEscape = 0x011B;
inline constexpr BiosKeystroke kF10 = 0x4400;
inline constexpr BiosKeystroke kDelete = 0x5300;
inline constexpr BiosKeystroke kPageDown = 0x5100;
inline constexpr BiosKeystroke kShiftF1 = 0x5400;
inline constexpr BiosKeystroke kShiftF2 = 0x5500;
inline constexpr BiosKeystroke kCtrlC = 0x2E03;
inline constexpr BiosKeystroke kCtrlBreak = 0x0000;

// The keystrokes as the core's key stream: a character, or 0 and the scan
// code; Ctrl+C an interrupt request. A stuffed Ctrl+Break's 0000h
// delivers nothing.
std::vector<Key> KeyStream(const std::vector<BiosKeystroke>& keys);

// A colour map in which the cells differ, blink and bright colours too.
std::string PatternColours();

inline constexpr std::string_view kOldScript = "ECHO OFF\r\nREM an earlier run's script, longer than any new one\r\n";

struct MenuCase {
  std::string name;
  std::vector<BiosKeystroke> keys;
  int status = 0;
  // VESK.BAT as the POSIX tests expect it; empty: as it was before.
  std::string script;
  bool colours = true;
  bool config = true;
  std::string folder{};  // a folder of this name in the case's folder, VESK.BAT's place included
};

// Every action and protocol, by letters.
std::vector<MenuCase> ActionCases();
// Keys without a character, the window cancelled, both notices.
std::vector<MenuCase> KeyCases();

// Writes the case's files into `folder`.
void WriteFiles(const std::filesystem::path& folder, const MenuCase& c);

std::string ReadFile(const std::filesystem::path& path);
// The names in `folder`, sorted, with a space between.
std::string Listing(const std::filesystem::path& folder);

// The dump's rows `first` to `last` against the expected screen's rows
// `offset` further down, cell by cell, at most ten differences told.
void ExpectScreen(const TextScreen& expected, const ExitDump& dump, int first = 1, int offset = 0,
                  int last = kScreenRows);

// The case run by the core on the host.
struct HostRun {
  explicit HostRun(const MenuCase& c, std::vector<Key> keys);
  explicit HostRun(const MenuCase& c) : HostRun(c, KeyStream(c.keys)) {}
  TempDir folder;
  Outcome outcome;
};

// The folder of the unpacked DOS release archive that make test-dist
// gives (VORTELIN_DOS_ARCHIVE), or null.
const char* UnpackedDosArchive();
// The VESK.BAT that the core writes for the keys `typed` with the
// VORTELIN.CFG and VORTELIN.SCR of `folder`.
std::string HostScript(const std::filesystem::path& folder, std::string_view typed);

// A run that ended as the host's run of `keys` ends, with `script` the
// VESK.BAT it left: the last screen moved up by a row, below it a row of
// light grey spaces with the cursor at its start, for the shell's prompt.
void ExpectEndAsOnTheHost(const MenuCase& c, const ExitDump& end, const std::string& script,
                          std::vector<Key> keys);
inline void ExpectEndAsOnTheHost(const MenuCase& c, const ExitDump& end, const std::string& script) {
  ExpectEndAsOnTheHost(c, end, script, KeyStream(c.keys));
}

// A run that could not write its script: the message on the last row but
// one, below the whole last screen, which has moved up by two rows.
void ExpectMessageBelowTheScreen(const MenuCase& c, const ExitDump& end, std::string_view reason);

}  // namespace vortelin::testing
