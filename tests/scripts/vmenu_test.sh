#!/bin/sh
# examples/vmenu.sh runs VESK.BAT after every status 0 of vortelin and
# starts it again; it stops on 150 (status 0), on 1, and when the script
# cannot be run. vortelin and the batch runner are stand-ins that play a
# list of exit statuses and log their calls. What the runner prints goes to
# VMENU.LOG, or RUNNER_LOG, and not to the terminal.
#   vmenu_test.sh PATH/TO/vmenu.sh
set -u
vmenu=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/bin"
cat >"$scratch/bin/vortelin" <<'STANDIN'
#!/bin/sh
# Plays the next status of $STATUSES, logging each start.
echo vortelin >>"$LOG"
set -- $(cat "$STATUSES")
status=$1
shift
echo "$@" >"$STATUSES"
exit "$status"
STANDIN
cat >"$scratch/bin/run-bat" <<'STANDIN'
#!/bin/sh
echo "run-bat $*" >>"$LOG"
echo "runner banner"
echo "runner warning" >&2
exit "${RUN_BAT_STATUS:-0}"
STANDIN
chmod +x "$scratch/bin/vortelin" "$scratch/bin/run-bat"

failed=0
# statuses of vortelin, status of the batch runner, expected status, expected log
# With RUNNER_LOG in the environment, if set, and each runner's chatter
# expected there as in VMENU.LOG by default.
check() {
  echo "$1" >"$scratch/statuses"
  : >"$scratch/log"
  rm -f "$scratch/VMENU.LOG" "$scratch/other.log"
  (cd "$scratch" && PATH="$scratch/bin:$PATH" STATUSES="$scratch/statuses" LOG="$scratch/log" \
    RUN_BAT="run-bat" RUN_BAT_STATUS=$2 sh "$vmenu" >"$scratch/shown" 2>&1)
  status=$?
  log=$(tr '\n' ';' <"$scratch/log")
  if [ "$status" -ne "$3" ] || [ "$log" != "$4" ]; then
    echo "vortelin statuses '$1', runner $2: status $status and log '$log'," \
      "expected $3 and '$4'"
    failed=1
  fi
  runs=$(grep -c "^run-bat" "$scratch/log")
  chatter=$(yes "runner banner;runner warning;" | head -n "$runs" | tr -d '\n')
  runner_log=$(tr '\n' ';' <"$scratch/${RUNNER_LOG:-VMENU.LOG}")
  if [ "$runner_log" != "$chatter" ] || grep -q runner "$scratch/shown"; then
    echo "vortelin statuses '$1', runner $2: runner log '$runner_log', expected '$chatter';" \
      "shown: $(tr '\n' ';' <"$scratch/shown")"
    failed=1
  fi
}

check "0 0 150" 0 0 "vortelin;run-bat VESK.BAT;vortelin;run-bat VESK.BAT;vortelin;"
check "150" 0 0 "vortelin;"
check "0 1" 0 1 "vortelin;run-bat VESK.BAT;vortelin;"
check "0 0" 3 3 "vortelin;run-bat VESK.BAT;"
RUNNER_LOG=other.log check "0 150" 0 0 "vortelin;run-bat VESK.BAT;vortelin;"
[ "$failed" -eq 0 ] && echo "vmenu.sh loops and stops as it should"
exit "$failed"
