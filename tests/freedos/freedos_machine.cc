/*
 * Builds FAT disk images with command-line tools, boots FreeDOS from them in QEMU and lets a test
 * type keys and read the screen. DiskImage works on image files from the host, while
 * FreeDosMachine owns the emulator process and a socket to its monitor. Files and the second
 * floppy have to be prepared before Boot, which fills the disks, writes the test's lines into
 * AUTOEXEC.BAT and starts QEMU. Keys and screen reads then pass through Monitor, one command and
 * one answer at a time. Exits takes the dumps from the hard disk image, so it sees just what the
 * guest has written there by then.
 */
#include "freedos/freedos_machine.hh"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace vortelin::testing {
namespace {

using namespace std::chrono_literals;

// The hard disk's geometry, which the kernel needs given (65 cylinders of
// 16 heads and 63 sectors, 32 MiB) and its one partition at sector 63.
constexpr int kCylinders = 65;
// Boot repeats the geometry as literals in QEMU's ide-hd option; the values there and here must
// stay equal.
constexpr int kHeads = 16;
constexpr int kSectors = 63;
constexpr std::uint32_t kTotalSectors = kCylinders * kHeads * kSectors;
constexpr std::uint32_t kFirstSector = 63;
// mtools reads what follows @@ in an image name as the byte offset of the file system. The text
// does not follow kFirstSector by itself.
constexpr std::string_view kPartitionOffset = "@@32256";  // kFirstSector * 512

// A file that cannot be opened reads as an empty string, so callers that care check the size or
// the existence themselves.
std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void WriteAll(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // The flush brings a failed write to light here; left to the destructor, it would go unnoticed.
  if (!out.flush()) throw std::runtime_error("cannot write " + path.string());
}

// The status stays -1 for a tool ended by a signal. The output holds standard output and standard
// error together.
struct ToolResult {
  int status = -1;
  std::string output;
};

// Runs `argv` with its standard output in `output`; mtools checks no
// geometry of an image.
ToolResult RunTool(const std::vector<std::string>& argv, const std::filesystem::path& output) {
  std::vector<char*> args;
  for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // Must follow the redirection of descriptor 1: standard error becomes a copy of it, so error
  // messages land in the same file.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  // This is the tool's whole environment; nothing of the test's own environment reaches it.
  std::vector<std::string> environment{"MTOOLS_SKIP_CHECK=1", "MTOOLS_NO_VFAT=1", "PATH=/usr/bin:/bin:/usr/sbin:/sbin"};
  std::vector<char*> env;
  for (auto& entry : environment) env.push_back(entry.data());
  env.push_back(nullptr);
  pid_t pid = -1;
  // posix_spawn does not search PATH, so argv[0] has to be a path. It returns the error number
  // instead of setting errno.
  const int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), env.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) throw std::runtime_error("cannot run " + argv[0] + ": " + std::strerror(spawned));
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadAll(output)};
}

// For tools that must succeed; the tool's own message goes into the exception. Put and Get call
// RunTool directly where a failure is an expected answer.
std::string Checked(const std::vector<std::string>& argv, const std::filesystem::path& output) {
  const ToolResult result = RunTool(argv, output);
  if (result.status != 0) throw std::runtime_error(argv[0] + " failed: " + result.output);
  return result.output;
}

// Cylinder, head and sector of `sector` as a partition entry holds them.
std::string Chs(std::uint32_t sector) {
  // Sector 63 gives cylinder 0, head 1, sector 1, the bytes 01 01 00. The last sector, 65519,
  // gives cylinder 64, head 15, sector 63, the bytes 0F 3F 40. Sectors count from 1, and cylinder
  // bits 8 and 9 go into the top of the sector byte.
  const std::uint32_t cylinder = sector / (kHeads * kSectors);
  const std::uint32_t head = sector / kSectors % kHeads;
  const std::uint32_t in_track = sector % kSectors + 1;
  return {static_cast<char>(head), static_cast<char>((cylinder >> 2 & 0xC0) | in_track),
          static_cast<char>(cylinder & 0xFF)};
}

