#pragma once
// Runs DOS programs in DOSBox's own DOS, without a display: a scratch
// folder as drive C: (the current drive), the test programs on D: (in the
// PATH), and the screen as each program ended, dumped by EXITDUMP.COM
// onto E:.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "dos/exit_dump.hh"
#include "support/temp_dir.hh"

namespace vortelin::testing {

struct DosBoxRun {
  bool finished = false;       // DOSBox ended by itself within the limit
  std::vector<ExitDump> exits;  // one per program that ended, in order (at most kMostEnds)
  std::string log;              // DOSBox's own output, for failure messages
};

class DosBoxSession {
 public:
  static constexpr std::chrono::seconds kLimit{30};
  static constexpr std::size_t kKeyBufferSize = 15;
  // The program ends that EXITDUMP.COM dumps in one run.
  static constexpr int kMostEnds = 35;

  // `programs`: the folder of the DOS programs, mounted as D:; it must
  // hold KEYSTUFF.COM and EXITDUMP.COM.
  explicit DosBoxSession(std::filesystem::path programs);
  DosBoxSession(const DosBoxSession&) = delete;
  DosBoxSession& operator=(const DosBoxSession&) = delete;
  ~DosBoxSession();

  // Drive C:, empty at first.
  const TempDir& drive_c() const { return drive_c_; }

  // The machine DOSBox emulates, as its `machine` setting names it: VGA
  // (svga_s3) unless set; "hercules" gives the monochrome mode 7.
  void set_machine(std::string machine) { machine_ = std::move(machine); }

  // Makes the file `name` on C: one that DOS cannot delete, write or
  // rename over, as a read-only file on a real disk: DOSBox ignores the
  // read-only attribute of files in a mounted folder, but passes on the
  // host's refusal of an immutable file. False when the host cannot (not
  // root, or a file system without the flag).
  bool MakeUndeletable(const std::string& name);

  // Runs the batch lines `commands` with C:\ current, then ends DOSBox.
  // The dumper is resident from the first line on.
  DosBoxRun Run(const std::vector<std::string>& commands, std::chrono::seconds limit = kLimit);
  // `command` with `keys` already typed (at most 15, the buffer's size).
  DosBoxRun RunWithKeys(const std::string& command, const std::vector<BiosKeystroke>& keys,
                        std::chrono::seconds limit = kLimit);

 private:
  std::filesystem::path programs_;
  TempDir drive_c_;
  TempDir work_;  // the configuration, the log and the dumps (E:)
  std::vector<std::string> undeletable_;
  std::string machine_ = "svga_s3";
};

// The command line of KEYSTUFF.COM that types `keys`.
std::string KeyStuffCommand(const std::vector<BiosKeystroke>& keys);

}  // namespace vortelin::testing
