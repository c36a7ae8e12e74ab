#!/bin/bash
# Checks that C++ files follow .clang-format (clang-format 14), changing
# nothing: exit 0 when they do, 1 with clang-format's report when one does not,
# 77 (skipped) without clang-format.
#   scripts/check_format.sh              every tracked .cpp and .h file
#   scripts/check_format.sh FILE...      the given files
#   scripts/check_format.sh --changed [BASE]
#                                        the files changed against BASE (main)
set -euo pipefail
cd "$(dirname "$0")/.."

fmt=${CLANG_FORMAT:-clang-format}
if ! command -v "$fmt" >/dev/null; then
  echo "check_format: skipped: $fmt is not installed (apt-get install --no-install-recommends clang-format)" >&2
  exit 77
fi

files=()
if [ "${1:-}" = "--changed" ]; then
  base=${2:-main}
  while IFS= read -r f; do [ -f "$f" ] && files+=("$f"); done < <(
    git diff --name-only --diff-filter=d "$(git merge-base HEAD "$base")" -- '*.cpp' '*.h')
elif [ $# -gt 0 ]; then
  files=("$@")
else
  while IFS= read -r f; do files+=("$f"); done < <(git ls-files -- '*.cpp' '*.h')
fi
[ ${#files[@]} -eq 0 ] && { echo "check_format: no C++ files to check"; exit 0; }

if printf '%s\0' "${files[@]}" | xargs -0 -n 50 -P "$(nproc)" "$fmt" --dry-run -Werror --style=file; then
  echo "check_format: ${#files[@]} file(s) follow .clang-format"
else
  echo "check_format: files differ from .clang-format; format them with: $fmt -i --style=file FILE..." >&2
  exit 1
fi
