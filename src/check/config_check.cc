/*
 * Loads a configuration through vortelin's own loader while a watcher keeps the records compared,
 * then turns them into warnings with their places in the file. ReadConfiguration comes first and
 * fills a ConfigReading; CheckConfiguration takes that reading together with scripts made from the
 * same configuration, and quotes their lines to show what a bad value leads to. Checker groups the
 * lines by keyword, judges the value of the last line for each keyword, and sorts the warnings
 * once they are gathered. Records and places count columns from 1 but string views count from 0,
 * hence the many steps of one.
 */
#include "check/config_check.hh"

#include <algorithm>
#include <array>
#include <cstdio>
#include <tuple>

#include "config/config_loader.hh"
#include "platform/host/host_file_system.hh"
#include "types/cp437.hh"

namespace vortelin {
namespace {

constexpr std::size_t kKeywordWidth = 4;
// Text past this column is not reported as a cut value, unless it belongs to a word that already
// runs through the column.
constexpr std::size_t kLastValueColumn = 55;
constexpr std::size_t kRecordWidth = LineRecord::kWidth;

// The loader's check points need a source of interrupts; this one reports none, so no request to
// stop comes from it.
class NoInterrupts final : public InterruptSource {
 public:
  bool TakeRequest() override { return false; }
};

// Keeps every record the loading compares, as it compares it.
class RecordKeeper final : public ConfigReadWatcher {
 public:
  explicit RecordKeeper(ConfigReading& reading) : reading_(reading) {}

  // Status digit 1 brings no record, just perhaps a Ctrl-Z to note. With digit 9 the error is
  // noted and the record is still kept below, because the loading compares it all the same.
  void Read(const TextLineFile& file) override {
    const char first = file.status().First();
    if (first == '1') {
      if (file.bytes_after_ctrl_z()) reading_.ctrl_z = file.ctrl_z_place();
      return;
    }
    const ReadLine line{file.record(), file.place(), MatchKeyword(file.record().View())};
    if (first == '9') {
      // The reader fails a read of its own where the file ends after a 0.
      if (file.first_error().code == kEscapeAtEnd) {
        // One column past the last character kept: a record at column 1 with five characters puts
        // the 0 byte at column 6.
        reading_.escape_at_end = {line.place.line, line.place.column + line.record.Trimmed().size()};
      } else {
        reading_.read_error = file.first_error().code;
      }
    }
    reading_.lines.push_back(line);
  }

 private:
  // Filled in place during the load, so the reading must outlive the keeper.
  ConfigReading& reading_;
};

// The enum value is the index, so kKeywordNames must keep the order of Keyword.
std::string_view Name(Keyword keyword) { return kKeywordNames[static_cast<std::size_t>(keyword)]; }

std::string_view TrimRight(std::string_view text) {
  // For blank or empty text the search gives npos, and npos + 1 wraps to 0, which leaves an empty
  // view.
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

std::string_view Trim(std::string_view text) {
  text = TrimRight(text);
  // Blank text is empty by now and the search gives npos; without the min, substr would throw for
  // a start past the end.
  return text.substr(std::min(text.size(), text.find_first_not_of(' ')));
}

// Chars, not one-letter strings, before a temporary string: GCC 12 warns
// there of an overlap that cannot happen (-Wrestrict).
std::string Quoted(std::string_view bytes) { return '"' + Visible(bytes) + '"'; }

std::string Number(std::size_t n) { return std::to_string(n); }

std::string Hex(unsigned char byte) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", byte);
  return text;
}

// Plain ASCII comparisons rather than the <cctype> functions, which depend on the locale and are
// undefined for negative chars, as bytes above 127 can be.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Finds warnings about one file's reading, each at its place in the file.
class Checker {
 public:
  Checker(const ConfigReading& reading, const std::vector<ActionScript>& scripts)
      : reading_(reading), scripts_(scripts) {}

