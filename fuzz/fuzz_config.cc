// Any VORTELIN.CFG, through the command lines, to the bytes of a script;
// and any lines, written with each kind of line end, read as those lines.
#include <fcntl.h>
#include <unistd.h>

#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "config/command_lines.hh"
#include "config/config_loader.hh"
#include "platform/host/host_file_system.hh"
#include "script/batch_script.hh"
#include "fuzz_support.hh"

namespace {

using namespace vortelin;
using fuzz::Fail;

class NoInterrupts final : public InterruptSource {
 public:
  bool TakeRequest() override { return false; }
};

// Every record of `name` up to end of file, trailing spaces dropped; aborts
// unless each is "00" and the end "10".
std::vector<std::string> ReadRecords(int dir, const char* name) {
  HostFileSystem files{Directory(dir)};
  TextLineFile file(files);
  file.name().Assign(name);
  file.OpenInput();
  std::vector<std::string> records;
  for (;;) {
    file.ReadNextLine();
    if (file.status().Code() == "10") break;
    if (file.status().Code() != "00") Fail("a line that is not a plain line read");
    records.emplace_back(file.record().Trimmed());
  }
  file.ReadNextLine();
  if (file.status().Code() != "10") Fail("a read after the end that is not the end");
  return records;
}

// The records one line without line ends, 0 bytes or Ctrl-Z gives: its
// tabs expanded, cut into 80 columns; a tab that ends a record leaves the
// line end that follows for a record of its own.
void AddRecords(std::string_view line, bool line_end_follows, std::vector<std::string>& records) {
  std::string expanded;
  bool tab_filled = false;
  for (const char c : line) {
    if (c == '\t') {
      expanded.resize(expanded.size() / 8 * 8 + 8, ' ');
    } else {
      expanded.push_back(c);
    }
    tab_filled = c == '\t' && expanded.size() % 80 == 0;
  }
  if (expanded.empty() && !line_end_follows) return;  // no line at all
  std::size_t from = 0;
  do {
    std::string record = expanded.substr(from, 80);
    record.erase(record.find_last_not_of(' ') + 1);
    records.push_back(record);
    from += 80;
  } while (from < expanded.size());
  if (tab_filled && line_end_follows) records.emplace_back();
}

// The lines of `bytes` when every CR and LF ends one, without the bytes
// that are no part of a plain line.
std::vector<std::string> PlainLines(std::string_view bytes) {
  std::vector<std::string> lines(1);
  for (const char c : bytes) {
    if (c == '\r' || c == '\n') {
      lines.emplace_back();
    } else if (c != '\0' && c != '\x1a') {
      lines.back().push_back(c);
    }
  }
  return lines;
}

// The same lines with CR LF, LF, CR, LF CR, or a mix of them, each with
// and without a line end after the last line, read as the lines they are.
void CheckLineEnds(int dir, std::string_view bytes) {
  const std::vector<std::string> lines = PlainLines(bytes);
  constexpr std::array<std::string_view, 4> kLineEnds = {"\r\n", "\n", "\r", "\n\r"};
  for (std::size_t kind = 0; kind <= kLineEnds.size(); ++kind) {
    for (const bool last_line_end : {true, false}) {
      std::string file;
      std::vector<std::string> expected;
      for (std::size_t i = 0; i < lines.size(); ++i) {
        // The mix: each line's end chosen by its length.
        const std::size_t choice = kind < kLineEnds.size() ? kind : lines[i].size() % kLineEnds.size();
        const bool line_end = last_line_end || i + 1 < lines.size();
        const std::string_view end = line_end ? kLineEnds[choice] : "";
        if (lines[i].empty() && !file.empty() && file.back() == '\r' && end.starts_with('\n')) {
          // That LF makes a CR LF with the CR before it, so this empty line
          // is no line; an LF CR's CR then ends an empty one.
          file += end;
          if (end == "\n\r") expected.emplace_back();
          continue;
        }
        file += lines[i];
        AddRecords(lines[i], line_end, expected);
        file += end;
        if (end == "\n\r") expected.emplace_back();  // and an empty line
      }
      fuzz::PutFile(dir, "LINES.CFG", file);
      if (ReadRecords(dir, "LINES.CFG") != expected) Fail("lines read other than written");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const std::size_t choice = input.ConsumeIntegralInRange<std::size_t>(0, 11);
  const int dir = fuzz::ScratchDirectory();
  const std::string bytes = input.ConsumeRemainingBytesAsString();
  fuzz::PutFile(dir, "VORTELIN.CFG", bytes);

  NoInterrupts interrupts;
  CheckPoints check_points(interrupts);
  HostFileSystem files{Directory(dir)};
  TextLineFile file(files);
  const ConfigLoad load = LoadConfig(file, check_points);
  if (!load.opened) std::abort();
  const BuiltCommands built = BuildCommandLines(load.table);
  const CommandLines& c = built.lines;

  const std::array<std::pair<std::string_view, std::size_t>, 12> fields = {{
      {c.editor_line.View(), 8}, {c.list_line.View(), 8}, {c.special_line.View(), 8},
      {c.tag_change_dir_line.View(), 27}, {c.tag_run_line.View(), 50},
      {c.tag_return_line.View(), 30}, {c.upload_puma_line.View(), 50},
      {c.upload_ymodem_line.View(), 61}, {c.upload_zmodem_line.View(), 61},
      {c.download_puma_line.View(), 65}, {c.download_ymodem_line.View(), 55},
      {c.download_zmodem_line.View(), 55},
  }};
  const auto [line, width] = fields[choice];
  if (line.size() != width) std::abort();

  BatchScript script(file, check_points);
  // Nothing interrupts: a stop is a fault as much as a failed write.
  if (script.Begin() || script.WriteText(line)) std::abort();
  const BatchScript::Ended end = script.End(built.comm_directory);
  if (end.stopped || end.error.failed()) std::abort();
  const std::string written = fuzz::ReadFile(dir, "VESK.BAT");
  fuzz::CheckScript(written);
  if (fuzz::ScriptLines(written)[2].size() > width) std::abort();

  CheckLineEnds(dir, bytes);
  return 0;
}
