#!/bin/sh
# The fault campaign: each program run once under strace to list the calls
# that touch a file, the terminal or signals, then run again for each such
# call with one occurrence failed (an errno it can really return) or
# stopped by SIGTERM. After every run the contract must hold: a status of
# the manual page, the old file or the new one and nothing in between, no
# temporary file left, a message with a failure, no crash and no hang.
# vortelin runs both without a terminal and on a pseudo-terminal of its own
# (t- runs), where the terminal's modes must be as they were found. Each
# program is also run under a range of address-space limits, from one too
# tight for the loader to one that leaves enough.
#   faults_test.sh BUILD_DIR SOURCE_DIR
# JOBS runs that many side by side (nproc by default); HEAD and TAIL cap
# the occurrences tried per call (the first HEAD and the last TAIL).
set -u

# The one case, run by xargs: faults_test.sh --case RUN CALL SPEC.
if [ "${1:-}" = --case ]; then
  mode=case
  shift
else
  mode=main
  [ $# -eq 2 ] || { echo "usage: faults_test.sh BUILD_DIR SOURCE_DIR" >&2; exit 2; }
  FAULTS_BUILD=$(cd "$1" && pwd) || exit 2
  FAULTS_SOURCE=$(cd "$2" && pwd) || exit 2
  FAULTS_WORK=$(mktemp -d) || exit 2
  export FAULTS_BUILD FAULTS_SOURCE FAULTS_WORK
  trap 'rm -rf "$FAULTS_WORK"' EXIT
fi
examples=$FAULTS_SOURCE/examples
calls='openat read write fsync fdatasync fchmod rename renameat renameat2 unlink unlinkat ftruncate fcntl ioctl close rt_sigaction'

# The errnos tried for each call: those it can really return where it is used.
errnos() {
  case $1 in
    openat) echo EACCES ENOSPC EDQUOT EROFS EINTR ENOMEM ;;
    read) echo EIO EINTR EAGAIN ;;
    write) echo EIO ENOSPC EDQUOT EINTR EAGAIN ;;
    fsync | fdatasync) echo EIO ENOSPC EDQUOT ;;
    fchmod) echo EPERM EROFS EIO ;;
    rename*) echo EACCES EPERM EROFS ENOSPC EDQUOT EIO ;;
    unlink*) echo EACCES EPERM EROFS EIO ;;
    ftruncate) echo EIO EPERM EINTR ;;
    fcntl) echo EAGAIN EACCES EINTR ENOLCK ;;
    ioctl) echo EIO EINTR ;;
    close) echo EIO EINTR ;;
    # It fails only on a bad argument: that is what is tried.
    rt_sigaction) echo EINVAL ;;
  esac
}
# The calls at which a SIGTERM is sent, and a SIGKILL, too.
signalled='openat fsync fdatasync fchmod rename renameat renameat2 unlink unlinkat ftruncate write'

# Runs that break the contract and are known, one a line: run | injection |
# what broke, each an awk pattern, with why.
#
# vortelin takes a VORTELIN.CFG whose read fails (EIO, EAGAIN) for an empty
# one, not a missing one: status 0, no message, and a script with a blank
# command. A fault, not yet fixed.
expected_failures='
'

# A run's program, arguments, keys (a printf format), the file it writes
# and the statuses its manual page gives.
describe() {
  target=VESK.BAT
  args=
  keys=
  prog=vortelin
  statuses='0 1 150'
  case $1 in
    [vt]-E) keys=E ;;
    [vt]-UZ) keys=UZ ;;
    v-notice) keys=x ;;
    [vt]-ctrlc) keys='\003' ;;
    check) prog=vortelin-check args='--script E' target=out statuses='0 1 2' ;;
    colours) prog=vortelin-colours args='build PIC OUT.SCR' target=OUT.SCR statuses='0 1 150' ;;
  esac
}
runs='v-E v-UZ v-notice v-ctrlc t-E t-UZ t-ctrlc check colours'

# The run's files in a fresh folder $2, with the old file it may replace.
setup() {
  rm -rf "$2"
  mkdir -p "$2/tmp"
  case $1 in
    v-notice) cp "$examples/VORTELIN.SCR" "$2/" ;;
    check) cp "$examples/VORTELIN.CFG" "$2/" ;;
    colours) cp "$examples/VORTELIN.pic" "$2/PIC"
      head -c 2000 /dev/zero >"$2/OUT.SCR" ;;
    *) cp "$examples/VORTELIN.CFG" "$examples/VORTELIN.SCR" "$2/" ;;
  esac
  case $1 in [vt]-*) printf 'ECHO OFF\r\nREM the old one\r\n' >"$2/VESK.BAT" ;; esac
  cp "$2/$target" "$2/.old" 2>/dev/null || : >"$2/.old"
}