  std::vector<Warning> Run() {
    // What ends the reading first: at one place, it comes before what it causes.
    if (reading_.ctrl_z.line != 0) {
      Add(reading_.ctrl_z, "Ctrl-Z ends the file here: vortelin reads nothing after it");
    }
    if (reading_.escape_at_end.line != 0) {
      Add(reading_.escape_at_end,
          "the file ends in a 0 byte, which has no byte after it to stand for: the read of "
          "this line fails, and vortelin takes the line as it is");
    }
    // Lines by keyword, in file order. The pointers lead into reading_.lines, which must not
    // change while they are in use.
    std::array<std::vector<const ReadLine*>, kKeywordNames.size()> lines_of;
    for (const ReadLine& line : reading_.lines) {
      CheckKeyword(line);
      if (line.keyword) lines_of[static_cast<std::size_t>(*line.keyword)].push_back(&line);
    }
    for (std::size_t k = 0; k < lines_of.size(); ++k) {
      const auto keyword = static_cast<Keyword>(k);
      const std::vector<const ReadLine*>& lines = lines_of[k];
      if (lines.empty()) {
        Missing(keyword);
        continue;
      }
      // Stops before the last line, the one that counts; the earlier ones get this warning and no
      // check of their values.
      for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        Add(At(*lines[i], 1), "this " + std::string(Name(keyword)) + " line is ignored: " +
                                  std::string(Name(keyword)) + " is given again on line " +
                                  Number(lines.back()->place.line) + ", and the last one counts");
      }
      CheckValue(*lines.back(), keyword);
    }
    // What is missing has no line: after all that has one.
    const auto order = [](const TextPlace& place) {
      return std::tuple(place.line == 0, place.line, place.column);
    };
    // Stable, so that warnings at the same place stay in the order they were added and a cause
    // keeps its position before its effect.
    std::stable_sort(warnings_.begin(), warnings_.end(), [&](const Warning& a, const Warning& b) {
      return order(a.place) < order(b.place);
    });
    // Moves the member out, so a Checker is good for one run.
    return std::move(warnings_);
  }

 private:
  void Add(TextPlace place, std::string message) { warnings_.push_back({place, std::move(message)}); }

  // The place of a record's column in the file.
  static TextPlace At(const ReadLine& line, std::size_t column) {
    // Both columns count from 1, hence the minus one: column 3 of a record that begins in column
    // 81 is column 83 of the line.
    return {line.place.line, line.place.column + column - 1};
  }
  static std::string Column(const ReadLine& line, std::size_t column) {
    return Number(At(line, column).column);
  }

  // Line `index` (from 1) of the script of `keys`.
  std::string ScriptLine(std::string_view keys, std::size_t index) const {
    // Unknown keys or an index past the script's end give an empty string, not an error, so
    // callers can quote the result without checking.
    for (const ActionScript& script : scripts_) {
      if (script.keys != keys) continue;
      const std::vector<std::string> lines = ScriptLines(script.bytes);
      return index <= lines.size() ? lines[index - 1] : std::string();
    }
    return {};
  }

