#!/usr/bin/env bash
# Makes sure the Debian packages the build needs are present.
# As root it installs what is missing; otherwise it prints the one line to run.
set -euo pipefail
need_pkgs=(cmake ninja-build g++ clang python3 libclang-rt-14-dev libgtest-dev libgmock-dev libbenchmark-dev)
missing=()
for p in "${need_pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
if [ "$(id -u)" -eq 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq "${missing[@]}"
else
  echo "Missing packages. Run as root:"
  echo "  apt-get install -y ${missing[*]}"
  exit 1
fi
