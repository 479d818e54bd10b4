#pragma once

#include "base/byte_source.h"
#include "base/number.h"
#include "scan/caller_window.h"
#include "scan/resume_skip.h"
#include "scan/scan_display.h"
#include "scan/scan_state.h"

namespace mosswick {

// What a quick scan of the log came to. Unless it settled the log, the state and the window
// are as they were and the log has been read some way: when the skip met no target, it is to
// be read again as a run without a skip reads it, else again from its start the plain way.
struct QuickScanResult {
  // Whether the state and the window are those the plain scan ends with.
  bool settled = false;
  // Whether the skip met no target: the end is then that of a run without a skip.
  bool skipMissedTarget = false;
  // For a skip that met no target: the caller number it read last.
  Single skipCallerNumber = 0;
};

// Does, from the item after the log's first on, what the resume skip and then the line scanner
// on every further item do until the log ends, and gives the window and state they end with;
// the display is told what it would show now and then, and at the end what it would show then:
// its lines as the plain scan leaves them, numbers and dates that no later one covered included.
// A skip that meets no target ends at the log's end as the scan of a run without a skip.
//
// How: the bulk marks of each block are surveyed for the few things that make an item depend
// on more than the bytes around it (a double quote that begins an item, a NUL, a lone line
// feed, a number that raises an error, an item near the text limit); the caller headers are
// read at their "#" marks, for the skip and for the screen (while the skip reads, for the screen
// of the run without a skip too); and only the last blocks, which hold the visits that the
// window keeps, are scanned item by item. A scan from an item boundary inside those blocks, run
// from two states that differ in every field, that ends the same way and with a full window,
// ends as the scan of the whole log does: every field of the state and the window is a copy, or
// a count from a commit on, of what the items after the boundary gave. A block the survey
// cannot settle is read item by item from the last item boundary before it, from the state the
// kept blocks settle there the same way (in the skip, the last header's number), until the
// survey can take the log again at an item's start; from there the state is known exactly.
// What the kept blocks do not settle leaves the log to the plain scan.
//
// The bench prints what it gains over the scan item by item, beside its rows of a log with a
// NUL or a quoted item, which is read once as a clean one is. With callgrind on the bench's log
// of 64 MiB: a full scan takes 1.25 instructions a byte, 12.3 item by item; a resume run 1.23,
// 7.2 item by item.
// Whether the quick scan takes a run with this local speed: one so large that a commit may
// overflow leaves the log to the scan item by item, which raises the error where it comes, as
// does a build for a processor without vector forms of the marks, where reading item by item
// is the faster road.
bool quickScanTakes(Single sysopSpeed);

QuickScanResult quickScan(ByteSource& log, const ResumeTarget& target, Single sysopSpeed,
                          ScanState& state, CallerWindow& window, ScanDisplay& display);

}  // namespace mosswick
