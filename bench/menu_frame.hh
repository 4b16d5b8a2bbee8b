#pragma once
// The menu's first frame as vortelin computes it, for the benchmarks: the
// screen model, and the bytes the terminal layer writes for it.

#include <filesystem>
#include <string>

#include "platform/terminal/frame_encoder.hh"
#include "platform/posix/posix_terminal.hh"
#include "types/text_screen.hh"

namespace vortelin::bench {

// The screen of the first key wait of a run on the VORTELIN.CFG and
// VORTELIN.SCR in `folder`. Nothing is written there.
TextScreen FirstMenuScreen(const std::filesystem::path& folder);

// What vortelin writes for its first frame on a terminal of `size` and
// `type`: the terminal's modes and the full repaint, in one buffer.
std::string FirstFrameBytes(const TextScreen& screen, TerminalSize size, TerminalType type = {});

// What it writes when the run ends on that terminal.
std::string EndBytes(TerminalSize size, TerminalType type = {});

}  // namespace vortelin::bench
