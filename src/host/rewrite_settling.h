#pragma once

#include <chrono>
#include <cstdint>
#include <thread>

namespace mosswick {

// A file found changed while it was read (as `cat new >CALLERS.LOG` does) is given a moment to
// be written whole before it is read again, so that the reading again does not meet it half
// written: the writing counts as over once the file holds at least the `read` bytes that were
// read of it (one cut short and written back comes back) and its size stays the same for a
// quarter of a second; it is waited for five seconds at most, and then taken as it is.
template <class SizeNow>
void waitForTheWritingToEnd(SizeNow sizeNow, std::uint64_t read) {
  constexpr auto kStill = std::chrono::milliseconds(250);
  constexpr int kLooks = 20;
  std::uint64_t before = sizeNow();
  for (int look = 0; look < kLooks; ++look) {
    std::this_thread::sleep_for(kStill);
    const std::uint64_t now = sizeNow();
    if (now == before && now >= read) return;
    before = now;
  }
}

// A file read empty may have been met between the cut and the writing of a save in place (an
// editor truncates the file, then writes it): before it is taken for empty where it is replaced,
// such a save is given a moment to show its bytes.
inline void letASaveUnderWayShow() {
  std::this_thread::sleep_for(std::chrono::milliseconds(250));
}

}  // namespace mosswick
