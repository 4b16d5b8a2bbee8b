#pragma once
// Giving the terminal back at an end: its mode, and the bytes that undo
// the run's modes, each tried again until it is done, the terminal is
// plainly gone, or the tries run out. Async-signal-safe, for the handler
// of a fatal signal too.

#include <termios.h>

#include <string_view>

namespace vortelin {

// Tries of each at most, with a pause of kRestorePauseMs before each
// retry (none after EINTR): about a tenth of a second in all.
inline constexpr int kRestoreTries = 10;
inline constexpr int kRestorePauseMs = 10;

// Both return 0 once done, or once the terminal is gone and nothing is
// left to give back (EBADF, ENOTTY, ENXIO, or EIO from a terminal that
// hung up); otherwise the errno value of the last try.
int RestoreMode(int fd, const termios& mode) noexcept;
int RestoreOutput(int fd, std::string_view bytes) noexcept;

// What could not be given back, for the message.
inline constexpr std::string_view kModeNotRestored = "restore the terminal's settings";
inline constexpr std::string_view kModesNotReset = "reset the terminal's modes";

// "vortelin: cannot <what>: <reason>" on standard error. In a signal
// handler (`in_handler`) the reason is the errno number, as the system's
// text cannot be had there safely.
void ReportRestoreFailure(std::string_view what, int error, bool in_handler) noexcept;

}  // namespace vortelin
