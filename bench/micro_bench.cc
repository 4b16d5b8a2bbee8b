// Google Benchmark for the hot parts: the line reader on a configuration
// file, the command-line build, and the frame encoder.
//   vortelin-microbench --examples DIR [benchmark flags]

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "config/command_lines.hh"
#include "config_filler.hh"
#include "config/config_loader.hh"
#include "menu_frame.hh"
#include "platform/host/host_file_system.hh"
#include "platform/terminal/frame_encoder.hh"
#include "screens/protocol_window.hh"
#include "script/text_line_file.hh"

namespace vortelin::bench {
namespace {

namespace fs = std::filesystem;

// Set by main before any benchmark runs; the benchmarks that need the example files open this
// folder.
fs::path g_examples;

class NoInterrupts final : public InterruptSource {
 public:
  bool TakeRequest() override { return false; }
};

// A folder of its own for the process, removed at exit.
const fs::path& Scratch() {
  static const fs::path path = [] {
    // mkdtemp(3) writes the final name over the X characters, so it needs a string of its own that
    // can be changed.
    std::string name = (fs::temp_directory_path() / "vortelin-microbench.XXXXXX").string();
    if (::mkdtemp(name.data()) == nullptr) std::abort();
    return fs::path(name);
  }();
  // Statics are destroyed in the reverse order of their construction. This one is made after
  // `path`, so its destructor runs first and can still use it.
  static const struct Remover {
    ~Remover() { fs::remove_all(path); }
  } remover;
  return path;
}

// Writes the file once, then times whole passes over it, each with its own open and close. The
// line end chooses the file name too, so the two benchmarks never share a file.
void ReadLines(benchmark::State& state, std::string_view line_end) {
  const std::string name = line_end == "\r\n" ? "CRLF.CFG" : "LF.CFG";
  const std::string bytes = ConfigurationFiller(8u << 20, line_end);
  // The stream is a temporary: it is flushed and closed at the end of this statement, before the
  // file is opened for reading.
  std::ofstream(Scratch() / name, std::ios::binary) << bytes;
  const int folder = ::open(Scratch().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  HostFileSystem files{Directory(folder)};
  TextLineFile file(files);
  std::size_t records = 0;
  for (auto _ : state) {
    file.name().Assign(name);
    file.OpenInput();
    do {
      file.ReadNextLine();
      benchmark::DoNotOptimize(file.record());
      // The read that meets the end of the file is counted too, so a pass over n records adds n +
      // 1.
      ++records;
    } while (file.status().First() == '0');
    // The loop above ends on any status that does not start with '0', such as the "10" of end of
    // file. Closing here lets the next pass start from the first line.
    file.Close();
  }
  ::close(folder);
  // Uses the real size, not the 8 MiB asked for: the filler stops only after the line that reaches
  // it, so the file is usually a little longer.
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
  // kIsRate divides the total over all passes by the elapsed time, which gives records per second.
  state.counters["records"] = benchmark::Counter(static_cast<double>(records),
                                                 benchmark::Counter::kIsRate);
}

void BM_ReadLinesCrLf(benchmark::State& state) { ReadLines(state, "\r\n"); }
void BM_ReadLinesLfOnly(benchmark::State& state) { ReadLines(state, "\n"); }
BENCHMARK(BM_ReadLinesCrLf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadLinesLfOnly)->Unit(benchmark::kMillisecond);

void BM_LoadExampleConfiguration(benchmark::State& state) {
  const int folder = ::open(g_examples.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  NoInterrupts interrupts;
  CheckPoints check_points(interrupts);
  HostFileSystem files{Directory(folder)};
  TextLineFile file(files);
  // Folder, file system and file object are made once outside the loop, so the time is that of
  // LoadConfig alone.
  for (auto _ : state) benchmark::DoNotOptimize(LoadConfig(file, check_points));
  ::close(folder);
}
BENCHMARK(BM_LoadExampleConfiguration);

void BM_BuildCommandLines(benchmark::State& state) {
  const int folder = ::open(g_examples.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  NoInterrupts interrupts;
  CheckPoints check_points(interrupts);
  HostFileSystem files{Directory(folder)};
  TextLineFile file(files);
  // Loaded once before the timing. The loop needs only the table, so the folder can be closed
  // before it starts.
  const ConfigTable table = LoadConfig(file, check_points).table;
  ::close(folder);
  for (auto _ : state) benchmark::DoNotOptimize(BuildCommandLines(table));
}
BENCHMARK(BM_BuildCommandLines);

// The menu's first frame: a whole repaint.
void BM_EncodeFirstFrame(benchmark::State& state) {
  const TextScreen menu = FirstMenuScreen(g_examples);
  std::size_t bytes = 0;
  for (auto _ : state) {
    // Made anew in each pass on purpose: an encoder that had already given this screen would
    // encode only the difference from it.
    FrameEncoder encoder;
    const std::string frame = encoder.Frame(menu, {26, 80});
    bytes = frame.size();
    benchmark::DoNotOptimize(frame.data());
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_EncodeFirstFrame);

// The protocol window over the menu and away again: two difference frames.
void BM_EncodeProtocolWindow(benchmark::State& state) {
  const TextScreen menu = FirstMenuScreen(g_examples);
  TextScreen window = menu;
  ShowProtocolWindow(window);
  FrameEncoder encoder;
  // Gives the encoder the menu as its earlier frame, outside the timing. Without it the first
  // frame in the loop would be a whole repaint.
  benchmark::DoNotOptimize(encoder.Frame(menu, {26, 80}));
  for (auto _ : state) {
    benchmark::DoNotOptimize(encoder.Frame(window, {26, 80}).data());
    // Ends each pass on the menu, the state it began with, so that all passes do the same work.
    benchmark::DoNotOptimize(encoder.Frame(menu, {26, 80}).data());
  }
}
BENCHMARK(BM_EncodeProtocolWindow);

}  // namespace
}  // namespace vortelin::bench

int main(int argc, char** argv) {
  // Our own flag first; the rest is Google Benchmark's.
  for (int i = 1; i + 1 < argc; ++i) {
    // An `--examples` that is the last argument has no folder after it and is not looked at, so
    // the run ends with the usage text below.
    if (std::strcmp(argv[i], "--examples") == 0) {
      vortelin::bench::g_examples = argv[i + 1];
      // Closes the gap of two, moving the null pointer at argv[argc] along. With argc 4 and the
      // flag at 1, argv[3] goes to 1 and the null to 2, and argc becomes 2.
      for (int j = i; j + 2 <= argc; ++j) argv[j] = argv[j + 2];
      argc -= 2;
      break;
    }
  }
  if (vortelin::bench::g_examples.empty()) {
    std::fprintf(stderr, "usage: vortelin-microbench --examples DIR [benchmark flags]\n");
    return 2;
  }
  benchmark::Initialize(&argc, argv);
  // Initialize has taken out the flags it knows; whatever is left besides the program name is an
  // error.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
