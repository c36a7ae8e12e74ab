#!/usr/bin/env bash
# Every manual page, as the build wrote it for its prefix, renders without a
# warning: mandoc's lint when it is installed, groff's warnings in any case.
# Exit 77 (skipped) without either.
# Usage: lint_man.sh <directory of the built pages>
set -uo pipefail
dir=$1
pages=("$dir"/*.1)
[ -e "${pages[0]}" ] || { echo "no manual pages in $dir"; exit 1; }
have_mandoc=$(command -v mandoc || true)
have_groff=$(command -v groff || true)
if [ -z "$have_mandoc" ] && [ -z "$have_groff" ]; then
  echo "neither mandoc nor groff is installed: skipped"
  exit 77
fi
status=0
for page in "${pages[@]}"; do
  if [ -n "$have_mandoc" ]; then
    out=$(mandoc -T lint -W warning "$page" 2>&1) || status=1
    [ -z "$out" ] || { echo "$out"; status=1; }
  fi
  if [ -n "$have_groff" ]; then
    out=$(groff -ww -man -z "$page" 2>&1) || status=1
    [ -z "$out" ] || { echo "$page: $out"; status=1; }
  fi
  # Every page has the sections a sysop looks for.
  for section in NAME SYNOPSIS DESCRIPTION ENVIRONMENT FILES "EXIT STATUS" EXAMPLES; do
    grep -q "^\.SH \"\?$section\"\?\$" "$page" || { echo "$page: no $section section"; status=1; }
  done
  grep -qE '^\.SH (ACTIONS|OPTIONS)$' "$page" || { echo "$page: no ACTIONS or OPTIONS section"; status=1; }
  # Every path in it was filled in.
  ! grep -n '@[A-Z_]*@' "$page" || { echo "$page: a placeholder was left"; status=1; }
done
exit $status
