#!/usr/bin/env bash
# Runs the Windows build under Wine: the example drive gives the Linux build's files byte for
# byte, through a drive mapping and on the Windows drive C: itself; a missing directory, a
# read-only bulletin and a missing callers log give their numbered errors and notices; a run
# replaces the bulletins of the one before. Usage: windows_test.sh <mosswick.exe> <mosswick>
set -euo pipefail
exe=$(realpath "$1")
linux=$(realpath "$2")
source_dir=$(cd "$(dirname "$0")/.." && pwd)
scratch=$(mktemp -d)
trap 'wineserver -k 2>/dev/null || true; rm -rf "$scratch"' EXIT
export WINEPREFIX="$scratch/prefix" WINEDEBUG=-all
wineboot --init >/dev/null 2>&1 || true
# Wine shows the host's root as drive Z:.
windows_path() { echo "Z:$1" | tr / '\\'; }
run() { wine "$exe" </dev/null "$@"; }

fail() { echo "FAILED: $*" >&2; exit 1; }

cp -r "$source_dir/examples/drive_c" "$scratch/by-linux"
cp -r "$source_dir/examples/drive_c" "$scratch/mapped"
MOSSWICK_DRIVE_C="$scratch/by-linux" "$linux" </dev/null >/dev/null
for file in SF/DISPLAY/BULLET1.BBS SF/DISPLAY/BULLET1.CLR SF/WORK/MOSSWICK.CFG; do
  test -f "$scratch/by-linux/$file" || fail "the Linux build wrote no $file"
done

# A mapped drive C:, run twice: the second run replaces the files of the first.
for round in 1 2; do
  MOSSWICK_DRIVE_C=$(windows_path "$scratch/mapped") run >"$scratch/out" 2>"$scratch/err" ||
    fail "mapped run $round ended with status $?"
  for file in SF/DISPLAY/BULLET1.BBS SF/DISPLAY/BULLET1.CLR; do
    cmp "$scratch/by-linux/$file" "$scratch/mapped/$file" || fail "mapped run $round: $file"
  done
done
if ls -a "$scratch/mapped/SF/DISPLAY" "$scratch/mapped/SF/WORK" | grep -q mosswick-; then
  fail "a temporary file stayed behind"
fi

# Without a mapping, C:\SF is the Windows drive C:'s own folder.
native="$WINEPREFIX/drive_c"
cp -r "$source_dir/examples/drive_c/SF" "$native/SF"
run >/dev/null 2>&1 || fail "native run ended with status $?"
for file in SF/DISPLAY/BULLET1.BBS SF/DISPLAY/BULLET1.CLR SF/WORK/MOSSWICK.CFG; do
  cmp "$scratch/by-linux/$file" "$native/$file" || fail "native run: $file"
done

# A missing callers log: the run goes on with ten empty rows and says why on standard error.
rm "$native/SF/WORK/CALLERS.LOG"
run >"$scratch/out" 2>"$scratch/err" || fail "run without a log ended with status $?"
grep -q 'mosswick: C:\\SF\\WORK\\CALLERS.LOG: not found; the bulletins show no visits' \
  "$scratch/err" || fail "no notice for the missing log: $(cat "$scratch/err")"

# A read-only bulletin may not be replaced: error 75, the file as it was.
cp "$source_dir/examples/drive_c/SF/WORK/CALLERS.LOG" "$native/SF/WORK/"
before=$(md5sum <"$native/SF/DISPLAY/BULLET1.BBS")
wine attrib +r 'C:\SF\DISPLAY\BULLET1.BBS' >/dev/null 2>&1
status=0
run >"$scratch/out" 2>/dev/null || status=$?
test "$status" = 75 || fail "a read-only bulletin gave status $status"
test "$(md5sum <"$native/SF/DISPLAY/BULLET1.BBS")" = "$before" || fail "the read-only file changed"
wine attrib -r 'C:\SF\DISPLAY\BULLET1.BBS' >/dev/null 2>&1

# A missing display directory ends the run with the fatal report and error 76.
rm -r "$native/SF/DISPLAY"
status=0
run >"$scratch/out" 2>/dev/null || status=$?
test "$status" = 76 || fail "a missing display directory gave status $status"
grep -q '^Path not found' "$scratch/out" || fail "no fatal report: $(cat "$scratch/out")"
echo "the Windows build runs under Wine as on Linux"
