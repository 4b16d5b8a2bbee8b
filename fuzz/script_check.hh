#pragma once
// Properties every VESK.BAT must have, whatever went into the run.

#include <string>
#include <string_view>
#include <vector>

namespace vortelin::fuzz {

// Splits the script into its lines, taking the 0 byte before a control
// byte out; aborts when a line does not end in CR LF.
std::vector<std::string> ScriptLines(std::string_view bytes);

// Aborts unless `bytes` is a script of 4, 5 or 7 lines, each no longer
// than the field it was written from.
void CheckScript(std::string_view bytes);

}  // namespace vortelin::fuzz
