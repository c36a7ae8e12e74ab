#!/bin/sh
# Web-site benchmark: on the generated board of bench/board_bench.sh (AREAS
# areas of FILES files, 100 x 2,000 by default), times `duv --html-site` (the
# whole site into an empty directory), the run after it with nothing changed,
# and a run after one area's FILES.BBS changed, each against `duv A X` on the
# same board in the same run (best of three each), and the peak memory of the
# whole-site run. Goals: whole site <= 1.5 x `duv A X`, unchanged re-run
# <= 0.3 x, peak memory < 32 MB.
#
# usage: bench/site_bench.sh [BUILD_DIR]         (default: build/gcc)
#        BOARD=/tmp/duv-board-XXXXXX bench/site_bench.sh   (a board kept by board_bench.sh)
set -eu

BUILD=${1:-build/gcc}
HERE=$(cd "$(dirname "$0")" && pwd)
DUV=$(cd "$BUILD" && pwd)/duv
[ -x "$DUV" ] || { echo "no duv in $BUILD" >&2; exit 1; }

if [ -z "${BOARD:-}" ]; then
  out=$(BOARD_ONLY=1 sh "$HERE/board_bench.sh" "$BUILD")
  BOARD=${out##*board kept in }
  trap 'rm -rf "$BOARD"' EXIT
fi
[ -f "$BOARD/PB/FILECFG.PRO" ] || { echo "no board in $BOARD" >&2; exit 1; }
AREAS=$(ls -d "$BOARD"/FILES/A* | wc -l)
FILES=$(grep -c "^F[0-9]" "$BOARD/FILES/A001/FILES.BBS")

export DUV_DRIVE_C="$BOARD" DUV_HOME='C:\DUV' PROBOARD='C:\PB'
cd "$BOARD"
mkdir -p WWW
SITE='C:\WWW\SITE'
site() { "$DUV" --html-site "$SITE" --base-url http://bbs/files/ --max-level 10 >/dev/null 2>&1 ||
  { echo "duv --html-site failed" >&2; exit 1; }; }

now() { date +%s%N; }
# best of three runs of "$@" in ms; PREP runs untimed before each
best() {
  b=
  for _ in 1 2 3; do
    ${PREP:-true}
    t0=$(now)
    "$@"
    t1=$(now)
    t=$(( (t1 - t0) / 1000000 ))
    if [ -z "$b" ] || [ "$t" -lt "$b" ]; then b=$t; fi
  done
  echo "$b"
}
allfiles() { "$DUV" A X >/dev/null 2>&1 || { echo "duv A X failed" >&2; exit 1; }; }
fresh() { rm -rf WWW/SITE WWW/SITE.old; }
touch_one() { touch FILES/A050/FILES.BBS; }

cat FILES/*/FILES.BBS >/dev/null  # the page cache warm for every run alike
find FILES -type f -printf '%s %T@\n' >/dev/null

TA=$(best allfiles)
TW=$(PREP=fresh best site)
TS=$(best site)
TO=$(PREP=touch_one best site)
TA2=$(best allfiles)  # again, for the machine's drift during the run
[ "$TA2" -lt "$TA" ] && TA=$TA2
fresh
PEAK=$( /usr/bin/time -f '%M' "$DUV" --html-site "$SITE" --base-url http://bbs/files/ --max-level 10 2>&1 >/dev/null | tail -1)

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }
echo "board: $AREAS areas x $FILES files"
echo "duv A X:                         ${TA} ms"
echo "whole site:                      ${TW} ms  ($(ratio "$TW" "$TA") x duv A X, goal <= 1.5)"
echo "re-run, nothing changed:         ${TS} ms  ($(ratio "$TS" "$TA") x duv A X, goal <= 0.3)"
echo "re-run, one area changed:        ${TO} ms  ($(ratio "$TO" "$TA") x duv A X)"
echo "peak memory of the whole site:   ${PEAK} KB (goal < 32768 KB)"
printf 'site: %s files, %s bytes\n' "$(ls -A WWW/SITE | wc -l)" "$(du -sb WWW/SITE | cut -f1)"