std::string Le32(std::uint32_t value) {
  // Shifts make the order independent of the host: 65457 (0xFFB1) becomes B1 FF 00 00.
  return {static_cast<char>(value), static_cast<char>(value >> 8), static_cast<char>(value >> 16),
          static_cast<char>(value >> 24)};
}

// QEMU's name of the key that types `c`.
std::string KeyName(char c) {
  if (c >= 'a' && c <= 'z') return std::string(1, c);
  // Setting bit 0x20 turns an ASCII capital into its small letter, so 'Q' gives shift-q.
  if (c >= 'A' && c <= 'Z') return "shift-" + std::string(1, static_cast<char>(c | 0x20));
  if (c >= '0' && c <= '9') return std::string(1, c);
  switch (c) {
    case ' ': return "spc";
    case '\\': return "backslash";
    case '.': return "dot";
    case '\n': return "ret";
    default: throw std::invalid_argument(std::string("no key for '") + c + "'");
  }
}

}  // namespace

DiskImage::DiskImage(std::filesystem::path path, Kind kind, int root_entries)
    : path_(std::move(path)), kind_(kind) {
  const auto log = path_.string() + ".log";
  if (kind_ == Kind::kFloppy) {
    std::vector<std::string> argv{VORTELIN_MKFS_FAT, "-C", "-F", "12"};
    // With 0, mkfs.fat chooses the size of the root directory itself.
    if (root_entries > 0) argv.insert(argv.end(), {"-r", std::to_string(root_entries)});
    argv.insert(argv.end(), {path_.string(), "1440"});
    Checked(argv, log);
    return;
  }
  WriteAll(path_, "");
  // Growing the empty file fills it with zeros, which later serve as the unused partition entries.
  std::filesystem::resize_file(path_, std::uintmax_t{kTotalSectors} * 512);
  // The size is counted in blocks of 1024 bytes: (65520 - 63) / 2 = 32728. The file system starts
  // at sector 63, so the boot record written afterwards in sector 0 does not touch it.
  Checked({VORTELIN_MKFS_FAT, "-F", "16", "--offset", std::to_string(kFirstSector), "-h",
           std::to_string(kFirstSector), "-g", std::to_string(kHeads) + "/" + std::to_string(kSectors), "-n",
           "VORTELIN", path_.string(), std::to_string((kTotalSectors - kFirstSector) / 2)},
          log);
  // The master boot record: one active FAT16 partition, the rest empty.
  std::string entry = "\x80" + Chs(kFirstSector) + "\x06" + Chs(kTotalSectors - 1) + Le32(kFirstSector) +
                      Le32(kTotalSectors - kFirstSector);
  // Opening for both reading and writing keeps the contents; WriteAll would truncate the formatted
  // disk.
  std::fstream disk(path_, std::ios::binary | std::ios::in | std::ios::out);
  // The partition table starts at byte 446. This entry takes 16 bytes, up to 461, and the three
  // after it stay zero.
  disk.seekp(446);
  disk.write(entry.data(), static_cast<std::streamsize>(entry.size()));
  disk.seekp(510);
  disk.write("\x55\xAA", 2);
}

DiskImage DiskImage::Existing(std::filesystem::path path, Kind kind) { return {std::move(path), kind, true}; }

// mtools calls the image given with -i by the drive name `::`, so D/README becomes ::/D/README.
std::string DiskImage::Target(const std::string& name) const { return "::/" + name; }

std::string DiskImage::Image() const {
  return path_.string() + (kind_ == Kind::kHardDisk ? std::string(kPartitionOffset) : "");
}

