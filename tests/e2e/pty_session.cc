/*
 * Runs a program on a pseudo-terminal and feeds what it writes to libvterm, so tests can ask what
 * a user would see. Two processes stand behind a session: a keeper, which leads the terminal
 * session, and the program it forks; the keeper reports the program's pid and state changes over a
 * pipe. Output moves only when a waiting call pumps it, in the caller's thread, so a test must
 * wait before it looks at the screen. Keys take the other way, from libvterm's keyboard through a
 * callback to the terminal's master side.
 */
#include "e2e/pty_session.hh"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <thread>

#include "e2e/pty_fork.hh"
#include "types/utf8.hh"

namespace vortelin::testing {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// ANSI colour order to PC colour order (the same swap both ways).
constexpr std::array<int, 8> kAnsiToPc = {0, 4, 2, 6, 1, 5, 3, 7};

// The longest single wait for output in the loops that also watch something else, such as the mode
// or the keeper's reports.
constexpr milliseconds kSlice{2};

// The reason is taken from errno as it stands at the call.
std::runtime_error Failure(const std::string& what) {
  return std::runtime_error(what + ": " + std::strerror(errno));
}

// Never negative, because poll takes a negative timeout as no limit. Less than a millisecond left
// rounds down to 0.
milliseconds Left(Clock::time_point deadline) {
  return std::max(milliseconds(0), std::chrono::duration_cast<milliseconds>(deadline - Clock::now()));
}

// Used twice on the way out: the keeper exits with the decoded status of the program, and WaitExit
// decodes the keeper's own. A program killed by SIGTERM gives 128 + 15 = 143, which then passes
// through as an ordinary exit code.
int DecodeStatus(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

}  // namespace

PtySession::PtySession(const std::vector<std::string>& command,
                       const std::filesystem::path& directory, const PtyOptions& options)
    : rows_(options.rows), columns_(options.columns) {
  vterm_ = vterm_new(rows_, columns_);
  vterm_set_utf8(vterm_, 1);
  // The keyboard functions need the state layer.
  state_ = vterm_obtain_state(vterm_);
  vterm_state_reset(state_, 1);
  screen_ = vterm_obtain_screen(vterm_);
  // libvterm keeps the pointer to this table, so it is a member and lives as long as the terminal.
  // The callbacks left null are not called.
  callbacks_.settermprop = OnSetTermProp;
  vterm_screen_set_callbacks(screen_, &callbacks_, this);
  vterm_screen_reset(screen_, 1);
  vterm_output_set_callback(vterm_, OnOutput, this);

  // Everything the child needs is ready before it is forked.
  std::vector<char*> argv;
  // The pointers lead into `command`; the forked child has its own copy of that memory. The cast
  // is there only because execv wants char* elements.
  for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  const std::string folder = directory.string();
  std::optional<rlimit> file_size;
  if (options.file_size_limit) {
    file_size.emplace();
    // Read first so that the hard limit stays as it is and only the soft one changes.
    if (::getrlimit(RLIMIT_FSIZE, &*file_size) != 0) throw Failure("getrlimit");
    file_size->rlim_cur = *options.file_size_limit;
  }

  // The child waits on `go` until the typed-ahead keys are in its input;
  // it reports on `news` (the program's pid, then every change of state).
  int go[2];
  int news[2];
  // Close-on-exec keeps the pipe ends out of the program, which would otherwise hold them open.
  if (::pipe2(go, O_CLOEXEC) != 0 || ::pipe2(news, O_CLOEXEC) != 0) throw Failure("pipe2");
  const PtyChild child = ForkOnPty(rows_, columns_, [&] {
    ::close(go[1]);
    ::close(news[0]);
    // No byte is ever sent: read returns 0 once the last write end is closed. That is why the
    // child first closes its own copy of go[1].
    char byte;
    while (::read(go[0], &byte, 1) < 0 && errno == EINTR) {
    }
    RunKeeper(argv.data(), folder.c_str(), options, file_size ? &*file_size : nullptr, news[1]);
  });
  pid_ = child.pid;
  master_ = child.master;
  ::close(go[0]);
  ::close(news[1]);
  news_ = news[0];
  ::tcgetattr(master_, &initial_mode_);
  // The order matters: the mode is recorded while the child still waits, then the keys go in, and
  // closing go[1] lets the child run. Released earlier, the program could change the mode or find
  // its input empty.
  SendBytes(options.typed_ahead);
  ::close(go[1]);
  // The first report is the pid. A keeper that failed before sending it closes the pipe, which
  // ReadNews also returns as false.
  if (!ReadNews(&program_, sizeof program_, kWaitLimit)) throw std::runtime_error("no program started");
}

// The session leader on the terminal, as a job-control shell would be: it
// starts the program as the foreground process group, so that the program
// can really be stopped (an orphaned process group ignores SIGTSTP), and
// ends with the program's status.
void PtySession::RunKeeper(char* const* argv, const char* folder, const PtyOptions& options,
                           const rlimit* file_size, int news) {
  // The signal mask and ignored signals survive exec, so whatever the test runner has set would
  // otherwise reach the program. For SIGKILL and SIGSTOP the call fails and changes nothing.
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  for (int number = 1; number < NSIG; ++number) ::signal(number, SIG_DFL);
  if (::chdir(folder) != 0) ::_exit(126);
  ::setenv("TERM", options.term.c_str(), 1);
  // The keeper outlives a hang-up to report how the program ended.
  ::signal(SIGHUP, SIG_IGN);
  const pid_t program = ::fork();
  if (program == 0) {
    ::signal(SIGHUP, SIG_DFL);
    // Comes after SIGHUP is put back to its default, so that a list naming SIGHUP takes effect.
    // The environment likewise comes after TERM and can override it.
    for (const int number : options.ignored_signals) ::signal(number, SIG_IGN);
    for (const auto& [name, value] : options.environment) ::setenv(name.c_str(), value.c_str(), 1);
    ::setpgid(0, 0);
    // Once in its own group the child is in the background, where tcsetpgrp raises SIGTTOU and
    // would stop it. Blocking the signal lets the call through; it is unblocked again because the
    // program would inherit the mask.
    sigset_t ttou;
    sigemptyset(&ttou);
    sigaddset(&ttou, SIGTTOU);
    ::sigprocmask(SIG_BLOCK, &ttou, nullptr);
    ::tcsetpgrp(0, ::getpid());
    ::sigprocmask(SIG_UNBLOCK, &ttou, nullptr);
    if (file_size != nullptr && ::setrlimit(RLIMIT_FSIZE, file_size) != 0) ::_exit(126);
    if (options.identity && !SwitchTo(*options.identity)) ::_exit(126);
    ::execv(argv[0], argv);
    ::_exit(127);
  }
  // Keeper and child both set the process group, so it is in place whichever of them runs first.
  if (program < 0) ::_exit(125);
  ::setpgid(program, program);
  if (::write(news, &program, sizeof program) != sizeof program) ::_exit(125);
  for (;;) {
    int status = 0;
    // Stops and continues are reported as well as the end; WaitStopped depends on them.
    if (::waitpid(program, &status, WUNTRACED | WCONTINUED) < 0) {
      if (errno == EINTR) continue;
      ::_exit(125);
    }
    if (::write(news, &status, sizeof status) != sizeof status) ::_exit(125);
    if (WIFEXITED(status) || WIFSIGNALED(status)) ::_exit(DecodeStatus(status));
  }
}

// With a limit of 0 this only looks. A timeout, an error and a closed pipe all give false.
bool PtySession::ReadNews(void* data, std::size_t size, milliseconds limit) {
  pollfd news{news_, POLLIN, 0};
  if (::poll(&news, 1, static_cast<int>(limit.count())) <= 0) return false;
  return ::read(news_, data, size) == static_cast<ssize_t>(size);
}

PtySession::~PtySession() {
  if (pid_ > 0 && !reaped_) {
    // The program goes first, since killing the keeper alone would not end it. Nothing is killed
    // after WaitExit has collected the keeper, as its pid may by then belong to another process.
    if (program_ > 0) ::kill(program_, SIGKILL);
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  if (master_ >= 0) ::close(master_);
  if (news_ >= 0) ::close(news_);
  vterm_free(vterm_);
}

int PtySession::OnSetTermProp(VTermProp prop, VTermValue* value, void* user) {
  if (prop == VTERM_PROP_CURSORVISIBLE) {
    static_cast<PtySession*>(user)->cursor_visible_ = value->boolean != 0;
  }
  return 1;
}

// Besides keys, libvterm sends its answers to the program's queries this way, so they reach the
// program as from a real terminal.
void PtySession::OnOutput(const char* bytes, size_t length, void* user) {
  auto* session = static_cast<PtySession*>(user);
  if (session->key_capture_) {
    session->key_capture_->append(bytes, length);
  } else {
    session->SendBytes(std::string_view(bytes, length));
  }
}

VTermScreenCell PtySession::Cell(int row, int column) const {
  // Callers count from 1 and libvterm from 0: cell (1, 1) is read as {0, 0}.
  if (row < 1 || row > rows_ || column < 1 || column > columns_) {
    throw std::out_of_range("cell outside the terminal");
  }
  VTermScreenCell cell{};
  vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &cell);
  return cell;
}

char32_t PtySession::CodePoint(int row, int column) const {
  const VTermScreenCell cell = Cell(row, column);
  return cell.chars[0] == 0 ? U' ' : static_cast<char32_t>(cell.chars[0]);
}

std::string PtySession::Char(int row, int column) const {
  return std::string(utf8::Encode(CodePoint(row, column)).View());
}

std::string PtySession::RowText(int row, int from, int to) const {
  if (to == 0) to = columns_;
  std::string text;
  for (int column = from; column <= to; ++column) text += Char(row, column);
  return text;
}

int PtySession::Foreground(int row, int column) const {
  const VTermScreenCell cell = Cell(row, column);
  if (VTERM_COLOR_IS_DEFAULT_FG(&cell.fg) || !VTERM_COLOR_IS_INDEXED(&cell.fg)) return -1;
  return cell.fg.indexed.idx;
}

int PtySession::Background(int row, int column) const {
  const VTermScreenCell cell = Cell(row, column);
  if (VTERM_COLOR_IS_DEFAULT_BG(&cell.bg) || !VTERM_COLOR_IS_INDEXED(&cell.bg)) return -1;
  return cell.bg.indexed.idx;
}

bool PtySession::Blink(int row, int column) const { return Cell(row, column).attrs.blink != 0; }

bool PtySession::Bold(int row, int column) const { return Cell(row, column).attrs.bold != 0; }

// Bright yellow on blue is palette 11 on 4: the foreground becomes 8 + kAnsiToPc[3] = 14, the
// background kAnsiToPc[4] = 1, and the result 0x1E, or 0x9E when blinking.
int PtySession::PcAttribute(int row, int column) const {
  const VTermScreenCell cell = Cell(row, column);
  const int foreground = Foreground(row, column);
  const int background = Background(row, column);
  // Backgrounds end at 7 because bit 7 of the byte is taken by blink.
  if (foreground < 0 || foreground > 15 || background < 0 || background > 7) return -1;
  if (cell.attrs.bold || cell.attrs.reverse || cell.attrs.underline || cell.attrs.italic) return -1;
  const int pc_foreground = foreground < 8 ? kAnsiToPc[static_cast<std::size_t>(foreground)]
                                           : 8 + kAnsiToPc[static_cast<std::size_t>(foreground - 8)];
  return pc_foreground | kAnsiToPc[static_cast<std::size_t>(background)] << 4 |
         (cell.attrs.blink ? 0x80 : 0);
}

std::pair<int, int> PtySession::Cursor() const {
  VTermPos position{};
  vterm_state_get_cursorpos(state_, &position);
  return {position.row + 1, position.col + 1};
}

bool PtySession::Pump(milliseconds limit) {
  if (output_ended_) return false;
  pollfd master{master_, POLLIN, 0};
  if (::poll(&master, 1, static_cast<int>(limit.count())) <= 0) return false;
  char buffer[65536];
  const ssize_t n = ::read(master_, buffer, sizeof buffer);
  if (n > 0) {
    // The raw bytes are kept beside the screen. Writing to libvterm can call OnSetTermProp and
    // OnOutput before it returns.
    output_.append(buffer, static_cast<std::size_t>(n));
    vterm_input_write(vterm_, buffer, static_cast<std::size_t>(n));
    return true;
  }
  // EIO once every descriptor of the terminal's slave side is closed.
  if (n == 0 || (errno != EINTR && errno != EAGAIN)) output_ended_ = true;
  return false;
}

bool PtySession::WaitUntil(const std::function<bool()>& done, milliseconds limit) {
  const auto deadline = Clock::now() + limit;
  for (;;) {
    // Tested before the deadline and the end of output, so a condition met by the very last bytes
    // still counts, and a zero limit still checks once.
    if (done()) return true;
    if (output_ended_ || Clock::now() >= deadline) return false;
    // In slices: `done` may look at more than the screen (the mode).
    Pump(std::min(Left(deadline), kSlice));
  }
}

bool PtySession::WaitForText(int row, int column, std::string_view utf8, milliseconds limit) {
  return WaitUntil(
      [&] {
        std::string shown;
        // Lengths are in bytes, so cells are joined until they hold at least as many bytes as the
        // text. Text that would run past the last column never matches.
        for (int c = column; c <= columns_ && shown.size() < utf8.size(); ++c) shown += Char(row, c);
        return shown == utf8;
      },
      limit);
}

void PtySession::Press(const Keystroke& keystroke) {
  if (keystroke.key == VTERM_KEY_NONE) {
    vterm_keyboard_unichar(vterm_, static_cast<uint32_t>(keystroke.character), keystroke.modifiers);
  } else {
    vterm_keyboard_key(vterm_, keystroke.key, keystroke.modifiers);
  }
}

void PtySession::Press(const std::vector<Keystroke>& keystrokes) {
  for (const Keystroke& keystroke : keystrokes) Press(keystroke);
}

std::string PtySession::KeyBytes(const Keystroke& keystroke) {
  // While the capture is engaged, OnOutput collects the bytes. The reset is needed because moving
  // the string out leaves the optional engaged, and later keys would never reach the program.
  key_capture_.emplace();
  Press(keystroke);
  std::string bytes = std::move(*key_capture_);
  key_capture_.reset();
  return bytes;
}

void PtySession::Type(std::string_view text) {
  for (const char c : text) Press(Keystroke::Char(static_cast<unsigned char>(c)));
}

void PtySession::SendBytes(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(master_, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw Failure("write to the terminal");
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

bool PtySession::Flood(std::string_view bytes, milliseconds limit) {
  const auto deadline = Clock::now() + limit;
  const int flags = ::fcntl(master_, F_GETFL);
  // Without O_NONBLOCK a write larger than the free space would block, and the program's output
  // would go unread. The old flags are put back afterwards for SendBytes.
  if (flags < 0 || ::fcntl(master_, F_SETFL, flags | O_NONBLOCK) != 0) throw Failure("fcntl");
  while (!bytes.empty() && !output_ended_ && Clock::now() < deadline) {
    pollfd master{master_, POLLIN | POLLOUT, 0};
    if (::poll(&master, 1, static_cast<int>(std::min(Left(deadline), kSlice).count())) <= 0) continue;
    // Output first: it is what the program may be blocked on.
    if ((master.revents & (POLLIN | POLLHUP | POLLERR)) != 0) Pump(milliseconds(0));
    if ((master.revents & POLLOUT) == 0) continue;
    const ssize_t n = ::write(master_, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
    } else if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
      ::fcntl(master_, F_SETFL, flags);
      throw Failure("write to the terminal");
    }
  }
  ::fcntl(master_, F_SETFL, flags);
  return bytes.empty();
}

// These bytes change the screen but are not added to output_.
void PtySession::Scribble(std::string_view bytes) { vterm_input_write(vterm_, bytes.data(), bytes.size()); }

// Goes to the program alone, neither to the keeper nor to the rest of the process group.
void PtySession::Signal(int number) const { ::kill(program_, number); }

void PtySession::Resize(int rows, int columns) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  // Three records of the size have to agree: libvterm's, the bounds that Cell checks, and the
  // kernel's, whose change raises SIGWINCH.
  vterm_set_size(vterm_, rows, columns);
  rows_ = rows;
  columns_ = columns;
  if (::ioctl(master_, TIOCSWINSZ, &size) != 0) throw Failure("TIOCSWINSZ");
}

void PtySession::HangUp() {
  ::close(master_);
  // Keeps the destructor from closing the descriptor again, while output_ended_ keeps Pump from
  // using it.
  master_ = -1;
  output_ended_ = true;
}

std::optional<int> PtySession::WaitExit(milliseconds limit) {
  // Output is drained first, since a program blocked on a full terminal could not end, and its
  // last screen would be missing. Both loops share one deadline.
  const auto deadline = Clock::now() + limit;
  while (!output_ended_ && Clock::now() < deadline) Pump(Left(deadline));
  // The status is kept once collected, so a second call returns it without waiting.
  while (!reaped_) {
    int status = 0;
    const pid_t done = ::waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
      reaped_ = true;
      exit_status_ = DecodeStatus(status);
    } else if (Clock::now() >= deadline) {
      return std::nullopt;
    } else {
      std::this_thread::sleep_for(milliseconds(1));
    }
  }
  return exit_status_;
}

bool PtySession::WaitStopped(milliseconds limit) {
  const auto deadline = Clock::now() + limit;
  while (Clock::now() < deadline) {
    int status = 0;
    // Looks for a report without waiting, then pumps briefly, so that a program with much to write
    // can get as far as stopping. Reports of a continue are passed over.
    if (!ReadNews(&status, sizeof status, milliseconds(0))) {
      Pump(std::min(Left(deadline), kSlice));
      continue;
    }
    if (WIFEXITED(status) || WIFSIGNALED(status)) return false;
    if (WIFSTOPPED(status)) {
      // What it wrote before it stopped.
      while (Pump(milliseconds(0))) {
      }
      return true;
    }
  }
  return false;
}

termios PtySession::Mode() const {
  termios mode{};
  // On Linux the master side reports the slave side's mode.
  if (::tcgetattr(master_, &mode) != 0) throw Failure("tcgetattr");
  return mode;
}

bool SameMode(const termios& a, const termios& b) {
  // Compared field by field, because comparing the whole structure would also take in any padding
  // bytes.
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0 &&
         cfgetispeed(&a) == cfgetispeed(&b) && cfgetospeed(&a) == cfgetospeed(&b);
}

}  // namespace vortelin::testing
