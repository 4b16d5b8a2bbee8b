// vortelin-bench: vortelin beside a floor and a peer, in one run. Prints
// Markdown tables: start to screen, output size, waiting, configuration
// loading, and whether each target was met.
//
//   vortelin-bench --vortelin PATH --floor PATH --examples DIR --work DIR
//                  [--dialog PATH] [--runs N] [--no-gib] [--no-scale]
//
// "The first frame" is everything a program writes from exec until it
// first blocks waiting for terminal input (poll, select or a read of
// standard input, as /proc/PID/syscall shows) with its output quiet for
// 5 ms; it is complete when the last of those bytes reaches the
// pseudo-terminal's master side. The same rule holds for all three.

#include <sys/statvfs.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "config_filler.hh"
#include "ideal_frame.hh"
#include "menu_frame.hh"
#include "pty_program.hh"

namespace vortelin::bench {
namespace {

namespace fs = std::filesystem;

// Rows come first, then columns. The same constant sizes each pseudo-terminal and the model frames
// computed in Main, so measured and modelled bytes describe the same screen.
constexpr PtySize kScreen{26, 80};
// The report's headings and the CPU target spell out "5 s" as plain text. A change here needs
// those strings changed too, and the 0.005 s limit, which is 0.1 % of this wait.
constexpr auto kWaitingTime = std::chrono::seconds(5);
constexpr std::size_t kMiB = 1024 * 1024;

struct Options {
  fs::path vortelin;
  fs::path floor;
  fs::path examples;
  fs::path work;
  std::string dialog;
  // An odd count makes the median one of the measured values; an even one makes it the mean of the
  // middle two.
  int runs = 11;
  bool gib = true;
  bool scale = true;
};

struct Summary {
  double median = 0;
  double min = 0;
  double max = 0;
};

// Takes the values by copy because it sorts them, so the caller's vectors keep their run order.
// {3, 1, 2} gives median 2, min 1, max 3; {4, 1, 3, 2} gives (2 + 3) / 2 = 2.5. No values give all
// zeros.
Summary Summarise(std::vector<double> values) {
  if (values.empty()) return {};
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  const double median = n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
  return {median, values.front(), values.back()};
}

// `format` must contain one conversion for a double and no other. A result longer than 63
// characters is cut to fit the buffer.
std::string Format(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// "median (min–max)" with `scale` applied and `format` for each number.
std::string Cell(const Summary& s, double scale, const char* format) {
  return Format(format, s.median * scale) + " (" + Format(format, s.min * scale) + "–" +
         Format(format, s.max * scale) + ")";
}

// Timings are kept in seconds throughout and turned into milliseconds only here: a median of
// 0.0123 prints as 12.300.
std::string Ms(const Summary& s) { return Cell(s, 1e3, "%.3f"); }

// Copies the bytes unchanged, so CR LF line ends survive. A file that cannot be opened gives an
// empty string, not an error.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Takes the first executable match in PATH order, with two standard directories when PATH is
// unset. An empty result means "not found", and callers test for it. An empty PATH entry yields a
// bare relative name, which is looked up in the current directory.
std::string FindInPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path != nullptr ? path : "/usr/bin:/bin");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    const fs::path candidate = fs::path(dir) / name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
  }
  return {};
}

constexpr const char* kTerm = "xterm-256color";

// Built from fixed values and not from the caller's shell, so that its TERM, locale or home
// directory does not enter the list. HOME is the contender's own folder.
std::vector<std::string> Environment(const fs::path& home, const std::string& term = kTerm) {
  return {"TERM=" + term, "LANG=C.UTF-8", "PATH=/usr/bin:/bin", "HOME=" + home.string()};
}

// One of the programs the menu is compared with.
struct Contender {
  std::string name;
  std::vector<std::string> argv;
  fs::path folder;
  // Sent as raw terminal input; the program must exit after it, or RunOnce and MeasureWaiting stop
  // the whole benchmark.
  std::string quit_keys;
  // Set only for dialog, which is told to report its choice on descriptor 3; the others leave it
  // empty.
  std::optional<fs::path> fd3_file;
  // Last and with a default, so that the brace lists that build a Contender can leave it out. Main
  // overrides it for the run without back-colour erase.
  std::string term = kTerm;

