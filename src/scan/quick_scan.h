#pragma once

#include "base/byte_source.h"
#include "base/number.h"
#include "scan/caller_window.h"
#include "scan/resume_skip.h"
#include "scan/scan_display.h"
#include "scan/scan_state.h"

namespace mosswick {

// What a quick scan of the log came to. Unless it settled the log, the state and the window
// are as they were and the log has been read some way: unsettled, it must be read again from
// its start the plain way; when the skip met no target, it is read again as a run without a
// skip reads it, as the plain skip would have it.
enum class QuickScanOutcome { kUnsettled, kSettled, kSkipMissedTarget };

struct QuickScanResult {
  QuickScanOutcome outcome = QuickScanOutcome::kUnsettled;
  // For a skip that met no target: the caller number it read last.
  Single skipCallerNumber = 0;
};

// Does, from the item after the log's first on, what the resume skip and then the line scanner
// on every further item do until the log ends, and gives the window and state they end with;
// the display is told what it would show now and then, and at the end what it would show then:
// its lines as the plain scan leaves them, numbers and dates that no later one covered included.
// A skip that meets no target ends at the log's end with nothing scanned.
//
// How: the bulk marks of each block are surveyed for the few things that make an item depend
// on more than the bytes around it (a double quote that begins an item, a NUL, a lone line
// feed, a number that raises an error, an item near the text limit); the skip's caller
// headers are read at their "#" marks; and only the last blocks, which hold the visits that
// the window keeps, are scanned item by item. A scan from an item boundary inside those
// blocks, run from two states that differ in every field, that ends the same way and with a
// full window, ends as the scan of the whole log does: every field of the state and the window
// is a copy, or a count from a commit on, of what the items after the boundary gave. A block
// the survey cannot settle is scanned item by item, from the last item boundary before it to
// the log's end, from the state the kept blocks settle there the same way; what they do not
// settle leaves the log to the plain scan.
//
// Measured on the bench's 1 GiB log: the full scan went from 1.07 s, cutting and scanning every
// item, to 0.30 s, the resume run from 0.46 s to 0.24 s (wc -l: 0.12 s); callgrind on a 64 MiB
// log counts 2.4 and 1.5 instructions a byte, from 10.1 and 3.8 (2.3 before the headers'
// numbers were read outside the skip, for the screen).
QuickScanResult quickScan(ByteSource& log, const ResumeTarget& target, Single sysopSpeed,
                          ScanState& state, CallerWindow& window, ScanDisplay& display);

}  // namespace mosswick
