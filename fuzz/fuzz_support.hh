#pragma once
// What the fuzz targets share: a scratch folder for their files, and the
// properties every VESK.BAT must have, whatever went into the run.

#include <string>
#include <string_view>
#include <vector>

namespace vortelin::fuzz {

// Reports the property that does not hold, and aborts.
[[noreturn]] void Fail(const char* what);

// One scratch folder per process, made on first use.
int ScratchDirectory();
// Writes `bytes` as `name` in `dir`, or removes `name` when `present` is false.
void PutFile(int dir, const char* name, const std::string& bytes, bool present = true);
// The bytes of `name` in `dir`, or "<none>" when there is no such file.
std::string ReadFile(int dir, const char* name);

// Splits the script into its lines, taking the 0 byte before a control
// byte out; aborts when a line does not end in CR LF.
std::vector<std::string> ScriptLines(std::string_view bytes);

// Aborts unless `bytes` is a script of 4, 5 or 7 lines, each no longer
// than the field it was written from.
void CheckScript(std::string_view bytes);

}  // namespace vortelin::fuzz
