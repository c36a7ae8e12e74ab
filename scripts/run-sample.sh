#!/usr/bin/env bash
# Builds the suite and starts duv on the bundled sample board. Arguments go to
# duv: none opens the main menu; "A X", "N X", "F X", "M", "O" compile lists.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh build
# Its own build tree without the tests, so that it needs no test tools and
# leaves the configuration of the test command alone.
cmake -S . -B build/sample -G Ninja -DCMAKE_CXX_COMPILER=g++ -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDUV_TESTS=OFF >/dev/null
# The build shows its progress: a first build takes a while on a small machine.
cmake --build build/sample -j "$(nproc)" --target duv sample_board
board="$PWD/build/sample/sample-board"
export DUV_DRIVE_C="$board"
export PROBOARD='C:\PB'
export DUV_HOME="$board/DUV"
cd "$board"
exec "$PWD/../duv" "$@"
