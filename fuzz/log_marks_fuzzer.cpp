/*
 * Passes every input from the fuzzing engine to checkLogMarks and returns 0.
 */
#include "fuzz_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  mosswick::fuzz::checkLogMarks(data, size);
  return 0;
}
