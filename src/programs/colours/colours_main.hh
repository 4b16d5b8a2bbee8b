#pragma once
// vortelin-colours: edit VORTELIN.SCR as a picture, and preview the menu in
// its colours on this terminal. Each platform's main hands it its terminal.
#include <exception>
#include <ostream>
#include <string>
#include <vector>

#include "colours/colours_tool.hh"
#include "platform/host/interrupt_flag.hh"
#include "platform/host/memory_reserve.hh"
#include "platform/host/tool_files.hh"
#include "types/text_screen.hh"

#ifndef VORTELIN_VERSION
#error "VORTELIN_VERSION must come from the build"
#endif

namespace vortelin {

// The preview goes through the terminal layer vortelin itself uses: a
// `Terminal` is a Keyboard and a Display that gives the terminal back in
// Finish().
template <class Terminal>
int PreviewOnTerminal(const TextScreen& screen) {
  Terminal terminal;
  InterruptFlag interrupts;
  const int status = ShowUntilKey(terminal, terminal, interrupts, screen);
  terminal.Finish();
  return status;
}

template <class Terminal>
int RunColours(int argc, char** argv) {
  PrepareStandardOutput();
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  std::ostream& out = ToolOutput();
  std::ostream& err = ToolErrors();
  int status = kToolFailed;
  try {
    status = RunColoursTool(args, out, err, Directory::Current(), VORTELIN_VERSION,
                            PreviewOnTerminal<Terminal>);
  } catch (const std::exception& error) {
    err << "vortelin-colours: " << error.what() << "\n";
    return kToolFailed;
  }
  if (!FinishToolOutput("vortelin-colours") && status == kToolOk) return kToolFailed;
  return status;
}

template <class Terminal>
int ColoursMain(int argc, char** argv) {
  return RunWithMemoryReserve("vortelin-colours", kToolFailed, RunColours<Terminal>, argc, argv);
}

}  // namespace vortelin
