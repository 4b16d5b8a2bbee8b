#pragma once
// A child on a new pseudo-terminal, as its session leader, with the
// terminal as its controlling terminal and its standard descriptors: how
// the end-to-end tests and the benchmark start a program there.

#include <sys/types.h>

#include <functional>

namespace vortelin {

struct PtyChild {
  pid_t pid;
  int master;  // close-on-exec
};

// Forks a child on a new terminal of `rows` x `columns`; the child runs
// `in_child`, which never returns. Throws std::runtime_error when no
// terminal or child can be had.
PtyChild ForkOnPty(int rows, int columns, const std::function<void()>& in_child);

}  // namespace vortelin