void DiskImage::Put(const std::string& name, std::string_view bytes) const {
  const std::string image = Image();
  const auto log = path_.string() + ".log";
  // Creates the parent folders from the outside in: for A/B/C first A, then A/B. The result is
  // ignored because a folder may exist already; if one is really lacking, the mcopy below fails
  // and throws.
  for (std::size_t slash = name.find('/'); slash != std::string::npos; slash = name.find('/', slash + 1)) {
    RunTool({VORTELIN_MTOOLS_DIR "/mmd", "-D", "s", "-i", image, Target(name.substr(0, slash))}, log);
  }
  const auto file = path_.string() + ".put";
  WriteAll(file, bytes);
  Checked({VORTELIN_MTOOLS_DIR "/mcopy", "-o", "-i", image, file, Target(name)}, log);
}

std::optional<std::string> DiskImage::Get(const std::string& name) const {
  const std::string image = Image();
  const auto file = path_.string() + ".get";
  // A copy left by an earlier call must not pass for the result of this one.
  std::filesystem::remove(file);
  const ToolResult result =
      RunTool({VORTELIN_MTOOLS_DIR "/mcopy", "-n", "-i", image, Target(name), file}, path_.string() + ".log");
  // Any failure of mcopy ends here, not only an absent file.
  if (result.status != 0 || !std::filesystem::exists(file)) return std::nullopt;
  return ReadAll(file);
}

std::string DiskImage::Attributes(const std::string& name) const {
  const std::string image = Image();
  const std::string shown =
      Checked({VORTELIN_MTOOLS_DIR "/mattrib", "-i", image, Target(name)}, path_.string() + ".log");
  std::string letters;
  // Only the part before the path is searched, since a name such as ATTRIB.COM holds the same
  // letters.
  for (const char c : shown.substr(0, shown.find("::"))) {
    if (c == 'A' || c == 'H' || c == 'S' || c == 'R') letters += c;
  }
  // Sorting gives a fixed order to compare with: a file with all four attributes yields AHRS.
  std::sort(letters.begin(), letters.end());
  return letters;
}

std::string DiskImage::Listing(const std::string& folder) const {
  const std::string image = Image();
  std::istringstream lines(
      Checked({VORTELIN_MTOOLS_DIR "/mdir", "-b", "-a", "-i", image, Target(folder)}, path_.string() + ".log"));
  std::vector<std::string> names;
  for (std::string line; std::getline(lines, line);) {
    // On a line of blanks the search yields npos, and npos + 1 is 0, so the whole line is erased
    // and then skipped.
    line.erase(line.find_last_not_of(" \r") + 1);
    if (line.empty()) continue;
    names.push_back(line.substr(line.rfind('/') + 1));
  }
  std::sort(names.begin(), names.end());
  std::string listing;
  for (const auto& n : names) listing += (listing.empty() ? "" : " ") + n;
  return listing;
}

void DiskImage::Fill() const {
  const std::string image = Image();
  const std::string shown = Checked({VORTELIN_MTOOLS_DIR "/mdir", "-i", image, "::/"}, path_.string() + ".log");
  // "... 1 457 664 bytes free", digits grouped by spaces.
  const std::size_t end = shown.rfind(" bytes free");
  if (end == std::string::npos) throw std::runtime_error("no free space shown: " + shown);
  // Walks back from the words over digits and blanks to the start of the number; the loop below
  // then drops the blanks, so "1 457 664" becomes 1457664.
  std::size_t start = end;
  while (start > 0 && (std::isdigit(static_cast<unsigned char>(shown[start - 1])) || shown[start - 1] == ' ')) --start;
  std::string digits;
  for (std::size_t i = start; i < end; ++i) {
    if (shown[i] != ' ') digits += shown[i];
  }
  // One file exactly as large as the free space takes every free cluster.
  Put("FILL", std::string(std::stoul(digits), '\0'));
}

