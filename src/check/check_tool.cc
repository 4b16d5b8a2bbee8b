/*
 * Checks one configuration file from the command line. RunCheckTool sorts the arguments into a
 * file name and optional keys and hands them to Check, which copies the file into a rehearsal,
 * reads it there and plays every action to get its script. The warnings come from the reading and
 * the scripts together and go to `err` first. Then `out` gets either the script for the given keys
 * or the table and all scripts. A failure ends in a message on `err` and kCheckFailed, and so does
 * a std::exception that leaves Check.
 */
#include "check/check_tool.hh"

#include <cstring>
#include <exception>
#include <optional>
#include <vector>

#include "check/config_check.hh"
#include "check/menu_rehearsal.hh"
#include "config/config_loader.hh"
#include "platform/host/copyright.hh"
#include "platform/host/tool_files.hh"

namespace vortelin {
namespace {

constexpr std::string_view kProgram = "vortelin-check";

constexpr std::string_view kUsage =
    "usage: vortelin-check [FILE]\n"
    "       vortelin-check --script KEYS [FILE]\n";

// Printed straight after kUsage, hence the empty line at its start. The widths named here are
// plain text while PrintTable takes them from UsedWidth, so a change to one needs the same change
// to the other.
constexpr std::string_view kHelp =
    "\n"
    "Reads a configuration file, VORTELIN.CFG in the current directory by default,\n"
    "through vortelin's own code, and shows what vortelin makes of it: each keyword\n"
    "with the line it comes from and the part of its value that is used, then the\n"
    "script of every action as VESK.BAT would hold it. Warnings about what is not\n"
    "read as it was likely meant go to standard error, one a line, as\n"
    "  FILE:LINE:COLUMN: warning: MESSAGE\n"
    "with columns counted as vortelin counts them (a tab up to the next tab stop);\n"
    "a keyword with no line is reported as FILE: warning: MESSAGE.\n"
    "\n"
    "  --script KEYS  writes to standard output, byte for byte, the VESK.BAT that\n"
    "                 vortelin writes after these keys, typed one character a key\n"
    "                 (for example uz: Upload Files, ZMODEM)\n"
    "  --help         shows this text\n"
    "  --version      shows the version\n"
    "\n"
    "The configuration: a keyword in columns 1-4 in upper case (COMM, PORT, ZMOD,\n"
    "DOWN, UPLO, EDIT, LIST, SPEC), free text in columns 5-28, the value from\n"
    "exactly column 29, of which COMM and DOWN use 27 characters, UPLO 24, EDIT,\n"
    "LIST and SPEC 8, ZMOD 3 and PORT 1. The last line of a keyword counts.\n"
    "\n"
    "Exit status: 0 nothing to warn about, 1 warnings, 2 the file cannot be read,\n"
    "a usage error, or keys after which vortelin writes no script.\n";

constexpr std::string_view kDefaultFile = "VORTELIN.CFG";

// Returns the exit status, so that a caller can report and leave in one return statement.
int Failed(std::ostream& err, const std::string& message) {
  err << kProgram << ": " << message << "\n";
  return kCheckFailed;
}

// For mistakes in the arguments, where the usage text helps; Failed is for a check that could not
// be carried out.
int UsageError(std::ostream& err, const std::string& message) {
  err << kProgram << ": " << message << "\n" << kUsage << "Try 'vortelin-check --help'.\n";
  return kCheckFailed;
}

// The name under which vortelin finds its configuration in `base`: as
// written, else in lower case, as the file layer looks it up.
std::string FoundName(const Directory& base) {
  const std::string exact(kDefaultFile);
  if (NameExists(base, exact)) return exact;
  const std::string lower = "vortelin.cfg";
  // With neither file there the upper-case name is given, so that is the one a message about the
  // file shows.
  return NameExists(base, lower) ? lower : exact;
}

// Aligns to the right: "12" at width 6 gets four spaces before it. Text that is already as wide or
// wider stays whole.
std::string Padded(std::string text, std::size_t width) {
  if (text.size() < width) text.insert(0, width - text.size(), ' ');
  return text;
}

// Prints one row a keyword, also for a keyword with no line. The index into kKeywordNames is cast
// to Keyword, so the names must stand in the order of the enumeration.
void PrintTable(std::ostream& out, const std::string& name, const ConfigReading& reading) {
  const auto row = [&](std::string_view keyword, const std::string& line, const std::string& width,
                       const std::string& value) {
    // A keyword may have 7 characters at most, as the heading "keyword" has; a longer one would
    // make the unsigned subtraction wrap to a huge count.
    out << "  " << keyword << std::string(7 - keyword.size(), ' ') << "  " << Padded(line, 6)
        << "  " << Padded(width, 5) << "  " << value << "\n";
  };
  out << name << " as vortelin reads it:\n\n";
  row("keyword", "line", "width", "value");
  for (std::size_t k = 0; k < kKeywordNames.size(); ++k) {
    const auto keyword = static_cast<Keyword>(k);
    const ReadLine* last = nullptr;
    for (const ReadLine& line : reading.lines) {
      // Goes on to the end instead of stopping at the first match, because the last line of a
      // keyword is the one that counts.
      if (line.keyword == keyword) last = &line;
    }
    std::string line = "-";
    std::string value = "no line: blank";
    if (last != nullptr) {
      // A place in column 1 shows as the line number alone, such as 12; one in column 81 shows as
      // 12:81.
      line = std::to_string(last->place.line);
      // Chars before the temporary strings: GCC 12 warns of an overlap that
      // cannot happen there (-Wrestrict).
      if (last->place.column > 1) line += ':' + std::to_string(last->place.column);
      // Held in a variable of its own because `used` is a view of its text and must not outlive
      // it.
      const ConfigValue whole = reading.table.Value(keyword);
      const std::string_view used = whole.View().substr(0, UsedWidth(keyword));
      // Drops the trailing spaces. For a value of nothing but spaces find_last_not_of gives npos,
      // and npos + 1 is 0, so an empty pair of quotes is shown.
      value = '"' + Visible(used.substr(0, used.find_last_not_of(' ') + 1)) + '"';
    }
    row(kKeywordNames[k], line, std::to_string(UsedWidth(keyword)), value);
  }
}

void PrintScripts(std::ostream& out, const std::vector<ActionScript>& scripts) {
  out << "\nThe scripts, as VESK.BAT would hold them, each line ending in CR LF:\n";
  for (const ActionScript& script : scripts) {
    std::string keys;
    // Puts a space between the keys: "uz" becomes "u z".
    for (const char key : script.keys) keys += std::string(keys.empty() ? "" : " ") + key;
    // Fills the keys up to 5 columns, which is room for three keys with their spaces. An action of
    // four would need 7, and the subtraction would wrap.
    out << "\n" << keys << std::string(5 - keys.size(), ' ') << script.name << "\n";
    const std::vector<std::string> lines = ScriptLines(script.bytes);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      out << Padded(std::to_string(i + 1), 6) << "  " << Visible(lines[i]) << "\n";
    }
  }
}

// `name` is the file that is opened and `shown_name` what the messages call it. They differ when
// no file was named and the default was found in lower case.
int Check(const std::string& name, const std::string& shown_name, const std::optional<std::string>& keys,
          std::ostream& out, std::ostream& err, const Directory& base) {
  MenuRehearsal rehearsal;
  // The result is 0 or an error number that strerror can put into words. All later steps work on
  // the copy.
  if (const int error = rehearsal.CopyConfiguration(base, name); error != 0) {
    return Failed(err, "cannot read " + shown_name + ": " + std::strerror(error));
  }
  ConfigReading reading;
  int error = ReadConfiguration(rehearsal.directory(), reading);
  // A failure can come back as the result or be noted in the reading; the noted one counts only
  // when the result is 0.
  if (error == 0) error = reading.read_error;
  if (error != 0) return Failed(err, "cannot read " + shown_name + ": " + std::strerror(error));

  std::vector<ActionScript> scripts;
  // All actions are played even when only the script for `keys` is wanted, because the warnings
  // depend on every script.
  for (const std::string_view action : kActionKeys) {
    const std::optional<std::string> bytes = rehearsal.Play(action);
    if (!bytes) return Failed(err, "vortelin wrote no script for " + std::string(action));
    scripts.push_back({action, ActionName(action), *bytes});
  }
  const std::vector<Warning> warnings = CheckConfiguration(reading, scripts);
  for (const Warning& warning : warnings) {
    err << shown_name;
    if (warning.place.line != 0) err << ":" << warning.place.line << ":" << warning.place.column;
    err << ": warning: " << warning.message << "\n";
  }
  // Brings the warnings out before anything is written to `out`, which keeps this order when both
  // streams go to one terminal.
  err.flush();

  if (keys) {
    const std::optional<std::string> script = rehearsal.Play(*keys);
    // Looked at only when no script came, so keys that hold Ctrl+C and still lead to a script are
    // accepted.
    if (!script && keys->find(MenuRehearsal::kCtrlC) != std::string::npos) {
      return Failed(err, "the keys \"" + Visible(*keys) +
                             "\" hold Ctrl+C, which ends vortelin without a script");
    }
    if (!script) {
      return Failed(err, "the keys \"" + Visible(*keys) +
                             "\" end before vortelin writes a script: at the menu a key that "
                             "is no action is ignored, and in the protocol window a key other "
                             "than Z, Y or P closes it");
    }
    // Nothing else goes to `out` in this case, so that it can be redirected into a file and hold
    // the exact script.
    out << *script;
  } else {
    PrintTable(out, shown_name, reading);
    PrintScripts(out, scripts);
  }
  // Warnings decide the status even when the script asked for was written.
  return warnings.empty() ? kCheckClean : kCheckWarnings;
}

}  // namespace

