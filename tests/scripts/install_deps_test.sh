#!/bin/sh
# tools/install-deps installs the packages of the purposes named, only those
# missing, as root or through sudo with DEBIAN_FRONTEND kept, and without
# either prints the apt-get line to run as root; a package of another
# architecture has dpkg take that architecture first, where it lacks it;
# each make target asks for its purposes. dpkg-query, dpkg, apt-get, sudo
# and id are stand-ins that log what they are asked, so nothing is
# installed.
#   install_deps_test.sh SOURCE_DIR
set -u
source=$1
script=$source/tools/install-deps
# A make above ctest must not lend this one its job server.
unset MAKEFLAGS MFLAGS MAKELEVEL
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failed=0

fail() {
  echo "install-deps test: $*"
  failed=1
}

# The stand-ins and the few real tools the script uses, alone on its PATH,
# so that no real sudo or apt-get can be reached.
shell=$(command -v sh)
bin=$scratch/bin
mkdir "$bin"
for tool in sed awk env; do
  ln -s "$(command -v "$tool")" "$bin/$tool"
done
cat >"$bin/dpkg-query" <<'STANDIN'
#!/bin/sh
# As dpkg-query -W -f='${Status} ${Package} ${Architecture}\n': those of
# $INSTALLED are; a name without an architecture is amd64's.
for p; do
  case $p in
    -*) ;;
    *) case $p in *:*) arch=${p#*:} ;; *) arch=amd64 ;; esac
       case " $INSTALLED " in
         *" $p "*) echo "install ok installed ${p%%:*} $arch" ;;
         *) echo "unknown ok not-installed ${p%%:*} $arch" ;;
       esac ;;
  esac
done
STANDIN
# amd64, with the foreign architectures of $FOREIGN.
cat >"$bin/dpkg" <<'STANDIN'
#!/bin/sh
case $1 in
  --print-architecture) echo amd64 ;;
  --print-foreign-architectures) for a in $FOREIGN; do echo "$a"; done ;;
  *) echo "dpkg $*" >>"$LOG" ;;
esac
STANDIN
cat >"$bin/apt-get" <<'STANDIN'
#!/bin/sh
echo "apt-get $* (DEBIAN_FRONTEND=${DEBIAN_FRONTEND:-})" >>"$LOG"
exit "${APT_STATUS:-0}"
STANDIN
# Like the real one, it passes on no environment of its caller.
cat >"$bin/sudo" <<'STANDIN'
#!/bin/sh
echo sudo >>"$LOG"
exec env -i PATH="$PATH" LOG="$LOG" APT_STATUS="${APT_STATUS:-0}" "$@"
STANDIN
cat >"$bin/id" <<'STANDIN'
#!/bin/sh
echo "$USER_ID"
STANDIN
chmod +x "$bin/dpkg-query" "$bin/dpkg" "$bin/apt-get" "$bin/sudo" "$bin/id"

# The machine of the runs that follow: the user id (0 is root), the
# packages installed, whether sudo is there (yes or no), apt-get's status,
# and dpkg's foreign architectures (none unless given).
given() {
  user_id=$1
  installed=$2
  with_sudo=$3
  apt_status=$4
  foreign=${5:-}
}

# Runs install-deps with the arguments given, on that machine. Leaves its
# status, its output and the log of the stand-ins.
run() {
  : >"$scratch/log"
  if [ "$with_sudo" = no ]; then mv "$bin/sudo" "$scratch/sudo"; fi
  PATH=$bin LOG=$scratch/log USER_ID=$user_id INSTALLED=$installed APT_STATUS=$apt_status \
    FOREIGN=$foreign DEBIAN_FRONTEND='' "$shell" "$script" "$@" >"$scratch/out" 2>&1
  status=$?
  if [ "$with_sudo" = no ]; then mv "$scratch/sudo" "$bin/sudo"; fi
  out=$(cat "$scratch/out")
  log=$(cat "$scratch/log")
}

# The packages that the last run asked apt-get to install.
installed_line() {
  sed -n 's/^apt-get install -y -q --no-install-recommends \(.*\) (DEBIAN_FRONTEND=.*)$/\1/p' "$scratch/log"
}

# Each purpose, as root on a machine without any package: the packages
# that must be among those it installs (building: exactly those).
given 0 "" yes 0
while read -r purpose needed; do
  run "$purpose"
  got=" $(installed_line) "
  if [ "$status" -ne 0 ] || [ "$got" = "  " ]; then
    fail "$purpose: status $status, output '$out', log '$log'"
    continue
  fi
  for p in $needed; do
    case $got in
      *" $p "*) ;;
      *) fail "$purpose installs$got, without $p" ;;
    esac
  done
done <<'TABLE'
building      g++ cmake make
testing       libgtest-dev libvterm-dev pkg-config clang libclang-rt-dev groff-base lib32stdc++-12-dev libc6-dev-i386
fuzzing       clang libclang-rt-dev
benchmarking  libbenchmark-dev dialog
windows       g++-mingw-w64-x86-64 googletest wine wine64 g++-mingw-w64-i686 wine32:i386
dos           clang binutils lib32stdc++-12-dev libc6-dev-i386 dosbox qemu-system-x86 mtools dosfstools
emulators     xvfb xterm rxvt-unicode stterm kitty xdotool
packaging     dpkg-dev file lintian devscripts
screenshot    python3-pil fonts-dejavu-core
dist          git zip groff-base
faults        strace
TABLE
run building
[ "$(installed_line)" = "g++ cmake make" ] || fail "building installs '$(installed_line)', not only the compiler, CMake and make"

