// vortelin-colours on the Windows console.
#include "platform/windows/windows_console.hh"
#include "programs/colours/colours_main.hh"

int main(int argc, char** argv) { return vortelin::ColoursMain<vortelin::WindowsConsole>(argc, argv); }