# Runs the program in folder $1 under the command that follows, keys on
# standard input and without a controlling terminal, or for a t- run typed
# on a terminal of its own; leaves its status in $1/.status and, for a t-
# run, in $1/.modes whether the terminal's modes came back.
execute() {
  dir=$1
  shift
  # shellcheck disable=SC2086 # the arguments are words
  case $run in
    t-*) (cd "$dir" && TMPDIR=$dir/tmp "$FAULTS_BUILD/tests/pty_run" "$(printf "$keys")" err .modes \
            "$@" "$FAULTS_BUILD/$prog" $args >out) ;;
    *) (cd "$dir" && printf "$keys" | TMPDIR=$dir/tmp timeout -k 5 10 setsid "$@" \
          "$FAULTS_BUILD/$prog" $args >out 2>err) ;;
  esac
  echo $? >"$dir/.status"
}

# What a folder holds, but for the campaign's own files.
listing() {
  (cd "$1" && find . ! -name . ! -name .old ! -name .status ! -name .new ! -name .notice ! -name .listing ! -name .modes | LC_ALL=C sort)
}

if [ "$mode" = case ]; then
  run=$1 call=$2 fault=$3
  describe "$run"
  dir=$FAULTS_WORK/case.$$
  setup "$run" "$dir"
  case $fault in
    as=*) execute "$dir" prlimit --as=$((${fault#as=} * 1024)) -- ;;
    *) execute "$dir" strace -f -qq -o /dev/null -e "inject=$fault" ;;
  esac
  clean=$FAULTS_WORK/clean.$run
  status=$(cat "$dir/.status")
  broke=
  add() { broke="$broke${broke:+; }$*"; }
  allowed=" $statuses "
  case $fault in
    *signal=SIGTERM*) allowed="$allowed 143 " ;;
    *signal=SIGKILL*) allowed="$allowed 137 " ;;
  esac
  # Too little for the dynamic loader: no code of ours ran.
  case $fault in as=*) grep -Eq 'error while loading shared libraries|cannot allocate TLS' "$dir/err" && allowed="$allowed 127 " ;; esac
  case $allowed in
    *" $status "*) ;;
    *) case $status in
         124 | 137) add "hang (timed out)" ;;
         1[2-9][0-9]) add "status $status, killed by signal $((status - 128))" ;;
         *) add "status $status" ;;
       esac ;;
  esac
  # A configuration that cannot be read is a missing one: the notice's script
  # is then the new one too.
  if cmp -s "$dir/$target" "$clean/.new"; then now=new
  elif [ -f "$clean/.notice" ] && cmp -s "$dir/$target" "$clean/.notice"; then now=new
  elif cmp -s "$dir/$target" "$dir/.old"; then now=old
  elif [ -e "$dir/$target" ]; then now=other; add "$target is neither the old bytes nor the new"
  else now=gone; add "$target is gone"
  fi
  case $prog in
    vortelin-check)
      case $status:$now in [01]:new) ;; [01]:*) add "status $status with a script that is not vortelin's" ;; esac ;;
    *)
      # 0 means the new file is there; a failure keeps the old one (where
      # the clean run too keeps it, both are the same bytes).
      case $status:$now in
        0:old) cmp -s "$clean/.new" "$dir/.old" || add "status 0 but $target is the old one" ;;
        1:new | 150:new) cmp -s "$clean/.new" "$dir/.old" || add "status $status but $target is the new one" ;;
      esac ;;
  esac
  # A file that could not be put on disk is not one written.
  case $fault:$status in
    fsync:error=EINTR:* | fdatasync:error=EINTR:*) ;;
    fsync:error=*:0 | fdatasync:error=*:0) add "status 0 after a failed $call" ;;
  esac
  # Nothing can give the terminal back after a kill.
  case $run:$fault in
    t-*:*signal=SIGKILL*) ;;
    t-*) [ "$(cat "$dir/.modes" 2>/dev/null)" = same ] || add "the terminal's modes not as found" ;;
  esac
  failure=1
  [ "$prog" = vortelin-check ] && failure=2
  if [ "$status" = "$failure" ] && [ ! -s "$dir/err" ]; then add "status $status without a message"; fi
  # What a kill leaves, the next run removes.
  case $fault in *signal=SIGKILL*) execute "$dir" env ;; esac
  listing "$dir" | grep -v "^\./\(out\|err\|$target\)\$" >"$dir/.listing"
  left=$(listing "$clean" | grep -v "^\./\(out\|err\|$target\)\$" | LC_ALL=C comm -13 - "$dir/.listing" | tr '\n' ' ')
  [ -z "$left" ] || add "left behind: $left"
  if [ -n "$broke" ]; then
    printf '%s %s %s broke %s\n' "$run" "$call" "$fault" "$broke"
  else
    printf '%s %s %s held\n' "$run" "$call" "$fault"
  fi
  rm -rf "$dir"
  exit 0
fi

command -v strace >/dev/null || { echo "faults: strace is missing (tools/install-deps faults)" >&2; exit 2; }
head_n=${HEAD:-10}
tail_n=${TAIL:-4}
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
failed=0
cases=$FAULTS_WORK/cases
: >"$cases"
: >"$FAULTS_WORK/occurrences"

