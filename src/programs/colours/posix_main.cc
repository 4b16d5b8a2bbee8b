// vortelin-colours on a POSIX terminal.
#include "platform/posix/posix_terminal.hh"
#include "programs/colours/colours_main.hh"

int main(int argc, char** argv) { return vortelin::ColoursMain<vortelin::PosixTerminal>(argc, argv); }