# wine32 is i386's: dpkg takes the architecture first, and only where it
# lacks it; without root the line to run says so too.
windows_but_wine32="g++-mingw-w64-x86-64 googletest wine wine64 g++-mingw-w64-i686"
while read -r user foreign expected; do
  [ "$foreign" = - ] && foreign=""
  given "$user" "$windows_but_wine32" no 0 "$foreign"
  case="windows, user $user, foreign architectures '$foreign'"
  run windows
  case $user in
    0) got=$(sed 's/ (DEBIAN_FRONTEND=.*)$//' "$scratch/log" | tr '\n' '|') ;;
    *) got=$(echo "$out" | sed -n 's/^  //p') ;;
  esac
  [ "$got" = "$expected" ] || fail "$case: '$got', expected '$expected'"
done <<'TABLE'
0     -         dpkg --add-architecture i386|apt-get update -q|apt-get install -y -q --no-install-recommends wine32:i386|
0     i386      apt-get update -q|apt-get install -y -q --no-install-recommends wine32:i386|
1000  -         dpkg --add-architecture i386 && apt-get update && apt-get install --no-install-recommends wine32:i386
1000  armhf     dpkg --add-architecture i386 && apt-get update && apt-get install --no-install-recommends wine32:i386
1000  i386      apt-get update && apt-get install --no-install-recommends wine32:i386
TABLE
given 0 "$windows_but_wine32 wine32:i386" no 0 i386
run windows
[ -z "$log$out" ] || fail "windows with wine32 there: log '$log', output '$out', expected nothing"
given 0 "" yes 0

# Every purpose that the usage names installs something, and none pins a
# compiler's version where Debian has a name that follows the default one
# (lib32stdc++-12-dev has none: g++-multilib brings the x32 libraries too).
run
[ "$status" -eq 2 ] || fail "without a purpose: status $status, expected 2"
purposes=$(echo "$out" | sed -n 's/^purposes: //p')
[ -n "$purposes" ] || fail "the usage names no purpose: '$out'"
for purpose in $purposes; do
  run "$purpose"
  if [ "$status" -ne 0 ] || [ -z "$(installed_line)" ]; then
    fail "purpose $purpose installs nothing: '$out'"
  fi
  for p in $(installed_line); do
    case $p in
      lib32stdc++-12-dev) ;;
      *[a-z+]-[0-9]*) fail "$purpose names the versioned package $p" ;;
    esac
  done
done

# The last run against the expected status, log and output (a pattern).
check() {
  if [ "$status" -ne "$1" ] || [ "$log" != "$2" ]; then
    fail "$case: status $status and log '$log', expected $1 and '$2'"
  fi
  # shellcheck disable=SC2254 # a pattern
  case $out in
    $3) ;;
    *) fail "$case: output '$out', expected one like '$3'" ;;
  esac
}
root_log="apt-get update -q (DEBIAN_FRONTEND=noninteractive)
apt-get install -y -q --no-install-recommends cmake (DEBIAN_FRONTEND=noninteractive)"
sudo_log="sudo
apt-get update -q (DEBIAN_FRONTEND=noninteractive)
sudo
apt-get install -y -q --no-install-recommends cmake (DEBIAN_FRONTEND=noninteractive)"
root_line="  apt-get update && apt-get install --no-install-recommends cmake"

case="as root, with cmake missing"
given 0 "g++ make" yes 0
run building
check 0 "$root_log" "install-deps: installing cmake"

case="with everything there"
given 1000 "g++ cmake make" no 0
run building
check 0 "" ""

case="through sudo"
given 1000 "g++ make" yes 0
run building
check 0 "$sudo_log" "install-deps: installing cmake"

case="without root and without sudo"
given 1000 "g++ make" no 0
run building
check 1 "" "*missing Debian packages: cmake*run this as root*
$root_line"

case="through sudo, refused"
given 1000 "g++ make" yes 100
run building
check 1 "sudo
apt-get update -q (DEBIAN_FRONTEND=noninteractive)" "*installation failed*
$root_line"

case="an unknown purpose"
run building nonsense
check 2 "" "*no purpose 'nonsense'*purposes: building*"

case="two purposes that share clang"
given 0 "" yes 0
run testing fuzzing
[ "$(installed_line | tr ' ' '\n' | grep -c '^clang$')" -eq 1 ] || fail "$case: clang asked for other than once: $(installed_line)"

# What each make target asks for, as make -n shows it (configured or not:
# the call comes before any configure); uninstall, which only removes
# files, asks for nothing.
while read -r target expected; do
  asked=$(make -n -C "$source" --no-print-directory "$target" 2>&1 |
    sed -n 's|^tools/install-deps ||p' | tr ' ' '\n' | LC_ALL=C sort | tr '\n' ' ')
  [ "$asked" = "${expected:+$expected }" ] || fail "make $target asks for '$asked', expected '$expected'"
done <<'TABLE'
all           building
demo          building
install       building
test          building testing
fuzz          building fuzzing
bench         benchmarking building
windows       building windows
windows32     building windows
test-windows  building testing windows
dist-windows  building dist windows
dos           building dos
test-dos      building dos testing
test-freedos  building dos testing
dist          building dist dos packaging windows
test-dist     building dist dos packaging testing windows
package       building packaging
test-package  building packaging
dist-deb      building packaging
screenshot    building screenshot testing
test-faults   building faults testing
uninstall
TABLE

[ "$failed" -eq 0 ] && echo "install-deps installs by purpose, only what is missing, and says how without root"
exit "$failed"
