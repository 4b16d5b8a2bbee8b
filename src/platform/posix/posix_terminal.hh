#pragma once
// The keyboard and the display on a POSIX terminal: standard input in raw
// mode, standard output (or the controlling terminal, when standard output
// is not one) drawn by the FrameEncoder, signals turned into interrupt
// requests, resizes and clean stops.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/host/file.hh"
#include "platform/host/stand_in_keyboard.hh"
#include "platform/display.hh"
#include "platform/terminal/frame_encoder.hh"
#include "platform/terminal/key_decoder.hh"
#include "platform/posix/terminal_mode.hh"
#include "platform/posix/terminal_signals.hh"
#include "types/text_screen.hh"

namespace vortelin {

// What TERM tells about the terminal.
struct TerminalType {
  TerminalDialect dialect = TerminalDialect::kXterm;
  Erase erase = Erase::kInBackground;
};
TerminalType TerminalTypeFromTerm(std::string_view term);

// The terminal's own modes that the run sets, in front of the first frame
// (and of the repaint after a stop), and the bytes that undo them at every
// end: kitty's keyboard flags, keypad-transmit mode where it helps, and
// xterm's meta-sends-escape.
struct TerminalModes {
  std::string_view set;
  std::string_view reset;
};
TerminalModes ModesFor(TerminalDialect dialect);

// At most one exists at a time: it takes over process-wide signals.
class PosixTerminal final : public StandInKeyboard, public Display {
 public:
  // Takes over `input_fd` and `output_fd`. Raw mode only when the input is
  // a terminal; any other input is read as the same byte stream. The modes
  // are set with the first frame when the output is a terminal.
  explicit PosixTerminal(TerminalType type, int input_fd = 0, int output_fd = 1);
  // With the type from TERM, on standard input and output. Where standard
  // output is not a terminal (redirected to a file or a pipe), the screen
  // is drawn on the controlling terminal instead, if there is one; the
  // keys still come from standard input.
  PosixTerminal();
  PosixTerminal(const PosixTerminal&) = delete;
  PosixTerminal& operator=(const PosixTerminal&) = delete;
  ~PosixTerminal();

  bool KeyWaiting() override;
  void AwaitKey() override;

  void Show(const TextScreen& screen) override;

  // Ends the use of the terminal: mode restored, the modes undone, the
  // screen left as last shown with SGR reset and the cursor below it;
  // each tried again (terminal_restore.hh), and what still fails said on
  // standard error. `line_follows`: a line is written next, which must
  // not cover the screen (FrameEncoder::Finish). Later calls do nothing.
  void Finish(bool line_follows = false);

 private:
  bool HasRealKey() const override { return decoder_.HasKey(); }
  std::uint8_t TakeRealKey() override;
  // End of input, a hung-up terminal, or output that cannot be written.
  bool Lost() const override { return input_ended_ || output_failed_; }
  // Reads one chunk of what the input holds; the caller knows it is
  // readable (or hung up).
  void ReadInput();
  void InputEnded();
  void ServiceSignals();
  void RepaintIfNeeded();
  void Suspend();
  // 0, or the errno value of a mode that could not be set.
  [[nodiscard]] int TakeOver();
  void HandBack(bool line_follows = false);
  // A frame goes out in one write, with the modes in front when due.
  void WriteFrame(std::string frame);
  void Write(std::string_view bytes);
  TerminalSize QuerySize() const;

  PosixTerminal(TerminalType type, int input_fd, int output_fd, FileDescriptor screen);

  // Declared first, so that the handlers outlive everything below.
  TerminalSignals signals_;
  // The controlling terminal opened for the screen, if any; the output
  // then. Closed after everything below is done with it.
  FileDescriptor screen_;
  int input_fd_;
  int output_fd_;
  TerminalMode mode_;
  TerminalModes modes_;
  bool output_is_terminal_;
  KeyDecoder decoder_;
  FrameEncoder encoder_;
  TerminalSize size_;
  std::optional<TextScreen> last_screen_;
  bool modes_set_ = false;
  // Taken over, and the modes not yet sent: they go with the next frame.
  bool modes_due_ = false;
  bool repaint_ = false;
  bool input_ended_ = false;
  bool output_failed_ = false;
  bool finished_ = false;
};

}  // namespace vortelin
