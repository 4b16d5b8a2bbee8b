// vortelin-colours: edit VORTELIN.SCR as a picture, and preview the menu in
// its colours on this terminal.
#include <exception>
#include <ostream>
#include <string>
#include <vector>

#include "colours/colours_tool.hh"
#include "platform/common/interrupt_flag.hh"
#include "platform/common/memory_reserve.hh"
#include "platform/common/tool_files.hh"
#ifdef _WIN32
#include "platform/windows/windows_console.hh"
#else
#include "platform/posix/posix_terminal.hh"
#endif

#ifndef VORTELIN_VERSION
#error "VORTELIN_VERSION must come from the build"
#endif

namespace {

#ifdef _WIN32
using HostTerminal = vortelin::WindowsConsole;
#else
using HostTerminal = vortelin::PosixTerminal;
#endif

// The preview goes through the terminal layer vortelin itself uses.
int PreviewOnTerminal(const vortelin::TextScreen& screen) {
  // Created only when a preview is really shown, so build and text never touch the terminal. The
  // one object serves as both keyboard and display.
  HostTerminal terminal;
  vortelin::InterruptFlag interrupts;
  const int status = vortelin::ShowUntilKey(terminal, terminal, interrupts, screen);
  terminal.Finish();
  return status;
}

}  // namespace

namespace {

int Run(int argc, char** argv) {
  vortelin::PrepareStandardOutput();
  // Skips the program name but copes with an argc of 0, where argv + 1 would lie past the end and
  // form a reversed range. With an argc of 3, args holds two strings.
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  std::ostream& out = vortelin::ToolOutput();
  std::ostream& err = vortelin::ToolErrors();
  int status = vortelin::kToolFailed;
  try {
    status = vortelin::RunColoursTool(args, out, err, vortelin::Directory::Current(),
                                      VORTELIN_VERSION, PreviewOnTerminal);
  } catch (const std::exception& error) {
    err << "vortelin-colours: " << error.what() << "\n";
    return vortelin::kToolFailed;
  }
  // FinishToolOutput stands first in the condition so that it runs whatever the status is. Failed
  // output turns only a success into kToolFailed; a usage error or an interrupt keeps its own
  // status.
  if (!vortelin::FinishToolOutput("vortelin-colours") && status == vortelin::kToolOk) {
    return vortelin::kToolFailed;
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  return vortelin::RunWithMemoryReserve("vortelin-colours", vortelin::kToolFailed, Run, argc, argv);
}
