// Forced in front of every source of the strict POSIX build. g++ and
// clang++ define _GNU_SOURCE for C++, since libstdc++ is configured with
// glibc's extensions; that build undefines it, and libstdc++ must then not
// count on the two it would use: the futex syscall(2) and
// pthread_cond_clockwait. Without them it falls back to what it does on
// any other system. Only compiled, never linked.
#include <bits/c++config.h>
#undef _GLIBCXX_HAVE_LINUX_FUTEX
#undef _GLIBCXX_USE_PTHREAD_COND_CLOCKWAIT
