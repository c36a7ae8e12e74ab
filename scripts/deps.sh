#!/usr/bin/env bash
# Makes sure the Debian packages of one job are present (Debian 12):
#   deps.sh build   compiler, cmake, ninja, GoogleTest, Google Benchmark
#   deps.sh test    the build set plus clang with its sanitizers, python3,
#                   the archivers, headless Chromium, mandoc, lintian and the
#                   package tools the tests use
#   deps.sh all     everything the scripts of the tree use
# As root it installs what is missing, without Recommends; otherwise it
# prints the one apt-get line to run and exits 1. Exit 0: all present.
set -euo pipefail
job=${1:-}
# libncurses-dev: the terminfo library (libtinfo) the terminal code links;
# the entries of xterm, tmux, screen, linux and vt100 come with ncurses-base,
# which every Debian system has.
build_pkgs=(g++ cmake ninja-build libgtest-dev libgmock-dev libbenchmark-dev libncurses-dev)
# The layer check is a python script; the sanitizer and fuzzer run time of
# clang is its own package. The archivers DUV runs for descriptions (Info-ZIP,
# arj, 7-Zip, lhasa for LZH) and the headless browser that opens the HTML
# page; mandoc lints the manual pages, dpkg-dev lets cpack work out the
# package's dependencies and lintian checks the package; clang-format checks
# the style (scripts/check_format.sh).
test_pkgs=(clang libclang-rt-14-dev python3 zip unzip arj p7zip-full lhasa chromium-headless-shell
           mandoc dpkg-dev lintian clang-format)
# Beyond the tests: the benchmark scripts of bench/.
all_pkgs=(hyperfine strace)
case "$job" in
  build) want=("${build_pkgs[@]}") ;;
  test) want=("${build_pkgs[@]}" "${test_pkgs[@]}") ;;
  all) want=("${build_pkgs[@]}" "${test_pkgs[@]}" "${all_pkgs[@]}") ;;
  *)
    echo "usage: deps.sh build|test|all" >&2
    exit 2
    ;;
esac
installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }
missing=()
for p in "${want[@]}"; do
  installed "$p" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
line="apt-get install -y --no-install-recommends ${missing[*]}"
if [ "$(id -u)" -ne 0 ]; then
  echo "deps.sh $job: missing packages. Run as root:" >&2
  echo "  $line" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
echo "deps.sh $job: installing ${missing[*]}"
apt-get update -qq
$line -qq
