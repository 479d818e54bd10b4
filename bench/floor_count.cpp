// The bench's yardstick beside `wc -l`: the least a scan of the callers log can do. It reads
// the file in blocks of 64 KiB, as the program does, and counts every line feed and every "#"
// with the vector unit (AVX2 where the processor has it), and prints the two counts.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

struct Counts {
  std::uint64_t lineFeeds = 0;
  std::uint64_t hashes = 0;
};

void countPlainly(const char* bytes, size_t size, Counts& counts) {
  for (size_t i = 0; i < size; ++i) {
    counts.lineFeeds += bytes[i] == '\n' ? 1 : 0;
    counts.hashes += bytes[i] == '#' ? 1 : 0;
  }
}

#if defined(__x86_64__)
__attribute__((target("avx2,popcnt"))) void countAvx2(const char* bytes, size_t size,
                                                      Counts& counts) {
  const __m256i lineFeed = _mm256_set1_epi8('\n');
  const __m256i hash = _mm256_set1_epi8('#');
  size_t i = 0;
  for (; i + 32 <= size; i += 32) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + i));
    counts.lineFeeds += static_cast<std::uint64_t>(__builtin_popcount(
        static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v, lineFeed)))));
    counts.hashes += static_cast<std::uint64_t>(__builtin_popcount(
        static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v, hash)))));
  }
  countPlainly(bytes + i, size - i, counts);
}
#endif

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: mosswick_floor FILE\n");
    return 2;
  }
  const int file = ::open(argv[1], O_RDONLY);
  if (file < 0) {
    std::perror(argv[1]);
    return 1;
  }
  std::vector<char> block(std::size_t{64} * 1024);
  Counts counts;
#if defined(__x86_64__)
  const bool avx2 = __builtin_cpu_supports("avx2");
#endif
  for (;;) {
    const ssize_t got = ::read(file, block.data(), block.size());
    if (got <= 0) break;
#if defined(__x86_64__)
    if (avx2) {
      countAvx2(block.data(), static_cast<size_t>(got), counts);
      continue;
    }
#endif
    countPlainly(block.data(), static_cast<size_t>(got), counts);
  }
  ::close(file);
  std::printf("%llu %llu\n", static_cast<unsigned long long>(counts.lineFeeds),
              static_cast<unsigned long long>(counts.hashes));
  return 0;
}