  // Each call makes a new program object and leaves the Contender unchanged, so one description
  // serves repeated runs as well as many instances side by side.
  std::unique_ptr<PtyProgram> Start() const {
    return std::make_unique<PtyProgram>(argv, folder, Environment(folder, term), kScreen, fd3_file);
  }
};

[[noreturn]] void Die(const std::string& what) {
  std::fprintf(stderr, "vortelin-bench: %s\n", what.c_str());
  std::exit(1);
}

// ---- 1. Start to screen --------------------------------------------------

struct StartRuns {
  // The four vectors are filled together in RunOnce, one entry per counted run, so the same index
  // means the same run in each.
  std::vector<double> frame_seconds;
  std::vector<double> frame_bytes;
  std::vector<double> frame_writes;
  std::vector<double> quit_seconds;
  std::string first_output;  // of the first run counted
};

void RunOnce(const Contender& contender, StartRuns* runs) {
  const std::unique_ptr<PtyProgram> program = contender.Start();
  if (!program->AwaitKeyWait()) Die(contender.name + " never waited for a key");
  // Time, size, write count and text are all taken before the quit key goes out. Read later, they
  // could include what the program writes while restoring the terminal.
  const double frame = program->SecondsToLastOutput();
  const std::size_t bytes = program->output().size();
  const long writes = program->WriteCalls();
  const std::string output = program->output();
  const std::optional<double> quit = program->SendAndAwaitExit(contender.quit_keys);
  if (!quit) Die(contender.name + " did not end after its quit key");
  // A warm-up still has to start, wait and quit properly, so a broken contender is caught before
  // anything is counted.
  if (runs == nullptr) return;  // a warm-up
  if (runs->first_output.empty()) runs->first_output = output;
  runs->frame_seconds.push_back(frame);
  runs->frame_bytes.push_back(static_cast<double>(bytes));
  runs->frame_writes.push_back(static_cast<double>(writes));
  runs->quit_seconds.push_back(*quit);
}

// The result has one entry per contender, in the same order. With three contenders and 11 runs it
// starts 3 x (2 + 11) = 39 programs, of which 33 are counted.
std::vector<StartRuns> MeasureStart(const std::vector<Contender>& contenders, int count) {
  std::vector<StartRuns> runs(contenders.size());
  // Two uncounted rounds let the executables and their input files reach the page cache, so the
  // first counted run does not pay for the disk.
  for (int warm_up = 0; warm_up < 2; ++warm_up) {
    for (const Contender& c : contenders) RunOnce(c, nullptr);
  }
  // Round robin, so that a slow moment of the machine hits all alike.
  for (int i = 0; i < count; ++i) {
    for (std::size_t c = 0; c < contenders.size(); ++c) RunOnce(contenders[c], &runs[c]);
  }
  return runs;
}

// write(2) calls for each later frame of vortelin: the protocol window
// (D), then the menu again when a key closes it.
std::vector<std::vector<double>> MeasureLaterFrames(const Contender& vortelin, int count) {
  std::vector<std::vector<double>> writes(2);
  for (int i = 0; i < count; ++i) {
    PtyProgram program(vortelin.argv, vortelin.folder, Environment(vortelin.folder), kScreen);
    if (!program.AwaitKeyWait()) Die("vortelin never waited for a key");
    // WriteCalls is treated as a running total, so the cost of a frame is the difference between
    // two readings. The first frame's writes are in this starting value and drop out.
    long before = program.WriteCalls();
    for (const std::string_view key : {"D", "X"}) {
      if (!program.SendKeys(key) || !program.AwaitKeyWait(true)) {
        Die("vortelin showed no frame after a key");
      }
      const long now = program.WriteCalls();
      // Index 0 collects the window opened by D, index 1 the menu redrawn after X. The keys are
      // string_views, so this compares text and not pointers.
      writes[key == "D" ? 0 : 1].push_back(static_cast<double>(now - before));
      // Moves the baseline forward; without it the second frame would be charged with the first
      // one's writes as well. Totals of 1, 2 and 3 give 1 and 1.
      before = now;
    }
    if (!program.SendAndAwaitExit("Q")) Die("vortelin did not end after Q");
  }
  return writes;
}

