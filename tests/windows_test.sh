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

# A run that finds the board's lock held says so at once, in a file too, while it waits; it runs
# when the lock is let go. A console's redirection holds the lock file meanwhile.
lock_file="$scratch/mapped/SF/WORK/MOSSWICK.LCK"
rm -f "$lock_file"
(sleep 10) | wine cmd /c "more > $(windows_path "$lock_file")" >/dev/null 2>&1 &
holder=$!
for _ in $(seq 1 100); do test -e "$lock_file" && break; sleep 0.1; done
MOSSWICK_DRIVE_C=$(windows_path "$scratch/mapped") run >/dev/null 2>"$scratch/err" &
waiting=$!
told=no
for _ in $(seq 1 80); do
  if grep -q 'this run waits for its turn' "$scratch/err"; then told=yes; break; fi
  sleep 0.1
done
kill -0 "$waiting" 2>/dev/null || fail "the run did not wait for the held lock"
test "$told" = yes || fail "no line while the run waits: $(cat "$scratch/err")"
wait "$waiting" || fail "the run that waited ended with status $?"
wait "$holder" || true

# A missing callers log: the run goes on with ten empty rows and says why on standard error.
rm "$native/SF/WORK/CALLERS.LOG"
run >"$scratch/out" 2>"$scratch/err" || fail "run without a log ended with status $?"
grep -q 'mosswick: C:\\SF\\WORK\\CALLERS.LOG (C:\\SF\\WORK\\CALLERS.LOG): not found; the bulletins show no visits' \
  "$scratch/err" || fail "no notice for the missing log: $(cat "$scratch/err")"

# A read-only bulletin may not be replaced: error 75, the file as it was.
cp "$source_dir/examples/drive_c/SF/WORK/CALLERS.LOG" "$native/SF/WORK/"
before=$(md5sum <"$native/SF/DISPLAY/BULLET1.BBS")
wine attrib +r 'C:\SF\DISPLAY\BULLET1.BBS' >/dev/null 2>&1
status=0
run >"$scratch/out" 2>"$scratch/err" || status=$?
test "$status" = 75 || fail "a read-only bulletin gave status $status"
grep -q 'mosswick: C:\\SF\\DISPLAY\\BULLET1.BBS (C:\\SF\\DISPLAY\\BULLET1.BBS): the file is read-only' \
  "$scratch/err" || fail "no line for the read-only bulletin: $(cat "$scratch/err")"
test "$(md5sum <"$native/SF/DISPLAY/BULLET1.BBS")" = "$before" || fail "the read-only file changed"
wine attrib -r 'C:\SF\DISPLAY\BULLET1.BBS' >/dev/null 2>&1

# A missing display directory ends the run with the fatal report and error 76.
rm -r "$native/SF/DISPLAY"
status=0
run >"$scratch/out" 2>"$scratch/err" || status=$?
test "$status" = 76 || fail "a missing display directory gave status $status"
grep -q '^Path not found' "$scratch/out" || fail "no fatal report: $(cat "$scratch/out")"
grep -q 'mosswick: C:\\SF\\DISPLAY\\BULLET1.BBS (C:\\SF\\DISPLAY\\BULLET1.BBS): there is no directory' \
  "$scratch/err" || fail "no line for the missing display directory: $(cat "$scratch/err")"

# Lines for the sysop end in CR LF once, as the report does.
grep -q $'there is no directory .*\r$' "$scratch/err" || fail "the line does not end in CR LF"
crlf_once() { ! grep -q $'\r\r' "$1" && ! grep -q $'[^\r]$' "$1"; }
crlf_once "$scratch/err" || fail "a line does not end in CR LF once: $(od -c "$scratch/err" | head)"

# Without a mapping and without C:\SF, the line names the variable to set.
mv "$native/SF" "$native/SF.away"
status=0
run >"$scratch/out" 2>"$scratch/err" || status=$?
test "$status" = 76 || fail "a missing C:\\SF gave status $status"
grep -q 'there is no directory C:\\SF; set MOSSWICK_DRIVE_C to the folder of the board.s drive C:' \
  "$scratch/err" || fail "no MOSSWICK_DRIVE_C for a missing C:\\SF: $(cat "$scratch/err")"
mv "$native/SF.away" "$native/SF"

# An argument it does not take: status 2, the usage, and nothing read or written.
status=0
run --hlep >"$scratch/out" 2>"$scratch/err" || status=$?
test "$status" = 2 || fail "an unknown argument gave status $status"
grep -q '^Usage: mosswick \[-h | --help | /? | --version\]' "$scratch/err" ||
  fail "no usage for an unknown argument: $(cat "$scratch/err")"
crlf_once "$scratch/err" || fail "the usage does not end its lines in CR LF once"
# "/?" asks for the help, as Windows' own tools take it; it names the README beside the
# program, which Windows has, not a manual page.
run '/?' >"$scratch/out" 2>"$scratch/err" || fail "/? ended with status $?"
grep -q 'README.txt beside mosswick.exe' "$scratch/out" || fail "/? showed no help: $(cat "$scratch/out")"
crlf_once "$scratch/out" || fail "the help does not end its lines in CR LF once"
run --version >"$scratch/out" || fail "--version ended with status $?"
grep -qE '^mosswick 1\.[0-9]+[a-z]* \(1\.[0-9]+[a-z]*-[0-9]+\+[0-9]+, [0-9a-f]+\)'$'\r''$' "$scratch/out" ||
  fail "--version names no build: $(cat "$scratch/out")"
# The version resource, which a file's properties show.
for field in ProductName FileVersion CompanyName LegalCopyright; do
  strings -el "$exe" | grep -qx "$field" || fail "no $field in the version resource"
done

# On a console the status screen is drawn: in a terminal, the frame stays above the fatal
# report, and no sequence shows as text.
if command -v tmux >/dev/null; then
  session="mosswick-windows-$$"
  tmux new-session -d -s "$session" -x 80 -y 25 "bash --norc --noprofile"
  tmux send-keys -t "$session" "export WINEPREFIX='$WINEPREFIX' WINEDEBUG=-all; wine '$exe'; echo ended\"\"-\$?" Enter
  for _ in $(seq 1 60); do
    tmux capture-pane -p -t "$session" | grep -q 'ended-' && break
    sleep 1
  done
  tmux capture-pane -p -t "$session" >"$scratch/pane"
  tmux kill-session -t "$session"
  grep -q 'Mosswick Callers Bulletin Maker' "$scratch/pane" || fail "no frame: $(cat "$scratch/pane")"
  grep -q '╔' "$scratch/pane" || fail "no frame corner: $(cat "$scratch/pane")"
  if grep -qE '\[[0-9;?]+[HJlm]' "$scratch/pane"; then fail "sequences shown as text: $(cat "$scratch/pane")"; fi
fi
echo "the Windows build runs under Wine as on Linux"
