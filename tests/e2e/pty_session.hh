#pragma once
// A program running on a pseudo-terminal whose screen is kept by libvterm:
// what a user at a real terminal would see, and the bytes a real terminal
// sends for a key.

#include <sys/resource.h>
#include <sys/types.h>
#include <termios.h>
#include <vterm.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/identity.hh"

namespace vortelin::testing {

inline constexpr std::chrono::milliseconds kWaitLimit{10000};

struct PtyOptions {
  static PtyOptions Rows(int rows) {
    PtyOptions options;
    options.rows = rows;
    return options;
  }
  static PtyOptions TypedAhead(std::string keys) {
    PtyOptions options;
    options.typed_ahead = std::move(keys);
    return options;
  }
  static PtyOptions FileSizeLimit(rlim_t bytes) {
    PtyOptions options;
    options.file_size_limit = bytes;
    return options;
  }
  static PtyOptions Term(std::string term) {
    PtyOptions options;
    options.term = std::move(term);
    return options;
  }

  int rows = 25;
  int columns = 80;
  // Already in the terminal's input when the program starts.
  std::string typed_ahead;
  // RLIMIT_FSIZE of the program (the soft limit), SIGXFSZ left at default.
  std::optional<rlim_t> file_size_limit;
  // The program's TERM.
  std::string term = "xterm-256color";
  // Whom the program runs as, when not as we do.
  std::optional<Identity> identity;
  // Set in the program's environment, over what it inherits.
  std::vector<std::pair<std::string, std::string>> environment;
  // Ignored when the program starts, as a caller's `trap '' INT` leaves them.
  std::vector<int> ignored_signals;
};

// One keystroke, as libvterm's keyboard turns it into bytes.
struct Keystroke {
  static Keystroke Char(char32_t c, VTermModifier modifiers = VTERM_MOD_NONE) {
    return {c, VTERM_KEY_NONE, modifiers};
  }
  static Keystroke Key(VTermKey key, VTermModifier modifiers = VTERM_MOD_NONE) {
    return {0, key, modifiers};
  }
  static Keystroke Function(int n, VTermModifier modifiers = VTERM_MOD_NONE) {
    return {0, static_cast<VTermKey>(VTERM_KEY_FUNCTION(n)), modifiers};
  }
  static Keystroke Ctrl(char letter) { return Char(static_cast<char32_t>(letter), VTERM_MOD_CTRL); }

  char32_t character;
  VTermKey key;
  VTermModifier modifiers;
};

class PtySession {
 public:
  // Starts `command` (a path and its arguments) in `directory` on a new
  // pseudo-terminal, with the TERM, environment and ignored signals of
  // `options`, every other signal at its default.
  PtySession(const std::vector<std::string>& command, const std::filesystem::path& directory,
             const PtyOptions& options = {});
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;
  // Kills the program if it still runs.
  ~PtySession();

  // The screen; rows and columns count from 1.
  int rows() const { return rows_; }
  int columns() const { return columns_; }
  char32_t CodePoint(int row, int column) const;  // an erased cell is a space
  std::string Char(int row, int column) const;    // as UTF-8
  std::string RowText(int row, int from = 1, int to = 0) const;  // to = 0: last column
  // Palette index of the cell's colours; -1 for the terminal's default.
  int Foreground(int row, int column) const;
  int Background(int row, int column) const;
  bool Blink(int row, int column) const;
  bool Bold(int row, int column) const;
  // The PC attribute byte the cell's colours and blink stand for, or -1
  // where they are not explicit colours of the 16-colour palette.
  int PcAttribute(int row, int column) const;
  bool CursorVisible() const { return cursor_visible_; }
  // Row and column of the cursor, from 1.
  std::pair<int, int> Cursor() const;
  // Everything the program has written.
  const std::string& output() const { return output_; }

  // Reads the program's output until `done` holds, the output ends, or the
  // limit passes. Returns whether `done` holds.
  bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = kWaitLimit);
  bool WaitForText(int row, int column, std::string_view utf8,
                   std::chrono::milliseconds limit = kWaitLimit);

  void Press(const Keystroke& keystroke);
  void Press(const std::vector<Keystroke>& keystrokes);
  // What the terminal would send for the keystroke in its present modes,
  // not sent.
  std::string KeyBytes(const Keystroke& keystroke);
  // Every character of `text` as its own keystroke.
  void Type(std::string_view text);
  void SendBytes(std::string_view bytes);
  // Sends `bytes`, however many, while the program's output is fed to the
  // screen: the terminal's input buffer holds only a few kilobytes, and a
  // program that writes while it reads would otherwise wait on us as we
  // wait on it. Whether everything went in within the limit.
  bool Flood(std::string_view bytes, std::chrono::milliseconds limit = kWaitLimit);
  // Bytes straight into the screen, as another program on the terminal
  // would write them.
  void Scribble(std::string_view bytes);

  void Signal(int number) const;
  // Changes the terminal's size, which sends the program SIGWINCH.
  void Resize(int rows, int columns);
  // Closes the terminal's master side: the program's terminal hangs up.
  void HangUp();

  // The exit status, 128 + n after signal n; nothing if it has not ended
  // within the limit.
  std::optional<int> WaitExit(std::chrono::milliseconds limit = kWaitLimit);
  // Whether the program stopped (job control) within the limit.
  bool WaitStopped(std::chrono::milliseconds limit = kWaitLimit);

  // The terminal's mode now, and as it was before the program started.
  termios Mode() const;
  const termios& initial_mode() const { return initial_mode_; }

 private:
  // Feeds what the program writes within `limit` to the screen; whether
  // anything came.
  bool Pump(std::chrono::milliseconds limit);
  VTermScreenCell Cell(int row, int column) const;
  [[noreturn]] static void RunKeeper(char* const* argv, const char* folder,
                                     const PtyOptions& options, const rlimit* file_size, int news);
  bool ReadNews(void* data, std::size_t size, std::chrono::milliseconds limit);
  static int OnSetTermProp(VTermProp prop, VTermValue* value, void* user);
  static void OnOutput(const char* bytes, size_t length, void* user);

  int rows_;
  int columns_;
  int master_ = -1;
  pid_t pid_ = -1;      // the session leader that waits for the program
  pid_t program_ = -1;
  int news_ = -1;
  bool reaped_ = false;
  int exit_status_ = -1;
  bool output_ended_ = false;
  termios initial_mode_{};
  std::string output_;
  // Keys go here instead of to the program while KeyBytes asks.
  std::optional<std::string> key_capture_;
  VTerm* vterm_ = nullptr;
  VTermScreen* screen_ = nullptr;
  VTermState* state_ = nullptr;
  VTermScreenCallbacks callbacks_{};
  bool cursor_visible_ = true;
};

// Equality of the fields a program may change.
bool SameMode(const termios& a, const termios& b);

}  // namespace vortelin::testing
