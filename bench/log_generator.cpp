/*
 * Fabricates a callers log whose bytes depend on the arguments alone, since the random source
 * starts from a fixed seed. A heading line comes first, then whole caller entries until the
 * running byte count reaches the requested size. The tables feed the random picks, and their
 * lengths are repeated as literal moduli (12, 8 and 4) that must change with them.
 */
#include "log_generator.h"

#include <cstdio>
#include <random>
#include <stdexcept>

namespace mosswick::bench {
namespace {

const char* const kNames[] = {"ALICE MORROW", "BOB KETTLE",     "CHARLIE DUNN",
                              "DORIS PEAK",   "EDGAR VOSS",     "FAYE LINDQVIST",
                              "GUS HOLLOWAY", "HARRIET OKAFOR", "IVAN PETROVSKY",
                              "JUNE TANAKA",  "SYSOP",          "KURT BLANKENSHIP"};
const int kSpeeds[] = {300, 1200, 2400, 2400, 9600, 14400, 14400, 28800};
const char* const kFiles[] = {"QWKPACK.ZIP", "DOOM2FAQ.TXT", "PKZ204G.EXE", "NODELIST.A42"};
const char* const kDoors[] = {"LORD", "TRADEWARS", "BRE", "USURPER"};

}  // namespace

long writeSyntheticLog(const std::string& path, std::uint64_t bytes, long firstCaller) {
  FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr) throw std::runtime_error("cannot write " + path);
  std::mt19937 random(808);
  std::uint64_t written = 0;
  auto line = [&](const char* format, auto... values) {
    written += static_cast<std::uint64_t>(std::fprintf(out, format, values...));
  };
  line("%-48s%s\r\n", "SpitFire v3.30 Callers Log", "03-14-94 23:59:58");
  long caller = firstCaller;
  // The size is tested between entries, so the last one is completed even past the target. The
  // heading takes 67 bytes, so a target of 67 or less writes no caller and returns firstCaller -
  // 1.
  for (; written < bytes; ++caller) {
    const char* name = kNames[random() % 12];
    const int minute = static_cast<int>(random() % 60);
    // Callers 1 to 39 get day 1, caller 40 gets day 2, and caller 1120 is back at day 1.
    const int day = static_cast<int>(1 + (caller / 40) % 28);
    line("----------------------------------------------------------------------\r\n");
    line("Caller #%7ld   Node 1\r\n", caller % 10000000);
    line("%s called at 21:%02d:07 on 03-%02d-94 - connected at  %5d bps\r\n", name, minute, day,
         kSpeeds[random() % 8]);
    const int activity = static_cast<int>(random() % 5);
    for (int i = 0; i < activity; ++i) {
      switch (random() % 3) {
        case 0:
          line("Download  %s\r\n", kFiles[random() % 4]);
          break;
        case 1:
          line("Upload    %s\r\n", kFiles[random() % 4]);
          break;
        default:
          line("Exec door %s\r\n", kDoors[random() % 4]);
          break;
      }
    }
    if (activity == 0) line("No activity during this call\r\n");
    // The minute wraps within the hour: 50 becomes 07.
    line("%s logged off at 21:%02d:55\r\n", name, (minute + 17) % 60);
  }
  std::fclose(out);
  return caller - 1;
}

}  // namespace mosswick::bench