// ---- 3. Waiting ------------------------------------------------------------

struct WaitRuns {
  std::vector<double> cpu_seconds;
  std::vector<double> peak_kib;
};

std::vector<WaitRuns> MeasureWaiting(const std::vector<Contender>& contenders, int count) {
  // All instances wait side by side: an idle program costs the others nothing.
  std::vector<std::vector<std::unique_ptr<PtyProgram>>> programs(contenders.size());
  // Every instance reaches its key wait before any CPU time is read, which keeps start-up work,
  // its own and that of programs started later, out of the measured wait.
  for (std::size_t c = 0; c < contenders.size(); ++c) {
    for (int i = 0; i < count; ++i) {
      programs[c].push_back(contenders[c].Start());
      if (!programs[c].back()->AwaitKeyWait()) Die(contenders[c].name + " never waited for a key");
    }
  }
  std::vector<std::vector<std::chrono::nanoseconds>> before(contenders.size());
  for (std::size_t c = 0; c < contenders.size(); ++c) {
    for (const auto& p : programs[c]) {
      before[c].push_back(p->CpuTime());
      // A program that has started and drawn a screen has used some CPU time, so zero or less is
      // taken as a failed reading, not as a perfect score.
      if (before[c].back().count() <= 0) Die("cannot read the CPU time of " + contenders[c].name);
    }
  }
  // One sleep serves all instances: three contenders with 11 runs make 33 programs, measured in
  // about 5 s where one after another would take 165 s.
  std::this_thread::sleep_for(kWaitingTime);
  std::vector<WaitRuns> runs(contenders.size());
  for (std::size_t c = 0; c < contenders.size(); ++c) {
    for (std::size_t i = 0; i < programs[c].size(); ++i) {
      const auto used = programs[c][i]->CpuTime() - before[c][i];
      runs[c].cpu_seconds.push_back(std::chrono::duration<double>(used).count());
      // Unlike the CPU time this is no difference: the peak covers the program's whole life so
      // far, drawing the first frame included.
      runs[c].peak_kib.push_back(static_cast<double>(programs[c][i]->PeakKib()));
    }
  }
  // Quitting is a separate pass after all the readings, so that no program's exit work falls into
  // another's measurement.
  for (std::size_t c = 0; c < contenders.size(); ++c) {
    for (const auto& p : programs[c]) {
      if (!p->SendAndAwaitExit(contenders[c].quit_keys)) Die(contenders[c].name + " did not end");
    }
  }
  return runs;
}

// Can be repeated on an existing work directory: folders are reused and inputs overwritten. A
// missing example file makes copy_file throw, and main reports that and ends the run.
fs::path PrepareFolder(const Options& options, const std::string& name, bool with_inputs) {
  const fs::path folder = options.work / name;
  fs::create_directories(folder);
  if (with_inputs) {
    for (const char* file : {"VORTELIN.CFG", "VORTELIN.SCR"}) {
      fs::copy_file(options.examples / file, folder / file, fs::copy_options::overwrite_existing);
    }
  }
  return folder;
}

// ---- 4. Scale ----------------------------------------------------------------

// The example configuration with `line_end`, then filler up to `size` bytes.
void WriteConfiguration(const fs::path& file, const std::string& header, const std::string& block,
                        std::size_t size) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << header;
  std::size_t written = header.size();
  while (written < size) {
    // The last block is cut so that the file has exactly `size` bytes, even in mid-line. A
    // 2,000-byte header with a size of 1,048,576 takes 1,046,576 bytes of filler. A header already
    // longer than `size` is written whole, without filler.
    const std::size_t take = std::min(block.size(), size - written);
    out.write(block.data(), static_cast<std::streamsize>(take));
    written += take;
  }
  // Flushing here brings a full disk to light while it can still be reported; the stream's
  // destructor would swallow the error.
  if (!out.flush()) Die("cannot write " + file.string());
}

