#!/bin/sh
# Nightly-compile benchmark: builds a large board (AREAS areas of FILES files,
# FILES.BBS in layout FE so every entry is looked up on disk, half of the areas
# with their files stored in lower case), then prints, in one run:
#  - `duv A X`, `duv N X`, `duv M` and `duv O` against the single-threaded
#    I/O floor measured in the same run (reading every FILES.BBS, the size and
#    date of every file, and writing as many bytes as the action's output);
#  - `duv A X` with a delay before each file status (a network mount), with
#    one worker and with the automatic count, on all processors and on two
#    (taskset -c 0,1), each list compared with the one written without delay;
#  - the same for BIG_AREAS areas of BIG_FILES entries (listings over 1 MiB,
#    whose directories are read in pieces);
#  - the peak memory of `duv A X` on the board and on a board of 16 times as
#    many areas, without and with the delay.
# The machine's load average is printed first and last: on a shared machine
# compare the ratios of one run, and repeat a run whose figures look off.
#
# usage: bench/board_bench.sh [BUILD_DIR]      (default: build/gcc)
#        AREAS=100 FILES=2000 KEEP=1 bench/board_bench.sh build/lists
#        BOARD=/tmp/duv-board-XXXXXX bench/board_bench.sh   (reuse a kept board)
#        DELAY_US=200 (0 skips the delayed runs)  BIG_AREAS=4 BIG_FILES=10000
#        BOARD_ONLY=1 bench/board_bench.sh   (builds the board, keeps it, times nothing)
#        PEER=/path/to/other/duv bench/board_bench.sh   (the no-delay runs timed
#        against another build too, e.g. the one before a change)
set -eu

BUILD=${1:-build/gcc}
AREAS=${AREAS:-100}
FILES=${FILES:-2000}
DUV=$(cd "$BUILD" && pwd)/duv
PBGEN=$(cd "$BUILD" && pwd)/pbgen
SEAMS=$(cd "$BUILD" && pwd)/duv_seams
DELAY_US=${DELAY_US:-200}
BIG_AREAS=${BIG_AREAS:-4}
BIG_FILES=${BIG_FILES:-10000}
[ -x "$DUV" ] || { echo "no duv in $BUILD" >&2; exit 1; }
[ -x "$PBGEN" ] || { echo "no pbgen in $BUILD" >&2; exit 1; }

if [ -n "${BOARD:-}" ]; then
  WORK=$BOARD
  AREAS=$(ls -d "$WORK"/FILES/A* | wc -l)
  [ -f "$WORK/PB1600/FILECFG.PRO" ] && [ -f "$WORK/BIG/PB/FILECFG.PRO" ] ||
    { echo "board without PB1600 or BIG: build a new one" >&2; exit 1; }
  echo "board: $AREAS areas in $WORK (kept from an earlier run)"
else
WORK=$(mktemp -d /tmp/duv-board-XXXXXX)
cleanup() { [ "${KEEP:-0}" = 1 ] || rm -rf "$WORK"; }
trap cleanup EXIT

