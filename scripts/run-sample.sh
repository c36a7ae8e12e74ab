#!/usr/bin/env bash
# Builds the suite and starts duv on the bundled sample board. Arguments go to
# duv: none opens the main menu; "A X", "N X", "F X", "M", "O" compile lists.
set -euo pipefail
cd "$(dirname "$0")/.."
# Only the build set: the sample needs g++, cmake and ninja, not the test tools.
bash scripts/deps.sh build
cmake -S . -B build/gcc -G Ninja -DCMAKE_CXX_COMPILER=g++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
# The build shows its progress: a first build takes a while on a small machine.
cmake --build build/gcc -j "$(nproc)" --target duv sample_board
board="$PWD/build/gcc/sample-board"
export DUV_DRIVE_C="$board"
export PROBOARD='C:\PB'
export DUV_HOME="$board/DUV"
cd "$board"
exec "$PWD/../duv" "$@"
