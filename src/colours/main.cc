// vortelin-colours: edit VORTELIN.SCR as a picture, and preview the menu in
// its colours on this terminal.
#include <fcntl.h>

#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "colours/colours_tool.hh"
#include "platform/interrupt.hh"
#include "platform/posix_terminal.hh"

#ifndef VORTELIN_VERSION
#error "VORTELIN_VERSION must come from the build"
#endif

namespace {

// As in vortelin: a closed standard descriptor would go to the next file
// opened (the colour file written, the terminal layer's wake pipe).
void KeepStandardDescriptorsOpen() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) < 0 && ::open("/dev/null", O_RDWR) < 0) return;
  }
}

// The preview goes through the terminal layer vortelin itself uses.
int PreviewOnTerminal(const vortelin::TextScreen& screen) {
  vortelin::PosixTerminal terminal;
  vortelin::InterruptFlag interrupts;
  const int status = vortelin::ShowUntilKey(terminal, terminal, interrupts, screen);
  terminal.Finish();
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  KeepStandardDescriptorsOpen();
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  int status = vortelin::kToolFailed;
  try {
    status = vortelin::RunColoursTool(args, std::cout, std::cerr, vortelin::Directory::Current(),
                                      VORTELIN_VERSION, PreviewOnTerminal);
  } catch (const std::exception& error) {
    std::cerr << "vortelin-colours: " << error.what() << "\n";
    return vortelin::kToolFailed;
  }
  std::cout.flush();
  if (!std::cout && status == vortelin::kToolOk) return vortelin::kToolFailed;
  return status;
}
