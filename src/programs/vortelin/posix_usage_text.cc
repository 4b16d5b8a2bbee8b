/*
 * Supplies the system's own parts of the help text on POSIX, between which AnswerOption prints the
 * shared ones.
 */
#include "programs/vortelin/usage_text.hh"

namespace vortelin {

// The opening ends with an empty line because the table's first row is printed straight after it.
const UsageText kHostUsage = {
    "usage: vortelin\n"
    "\n"
    "Shows the menu of a communications set-up on this terminal, reads one or\n"
    "two keys and writes VESK.BAT, the batch script of the action picked, for\n"
    "the batch file that started vortelin to run. All in the current folder:\n"
    "\n",
    "  VESK.BAT      the script, replaced whole, keeping its permissions\n",
    "Exit status: 0 the script was written, 1 it could not be (the reason on\n"
    "standard error), 150 interrupted by Ctrl+C, a signal or the end of the\n"
    "input (no script written).\n"
    "\n"
    "More in man vortelin.\n"};

}  // namespace vortelin