// MeasureScale fills this with a positional brace list, so a new or moved field has to be matched
// there.
struct ScaleCase {
  std::size_t size;
  std::string variant;
  Summary wc;
  Summary vortelin;
  Summary peak_kib;
  // For 1 MiB: vortelin on the example configuration alone, in the same
  // rounds.
  Summary example;
  // Stays false for a skipped case, whose summaries are all zero. The report and the targets test
  // it first, and so never divide by those zeros.
  bool measured = false;
  std::string note;
};

// Counts the blocks open to unprivileged users, in units of the fragment size: 262,144 blocks of
// 4,096 bytes are 1 GiB. The cast makes the multiplication 64 bits wide. A failed call returns 0,
// which makes the caller skip the case.
std::uint64_t FreeBytes(const fs::path& dir) {
  struct statvfs s {};
  if (::statvfs(dir.c_str(), &s) != 0) return 0;
  return static_cast<std::uint64_t>(s.f_bavail) * s.f_frsize;
}

std::vector<ScaleCase> MeasureScale(const Options& options, int count) {
  const fs::path folder = options.work / "scale";
  fs::create_directories(folder);
  fs::copy_file(options.examples / "VORTELIN.SCR", folder / "VORTELIN.SCR",
                fs::copy_options::overwrite_existing);
  const fs::path config = folder / "VORTELIN.CFG";
  const std::string wc = FindInPath("wc");
  if (wc.empty()) Die("wc not found");

  const std::string crlf_header = ReadFile(options.examples / "VORTELIN.CFG");
  std::string lf_header;
  for (const char c : crlf_header) {
    if (c != '\r') lf_header += c;
  }
  struct Variant {
    std::string name;
    // Points at one of the two header strings above, which must outlive the table.
    const std::string* header;
    std::string block;
  };
  // One block of about 1 MiB per line end is generated once and written repeatedly, so even the 1
  // GiB file needs little memory here. The generator has a fixed seed, so the contents are the
  // same in each benchmark run.
  const Variant variants[] = {{"CR LF", &crlf_header, ConfigurationFiller(kMiB, "\r\n")},
                              {"LF only", &lf_header, ConfigurationFiller(kMiB, "\n")}};
  std::vector<std::size_t> sizes = {kMiB, 64 * kMiB};
  if (options.gib) sizes.push_back(1024 * kMiB);

  const Contender vortelin{"vortelin", {options.vortelin.string()}, folder, "Q", {}};
  // Needs a folder of its own: in the scale folder VORTELIN.CFG is replaced by the large file.
  const Contender on_example{"vortelin", {options.vortelin.string()},
                             PrepareFolder(options, "scale-example", true), "Q", {}};
  // Exec to the complete menu frame, with the peak memory by then.
  const auto time_vortelin = [](const Contender& contender) {
    const std::unique_ptr<PtyProgram> program = contender.Start();
    if (!program->AwaitKeyWait()) Die("vortelin never showed the menu on a large configuration");
    const double seconds = program->SecondsToLastOutput();
    const long peak = program->PeakKib();
    if (!program->SendAndAwaitExit("Q")) Die("vortelin did not end");
    return std::pair{seconds, peak};
  };
  std::vector<ScaleCase> cases;
  for (const std::size_t size : sizes) {
    for (const Variant& variant : variants) {
      ScaleCase result{size, variant.name, {}, {}, {}, {}, false, {}};
      // Keeps 256 MiB spare beyond the file itself, so the 1 GiB case needs 1,280 MiB free. A
      // skipped case is still listed, with its note.
      if (FreeBytes(folder) < size + 256 * kMiB) {
        result.note = "skipped: not enough free disk space";
        cases.push_back(result);
        continue;
      }
      WriteConfiguration(config, *variant.header, variant.block, size);
      std::vector<double> wc_seconds;
      std::vector<double> vortelin_seconds;
      std::vector<double> peaks;
      std::vector<double> example_seconds;
      // Starts at -1, so there are `count` + 1 rounds and the first is thrown away below. Each
      // round runs wc and vortelin in turn, so a slow spell affects both.
      for (int i = -1; i < count; ++i) {  // the first round warms up
        const std::optional<double> wc_time = TimeCommand({wc, "-l", config.string()});
        if (!wc_time) Die("wc -l failed");
        const auto [seconds, peak] = time_vortelin(vortelin);
        // What a configuration of this size adds, beside the example file
        // alone under the same load.
        const double example = size == kMiB ? time_vortelin(on_example).first : 0;
        if (i < 0) continue;
        wc_seconds.push_back(*wc_time);
        vortelin_seconds.push_back(seconds);
        peaks.push_back(static_cast<double>(peak));
        // The same condition as above, so the placeholder 0 of the larger sizes is never stored;
        // their example summary stays at zero.
        if (size == kMiB) example_seconds.push_back(example);
      }
      // Removed before the next free-space check, which would otherwise count this file as used
      // space.
      fs::remove(config);
      result.wc = Summarise(wc_seconds);
      result.vortelin = Summarise(vortelin_seconds);
      result.peak_kib = Summarise(peaks);
      result.example = Summarise(example_seconds);
      result.measured = true;
      cases.push_back(result);
    }
  }
  fs::remove(folder / "VESK.BAT");
  fs::remove(on_example.folder / "VESK.BAT");
  return cases;
}

