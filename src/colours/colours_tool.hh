#pragma once
// vortelin-colours: turns a colour picture into VORTELIN.SCR and back, and
// shows the menu in a colour file's colours.

#include <functional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

#include "platform/display.hh"
#include "platform/host/file.hh"
#include "platform/interrupt.hh"
#include "platform/keyboard.hh"
#include "screens/menu_screen.hh"
#include "types/text_screen.hh"

namespace vortelin {

inline constexpr int kToolOk = 0;
inline constexpr int kToolFailed = 1;
inline constexpr int kToolUsage = 2;
// As vortelin's: Ctrl+C or a signal ended the preview.
inline constexpr int kToolInterrupted = 150;

// Shows `screen` on the terminal until a key comes; returns kToolOk or
// kToolInterrupted. The terminal is only taken over in here, so that the
// messages about a file that cannot be read go to a terminal as found.
using ScreenPreview = std::function<int(const TextScreen& screen)>;

// Runs one command line (`args` without the program name). Relative file
// names are taken from `base`; `preview` shows the screen of the preview
// command (without one, preview is a usage error). Returns the exit status;
// a failure of `out` is kToolFailed without a message, left to the caller,
// which can tell why.
int RunColoursTool(std::span<const std::string> args, std::ostream& out, std::ostream& err,
                   const Directory& base, std::string_view version,
                   const ScreenPreview& preview = {});

// The menu as vortelin shows it while it waits for its first key, in the
// colours of `map`: image, colours, the cursor parked.
TextScreen MenuPreview(const ColourMap& map);

// Shows `screen` and waits for one key, as vortelin's key wait does.
// Returns kToolOk, or kToolInterrupted when the key was an interrupt.
int ShowUntilKey(Keyboard& keyboard, Display& display, InterruptSource& interrupts,
                 const TextScreen& screen);

}  // namespace vortelin
