// Any VORTELIN.CFG, through the command lines, to the bytes of a script.
#include <fcntl.h>
#include <unistd.h>

#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <cstdlib>
#include <string>

#include "config/command_lines.hh"
#include "config/config_loader.hh"
#include "script/batch_script.hh"
#include "fuzz_support.hh"

namespace {

using namespace vortelin;

class NoInterrupts final : public InterruptSource {
 public:
  bool TakeRequest() override { return false; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const std::size_t choice = input.ConsumeIntegralInRange<std::size_t>(0, 11);
  const int dir = fuzz::ScratchDirectory();
  fuzz::PutFile(dir, "VORTELIN.CFG", input.ConsumeRemainingBytesAsString());

  NoInterrupts interrupts;
  CheckPoints check_points(interrupts);
  TextLineFile file{Directory(dir)};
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
  script.Begin();
  script.WriteText(line);
  if (script.End(built.comm_directory) != 0) std::abort();
  const std::string bytes = fuzz::ReadFile(dir, "VESK.BAT");
  fuzz::CheckScript(bytes);
  if (fuzz::ScriptLines(bytes)[2].size() > width) std::abort();
  return 0;
}
