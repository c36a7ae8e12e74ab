#!/bin/sh
# Peak memory of the list compilers on one area whose FILES.BBS holds a huge
# listing: ENTRIES entries (default 100,000 and 1,000,000), none of them on the
# disk (layout FE: every entry is checked against the empty directory). The
# compilers read the listing a block at a time, so the peak must not grow
# with it. Prints the peak resident size of `duv A X`, `duv M` and `duv O`.
#
# usage: bench/stream_bench.sh [BUILD_DIR]          (default: build/gcc)
#        ENTRIES="1000000" bench/stream_bench.sh build/gcc
set -eu
BUILD=${1:-build/gcc}
DUV=$(cd "$BUILD" && pwd)/duv
PBGEN=$(cd "$BUILD" && pwd)/pbgen
[ -x "$DUV" ] && [ -x "$PBGEN" ] || { echo "no duv or pbgen in $BUILD" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "needs /usr/bin/time (package time)" >&2; exit 1; }
WORK=$(mktemp -d /tmp/duv-stream-XXXXXX)
trap 'rm -rf "$WORK"' EXIT
mkdir -p "$WORK/PB" "$WORK/DUV/TEMP" "$WORK/LISTS" "$WORK/FILES/BIG"
cat > "$WORK/board.txt" <<'B'
[area 1]
name = One huge area
listpath = C:\FILES\BIG\FILES.BBS
filepath = C:\FILES\BIG\
level = 10
B
"$PBGEN" "$WORK/board.txt" "$WORK/PB" >/dev/null
cat > "$WORK/DUV/DUV.CFG" <<'C'
DUVPath = C:\DUV\
TempPath = C:\DUV\TEMP\
MissingList_fn = C:\LISTS\MISSING.TXT
OrphanList_fn = C:\LISTS\ORPHANS.TXT
AllFiles
  Tag = X
  fn = C:\LISTS\ALLFILES.TXT
  MaxLevel = 100
End
C
for n in ${ENTRIES:-100000 1000000}; do
  python3 - "$WORK/FILES/BIG/FILES.BBS" "$n" <<'P'
import sys
path, n = sys.argv[1], int(sys.argv[2])
with open(path, "w", newline="") as out:
    for i in range(n):
        out.write(f"F{i:07d}.ZIP [{i % 100:02d}] Description of file {i}, long enough to wrap onto a second line\r\n")
        if i % 5 == 0:
            out.write("             +A second description line\r\n")
P
  size=$(du -m "$WORK/FILES/BIG/FILES.BBS" | cut -f1)
  for action in "A X" "M" "O"; do
    peak=$(cd "$WORK" && DUV_DRIVE_C="$WORK" PROBOARD='C:\PB' DUV_HOME='C:\DUV' TERM=dumb \
      /usr/bin/time -f %M "$DUV" $action 2>&1 >/dev/null </dev/null | tail -1)
    printf '%9d entries (%4d MB listing)  duv %-4s peak %6d KB\n' "$n" "$size" "$action" "$peak"
  done
done
