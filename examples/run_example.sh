#!/usr/bin/env bash
# Builds mosswick, runs it on a scratch copy of the example drive C: and shows the bulletins.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target mosswick >/dev/null
rm -rf scratch && mkdir -p scratch && cp -r examples/drive_c scratch/
MOSSWICK_DRIVE_C="$PWD/scratch/drive_c" build/mosswick
echo "== C:\\SF\\WORK\\MOSSWICK.CFG"
iconv -f CP437 -t UTF-8 scratch/drive_c/SF/WORK/MOSSWICK.CFG
echo "== C:\\SF\\DISPLAY\\BULLET1.BBS (plain, shown in UTF-8)"
iconv -f CP437 -t UTF-8 scratch/drive_c/SF/DISPLAY/BULLET1.BBS
echo "== C:\\SF\\DISPLAY\\BULLET1.CLR (colour, shown in UTF-8)"
iconv -f CP437 -t UTF-8 scratch/drive_c/SF/DISPLAY/BULLET1.CLR
