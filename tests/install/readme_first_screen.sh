#!/usr/bin/env bash
# The first screen of README.md, run as a new user runs it: the commands
# between its first-screen marks, in a copy of the source tree, with a
# scratch HOME and a scratch prefix in place of /usr/local (and "sudo" as the
# user himself). It must build without a warning, install, and reach
# "duv --check" with exit 0 and "duv M" on the copied board.
# Usage: readme_first_screen.sh <source dir> <scratch dir>
set -uo pipefail
src=$1 work=$2
rm -rf "$work"
mkdir -p "$work/home" "$work/src"
prefix=$work/prefix

# The source as a fresh clone has it: the files git knows, no build trees.
if git -C "$src" rev-parse --git-dir >/dev/null 2>&1; then
  (cd "$src" && git ls-files -z --cached --others --exclude-standard | xargs -0 tar -cf - 2>/dev/null) |
    tar -xf - -C "$work/src" || { echo "copying the source failed"; exit 1; }
else
  (cd "$src" && tar --exclude=./build -cf - .) | tar -xf - -C "$work/src"
fi

commands=$(sed -n '/^<!-- first-screen -->$/,/^<!-- \/first-screen -->$/p' "$src/README.md" |
           sed -n 's/^    //p')
[ -n "$commands" ] || { echo "README.md has no first-screen block"; exit 1; }
echo "$commands" | grep -q '/usr/local' || { echo "the first screen names no /usr/local to replace"; exit 1; }
script=$(printf '%s\n' "$commands" | sed "s|/usr/local|$prefix|g")
{
  echo 'set -e'
  echo 'sudo() { "$@"; }'  # the scratch prefix belongs to this user
  echo "cd '$work/src'"
  # Each command echoed before it runs, so the log shows where it stopped.
  printf '%s\n' "$script" | while IFS= read -r line; do
    printf 'echo %q\n%s\n' "+ $line" "$line"
  done
} >"$work/first-screen.sh"

HOME=$work/home PATH=$prefix/bin:$PATH bash "$work/first-screen.sh" >"$work/log" 2>&1
code=$?
status=0
if [ $code -ne 0 ]; then
  echo "the first screen stopped with exit $code:"
  tail -40 "$work/log"
  exit 1
fi
if grep -n 'warning:' "$work/log"; then
  echo "the build of the README is not warning-free"
  status=1
fi
grep -q '^The board is usable\.$' "$work/log" || { echo "duv --check did not find the board usable"; status=1; }
missing=$work/home/board/LISTS/MISSING.TXT
[ -s "$missing" ] || { echo "duv M wrote no C:\\LISTS\\MISSING.TXT"; status=1; }
grep -qF "Wrote C:\\LISTS\\MISSING.TXT ($work/home/board/LISTS/MISSING.TXT)" "$work/log" ||
  { echo "duv M did not name the file it wrote"; status=1; }
# What was installed names the prefix it was installed to.
gzip -dc "$prefix/share/man/man1/duv.1.gz" | grep -qF "$(printf '%s' "$prefix" | sed 's/-/\\-/g')/share/doc/duv/sample\\-board" ||
  { echo "man duv does not name the prefix"; status=1; }
grep -qx "ExecStart=$prefix/bin/duv M" "$prefix/share/doc/duv/examples/duv-lists.service" ||
  { echo "the systemd unit does not start $prefix/bin/duv"; status=1; }
[ $status -eq 0 ] && { echo "the README's first screen works: $(grep -c '^+ ' "$work/log") commands"; rm -rf "$work"; }
exit $status