// c_ is formatted inside work_'s folder during construction, so work_ has to be declared before c_
// in the class.
FreeDosMachine::FreeDosMachine(std::filesystem::path programs, std::filesystem::path fixtures)
    : programs_(std::move(programs)),
      fixtures_(std::move(fixtures)),
      c_(work_.path() / "C.img", DiskImage::Kind::kHardDisk) {}

FreeDosMachine::~FreeDosMachine() { Kill(); }

const DiskImage& FreeDosMachine::b(FloppyB options) {
  // The options count only in the first call; later calls return the same image. Boot attaches the
  // floppy only if it exists by then. read_only binds the guest, while Put can still write from
  // the host.
  if (!b_) {
    b_options_ = options;
    b_.emplace(work_.path() / "B.img", DiskImage::Kind::kFloppy, options.root_entries);
  }
  return *b_;
}

void FreeDosMachine::Boot(const std::vector<std::string>& lines) {
  c_.Put("VORTELIN.COM", ReadAll(programs_ / "VORTELIN.COM"));
  for (const char* name : {"KEYSTUFF.COM", "EXITDUMP.COM", "QUIT.COM", "SETMODE.COM"}) {
    c_.Put(name, ReadAll(programs_ / "tests" / "dos" / name));
  }
  c_.Put("ATTRIB.COM", ReadAll(fixtures_ / "ATTRIB.COM"));
  // Put creates the folder D on the way, and EXITDUMP is given a path inside it below.
  c_.Put("D/README", "the exit dumps\r\n");

  const auto floppy = work_.path() / "A.img";
  // The guest works on a copy, so the fixture stays as it is. copy_file throws when the target
  // exists, so a machine can be booted only once.
  std::filesystem::copy_file(fixtures_ / "freedos.boot.disk.1.4MB.img", floppy);
  // The copy takes over the fixture's permissions, which may lack the right to write that Put
  // needs.
  std::filesystem::permissions(floppy, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
  std::string autoexec = "@ECHO OFF\r\nPATH A:\\;C:\\\r\nC:\r\nEXITDUMP C:\\D\\EXIT\r\n";
  for (const auto& line : lines) autoexec += line + "\r\n";
  const DiskImage a = DiskImage::Existing(floppy, DiskImage::Kind::kFloppy);
  a.Put("AUTOEXEC.BAT", autoexec);

  const auto socket_path = work_.path() / "monitor";
  std::vector<std::string> argv{VORTELIN_QEMU, "-accel", "tcg", "-M", "pc", "-m", "16", "-display", "none",
                                "-vga", "std", "-nic", "none", "-no-reboot", "-boot", "a",
                                "-drive", "file=" + floppy.string() + ",if=floppy,format=raw,index=0",
                                "-drive", "file=" + c_.path().string() + ",if=none,format=raw,id=hd0",
                                "-device", "ide-hd,drive=hd0,bus=ide.0,cyls=65,heads=16,secs=63",
                                "-device", "isa-debug-exit,iobase=0xf4,iosize=4",
                                "-chardev", "file,id=ends,path=" + (work_.path() / "ends").string(),
                                "-device", "isa-debugcon,chardev=ends,iobase=0xe9",
                                "-monitor", "unix:" + socket_path.string() + ",server,nowait"};
  if (b_) {
    argv.insert(argv.end(), {"-drive", "file=" + b_->path().string() + ",if=floppy,format=raw,index=1" +
                                           (b_options_.read_only ? ",readonly=on" : "")});
  }
  if (!cpu_.empty()) argv.insert(argv.end(), {"-cpu", cpu_});
  // Now and then, with many machines at once, the kernel stops for good
  // while it looks at the disks, before anything of the test has run: that
  // machine is started again.
  for (int attempt = 1;; ++attempt) {
    Start(argv);
    // The third attempt is left running whatever the outcome; a stuck machine then shows in the
    // test's own waits.
    if (PastTheDisks() || attempt == 3) return;
    Kill();
  }
}

void FreeDosMachine::Start(const std::vector<std::string>& argv) {
  const auto socket_path = work_.path() / "monitor";
  // Leftovers of an earlier attempt go first: the connect below must meet the new socket, and Ends
  // must count from zero.
  std::filesystem::remove(socket_path);
  std::filesystem::remove(work_.path() / "ends");
  std::vector<char*> args;
  for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const auto log = work_.path() / "qemu.log";
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) throw std::runtime_error(std::string("cannot start QEMU: ") + std::strerror(spawned));
  // Stored before the monitor is reached, so that Kill can still end the process if connecting
  // throws.
  pid_ = pid;

  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, socket_path.c_str(), sizeof address.sun_path - 1);
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  // QEMU creates its socket some time after the spawn, so early connects may fail. A new socket is
  // made for each try.
  while (true) {
    monitor_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (::connect(monitor_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) break;
    ::close(monitor_);
    monitor_ = -1;
    if (std::chrono::steady_clock::now() > deadline) {
      throw std::runtime_error("no QEMU monitor: " + ReadAll(log));
    }
    std::this_thread::sleep_for(20ms);
  }
  // Sends nothing and reads the greeting up to the first prompt. Otherwise the next command would
  // take that prompt for its own, and every answer would come one command late.
  Monitor("");
}