echo "board: $AREAS areas x $FILES files in $WORK"
# board ROOT AREAS FILES: the areas, DUV.CFG, its include files and board.txt
# (board16.txt: every area 16 times) for pbgen.
board() {
python3 - "$@" <<'EOF'
import os, sys
root, areas, files = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
os.makedirs(f"{root}/PB", exist_ok=True)
os.makedirs(f"{root}/PB1600", exist_ok=True)
os.makedirs(f"{root}/DUV/TEMP", exist_ok=True)
os.makedirs(f"{root}/LISTS", exist_ok=True)
base = 1704067200  # 2024-01-01
desc = []
for a in range(1, areas + 1):
    d = f"{root}/FILES/A{a:03d}"
    os.makedirs(d, exist_ok=True)
    lower = a % 2 == 0
    lines = [f"; Area {a}: comment block", ";"]
    for f in range(files):
        name = f"F{a:03d}{f:04d}"
        ext = ("ZIP", "ARJ", "TXT", "EXE")[f % 4]
        lines.append(f"{name + '.' + ext:<12} [{f % 100:02d}] Description of file {f} in area {a}, "
                     f"long enough to wrap onto the next line of the list")
        if f % 5 == 0:
            lines.append("             +A second description line")
        if f % 97 == 13:
            continue  # listed, not on the disk: a missing file
        disk = f"{name}.{ext}"
        path = f"{d}/{disk.lower() if lower else disk}"
        with open(path, "wb") as out:
            out.write(b"x" * (f * 37 % 4096))
        t = base + (f * 86400 * 7) % (200 * 86400)
        os.utime(path, (t, t))
    for o in range(files // 200):  # on the disk, not listed: orphans
        open(f"{d}/ORPH{o:04d}.DAT", "wb").close()
    with open(f"{d}/FILES.BBS", "w", newline="") as out:
        out.write("\r\n".join(lines) + "\r\n")
    desc.append(f"[area {a}]\nname = Area number {a}\nlistpath = C:\\FILES\\A{a:03d}\\FILES.BBS\n"
                f"filepath = C:\\FILES\\A{a:03d}{'' if a % 3 else chr(92)}\nlevel = 10\n")
with open(f"{root}/board.txt", "w") as out:
    out.write("\n".join(desc))
with open(f"{root}/board16.txt", "w") as out:  # every area 16 times
    out.write("\n".join(d.replace(f"[area {i % areas + 1}]", f"[area {i + 1}]", 1)
                        for i, d in enumerate(desc * 16)))
cfg = r"""DUVPath = C:\DUV\
TempPath = C:\DUV\TEMP\
CommaChar = ,
AllFilesWriteDLCounters = TRUE
AllFilesMissingString = "  MISSING  "
IgnoreFile = FILES.BBS
AllFiles
  Tag = X
  fn = C:\LISTS\ALLFILES.TXT
  MaxLevel = 100
  AHead = AHEAD.TXT
  AFoot = AFOOT.TXT
  NewDays = 30
  Overview = C:\LISTS\OVERVIEW.TXT
  OLine = OLINE.TXT
End
NewFiles
  Tag = X
  fn = C:\LISTS\NEWFILES.TXT
  MaxLevel = 100
  AHead = AHEAD.TXT
  NewDays = 30000
End
MissingList_fn = C:\LISTS\MISSING.TXT
OrphanList_fn = C:\LISTS\ORPHANS.TXT
"""
with open(f"{root}/DUV/DUV.CFG", "w", newline="") as out:
    out.write(cfg.replace("\n", "\r\n"))
for name, text in (("AHEAD.TXT", "Area ~@@e : ~@@@@@@@@@@@@@@@@@@@@d"),
                   ("AFOOT.TXT", "~@@@@a files, ~@@@@@@@@@@c bytes"),
                   ("OLINE.TXT", "~@@e ~@@@@@@@@@@@@@@@@@@@@d ~@@@@a")):
    with open(f"{root}/DUV/{name}", "w", newline="") as out:
        out.write(text + "\r\n")
EOF
"$PBGEN" "$1/board.txt" "$1/PB" >/dev/null
}
board "$WORK" "$AREAS" "$FILES"
"$PBGEN" "$WORK/board16.txt" "$WORK/PB1600" >/dev/null
# Only the board, for other benchmarks (bench/site_bench.sh): kept, not timed.
if [ "${BOARD_ONLY:-0}" = 1 ]; then KEEP=1; echo "board kept in $WORK"; exit 0; fi
echo "board: $BIG_AREAS areas x $BIG_FILES files in $WORK/BIG"
board "$WORK/BIG" "$BIG_AREAS" "$BIG_FILES"
fi

export DUV_DRIVE_C="$WORK" DUV_HOME='C:\DUV' PROBOARD='C:\PB'
cd "$WORK"

now() { date +%s%N; }
ms() { echo $(( ($2 - $1) / 1000000 )); }

# Warm the page cache once, so floor and compiles read the same cached data.
cat FILES/*/FILES.BBS >/dev/null
find FILES -type f -printf '%s %T@\n' >/dev/null

# The single-threaded floor of an action writing OUT bytes: every FILES.BBS
# read, every file's size and date, and OUT bytes written; best of three.
floor() {
  best=
  for _ in 1 2 3; do
    t0=$(now)
    cat FILES/*/FILES.BBS >/dev/null
    find FILES -type f -printf '%s %T@\n' >/dev/null
    head -c "$1" /dev/zero > LISTS/FLOOR.TMP
    t1=$(now)
    t=$(ms "$t0" "$t1")
    if [ -z "$best" ] || [ "$t" -lt "$best" ]; then best=$t; fi
  done
  rm -f LISTS/FLOOR.TMP
  echo "$best"
}

run() {  # best of three, in ms, of ${BIN:-$DUV}
  best=
  for _ in 1 2 3; do
    t0=$(now)
    "${BIN:-$DUV}" "$@" >/dev/null 2>&1 || { echo "duv $* failed" >&2; exit 1; }
    t1=$(now)
    t=$(ms "$t0" "$t1")
    if [ -z "$best" ] || [ "$t" -lt "$best" ]; then best=$t; fi
  done
  echo "$best"
}

