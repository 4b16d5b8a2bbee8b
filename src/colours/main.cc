// vortelin-colours: edit VORTELIN.SCR as a picture.
#include <iostream>
#include <string>
#include <vector>

#include "colours/colours_tool.hh"

#ifndef VORTELIN_VERSION
#error "VORTELIN_VERSION must come from the build"
#endif

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  const int status = vortelin::RunColoursTool(args, std::cout, std::cerr,
                                              vortelin::Directory::Current(), VORTELIN_VERSION);
  std::cout.flush();
  if (!std::cout && status == vortelin::kToolOk) return vortelin::kToolFailed;
  return status;
}
