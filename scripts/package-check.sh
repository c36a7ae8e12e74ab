#!/usr/bin/env bash
# The whole life of the Debian package, from a fresh clone: build it, install
# it with apt-get, run duv from PATH on the installed sample board, read the
# manual page, remove the package and make sure nothing is left behind.
# Needs root (apt-get) and a machine without a duv package installed.
# Usage: bash scripts/package-check.sh [repository]   (default: this one)
set -euo pipefail
repo=$(cd "${1:-$(dirname "$0")/..}" && pwd)
branch=$(git -C "$repo" rev-parse --abbrev-ref HEAD)
[ "$(id -u)" -eq 0 ] || { echo "run as root: apt-get installs the package"; exit 1; }
if dpkg-query -W -f='${Status}' duv 2>/dev/null | grep -q "install ok installed"; then
  echo "a duv package is installed already; remove it first"
  exit 1
fi
work=$(mktemp -d)
cleanup() {
  # A failed step must not leave the package on the machine.
  if dpkg-query -W -f='${Status}' duv 2>/dev/null | grep -q "install ok installed"; then
    DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq duv >/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
step() { echo "== $*"; }

step "fresh clone of $branch"
git clone -q --no-local --branch "$branch" "$repo" "$work/src"

step "build the package (no tests, no benchmarks)"
cmake -S "$work/src" -B "$work/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DDUV_TESTS=OFF -DDUV_BENCH=OFF >/dev/null
jobs=$(nproc); [ "$jobs" -le 8 ] || jobs=8
cmake --build "$work/build" -j "$jobs" >/dev/null
(cd "$work/build" && cpack -G DEB -B "$work/pkg" >/dev/null)
deb=$(ls "$work"/pkg/duv_*.deb)
echo "$deb"

step "install with apt-get"
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$deb" >/dev/null
dpkg -L duv | sort >"$work/installed"

step "duv from PATH on a copy of the installed sample board"
[ "$(command -v duv)" = /usr/bin/duv ] || { echo "duv is not on PATH as /usr/bin/duv"; exit 1; }
cp -a /usr/share/doc/duv/sample-board "$work/board"
export DUV_DRIVE_C="$work/board" PROBOARD='C:\PB' DUV_HOME="$work/board/DUV"
(cd "$work/board" && duv M </dev/null)
[ -s "$work/board/LISTS/MISSING.TXT" ] || { echo "duv M wrote no C:\\LISTS\\MISSING.TXT"; exit 1; }
grep -q "Compiling missing list" "$work/board/DUV/DUV.LOG" || { echo "no log line of duv M"; exit 1; }
# cfgmigr runs too: with a DUV.CFG there and no answer it declines.
migr=$(cd "$work/board/DUV" && cfgmigr </dev/null)
case "$migr" in *"Conversion aborted."*) ;; *) echo "cfgmigr: $migr"; exit 1 ;; esac
echo "MISSING.TXT: $(wc -l <"$work/board/LISTS/MISSING.TXT") lines"

step "man duv"
MANPAGER=cat MANWIDTH=80 man duv 2>/dev/null | col -b >"$work/man.txt"
grep -q "^NAME" "$work/man.txt" && grep -q "duv - file area editor" "$work/man.txt" ||
  { echo "man duv does not show the page"; cat "$work/man.txt"; exit 1; }
for page in cfgmigr duvuop; do
  MANPAGER=cat man "$page" >/dev/null 2>&1 || { echo "man $page fails"; exit 1; }
done

step "remove with apt-get, nothing left behind"
DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq duv >/dev/null
left=0
while read -r path; do
  [ -e "$path" ] || continue
  # Directories other packages own too (/usr/bin, /usr/share/man/man1) stay.
  if [ -d "$path" ] && dpkg -S "$path" >/dev/null 2>&1; then continue; fi
  echo "left behind: $path"
  left=1
done <"$work/installed"
[ $left -eq 0 ] || exit 1
! command -v duv >/dev/null || { echo "duv still on PATH"; exit 1; }
echo "package check passed"