outbytes() {  # bytes the action writes
  case $1 in
    A) echo $(( $(wc -c < LISTS/ALLFILES.TXT) + $(wc -c < LISTS/OVERVIEW.TXT) )) ;;
    N) wc -c < LISTS/NEWFILES.TXT ;;
    M) wc -c < LISTS/MISSING.TXT ;;
    O) wc -c < LISTS/ORPHANS.TXT ;;
  esac
}

echo "processors usable: $(nproc); load average at the start: $(cut -d' ' -f1-3 /proc/loadavg)"
for action in "A X" "N X" "M" "O"; do
  # shellcheck disable=SC2086
  T=$(run $action)
  F=$(floor "$(outbytes "${action%% *}")")
  ratio=$(awk -v t="$T" -v f="$F" 'BEGIN { printf "%.2f", (f > 0 ? t / f : 0) }')
  line="duv $action: ${T} ms, floor ${F} ms  (${ratio} x floor)"
  if [ -n "${PEER:-}" ]; then
    # shellcheck disable=SC2086
    P=$(BIN=$PEER run $action)
    line="$line; peer ${P} ms ($(awk -v t="$T" -v p="$P" 'BEGIN { printf "%.2f", (p > 0 ? t / p : 0) }') x peer)"
  fi
  echo "$line"
done
for f in ALLFILES.TXT OVERVIEW.TXT NEWFILES.TXT MISSING.TXT ORPHANS.TXT; do
  printf '  %-13s %9d bytes\n' "$f" "$(wc -c < "LISTS/$f")"
done

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f", (b > 0 ? a / b : 0) }'; }

if [ "$DELAY_US" -gt 0 ] && [ -x "$SEAMS" ]; then
  # timed [taskset ...] SEAMS-ARGS: ms of one run of duv_seams A X, its
  # list compared with LISTS/ALLFILES.REF; `workers` then says how many
  # workers it had at most.
  timed() {
    t0=$(now)
    "$@" --say-workers A X >/dev/null 2>LISTS/SEAMS.ERR ||
      { cat LISTS/SEAMS.ERR >&2; echo "$* failed" >&2; exit 1; }
    t1=$(now)
    cmp -s LISTS/ALLFILES.TXT LISTS/ALLFILES.REF || { echo "$*: another list" >&2; exit 1; }
    ms "$t0" "$t1"
  }
  workers() { sed -n 's/^workers: //p' LISTS/SEAMS.ERR; }
  # delayed LABEL [taskset ...]: one worker against the automatic count.
  delayed() {
    label=$1
    shift
    T1=$(timed "$@" "$SEAMS" --workers 1 --stat-delay-us "$DELAY_US")
    TN=$(timed "$@" "$SEAMS" --stat-delay-us "$DELAY_US")
    echo "duv A X, $label, ${DELAY_US} us per file status: one worker ${T1} ms," \
         "automatic ${TN} ms ($(workers) workers at most)  ($(ratio "$T1" "$TN") x one worker)"
  }
  cp LISTS/ALLFILES.TXT LISTS/ALLFILES.REF
  T0=$(timed "$SEAMS" --workers 1)
  echo "duv A X with one worker, no delay (as on one processor): ${T0} ms"
  delayed "$AREAS areas, $(nproc) processors"
  delayed "$AREAS areas, 2 processors" taskset -c 0,1
  (
    export DUV_DRIVE_C="$WORK/BIG"
    cd "$WORK/BIG"
    "$DUV" A X >/dev/null 2>&1 || { echo "duv A X failed on the large areas" >&2; exit 1; }
    cp LISTS/ALLFILES.TXT LISTS/ALLFILES.REF
    echo "large areas: FILES.BBS of $(wc -c < FILES/A001/FILES.BBS) bytes each"
    delayed "$BIG_AREAS areas of $BIG_FILES files, $(nproc) processors"
  )
  rm -f LISTS/ALLFILES.REF LISTS/SEAMS.ERR
fi

peak() {  # peak resident KB of duv A X with the given system directory and seams
  pb=$1
  shift
  PROBOARD=$pb /usr/bin/time -f '%M' "$SEAMS" "$@" A X 2>&1 >/dev/null | tail -1
}
for n in 1 16; do
  [ "$n" = 1 ] && pb='C:\PB' || pb='C:\PB1600'
  line="peak memory of duv A X, $((AREAS * n)) areas: no delay $(peak "$pb") KB"
  [ "$DELAY_US" -gt 0 ] && line="$line, ${DELAY_US} us per status $(peak "$pb" --stat-delay-us "$DELAY_US") KB"
  echo "$line"
done
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