bool FreeDosMachine::PastTheDisks() {
  // Past them once the kernel has shown the hard disk, or once its lines,
  // seen before, are gone (the test's program has taken the screen).
  bool kernel_seen = false;
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (std::chrono::steady_clock::now() < deadline) {
    const ExitDump screen = Screen();
    bool kernel_shown = false;
    for (int row = 1; row <= ExitDump::kRows; ++row) {
      const std::string text = screen.Text(row);
      if (text.find("HD1") != std::string::npos) return true;
      kernel_shown = kernel_shown || text.find("FreeDOS kernel") != std::string::npos;
    }
    // Compares with earlier snapshots, so it has to run before kernel_seen takes in this one.
    if (kernel_seen && !kernel_shown) return true;
    kernel_seen = kernel_seen || kernel_shown;
    std::this_thread::sleep_for(20ms);
  }
  return false;
}

std::string FreeDosMachine::Monitor(const std::string& command) {
  if (monitor_ < 0) throw std::runtime_error("the machine is not running");
  if (!command.empty()) {
    const std::string line = command + "\n";
    // MSG_NOSIGNAL turns a closed connection into an error here; SIGPIPE would by default end the
    // whole test program.
    if (::send(monitor_, line.data(), line.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(line.size())) {
      throw std::runtime_error("the monitor is gone");
    }
  }
  std::string answer;
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  // The 7 characters of the prompt mark the end of an answer and stay in the returned text.
  // Waiting for them means that a command has finished, files included, before the next is sent.
  while (answer.size() < 7 || answer.compare(answer.size() - 7, 7, "(qemu) ") != 0) {
    pollfd ready{monitor_, POLLIN, 0};
    // poll returns after a second at the latest, so the deadline is checked even when QEMU stays
    // silent.
    if (std::chrono::steady_clock::now() > deadline || ::poll(&ready, 1, 1000) < 0) {
      throw std::runtime_error("no answer from the monitor to " + command);
    }
    if ((ready.revents & (POLLIN | POLLHUP)) == 0) continue;
    char bytes[4096];
    const ssize_t n = ::recv(monitor_, bytes, sizeof bytes, 0);
    if (n <= 0) throw std::runtime_error("the monitor is gone");
    answer.append(bytes, static_cast<std::size_t>(n));
  }
  return answer;
}

ExitDump FreeDosMachine::Screen() {
  const auto cells = work_.path() / "screen";
  const auto bios = work_.path() / "bios";
  // Read with the machine stopped: a screen read while it scrolls would
  // show some rows before the move and some after.
  Monitor("stop");
  // 25 rows of 80 cells, a character and an attribute byte each: 4000 bytes of colour text memory.
  Monitor("pmemsave 0xb8000 4000 \"" + cells.string() + "\"");
  Monitor("pmemsave 0x400 256 \"" + bios.string() + "\"");
  Monitor("cont");
  const std::string data = ReadAll(bios);
  const std::string bytes = ReadAll(cells);
  if (data.size() != 256) throw std::runtime_error("no BIOS data read");
  // The BIOS data area starts at 0x400; offsets 0x50 and 0x51 hold the cursor's column and row on
  // page 0, and 0x49 the video mode. They follow the cells, which makes 4004 bytes for Parse.
  return ExitDump::Parse(bytes + data[0x50] + data[0x51] + '\0' + data[0x49]);
}

std::optional<ExitDump> FreeDosMachine::WaitFor(std::string_view text, int row, std::chrono::seconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (true) {
    ExitDump screen = Screen();
    // Row 0 stands for any row. The screen is read before the clock, so even a limit of zero gets
    // one look.
    for (int at = row == 0 ? 1 : row; at <= (row == 0 ? ExitDump::kRows : row); ++at) {
      if (screen.Text(at).find(text) != std::string::npos) return screen;
    }
    if (std::chrono::steady_clock::now() > deadline) return std::nullopt;
    std::this_thread::sleep_for(20ms);
  }
}

int FreeDosMachine::Ends() const {
  std::error_code error;
  const auto size = std::filesystem::file_size(work_.path() / "ends", error);
  // Counts the bytes the guest has sent to port 0xe9; while the file does not exist the count is
  // 0.
  return error ? 0 : static_cast<int>(size);
}

bool FreeDosMachine::WaitForEnds(int ends, std::chrono::seconds limit) const {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  // The count runs from the start of the machine, so waiting again for the same number returns at
  // once.
  while (Ends() < ends) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(20ms);
  }
  return true;
}

