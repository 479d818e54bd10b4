#pragma once

#include <chrono>
#include <cstdint>
#include <thread>

namespace mosswick {

// A file found rewritten while it was read (as `cat new >CALLERS.LOG` does) is given a moment
// to be written whole before it is read again, so that the reading again does not meet it
// half written: the writing counts as over once the size stays the same for a quarter of a
// second, and is waited for five seconds at most.
template <class SizeNow>
void waitForTheWritingToEnd(SizeNow sizeNow) {
  constexpr auto kStill = std::chrono::milliseconds(250);
  constexpr int kLooks = 20;
  std::uint64_t before = sizeNow();
  for (int look = 0; look < kLooks; ++look) {
    std::this_thread::sleep_for(kStill);
    const std::uint64_t now = sizeNow();
    if (now == before) return;
    before = now;
  }
}

}  // namespace mosswick
