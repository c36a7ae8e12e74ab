#!/usr/bin/env bash
# Makes sure the Debian packages the build needs are present.
# As root it installs what is missing; otherwise it prints the one line to run.
set -euo pipefail
# libncurses-dev: the terminfo library (libtinfo) the terminal code links;
# the entries of xterm, tmux, screen, linux and vt100 come with ncurses-base.
need_pkgs=(cmake ninja-build g++ clang python3 libclang-rt-14-dev libgtest-dev libgmock-dev libbenchmark-dev
  libncurses-dev ncurses-base)
# The archivers DUV runs for descriptions (Info-ZIP, arj, 7-Zip, lhasa for
# LZH), and the headless browser that opens the HTML page: the tests use them
# and skip their cases, with a message, without them.
# mandoc lints the manual pages and dpkg-dev lets cpack work out the package's
# dependencies; the install tests skip without them.
tool_pkgs=(zip unzip arj p7zip-full lhasa chromium-headless-shell mandoc dpkg-dev)
installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }
missing=()
for p in "${need_pkgs[@]}"; do
  installed "$p" || missing+=("$p")
done
missing_tools=()
for p in "${tool_pkgs[@]}"; do
  installed "$p" || missing_tools+=("$p")
done
if [ ${#missing[@]} -eq 0 ] && [ ${#missing_tools[@]} -eq 0 ]; then
  exit 0
fi
if [ "$(id -u)" -eq 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq "${missing[@]}" "${missing_tools[@]}"
elif [ ${#missing[@]} -gt 0 ]; then
  echo "Missing packages. Run as root:"
  echo "  apt-get install -y ${missing[*]} ${missing_tools[*]}"
  exit 1
else
  echo "Archivers missing (their tests are skipped). To run them, as root:"
  echo "  apt-get install -y ${missing_tools[*]}"
fi
