#!/bin/sh
# vmenu.sh: the loop around the vortelin menu in a POSIX shell, as VMENU.BAT
# is on DOS. vortelin shows the menu, writes VESK.BAT for the action picked
# and ends; this script runs VESK.BAT and starts the menu again.
#
# VESK.BAT is a DOS batch script, so it goes to whatever runs those here,
# named by RUN_BAT: DOSBox by default (it mounts the script's folder as C:
# and runs it; it needs a display), or for example RUN_BAT="wine cmd /c".
# Run this in the folder that holds VORTELIN.CFG and VORTELIN.SCR.
#
# What the runner itself prints (DOSBox's banner and its audio warnings)
# goes to the log file VMENU.LOG in this folder, emptied when the loop
# starts, so that it does not spill over the terminal between two menus;
# RUNNER_LOG names another. A runner that shows the DOS programs on this
# terminal rather than in a window of its own (wine cmd) needs the
# terminal: RUNNER_LOG=/dev/tty.
#
# vortelin's exit status: 0 VESK.BAT written, 1 it could not be written,
# 150 interrupted by Ctrl+C or a signal. The loop stops on 150 (exit 0),
# on 1, and when VESK.BAT cannot be run (with that status). Quit, too, only
# brings the menu back: Ctrl+C ends the loop.
RUN_BAT=${RUN_BAT:-"dosbox -exit"}
RUNNER_LOG=${RUNNER_LOG:-VMENU.LOG}
: >"$RUNNER_LOG" || exit

while :; do
  vortelin
  status=$?
  case $status in
    0) ;;
    150) exit 0 ;;
    *)
      echo "vmenu.sh: vortelin ended with status $status" >&2
      exit "$status"
      ;;
  esac
  # Word splitting of RUN_BAT is wanted: it is a command and its options.
  # shellcheck disable=SC2086
  $RUN_BAT VESK.BAT >>"$RUNNER_LOG" 2>&1 || {
    status=$?
    echo "vmenu.sh: $RUN_BAT VESK.BAT ended with status $status; its output is in $RUNNER_LOG" >&2
    exit "$status"
  }
done