// ---- Report ------------------------------------------------------------------

std::string SizeName(std::size_t size) {
  return size >= 1024 * kMiB ? std::to_string(size / (1024 * kMiB)) + " GiB"
                             : std::to_string(size / kMiB) + " MiB";
}

// Check only collects finished table rows; Print writes them at the end. A missed target shows in
// the table but does not change the exit status.
class Targets {
 public:
  void Check(const std::string& what, bool met, const std::string& figures) {
    lines_.push_back("| " + what + " | " + figures + " | " + (met ? "met" : "**missed**") + " |");
  }
  void Print() const {
    std::printf("\n### Targets\n\n| target | figures | |\n|---|---|---|\n");
    for (const std::string& line : lines_) std::printf("%s\n", line.c_str());
  }

 private:
  std::vector<std::string> lines_;
};

Options ParseOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Steps the loop's own index past the value, so that the value is not then parsed as an
    // option. An option at the very end has no value and ends the run.
    const auto value = [&]() -> std::string {
      if (i + 1 >= argc) Die(arg + " needs a value");
      return argv[++i];
    };
    if (arg == "--vortelin") {
      // Made absolute because each program is started in its own folder, where a relative path
      // would lead elsewhere.
      options.vortelin = fs::absolute(value());
    } else if (arg == "--floor") {
      options.floor = fs::absolute(value());
    } else if (arg == "--examples") {
      options.examples = fs::absolute(value());
    } else if (arg == "--work") {
      options.work = fs::absolute(value());
    } else if (arg == "--dialog") {
      options.dialog = value();
    } else if (arg == "--runs") {
      // atoi gives 0 for text that is no number, and this raises it to 1. With at least one run,
      // the medians used as divisors come from real measurements.
      options.runs = std::max(1, std::atoi(value().c_str()));
    } else if (arg == "--no-gib") {
      options.gib = false;
    } else if (arg == "--no-scale") {
      options.scale = false;
    } else {
      Die("unknown argument " + arg);
    }
  }
  if (options.vortelin.empty() || options.floor.empty() || options.examples.empty() ||
      options.work.empty()) {
    Die("usage: vortelin-bench --vortelin PATH --floor PATH --examples DIR --work DIR "
        "[--dialog PATH] [--runs N] [--no-gib] [--no-scale]");
  }
  // The default is filled in before the check below, so a dialog that was not found and one that
  // cannot be run both end as an empty string, which Main reads as "no peer".
  if (options.dialog.empty()) options.dialog = FindInPath("dialog");
  // --dialog none (or a path that is not a program): no peer.
  if (::access(options.dialog.c_str(), X_OK) != 0) options.dialog.clear();
  return options;
}

