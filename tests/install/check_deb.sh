#!/usr/bin/env bash
# Builds the Debian package from the build tree and checks what it holds: the
# programs, their manual pages, the sample board exactly as examples/board
# describes it (plus the generated ProBoard files) and the nightly-job
# examples; nothing else. And its relations: the C++ run time is a
# dependency, the archivers and the browser only suggestions.
# Exit 77 (skipped) without cpack or dpkg-deb.
set -uo pipefail
build=$1 src=$2
for tool in cpack dpkg-deb dpkg-shlibdeps; do
  command -v $tool >/dev/null || { echo "$tool is not installed: skipped"; exit 77; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$build" && cpack -G DEB -B "$work" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; exit 1; }
debs=("$work"/duv_*.deb)
[ -f "${debs[0]}" ] || { echo "no duv_*.deb built"; ls "$work"; exit 1; }
deb=${debs[0]}

status=0
fail() { echo "$*"; status=1; }

dpkg-deb -c "$deb" >"$work/listing"
# Files only (directories follow from them), without the leading "./".
# (Names may hold blanks: everything after the fifth field is the name.)
grep -v '^d' "$work/listing" | sed -E 's/^([^ ]+ +){5}//; s|^\./||' | sort >"$work/got"
{
  for p in duv cfgmigr duvuop; do
    echo "usr/bin/$p"
    echo "usr/share/man/man1/$p.1.gz"
  done
  for f in duv.crontab duv-lists.service duv-lists.timer; do echo "usr/share/doc/duv/examples/$f"; done
  (cd "$src/examples/board" && find . -type f | sed 's|^\./|usr/share/doc/duv/sample-board/|')
  echo usr/share/doc/duv/copyright
  echo usr/share/doc/duv/changelog.Debian.gz
  echo usr/share/lintian/overrides/duv
  echo usr/share/doc/duv/sample-board/PB/FILECFG.PRO
  echo usr/share/doc/duv/sample-board/PB/CONFIG.PRO
  for f in SYSOP.DAT MARY.DAT PETER.DAT LEVELS.DAT; do echo "usr/share/doc/duv/sample-board/PB/$f"; done
} | sort -u >"$work/want"
if ! diff -u "$work/want" "$work/got"; then
  fail "the package's files differ from the expected list (- expected, + in the package)"
fi
# The directories the sample DUV.CFG writes into come along, empty.
for d in sample-board/LISTS/ sample-board/DUV/TEMP/; do
  grep -q "^d.* \./usr/share/doc/duv/$d\$" "$work/listing" || fail "no directory $d"
done
# Every file belongs to root and is readable; the programs are executable.
awk '$2 != "root/root" {print "not owned by root: " $6; bad=1} END {exit bad}' "$work/listing" || status=1
for p in duv cfgmigr duvuop; do
  grep -q "^-rwxr-xr-x .* \./usr/bin/$p\$" "$work/listing" || fail "usr/bin/$p is not mode 755"
done
# The manual pages and the examples are written for /usr, where the package
# puts the programs, whatever prefix the build tree was configured with.
dpkg-deb -x "$deb" "$work/root"
cmake -DSRC="$src" -DOUT="$work/usr-texts" -DPREFIX=/usr -DBINDIR=bin -DDOCDIR=share/doc/duv \
      -P "$src/cmake/installed-texts.cmake" || fail "installed-texts.cmake failed"
for p in duv cfgmigr duvuop; do
  gzip -dc "$work/root/usr/share/man/man1/$p.1.gz" | cmp -s - "$work/usr-texts/man/$p.1" ||
    fail "$p.1.gz is not man/$p.1.in for /usr"
done
for f in duv-lists.service duv.crontab; do
  cmp -s "$work/root/usr/share/doc/duv/examples/$f" "$work/usr-texts/examples/$f" || fail "$f is not for /usr"
done
grep -q '^ExecStart=/usr/bin/duv M$' "$work/root/usr/share/doc/duv/examples/duv-lists.service" ||
  fail "the unit does not start /usr/bin/duv"
gzip -dc "$work/root/usr/share/man/man1/duv.1.gz" | grep -q '^cp \\-a /usr/share/doc/duv/sample\\-board ~/board$' ||
  fail "man duv does not copy the sample board from /usr/share/doc/duv"

# copyright holds the licence of LICENSE word for word; the changelog's
# entry is of the package's version.
body=$(sed -n '/^Permission is hereby granted/,$p' "$src/LICENSE" | grep -v '^$')
got=$(sed -n '/^ Permission is hereby granted/,$p' "$work/root/usr/share/doc/duv/copyright" | sed 's/^ //' |
      grep -v '^\.$')
[ "$body" = "$got" ] || fail "copyright does not hold the licence text of LICENSE"
grep -qx "License: Expat" "$work/root/usr/share/doc/duv/copyright" || fail "copyright names no Expat licence"
version=$(dpkg-deb -f "$deb" Version)
gzip -dc "$work/root/usr/share/doc/duv/changelog.Debian.gz" | head -1 | grep -q "^duv ($version) " ||
  fail "changelog.Debian.gz does not begin with version $version"
maintainer=$(dpkg-deb -f "$deb" Maintainer)
case "$maintainer" in *@localhost* | "" | *"<>"*) fail "placeholder maintainer: $maintainer" ;; esac

depends=$(dpkg-deb -f "$deb" Depends)
suggests=$(dpkg-deb -f "$deb" Suggests)
[ "$(dpkg-deb -f "$deb" Package)" = duv ] || fail "package name is not duv"
case "$depends" in *libstdc++6*) ;; *) fail "Depends lacks the C++ run time: $depends" ;; esac
case "$depends" in *libtinfo*) ;; *) fail "Depends lacks the terminfo library: $depends" ;; esac
for s in zip unzip arj p7zip-full lhasa chromium; do
  case " ${depends//,/ } " in *" $s "*) fail "$s is a dependency: $depends" ;; esac
  case " ${suggests//,/ } " in *" $s "*) ;; *) fail "$s is not suggested: $suggests" ;; esac
done
[ $status -eq 0 ] && echo "$(basename "$deb"): $(wc -l <"$work/got") files, Depends: $depends"
exit $status
