#pragma once
// A little of the heap set aside at the start of a hosted program, given
// back when an allocation fails: the runtime makes the exception that
// reports the failure on the heap too, and without room for it the
// program would abort instead.

namespace vortelin {

// False when even that much is not there: the program then ends at once,
// with its message, before it touches anything.
bool HoldMemoryReserve();

// A companion tool's main: `run` with the reserve held; out of memory
// before the tool can report it itself, says so for `program` and ends
// with `failed`.
int RunWithMemoryReserve(const char* program, int failed, int (*run)(int, char**), int argc,
                         char** argv);

}  // namespace vortelin
