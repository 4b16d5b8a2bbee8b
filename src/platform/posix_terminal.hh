#pragma once
// The keyboard and the display on a POSIX terminal: standard input in raw
// mode, standard output drawn by the FrameEncoder, signals turned into
// interrupt requests, resizes and clean stops.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/display.hh"
#include "platform/frame_encoder.hh"
#include "platform/key_decoder.hh"
#include "platform/keyboard.hh"
#include "platform/terminal_mode.hh"
#include "platform/terminal_signals.hh"
#include "screens/text_screen.hh"

namespace vortelin {

// At most one exists at a time: it takes over process-wide signals.
class PosixTerminal final : public Keyboard, public Display {
 public:
  // Takes over `input_fd` and `output_fd`. Raw mode only when the input is
  // a terminal; any other input is read as the same byte stream. The kitty
  // keyboard flags are pushed with the first frame when the output is a
  // terminal.
  explicit PosixTerminal(TerminalDialect dialect, int input_fd = 0, int output_fd = 1);
  // With the dialect from TERM.
  PosixTerminal();
  PosixTerminal(const PosixTerminal&) = delete;
  PosixTerminal& operator=(const PosixTerminal&) = delete;
  ~PosixTerminal() override;

  bool KeyWaiting() override;
  void AwaitKey() override;
  std::uint8_t ReadKey() override;

  void Show(const TextScreen& screen) override;

  // Ends the use of the terminal: kitty flags popped, the screen left as
  // last shown with SGR reset and the cursor below it, mode restored.
  // Later calls do nothing.
  void Finish();

 private:
  // Whether ReadKey would return at once.
  bool Ready() const { return decoder_.HasKey() || stand_in_ || Lost(); }
  // The keyboard will never deliver again: end of input, a hung-up
  // terminal, or output that cannot be written.
  bool Lost() const { return input_ended_ || output_failed_; }
  // Reads one chunk of what the input holds; the caller knows it is
  // readable (or hung up).
  void ReadInput();
  void InputEnded();
  void ServiceSignals();
  void RepaintIfNeeded();
  void Suspend();
  void TakeOver();
  void HandBack();
  // A frame goes out in one write, with the kitty push in front when due.
  void WriteFrame(std::string frame);
  void Write(std::string_view bytes);
  TerminalSize QuerySize() const;

  // Declared first, so that the handlers outlive everything below.
  TerminalSignals signals_;
  int input_fd_;
  int output_fd_;
  TerminalMode mode_;
  bool output_is_terminal_;
  KeyDecoder decoder_;
  FrameEncoder encoder_;
  TerminalSize size_;
  std::optional<TextScreen> last_screen_;
  bool kitty_pushed_ = false;
  // Taken over, and the push not yet sent: it goes with the next frame.
  bool kitty_due_ = false;
  bool repaint_ = false;
  // An interrupt signal came: a 13 stands in for it when nothing else is
  // left to read.
  bool stand_in_ = false;
  bool input_ended_ = false;
  bool output_failed_ = false;
  bool finished_ = false;
};

}  // namespace vortelin