// `args` must not hold the program's own name, as the first element is already taken as an option
// or a file.
int RunCheckTool(std::span<const std::string> args, std::ostream& out, std::ostream& err,
                 const Directory& base, std::string_view version) {
  std::vector<std::string> operands;
  std::optional<std::string> keys;
  bool options_end = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // A lone "-" and an empty argument count as file names, and so does everything after "--",
    // which allows a file whose name starts with a dash.
    if (options_end || arg.size() < 2 || arg[0] != '-') {
      operands.push_back(arg);
    } else if (arg == "--") {
      options_end = true;
    } else if (arg == "--help" || arg == "-h") {
      // Answers at once: arguments after this one are not looked at, though a wrong option before
      // it has already ended the run.
      out << kUsage << kHelp;
      return kCheckClean;
    } else if (arg == "--version") {
      out << kProgram << " " << version << "\n" << kCopyrightLines;
      return kCheckClean;
    } else if (arg == "--script") {
      if (i + 1 == args.size()) return UsageError(err, "--script needs the keys");
      // Takes the next argument as the keys even if it starts with a dash, and steps over it. When
      // the option is repeated the last keys count.
      keys = args[++i];
    } else if (arg.starts_with("--script=")) {
      // "--script=uz" gives "uz". A bare "--script=" gives keys that are empty but present, so
      // Check still takes the script path and not the table.
      keys = arg.substr(std::string_view("--script=").size());
    } else {
      return UsageError(err, "unknown option '" + arg + "'");
    }
  }
  if (operands.size() > 1) return UsageError(err, "one configuration file at most");
  const std::string name = operands.empty() ? std::string(kDefaultFile) : operands[0];
  // Only the shown name is looked up here; the default is passed on to Check in upper case
  // whichever file exists.
  const std::string shown_name = operands.empty() ? FoundName(base) : operands[0];
  try {
    return Check(name, shown_name, keys, out, err, base);
  } catch (const std::exception& error) {
    return Failed(err, error.what());
  }
}

}  // namespace vortelin
