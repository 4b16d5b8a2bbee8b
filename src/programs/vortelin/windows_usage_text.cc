/*
 * Supplies the system's own parts of the help text on Windows, which AnswerOption prints with the
 * shared rows and the note on arguments between them.
 */
#include "programs/vortelin/usage_text.hh"

namespace vortelin {

// The script row joins a table begun by kUsageFiles: its text starts after 16 characters, and its
// second line needs 16 spaces to match.
const UsageText kHostUsage = {
    "usage: VORTELIN\n"
    "\n"
    "Shows the menu of a communications set-up in this console, reads one or\n"
    "two keys and writes VESK.BAT, the batch script of the action picked, for\n"
    "the batch file that started VORTELIN.EXE to run with cmd (VMENU.BAT runs\n"
    "the menu and VESK.BAT in a loop). All in the current folder:\n"
    "\n",
    "  VESK.BAT      the script, replaced whole, keeping its hidden and system\n"
    "                attributes; a read-only one is kept as it is\n",
    "Exit status: 0 the script was written, 1 it could not be (the reason on\n"
    "standard error), 150 interrupted by Ctrl+C or Ctrl+Break, or the console\n"
    "window closed (no script written).\n"
    "\n"
    "More in README.TXT, beside VORTELIN.EXE.\n"};

}  // namespace vortelin
