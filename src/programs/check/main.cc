// vortelin-check: shows how vortelin reads a configuration file and what
// each action's script holds, and warns about what is not read as meant.
#include <exception>
#include <ostream>
#include <string>
#include <vector>

#include "check/check_tool.hh"
#include "platform/host/memory_reserve.hh"
#include "platform/host/tool_files.hh"

#ifndef VORTELIN_VERSION
#error "VORTELIN_VERSION must come from the build"
#endif

namespace {

int Run(int argc, char** argv) {
  vortelin::PrepareStandardOutput();
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  std::ostream& out = vortelin::ToolOutput();
  std::ostream& err = vortelin::ToolErrors();
  int status = vortelin::kCheckFailed;
  try {
    status = vortelin::RunCheckTool(args, out, err, vortelin::Directory::Current(),
                                    VORTELIN_VERSION);
  } catch (const std::exception& error) {
    err << "vortelin-check: " << error.what() << "\n";
    return vortelin::kCheckFailed;
  }
  if (!vortelin::FinishToolOutput("vortelin-check")) return vortelin::kCheckFailed;
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  return vortelin::RunWithMemoryReserve("vortelin-check", vortelin::kCheckFailed, Run, argc, argv);
}
