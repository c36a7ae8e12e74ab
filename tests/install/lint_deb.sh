#!/usr/bin/env bash
# lintian finds neither an error nor a warning in the Debian package built
# from the build tree (its overrides say why each exception is meant).
# Exit 77 (skipped) without cpack, dpkg-deb or lintian.
set -uo pipefail
build=$1
for tool in cpack dpkg-deb dpkg-shlibdeps lintian; do
  command -v $tool >/dev/null || { echo "$tool is not installed: skipped"; exit 77; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$build" && cpack -G DEB -B "$work" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; exit 1; }
deb=$(ls "$work"/duv_*.deb)
# Errors and warnings; root's "not recommended" note is no tag.
report=$(lintian --tag-display-limit 0 "$deb" 2>&1 | grep -E '^[EW]: ')
if [ -n "$report" ]; then
  echo "$report"
  exit 1
fi
echo "$(basename "$deb"): lintian clean"
