#!/usr/bin/env bash
# Runs the README's commands that can run on this machine, each as the README or the
# developers' document it links to writes it (the text is looked up there first, blanks and
# line breaks counted as one space), from the source folder: the example, the install, the
# Debian package and the cron line, the fuzz recipe and the bench. It installs into the system, so it is for CI's machine; it removes what
# it installed. Usage: readme_commands.sh
set -euo pipefail
cd "$(dirname "$0")/.."
readme=$(cat README.md docs/DEVELOPERS.md | tr -s ' \n' '  ')
fail() { echo "FAILED: $*" >&2; exit 1; }
cleanup() {
  apt-get remove -y mosswick >/dev/null 2>&1 || true
  rm -rf /srv/bbs /tmp/example /usr/local/bin/mosswick /usr/local/share/man/man1/mosswick.1.gz \
    /usr/local/share/doc/mosswick
}
trap cleanup EXIT

# Runs a command of the README, after finding it there.
readme_run() {
  grep -qF -- "$1" <<<"$readme" || fail "the README has no command: $1"
  echo "+ $1"
  bash -c "$1" </dev/null || fail "the README's command failed: $1"
}

readme_run 'bash examples/run_example.sh' >/dev/null
test -f scratch/drive_c/SF/DISPLAY/BULLET1.CLR || fail "the example made no colour bulletin"

readme_run 'cmake --install build --prefix /usr/local --strip' >/dev/null
/usr/local/bin/mosswick --version | grep -q '^mosswick ' || fail "no /usr/local/bin/mosswick"
man -w mosswick >/dev/null 2>&1 || test -f /usr/local/share/man/man1/mosswick.1.gz ||
  fail "no manual page"

readme_run '(cd build && cpack)' >/dev/null
readme_run 'apt-get install ./build/mosswick_*_amd64.deb' >/dev/null
readme_run 'cp -r /usr/share/doc/mosswick/examples/drive_c /tmp/example && MOSSWICK_DRIVE_C=/tmp/example mosswick' >/dev/null 2>&1
test -f /tmp/example/SF/DISPLAY/BULLET1.BBS || fail "the installed example made no bulletin"
readme_run 'tests/package_test.sh build' >/dev/null
mkdir -p /srv/bbs && cp -r examples/drive_c /srv/bbs/
# The crontab line, as cron's shell runs it, for root and for a user that owns the board.
cron_line='{ date; MOSSWICK_DRIVE_C=/srv/bbs/drive_c /usr/bin/mosswick; } >>"$HOME/mosswick.log" 2>&1'
grep -qF -- "*/10 * * * * $cron_line" <<<"$readme" || fail "the README has no crontab line"
cron_home=$(mktemp -d)
HOME="$cron_home" sh -c "$cron_line" </dev/null || fail "the crontab line failed as root"
test -f /srv/bbs/drive_c/SF/DISPLAY/BULLET1.BBS || fail "the cron line made no bulletin"
grep -q 'MOSSWICK.CFG (/srv/bbs/drive_c/SF/WORK/MOSSWICK.CFG) was not found' "$cron_home/mosswick.log" ||
  fail "the cron line logged nothing"
head -1 "$cron_home/mosswick.log" | grep -qE '[0-9]{2}:[0-9]{2}:[0-9]{2}' || fail "no date in the log"
if id nobody >/dev/null 2>&1 && command -v setpriv >/dev/null; then
  chown -R nobody /srv/bbs/drive_c "$cron_home"
  HOME="$cron_home" setpriv --reuid=nobody --regid=nogroup --clear-groups sh -c "$cron_line" </dev/null ||
    fail "the crontab line failed as the board's user"
  test "$(grep -c '^[A-Z][a-z][a-z] ' "$cron_home/mosswick.log")" -ge 2 || fail "the user's run logged no date"
fi
rm -rf "$cron_home"

# The fuzz recipe, with a short run of its fuzzer.
readme_run 'CXX=clang++ cmake -S . -B build-fuzz -DMOSSWICK_FUZZ=ON -DMOSSWICK_TESTS=OFF -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined -fno-sanitize-recover=all"' >/dev/null
readme_run 'cmake --build build-fuzz -j"$(nproc)"' >/dev/null
readme_run 'mkdir -p corpus && cp fuzz/regressions/whole_run/* corpus/'
grep -qF 'build-fuzz/whole_run_fuzzer -max_total_time=600 -max_len=70000 corpus/' <<<"$readme" ||
  fail "the README runs no fuzzer"
build-fuzz/whole_run_fuzzer -max_total_time=10 -max_len=70000 corpus/ >/dev/null 2>&1 ||
  fail "the fuzzer of the recipe failed"

# The bench, in a scratch folder of its own that it removes.
leftover=$(mktemp -d)
TMPDIR=$leftover readme_run 'cmake -S . -B build -DMOSSWICK_BENCH=ON && cmake --build build -j && build/mosswick_scan_bench build/mosswick 1024'
test -z "$(ls -A "$leftover")" || fail "the bench left $(ls -A "$leftover") behind"
rmdir "$leftover"
echo "the README's commands run as written"
