#pragma once
// A PC with a real BIOS booting FreeDOS, in QEMU without a display: the
// FreeDOS floppy as A: with an AUTOEXEC.BAT of the test's, a hard disk as
// C: with the test's files and programs, and at will a second floppy as
// B:. The machine's monitor presses keys through the emulated keyboard
// controller, as a person does, and reads the text screen while it runs;
// the files are read from the disk images once it has powered off.

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dos/exit_dump.hh"
#include "support/temp_dir.hh"

namespace vortelin::testing {

// A FAT file system image: a hard disk (with its partition table) or a
// 1.44 MB floppy.
class DiskImage {
 public:
  enum class Kind { kHardDisk, kFloppy };
  // A new, empty one; `root_entries`: the floppy's root directory size
  // (224 unless set).
  DiskImage(std::filesystem::path path, Kind kind, int root_entries = 0);
  // One that is there already.
  static DiskImage Existing(std::filesystem::path path, Kind kind);

  const std::filesystem::path& path() const { return path_; }
  // `name` with its folders, as `A/B.TXT`.
  void Put(const std::string& name, std::string_view bytes) const;
  std::optional<std::string> Get(const std::string& name) const;
  // The attribute letters that mtools shows (A, H, S, R), sorted.
  std::string Attributes(const std::string& name) const;
  // The names in `folder`, sorted, with a space between.
  std::string Listing(const std::string& folder) const;
  // Fills the free space with one file, FILL.
  void Fill() const;

 private:
  DiskImage(std::filesystem::path path, Kind kind, bool) : path_(std::move(path)), kind_(kind) {}
  std::string Target(const std::string& name) const;  // as mtools names it
  std::string Image() const;                          // as mtools takes it
  std::filesystem::path path_;
  Kind kind_;
};

struct FloppyB {
  bool read_only = false;
  int root_entries = 0;
};

class FreeDosMachine {
 public:
  static constexpr std::chrono::seconds kLimit{60};

  // `programs`: VORTELIN.COM and the test programs, copied to C:\.
  FreeDosMachine(std::filesystem::path programs, std::filesystem::path fixtures);
  FreeDosMachine(const FreeDosMachine&) = delete;
  FreeDosMachine& operator=(const FreeDosMachine&) = delete;
  ~FreeDosMachine();

  const DiskImage& c() const { return c_; }
  // The second floppy, made on first use.
  const DiskImage& b(FloppyB options = {});
  // QEMU's CPU model, such as "486"; its default unless set.
  void set_cpu(std::string cpu) { cpu_ = std::move(cpu); }

  // Boots with `lines` as the whole AUTOEXEC.BAT (after @ECHO OFF, the
  // PATH and EXITDUMP C:\D\EXIT). Throws if QEMU does not start.
  void Boot(const std::vector<std::string>& lines);

  // The screen as it is now, cursor and mode with it (status stays 0).
  ExitDump Screen();
  // Waits until some row (or row `row`, from 1) holds `text`; the screen
  // then, or none in time.
  std::optional<ExitDump> WaitFor(std::string_view text, int row = 0,
                                  std::chrono::seconds limit = std::chrono::seconds{20});
  // The number of program ends so far (EXITDUMP tells the debug console).
  int Ends() const;
  bool WaitForEnds(int ends, std::chrono::seconds limit = std::chrono::seconds{20}) const;

  // A key by QEMU's name ("a", "ret", "ctrl-pause", "shift-f1", "spc").
  void Press(const std::string& key);
  // Letters, digits, spaces and \ typed one key after the other.
  void Type(std::string_view text);
  // The monitor's answer to `command`.
  std::string Monitor(const std::string& command);

  // Waits for the machine to power off (QUIT.COM); false past the limit,
  // when it is killed.
  bool WaitForPowerOff(std::chrono::seconds limit = kLimit);
  // The program ends' dumps, read from C: after the power-off.
  std::vector<ExitDump> Exits() const;

 private:
  void Start(const std::vector<std::string>& argv);
  // Whether the kernel has gone past its look at the disks.
  bool PastTheDisks();
  void Kill();

  std::filesystem::path programs_;
  std::filesystem::path fixtures_;
  TempDir work_;
  DiskImage c_;
  std::optional<DiskImage> b_;
  FloppyB b_options_;
  std::string cpu_;
  int pid_ = -1;
  int monitor_ = -1;
};

}  // namespace vortelin::testing