// Takes QEMU's key names, such as ret or shift-a, not characters; Type translates those.
void FreeDosMachine::Press(const std::string& key) { Monitor("sendkey " + key); }

void FreeDosMachine::Type(std::string_view text) {
  for (const char c : text) {
    Press(KeyName(c));
    // One key at a time, as a person types: the BIOS buffer holds 15.
    std::this_thread::sleep_for(30ms);
  }
}

bool FreeDosMachine::WaitForPowerOff(std::chrono::seconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (pid_ > 0) {
    int status = 0;
    const pid_t ended = ::waitpid(pid_, &status, WNOHANG);
    if (ended == pid_) {
      // waitpid has released the process number, which may be given to another process; clearing
      // it keeps Kill from hitting that one.
      pid_ = -1;
      break;
    }
    if (std::chrono::steady_clock::now() > deadline) {
      Kill();
      return false;
    }
    std::this_thread::sleep_for(20ms);
  }
  if (monitor_ >= 0) ::close(monitor_);
  monitor_ = -1;
  return true;
}

std::vector<ExitDump> FreeDosMachine::Exits() const {
  std::vector<ExitDump> exits;
  for (int n = 1; n <= 35; ++n) {
    // The number is one character: 9 gives EXIT9.DMP, 10 gives EXITA.DMP and 35 gives EXITZ.DMP.
    // The first absent dump ends the list.
    const char digit = static_cast<char>(n <= 9 ? '0' + n : 'A' + n - 10);
    const std::optional<std::string> dump = c_.Get(std::string("D/EXIT") + digit + ".DMP");
    if (!dump) break;
    exits.push_back(ExitDump::Parse(*dump));
  }
  return exits;
}

void FreeDosMachine::Kill() {
  if (monitor_ >= 0) ::close(monitor_);
  monitor_ = -1;
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  // With both members cleared, another call does nothing, so the destructor may follow an earlier
  // Kill or a normal power-off.
  pid_ = -1;
}

}  // namespace vortelin::testing