int Main(int argc, char** argv) {
  const Options options = ParseOptions(argc, argv);
  fs::create_directories(options.work);
  const int runs = options.runs;

  // The order matters: later code takes index 0 as vortelin, 1 as the floor and, if present, 2 as
  // the peer. Only vortelin gets the example files.
  std::vector<Contender> contenders = {
      {"vortelin", {options.vortelin.string()}, PrepareFolder(options, "vortelin", true), "Q", {}},
      {"floor", {options.floor.string()}, PrepareFolder(options, "floor", false), "Q", {}},
  };
  if (!options.dialog.empty()) {
    const fs::path folder = PrepareFolder(options, "dialog", false);
    // Q only moves dialog's selection to Quit: Enter ends it.
    contenders.push_back({"dialog (peer)",
                          {options.dialog, "--output-fd", "3", "--menu",
                           "Hit approprite key E,L,S,T,D,U,Q", "25", "80", "7", "E", "Editor", "L",
                           "List-Browser", "S", "Special", "T", "Tag Uploads", "D",
                           "Download Files", "U", "Upload Files", "Q", "Quit"},
                          folder,
                          "Q\r",
                          folder / "choice"});
  }

  std::printf("## vortelin benchmarks\n\n%d runs of each; cells are median (min–max). "
              "Terminal 80 x 26.\n", runs);

  // 1. Start to screen.
  const std::vector<StartRuns> start = MeasureStart(contenders, runs);
  std::printf("\n### Start to screen\n\n"
              "| program | exec to complete first frame, ms | first frame, bytes | "
              "write(2) calls | key Q to exit, ms |\n|---|---|---|---|---|\n");
  for (std::size_t c = 0; c < contenders.size(); ++c) {
    std::printf("| %s | %s | %s | %s | %s |\n", contenders[c].name.c_str(),
                Ms(Summarise(start[c].frame_seconds)).c_str(),
                Cell(Summarise(start[c].frame_bytes), 1, "%.0f").c_str(),
                Cell(Summarise(start[c].frame_writes), 1, "%.0f").c_str(),
                Ms(Summarise(start[c].quit_seconds)).c_str());
  }
  if (options.dialog.empty()) std::printf("\ndialog is not installed: no peer.\n");

  const std::vector<std::vector<double>> later = MeasureLaterFrames(contenders[0], runs);
  std::printf("\nvortelin's later frames, write(2) calls: protocol window %s, menu again %s.\n",
              Cell(Summarise(later[0]), 1, "%.0f").c_str(),
              Cell(Summarise(later[1]), 1, "%.0f").c_str());

  // 2. Output size.
  const TextScreen menu = FirstMenuScreen(options.examples);
  const IdealFrame ideal = ComputeIdealFrame(menu);
  const Summary vortelin_bytes = Summarise(start[0].frame_bytes);
  const TerminalSize size{kScreen.rows, kScreen.columns};
  const TerminalType xterm = TerminalTypeFromTerm(kTerm);
  // The exact bytes expected for the model screen; they are compared below with what the program
  // really wrote.
  const std::string model_frame = FirstFrameBytes(menu, size, xterm);
  // GNU screen has no back-colour erase: every cell is painted.
  Contender on_screen = contenders[0];
  // Changes a copy, so contenders[0] keeps its own TERM for the waiting measurement later.
  on_screen.term = "screen";
  // Held by value, as the vector it is taken from is gone at the end of this statement.
  const StartRuns screen_runs = MeasureStart({on_screen}, runs)[0];
  const Summary screen_bytes = Summarise(screen_runs.frame_bytes);
  const TerminalType screen = TerminalTypeFromTerm(on_screen.term);
  const std::string screen_frame = FirstFrameBytes(menu, size, screen);
  // The TERM=screen row is divided by the paint-every-cell figure and not by the shorter ideal,
  // because the erase-first encoding relies on back-colour erase.
  std::printf("\n### Output size of the first frame\n\n"
              "| encoding | bytes |\n|---|---|\n"
              "| ideal: paint every cell | %zu |\n"
              "| ideal: erase in the commonest background, paint the rest | %zu |\n"
              "| ideal (the shorter) | %zu |\n"
              "| vortelin, TERM=%s | %.0f (%.3f x ideal) |\n"
              "| vortelin, TERM=%s (no back-colour erase) | %.0f (%.3f x ideal painting every "
              "cell) |\n",
              ideal.paint_all, ideal.erase_first, ideal.Best(), kTerm, vortelin_bytes.median,
              vortelin_bytes.median / static_cast<double>(ideal.Best()), on_screen.term.c_str(),
              screen_bytes.median, screen_bytes.median / static_cast<double>(ideal.paint_all));
  // Compares byte for byte, using the first counted run only. The 6 is the length of the cursor
  // hide, ESC [ ? 2 5 l, added to the mode sequence's length.
  const auto model = [](const StartRuns& measured, const std::string& frame, TerminalType type) {
    return std::string(measured.first_output == frame ? "is exactly" : "**differs from**") +
           " the bytes its encoder gives for the model screen (" + std::to_string(frame.size()) +
           " bytes, of which " + std::to_string(ModesFor(type.dialect).set.size() + 6) +
           " are the terminal's modes and the cursor hide)";
  };
  std::printf("\nvortelin's first frame %s; on screen it %s.\n",
              model(start[0], model_frame, xterm).c_str(),
              model(screen_runs, screen_frame, screen).c_str());

  // 3. Waiting.
  const std::vector<WaitRuns> waiting = MeasureWaiting(contenders, runs);
  std::printf("\n### Waiting for a key\n\n"
              "| program | CPU seconds in a 5 s wait | peak resident memory, KiB |\n|---|---|---|\n");
  for (std::size_t c = 0; c < contenders.size(); ++c) {
    std::printf("| %s | %s | %s |\n", contenders[c].name.c_str(),
                Cell(Summarise(waiting[c].cpu_seconds), 1, "%.6f").c_str(),
                Cell(Summarise(waiting[c].peak_kib), 1, "%.0f").c_str());
  }

  // 4. Scale.
  const std::vector<ScaleCase> scale =
      options.scale ? MeasureScale(options, runs) : std::vector<ScaleCase>{};
  std::printf("\n### Configuration loading\n\n"
              "vortelin: exec to the complete menu frame; `wc -l`: exec to exit. Files in the "
              "page cache.\n\n"
              "| file | line ends | wc -l, ms | vortelin, ms | vortelin / wc | vortelin MiB/s | "
              "vortelin peak, KiB |\n|---|---|---|---|---|---|---|\n");
  for (const ScaleCase& s : scale) {
    if (!s.measured) {
      std::printf("| %s | %s | %s | | | | |\n", SizeName(s.size).c_str(), s.variant.c_str(),
                  s.note.c_str());
      continue;
    }
    // Both the ratio and the throughput use medians that include program start. 64 MiB in 0.032 s
    // prints as 2000 MiB/s, while at 1 MiB the start weighs much more.
    std::printf("| %s | %s | %s | %s | %.2f | %.0f | %s |\n", SizeName(s.size).c_str(),
                s.variant.c_str(), Ms(s.wc).c_str(), Ms(s.vortelin).c_str(),
                s.vortelin.median / s.wc.median,
                static_cast<double>(s.size) / kMiB / s.vortelin.median,
                Cell(s.peak_kib, 1, "%.0f").c_str());
  }

  // Targets.
  Targets targets;
  const Summary writes = Summarise(start[0].frame_writes);
  // Min and max both equal to 1 means that every run used one write; a median of 1 could hide a
  // stray run.
  targets.Check("one write(2) for the first frame", writes.min == 1 && writes.max == 1,
                Cell(writes, 1, "%.0f"));
  // Joins both kinds of later frame into one list, so a single extra write in either misses the
  // target.
  const Summary later_writes = Summarise([&] {
    std::vector<double> all = later[0];
    all.insert(all.end(), later[1].begin(), later[1].end());
    return all;
  }());
  targets.Check("one write(2) per later frame", later_writes.min == 1 && later_writes.max == 1,
                Cell(later_writes, 1, "%.0f"));
  const double ratio = vortelin_bytes.median / static_cast<double>(ideal.Best());
  targets.Check("first frame at most 1.10 x ideal", ratio <= 1.10, Format("%.3f x", ratio));
  const double vortelin_start = Summarise(start[0].frame_seconds).median;
  const double floor_start = Summarise(start[1].frame_seconds).median;
  targets.Check("start to screen at most 1.5 x the floor", vortelin_start <= 1.5 * floor_start,
                Format("%.2f x", vortelin_start / floor_start));
  if (contenders.size() > 2) {
    const double peer_start = Summarise(start[2].frame_seconds).median;
    targets.Check("start to screen faster than the peer", vortelin_start < peer_start,
                  Format("%.2f x the peer", vortelin_start / peer_start));
  }
  const Summary cpu = Summarise(waiting[0].cpu_seconds);
  // Judged by the worst run, not the median, so one busy instance is enough to miss it.
  targets.Check("at most 0.005 CPU s in the 5 s wait", cpu.max <= 0.005,
                "max " + Format("%.6f s", cpu.max));
  for (const ScaleCase& s : scale) {
    if (!s.measured || s.size != kMiB) continue;
    // Subtracting the example's median from the same rounds removes the fixed cost of starting.
    // 0.0123 s beside 0.0098 s prints as +2.500 ms; noise can make it negative, hence the explicit
    // sign.
    const double added = s.vortelin.median - s.example.median;
    targets.Check("1 MiB " + s.variant + " adds at most 5 ms to start to screen", added <= 0.005,
                  Format("%+.3f ms", added * 1e3) + " (" + Ms(s.vortelin) + " beside " +
                      Ms(s.example) + " on the example file)");
  }
  for (const std::string& variant : {std::string("CR LF"), std::string("LF only")}) {
    const ScaleCase* small = nullptr;
    const ScaleCase* mid = nullptr;
    const ScaleCase* large = nullptr;
    for (const ScaleCase& s : scale) {
      if (!s.measured || s.variant != variant) continue;
      if (s.size == kMiB) small = &s;
      if (s.size == 64 * kMiB) mid = &s;
      if (s.size == 1024 * kMiB) large = &s;
    }
    // Both targets below need all three sizes. With --no-scale, --no-gib or a skipped case they
    // are left out of the table, not shown as missed.
    if (small == nullptr || large == nullptr || mid == nullptr) continue;
    // Highest peak of the large file against the lowest of the small one, the widest gap the runs
    // allow. Both are in KiB, so the limit of 1024 is 1 MiB.
    const double difference = large->peak_kib.max - small->peak_kib.min;
    targets.Check("peak memory 1 GiB vs 1 MiB within 1 MiB, " + variant, difference <= 1024,
                  Format("%+.0f KiB", difference));
    // Linear: each further MiB from 64 MiB to 1 GiB costs no more than one
    // from 1 MiB to 64 MiB (less is the fixed start spread thinner, and the
    // noise of the shorter runs).
    const double early = (mid->vortelin.median - small->vortelin.median) / 63;
    // 960 is 1024 - 64, as 63 above is 64 - 1. Medians of 0.0100, 0.0415 and 0.5215 s give 0.0315
    // / 63 and 0.48 / 960, both 0.5 ms per MiB. Taking differences cancels the start-up time.
    const double late = (large->vortelin.median - mid->vortelin.median) / 960;
    // The factor 1.1 leaves 10 % for noise: with 0.5 ms per MiB early on, up to 0.55 is still met.
    targets.Check("loading linear in size, " + variant, late <= 1.1 * early,
                  Format("%.3f", early * 1e3) + " ms/MiB from 1 to 64 MiB, " +
                      Format("%.3f", late * 1e3) + " ms/MiB from 64 MiB to 1 GiB");
  }
  targets.Print();
  return 0;
}

}  // namespace
}  // namespace vortelin::bench

// Filesystem errors, such as a missing example file, arrive here as exceptions. The message goes
// to standard error, apart from the Markdown on standard output.
int main(int argc, char** argv) {
  try {
    return vortelin::bench::Main(argc, argv);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "vortelin-bench: %s\n", error.what());
    return 1;
  }
}