# Record: each run once, clean, under strace.
for run in $runs; do
  describe "$run"
  clean=$FAULTS_WORK/clean.$run
  setup "$run" "$clean"
  execute "$clean" strace -f -o "$FAULTS_WORK/log.$run"
  cp "$clean/$target" "$clean/.new" 2>/dev/null || : >"$clean/.new"
  case $run in
    [vt]-E | [vt]-UZ | [vt]-ctrlc)
      setup "$run" "$FAULTS_WORK/notice.$run"
      rm "$FAULTS_WORK/notice.$run/VORTELIN.CFG"
      execute "$FAULTS_WORK/notice.$run" env
      cp "$FAULTS_WORK/notice.$run/VESK.BAT" "$clean/.notice" ;;
  esac
  status=$(cat "$clean/.status")
  case $run in ?-ctrlc) want=150 ;; *) want=0 ;; esac
  if [ "$status" != "$want" ]; then
    echo "faults: the clean run $run ended with $status, not $want:" >&2
    cat "$clean/err" >&2
    exit 1
  fi
  # The calls after the dynamic loader's (up to rseq, the last of its set-up):
  # a failure there is glibc's to report, before any code of ours runs.
  awk -v calls=" $calls " -v run="$run" -v head_n="$head_n" -v tail_n="$tail_n" '
    /^[0-9]+ +rseq\(/ { started = 1 }
    {
      line = $0
      sub(/^[0-9]+ +/, "", line)
      if (line ~ /^<\.\.\./) next
      n = index(line, "(")
      if (!n) next
      name = substr(line, 1, n - 1)
      if (!index(calls, " " name " ")) next
      seen[name]++
      if (started) { k = ++count[name]; at[name, k] = seen[name] }
    }
    END {
      for (name in count) {
        print run, name, count[name] > "/dev/stderr"
        for (k = 1; k <= count[name]; k++)
          if (k <= head_n || k > count[name] - tail_n) print name, at[name, k]
      }
    }' "$FAULTS_WORK/log.$run" 2>>"$FAULTS_WORK/occurrences" |
  while read -r call n; do
    for e in $(errnos "$call"); do
      echo "$run $call $call:error=$e:when=$n"
    done
    case " $signalled " in
      *" $call "*) echo "$run $call $call:signal=SIGTERM:when=$n"
        echo "$run $call $call:signal=SIGKILL:when=$n" ;;
    esac
  done >>"$cases"
done

# The address-space limits, in KiB.
limits=$(seq 2600 40 4600)
for run in v-E check colours; do
  echo "$run address-space $(echo "$limits" | wc -l)" >>"$FAULTS_WORK/occurrences"
  for kb in $limits; do echo "$run address-space as=$kb"; done >>"$cases"
done

# Inject: every case, side by side.
started=$(date +%s)
xargs -P "$jobs" -n 3 sh "$0" --case <"$cases" >"$FAULTS_WORK/results" 2>"$FAULTS_WORK/case-errors"
took=$(($(date +%s) - started))

# The table, then every broken run not known.
printf '%s\n' "$expected_failures" | grep -v '^#' | grep . >"$FAULTS_WORK/expected"
awk -v took="$took" -v jobs="$jobs" '
  # The first known failure that a broken run is, or 0.
  function known(line,   k, what) {
    what = line
    sub(/^[^ ]+ [^ ]+ [^ ]+ broke /, "", what)
    for (k = 1; k <= nk; k++)
      if ($1 ~ kr[k] && $3 ~ ks[k] && what ~ kb[k]) return k
    return 0
  }
  FILENAME == ARGV[1] { occ[$2] += $3; next }
  FILENAME == ARGV[2] { split($0, f, " [|] "); nk++; kr[nk] = f[1]; ks[nk] = f[2]; kb[nk] = f[3]; next }
  {
    runs[$2]++
    if ($4 == "held") held[$2]++
    else if ((k = known($0)) > 0) { xfail[$2]++; xlist = xlist "  " $0 "\n"; used[k] = 1 }
    else { broken = broken "  " $0 "\n"; bad++ }
  }
  END {
    printf "%-14s %11s %6s %6s %8s\n", "call", "occurrences", "runs", "held", "expected"
    for (c in occ) names = names " " c
    n = split(names, list, " ")
    for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (list[j] < list[i]) { t = list[i]; list[i] = list[j]; list[j] = t }
    for (i = 1; i <= n; i++) {
      c = list[i]
      printf "%-14s %11d %6d %6d %8d\n", c, occ[c], runs[c], held[c], xfail[c]
      to += occ[c]; tr += runs[c]; th += held[c]; tx += xfail[c]
    }
    printf "%-14s %11d %6d %6d %8d\n", "all", to, tr, th, tx
    printf "%d runs in %d s, %d side by side\n", tr, took, jobs
    if (xlist != "") printf "expected failures, known and listed in the script:\n%s", xlist
    for (k = 1; k <= nk; k++) if (!(k in used)) printf "an expected failure that no longer breaks: %s | %s | %s\n", kr[k], ks[k], kb[k]
    if (broken != "") { printf "runs that broke the contract:\n%s", broken; exit 1 }
  }' "$FAULTS_WORK/occurrences" "$FAULTS_WORK/expected" "$FAULTS_WORK/results" || failed=1
[ "$failed" -eq 0 ] && echo "faults: the contract held after every injected fault"
exit "$failed"