  // Keywords that are not read as meant: written otherwise than in upper
  // case in columns 1-4, the start of a longer word, or the rest of a
  // longer line.
  void CheckKeyword(const ReadLine& line) {
    const LineRecord& record = line.record;
    if (line.keyword) {
      const std::string name(Name(*line.keyword));
      if (line.place.column > 1) {
        Add(At(line, 1), "columns " + Number(line.place.column) +
                             " on of this line are read as a line of their own, which counts "
                             "as the " + name + " line");
      } else if (IsLetter(record.At(kKeywordWidth + 1)) || IsDigit(record.At(kKeywordWidth + 1))) {
        // Without a space in the record, find gives npos and the whole record is taken as the
        // word.
        const std::string_view word = record.View().substr(0, record.View().find(' '));
        Add(At(line, 1), Quoted(word) + " begins with " + name + ", so this line counts as the " +
                             name + " line");
      }
      return;
    }
    // The tail of a longer line that matches no keyword is ordinary leftover text and gets no
    // warning.
    if (line.place.column > 1) return;
    const std::string_view text = record.View();
    const std::size_t start = text.find_first_not_of(' ');
    // Passes over a blank record, and one whose text starts too near the end to hold four
    // characters; the substr and the index below rely on this.
    if (start == std::string_view::npos || start + kKeywordWidth > kRecordWidth) return;
    const std::string_view word = text.substr(start, kKeywordWidth);
    // A fifth character makes it another word: "portal" is not taken for a miswritten PORT.
    if (start + kKeywordWidth < kRecordWidth && text[start + kKeywordWidth] != ' ') return;
    // Only what looks like a keyword line: a value where one would stand.
    if (TrimRight(text).size() < kValueColumn - kKeywordWidth) return;
    std::string upper;
    for (const char c : word) upper.push_back(Upper(c));
    const auto keyword = MatchKeyword(upper);
    if (!keyword) return;
    // The letters are already in upper case, so the column is what kept the line from matching.
    // Two leading blanks give start 2, reported as column 3. Wrong case goes to the other branch,
    // wherever the word starts.
    if (upper == word) {
      Add(At(line, start + 1), Quoted(word) + " starts in column " + Column(line, start + 1) +
                                   ", but the " + upper + " keyword must start in column 1: this "
                                   "line is ignored");
    } else {
      Add(At(line, start + 1), Quoted(word) + " is not read as the " + upper +
                                   " keyword, which must stand in upper case in columns 1-4: "
                                   "this line is ignored");
    }
  }

