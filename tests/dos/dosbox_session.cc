/*
 * Writes a DOSBox configuration for a batch of commands, runs DOSBox through the shell under a
 * time limit, and collects its log and the screen dumps left on E:. Run makes the whole trip;
 * RunWithKeys puts KEYSTUFF before the program and takes its dump off the result. Drive C: lasts
 * as long as the session, so what one run leaves there the next one finds.
 */
#include "dos/dosbox_session.hh"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vortelin::testing {
namespace {

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

bool SetImmutable(const std::filesystem::path& path, bool immutable) {
  // Read-only, because an immutable file cannot be opened for writing, not even to clear the flag.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  int flags = 0;
  bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  if (done) {
    // Changes one bit of the flags just read; the file's other flags are written back as they
    // were.
    flags = immutable ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
    done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  }
  ::close(fd);
  return done;
}

// Headless and silent; as fast as the host allows.
constexpr std::string_view kConfiguration = R"([sdl]
output=surface
[cpu]
cycles=max
[mixer]
nosound=true
[speaker]
pcspeaker=false
tandy=off
[sblaster]
sbtype=none
[gus]
gus=false
[midi]
mpu401=none
[autoexec]
)";

}  // namespace

std::string KeyStuffCommand(const std::vector<BiosKeystroke>& keys) {
  std::string command = "KEYSTUFF";
  for (const BiosKeystroke key : keys) {
    // A space, four hex digits and the ending 0: 0x1E61 gives " 1E61", and Ctrl+Break " 0000".
    char word[6];
    std::snprintf(word, sizeof word, " %04X", key);
    command += word;
  }
  return command;
}

DosBoxSession::DosBoxSession(std::filesystem::path programs) : programs_(std::move(programs)) {
  std::filesystem::create_directory(work_.path() / "e");
}

DosBoxSession::~DosBoxSession() {
  // Before the folder is removed: nothing removes an immutable file.
  for (const auto& name : undeletable_) SetImmutable(drive_c_.path() / name, false);
}

bool DosBoxSession::MakeUndeletable(const std::string& name) {
  if (!SetImmutable(drive_c_.path() / name, true)) return false;
  undeletable_.push_back(name);
  return true;
}

DosBoxRun DosBoxSession::Run(const std::vector<std::string>& commands, std::chrono::seconds limit) {
  std::string configuration = "[dosbox]\nmachine=" + machine_ + "\n";
  // Ends with the [autoexec] header, so every line added from here on is a batch line.
  configuration += kConfiguration;
  configuration += "mount c \"" + drive_c_.path().string() + "\"\n";
  configuration += "mount d \"" + programs_.string() + "\"\n";
  configuration += "mount e \"" + (work_.path() / "e").string() + "\"\n";
  // EXITDUMP is found through the PATH on D:, so the mounts must come first.
  configuration += "c:\nPATH=Z:\\;D:\\\nEXITDUMP E:\\EXIT\n";
  for (const auto& command : commands) configuration += command + "\n";
  configuration += "exit\n";
  work_.Write("dosbox.conf", configuration);

  // HOME: DOSBox writes its own configuration there on first use.
  const std::string shell = "cd '" + work_.path().string() + "' && HOME='" + work_.path().string() +
                            "' SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout -k 5 " +
                            std::to_string(limit.count()) + " " VORTELIN_DOSBOX
                            " -conf dosbox.conf -noconsole >dosbox.log 2>&1";
  const int status = std::system(shell.c_str());

  DosBoxRun run;
  // timeout exits with 124 when the limit passes, so a run cut short is not finished.
  run.finished = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  run.log = ReadFile(work_.path() / "dosbox.log");
  for (int n = 1; n <= kMostEnds; ++n) {
    // The digits run 1 to 9, then A (10) to Z (35). The first missing number ends the search.
    const char digit = static_cast<char>(n <= 9 ? '0' + n : 'A' + n - 10);
    const auto dump = work_.path() / "e" / (std::string("EXIT") + digit + ".DMP");
    if (!std::filesystem::exists(dump)) break;
    run.exits.push_back(ExitDump::Parse(ReadFile(dump)));
    // Otherwise a later run with fewer program ends would take this dump for its own.
    std::filesystem::remove(dump);
  }
  return run;
}

DosBoxRun DosBoxSession::RunWithKeys(const std::string& command, const std::vector<BiosKeystroke>& keys,
                                     std::chrono::seconds limit) {
  if (keys.size() > kKeyBufferSize) throw std::invalid_argument("more keys than the BIOS buffer holds");
  DosBoxRun run = Run({KeyStuffCommand(keys), command}, limit);
  // The key stuffer's own end comes first.
  if (!run.exits.empty()) {
    // After a failed KEYSTUFF the program ran without all its keys, so its screen would mislead.
    if (run.exits.front().status != 0) throw std::runtime_error("KEYSTUFF failed:\n" + run.log);
    run.exits.erase(run.exits.begin());
  }
  return run;
}

}  // namespace vortelin::testing
