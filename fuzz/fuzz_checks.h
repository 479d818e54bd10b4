#pragma once

#include <cstddef>
#include <cstdint>

namespace mosswick::fuzz {

// Each check runs one component on arbitrary bytes and aborts when a rule it must keep is broken;
// the fuzzers call them, and the tests replay the inputs that once broke one.

// The item readers in any block size give what byte-at-a-time reading gives, every item reads
// as a number or raises only the numbered errors of a number, the same by the inline and the
// general number reader, and the fast byte searches find what the plain ones find.
void checkItemReaders(const std::uint8_t* data, size_t size);

// The line scanner over a whole log keeps its window to ten visits, and both bulletins of that
// window have 22 lines, the colour one stripping to the plain one.
void checkLineScanner(const std::uint8_t* data, size_t size);

// The vector marks of a block, by the widest and by the baseline unit, are the plain ones.
void checkLogMarks(const std::uint8_t* data, size_t size);

// The scan phase by the quick scan, in any read size and for skips that meet their target or
// miss it, ends with the window, state, skip result and notices that it ends with item by item.
void checkQuickScan(const std::uint8_t* data, size_t size);

// A whole run over any log, with a resume number and a speed in any of the forms a sysop may
// write (or any text), shows and leaves by the quick scan, in any read size, what the run item
// by item shows and leaves: every file, the exit status, the output, the notices and the screen
// at every paint. The input is the resume line, the speed line and the log, each line ended by
// a line feed; or, from a first byte of 128 on, two bytes that pick the resume and the speed
// from forms at the edges of the rules (the second's high bit repeats the log until it spans
// many blocks), and the log.
void checkWholeRun(const std::uint8_t* data, size_t size);

// A run over any configuration file ends with status 0 and seven value lines, or with a
// numbered error, and leaves no file half written.
void checkConfiguration(const std::uint8_t* data, size_t size);

// The number text of any single reads back to it within seven digits, and exactly for whole
// numbers below ten million.
void checkNumberText(const std::uint8_t* data, size_t size);

}  // namespace mosswick::fuzz