  void CheckValue(const ReadLine& line, Keyword keyword) {
    const LineRecord& record = line.record;
    const std::string name(Name(keyword));
    const std::size_t width = UsedWidth(keyword);
    // Only the characters vortelin uses of this value; the view counts from 0, the column from 1.
    const std::string_view used = record.View().substr(kValueColumn - 1, width);

    const bool blank = TrimRight(used).empty();
    const std::string as_read = blank ? "as blank" : "as " + Quoted(TrimRight(used));
    // Characters on both sides of the column boundary mean that a word began too early. The walk
    // back finds its start but stops at column 5, so it does not enter the keyword.
    if (record.At(kValueColumn) != ' ' && record.At(kValueColumn - 1) != ' ') {
      std::size_t start = kValueColumn - 1;
      while (start > kKeywordWidth + 1 && record.At(start - 1) != ' ') --start;
      Add(At(line, start), "text from column " + Column(line, start) + " runs into column " +
                               Column(line, kValueColumn) + ", where the " + name +
                               " value must start: vortelin reads the value " + as_read);
    } else if (record.At(kValueColumn) == ' ') {
      // Index kValueColumn is the column after the value's first, which is known to be blank here.
      // The search covers the rest of the record, so text beyond the used width is also reported
      // as misplaced.
      const std::size_t start = record.View().find_first_not_of(' ', kValueColumn);
      if (start != std::string_view::npos) {
        Add(At(line, start + 1), "the " + name + " value starts in column " +
                                     Column(line, start + 1) + ", but it must start in column " +
                                     Column(line, kValueColumn) + ": vortelin reads it " + as_read);
      } else {
        Add(At(line, kValueColumn), "the " + name + " value is blank: " + BlankValue(keyword));
      }
    }

    // Past the width: up to column 55, and the rest of a word that runs on.
    const std::size_t used_end = kValueColumn - 1 + width;
    // Moves past column 55 only while that column and the next are both filled, so a remark set
    // off by a blank there is left alone.
    std::size_t end = kLastValueColumn;
    while (end < kRecordWidth && record.At(end) != ' ' && record.At(end + 1) != ' ') ++end;
    // PORT has its own check for extra characters below. The comparison also keeps the length
    // given to substr from wrapping below zero.
    if (keyword != Keyword::kPort && used_end < end) {
      const std::string_view rest = record.View().substr(used_end, end - used_end);
      if (const std::string_view dropped = Trim(rest); !dropped.empty()) {
        // With used_end 30 and two blanks before the dropped text, the place is 30 + 1 + 2, column
        // 33.
        Add(At(line, used_end + 1 + rest.find_first_not_of(' ')),
            "the " + name + " value is cut after " + Number(width) + " characters: vortelin uses " +
                Quoted(TrimRight(used)) + " and drops " + Quoted(dropped));
      }
    }

    for (std::size_t i = 0; i < used.size(); ++i) {
      const auto byte = static_cast<unsigned char>(used[i]);
      // What remains is 0 to 31 and 127. The message then splits them at 27: byte 9 is shown as
      // 0x09 with a 0 byte before it, byte 27 as 0x1B passed on as it is.
      if (byte >= 32 && byte != 127) continue;
      Add(At(line, kValueColumn + i),
          "the " + name + " value holds the control byte " + Hex(byte) + ": it reaches the script " +
              (byte < 27 ? "with a 0 byte before it" : "as it is"));
    }

    // What the value must look like, where there is one.
    if (blank) return;
    // The full width of a stored value rather than the used width, so that characters after the
    // port digit are seen.
    const std::string_view value = record.View().substr(kValueColumn - 1, ConfigValue::kWidth);
    const std::string shown = Quoted(TrimRight(value));
    switch (keyword) {
      case Keyword::kPort:
        // "2" followed by blanks passes; "12" fails, and the warning names "1" as the port.
        if (!IsDigit(value[0]) || !Trim(value.substr(1)).empty()) {
          Add(At(line, kValueColumn), "the PORT value " + shown +
                                          " is not one digit: the transfer lines get the port " +
                                          Quoted(value.substr(0, 1)));
        }
        break;
      case Keyword::kComm:
        // C:\NIXAR passes, while C:NIXAR fails at the third character, which is not a backslash.
        if (!IsLetter(value[0]) || value[1] != ':' || value[2] != '\\') {
          Add(At(line, kValueColumn),
              "the COMM value " + shown +
                  " is not a drive, a colon, a backslash and a directory, as C:\\NIXAR is: every "
                  "script ends with the drive line " + Quoted(ScriptLine("Q", 3)) + " and " +
                  Quoted(ScriptLine("Q", 4)));
        }
        break;
      case Keyword::kUplo:
        // A drive is named by the colon in second place; a value such as \UP is caught by its
        // first character. The message puts the drive first if both hold.
        if (value[1] == ':' || value[0] == '\\') {
          Add(At(line, kValueColumn),
              "the UPLO value " + shown + (value[1] == ':' ? " names a drive" : " begins with a backslash") +
                  ", but it is a directory below the root, without either: Tag Uploads changes "
                  "to " + Quoted(ScriptLine("T", 3)));
        }
        break;
      default:
        break;
    }
  }

  // What the scripts hold where the value of `keyword` is blank.
  std::string BlankValue(Keyword keyword) const {
    struct Consequence {
      std::string_view keys;
      std::size_t line;
      std::string_view what;
    };
    // Indexed by the value of the keyword, so the rows must follow the order of Keyword, with one
    // row for each. The keys and line pick the script line to quote as proof.
    static constexpr Consequence kConsequences[] = {
        {"Q", 4, "every script ends with an empty drive line and"},
        {"DP", 3, "the port digit of the transfer lines is a space, as in"},
        {"DZ", 3, "the ZMODEM and YMODEM-G lines name no transfer program, as in"},
        {"DP", 3, "the download lines name no directory, as in"},
        {"T", 3, "Tag Uploads changes to the root directory,"},
        {"E", 3, "the Editor action writes an empty line"},
        {"L", 3, "the List-Browser action writes an empty line"},
        {"S", 3, "the Special action writes an empty line"},
    };
    const Consequence& c = kConsequences[static_cast<std::size_t>(keyword)];
    const std::string line = ScriptLine(c.keys, c.line);
    // An empty script line is not quoted: the phrase then stands alone, as in "the Editor action
    // writes an empty line".
    return std::string(c.what) + (line.empty() ? "" : ' ' + Quoted(line));
  }

