#!/usr/bin/env bash
# scripts/deps.sh by job, run against stand-ins of dpkg-query, id and apt-get:
# what each job asks for, the one line a user without root gets, what root
# installs (never Recommends), and nothing to do when all is there.
set -uo pipefail
src=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"
# dpkg-query: a package is installed when its name is in $work/installed.
cat >"$work/bin/dpkg-query" <<'EOS'
#!/usr/bin/env bash
grep -qx "${!#}" "$FAKE_INSTALLED" && echo "install ok installed"
EOS
cat >"$work/bin/id" <<'EOS'
#!/usr/bin/env bash
echo "$FAKE_UID"
EOS
cat >"$work/bin/apt-get" <<'EOS'
#!/usr/bin/env bash
echo "apt-get $*" >>"$FAKE_APT_LOG"
EOS
chmod +x "$work/bin/"*
export FAKE_INSTALLED=$work/installed FAKE_APT_LOG=$work/apt.log

status=0
fail() { echo "FAIL: $*"; status=1; }
# run JOB UID INSTALLED...: sets code, out, err, apt
run() {
  local job=$1 uid=$2; shift 2
  printf '%s\n' "$@" >"$work/installed"
  : >"$work/apt.log"
  FAKE_UID=$uid PATH="$work/bin:$PATH" bash "$src/scripts/deps.sh" $job >"$work/out" 2>"$work/err"
  code=$?
  out=$(cat "$work/out") err=$(cat "$work/err") apt=$(cat "$work/apt.log")
}
has() { case " $1 " in *" $2 "*) return 0 ;; esac; return 1; }

build_set="g++ cmake ninja-build libgtest-dev libgmock-dev libbenchmark-dev libncurses-dev"
test_only="clang libclang-rt-14-dev python3 zip unzip arj p7zip-full lhasa chromium-headless-shell mandoc dpkg-dev lintian clang-format"

# A user without root: the one line to run, exit 1, nothing installed.
for job in build test all; do
  run $job 1000
  [ $code -eq 1 ] || fail "$job as a user: exit $code"
  [ -z "$apt" ] || fail "$job as a user ran apt-get: $apt"
  line=$(grep '^  apt-get ' <<<"$err")
  [ "$(grep -c '^  apt-get ' <<<"$err")" -eq 1 ] || fail "$job as a user: not one apt-get line: $err"
  case "$line" in "  apt-get install -y --no-install-recommends "*) ;; *) fail "$job: $line" ;; esac
  for p in $build_set; do has "$line" "$p" || fail "$job lacks $p: $line"; done
  for p in $test_only; do
    if [ $job = build ]; then
      has "$line" "$p" && fail "build asks for $p: $line"
    else
      has "$line" "$p" || fail "$job lacks $p: $line"
    fi
  done
done

# Root: only the missing ones, without Recommends, after an update.
run build 0 g++ cmake
[ $code -eq 0 ] || fail "build as root: exit $code ($err)"
[ "$apt" = "apt-get update -qq
apt-get install -y --no-install-recommends ninja-build libgtest-dev libgmock-dev libbenchmark-dev libncurses-dev -qq" ] ||
  fail "build as root ran: $apt"

# Everything there: silent, nothing run.
# shellcheck disable=SC2086
run test 1000 $build_set $test_only
[ $code -eq 0 ] && [ -z "$out$err$apt" ] || fail "test with all present: exit $code, $out$err$apt"

# No job or an unknown one: the usage, exit 2.
for job in "" bogus; do
  run "$job" 0
  [ $code -eq 2 ] && [ -z "$apt" ] && [[ $err == usage:* ]] || fail "job '$job': exit $code, $err"
done
[ $status -eq 0 ] && echo "deps.sh: every job asks for its set"
exit $status
