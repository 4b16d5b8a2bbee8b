#pragma once
// Turns what a terminal sends into the PC key stream of the BIOS compatible
// read: a character code, or 0 followed by a scan code. Pure: bytes and
// "no more input came" go in, key characters come out.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

namespace vortelin {

// How long a lone ESC waits for the rest of a sequence before it is Esc.
inline constexpr std::chrono::milliseconds kLoneEscapeTimeout{50};

// The longest control string (DCS, OSC, APC, PM, SOS) dropped whole: once
// this many bytes of one have come without its end, it is dropped and what
// follows is keys again. Terminals' answers are far shorter.
inline constexpr std::size_t kMaxStringBytes = 4096;

// The few sequences whose meaning depends on the terminal. CSI 23~ and up
// are Shift+F1.. on rxvt and the Linux console, F11.. elsewhere. A bare
// CSI P is Pause on the Linux console, Delete on st with its keypad in
// numeric mode, and F1 elsewhere (kitty). st's other numeric-keypad forms
// (CSI 4h for Insert, CSI J for Ctrl+End, ...) are keys on st only.
enum class TerminalDialect { kXterm, kRxvt, kLinux, kSt };

// From the value of TERM (may be empty).
TerminalDialect DialectFromTerm(std::string_view term);

class KeyDecoder {
 public:
  explicit KeyDecoder(TerminalDialect dialect = TerminalDialect::kXterm);

  // Bytes as read from the terminal, in any split.
  void Feed(std::string_view bytes);

  // No further byte came within kLoneEscapeTimeout: a held ESC is Esc (27),
  // and any other held incomplete sequence or open control string is
  // resolved or dropped.
  void InputPaused();

  // Bytes are held that may still begin a longer sequence; the caller waits
  // at most kLoneEscapeTimeout for more, then calls InputPaused().
  bool AwaitingMore() const;

  bool HasKey() const { return !keys_.empty(); }
  // The next key character; HasKey() must be true.
  std::uint8_t TakeKey();

  // Whether an interrupt key (Ctrl+C, kitty's Ctrl+C or Ctrl+Pause) came
  // since the last call. Each such key also leaves 13 in the key stream.
  bool TakeInterrupt();

 private:
  // Decodes every complete key at the front of pending_; with
  // `input_paused`, what is left is resolved or dropped as well.
  void Decode(bool input_paused);

  // One byte inside a control string: taken, or the end of the string cut
  // short by it (and by the ESC before it), which are then keys.
  enum class StringStep : std::uint8_t { kTaken, kCut, kCutAfterEscape };
  StringStep TakeStringByte(std::uint8_t b);

  // A control string that has begun; its bytes are dropped as they come,
  // never held.
  struct ControlString {
    bool open = false;
    bool escape = false;             // after an ESC: ST if a backslash follows
    std::uint8_t continuations = 0;  // of the UTF-8 character it is inside
    bool after_c2 = false;           // that character began with C2 (C2 9C is ST)
    std::size_t length = 0;          // bytes of it so far, ESC and the end aside
  };

  TerminalDialect dialect_;
  std::string pending_;  // an incomplete key only, never longer than a cap
  // Inside a sequence too long to hold: its remaining bytes are dropped.
  bool skipping_sequence_ = false;
  ControlString string_;
  std::deque<std::uint8_t> keys_;
  bool interrupt_ = false;
};

}  // namespace vortelin