  void Missing(Keyword keyword) {
    Add({}, "no " + std::string(Name(keyword)) + " line: " + BlankValue(keyword));
  }

  // References to the caller's data: both must outlive the Checker.
  const ConfigReading& reading_;
  const std::vector<ActionScript>& scripts_;
  std::vector<Warning> warnings_;
};

}  // namespace

int ReadConfiguration(const Directory& directory, ConfigReading& reading) {
  // Clears what an earlier load left, since the keeper appends to the lines.
  reading = {};
  NoInterrupts interrupts;
  CheckPoints check_points(interrupts);
  HostFileSystem files(directory);
  TextLineFile file(files);
  RecordKeeper keeper(reading);
  // The keeper fills the lines, the places and read_error during this call; the table comes back
  // in the result.
  const ConfigLoad load = LoadConfig(file, check_points, &keeper);
  // A failed open, or a read error the loader reports, returns its code before the table is set;
  // records kept up to then stay in the reading.
  if (!load.opened) return file.first_error().code;
  if (load.read_error.failed()) return load.read_error.code;
  reading.table = load.table;
  return 0;
}

std::string_view ActionName(std::string_view keys) {
  static constexpr std::pair<std::string_view, std::string_view> kNames[] = {
      {"E", "Editor"},
      {"L", "List-Browser"},
      {"S", "Special"},
      {"T", "Tag Uploads"},
      {"DZ", "Download Files, ZMODEM"},
      {"DY", "Download Files, YMODEM-G"},
      {"DP", "Download Files, PUMA(MPT)"},
      {"UZ", "Upload Files, ZMODEM"},
      {"UY", "Upload Files, YMODEM-G"},
      {"UP", "Upload Files, PUMA(MPT)"},
      {"Q", "Quit"},
  };
  for (const auto& [action, name] : kNames) {
    if (action == keys) return name;
  }
  // Keys that name no action give an empty view; the others point to static text, valid for the
  // whole run.
  return {};
}

std::vector<std::string> ScriptLines(std::string_view bytes) {
  std::vector<std::string> lines;
  // Only the pair CR LF ends a line, so a lone CR or LF stays inside it. "A", CR LF, CR LF, "B"
  // gives "A", an empty line and "B".
  for (std::size_t end; (end = bytes.find("\r\n")) != std::string_view::npos;) {
    lines.emplace_back(bytes.substr(0, end));
    bytes.remove_prefix(end + 2);
  }
  // Keeps a last line that has no CR LF; after a final CR LF nothing is left, and no empty line is
  // added.
  if (!bytes.empty()) lines.emplace_back(bytes);
  return lines;
}

std::string Visible(std::string_view bytes) {
  std::string text;
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 32 || byte == 127) {
      // U+2400 to U+241F, and U+2421 for DEL: the pictures of the controls.
      const unsigned picture = byte == 127 ? 0x21 : byte;
      // The first two bytes of the UTF-8 form are the same for the whole block; the third carries
      // the low six bits. Byte 9 gives E2 90 89, and DEL, as 0x21, gives E2 90 A1.
      text += "\xE2\x90";
      text.push_back(static_cast<char>(0x80 | picture));
    } else {
      text += cp437::ToUtf8(byte);
    }
  }
  return text;
}

std::vector<Warning> CheckConfiguration(const ConfigReading& reading,
                                        const std::vector<ActionScript>& scripts) {
  // The Checker lives just for this call, so its references to the arguments stay valid, and the
  // warnings returned are the caller's own.
  return Checker(reading, scripts).Run();
}

}  // namespace vortelin
