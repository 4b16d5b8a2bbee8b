#pragma once
// What vortelin makes of a configuration file, read through its own
// loading, and the warnings about what it does not read as meant.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/command_lines.hh"
#include "config/config_table.hh"
#include "platform/host/file.hh"
#include "script/text_line_file.hh"

namespace vortelin {

// One record the loading compares for a keyword.
struct ReadLine {
  LineRecord record;
  TextPlace place;
  std::optional<Keyword> keyword;  // the keyword whose line it counts as
};

struct ConfigReading {
  std::vector<ReadLine> lines;
  ConfigTable table;  // as vortelin loads it
  // A Ctrl-Z with bytes after it, and a 0 byte as the file's last byte
  // (line 0: none).
  TextPlace ctrl_z;
  TextPlace escape_at_end;
  // The errno value of a read that failed otherwise, or 0.
  int read_error = 0;
};

// Loads VORTELIN.CFG in `directory` as vortelin does, keeping every
// record. Returns 0, or the errno value of a failed open.
int ReadConfiguration(const Directory& directory, ConfigReading& reading);

// Each action, by the keys that choose it at the menu, and its script.
struct ActionScript {
  std::string_view keys;
  std::string_view name;
  std::string bytes;  // as VESK.BAT holds it
};
inline constexpr std::string_view kActionKeys[] = {"E",  "L",  "S",  "T",  "DZ", "DY",
                                                   "DP", "UZ", "UY", "UP", "Q"};
std::string_view ActionName(std::string_view keys);

// The lines of a script, without their CR LF.
std::vector<std::string> ScriptLines(std::string_view bytes);
// Text for people, in UTF-8: code page 437 characters, and the pictures of
// the control characters for 0 and the control bytes.
std::string Visible(std::string_view bytes);

struct Warning {
  TextPlace place;  // line 0: the file as a whole, as for a missing keyword
  std::string message;
};

// Every warning about `reading`, in the order of the file, a cause before
// what it causes, then those about the file as a whole; `scripts` are those
// of every action with this configuration.
std::vector<Warning> CheckConfiguration(const ConfigReading& reading,
                                        const std::vector<ActionScript>& scripts);

}  // namespace vortelin
