#pragma once

// The layers of the quick scan that only make it faster, each on in the program. The bench
// builds the program again with one of them forced off, by a definition of that build, and
// prints what each gains beside the program and the scan item by item. Only
// log_survey.cpp and quick_scan.cpp read them (log_survey.h among them): the bench's build
// compiles those two files again for each.
namespace mosswick::scanLayers {

// The survey's marks by the vector unit; off, one byte at a time.
#ifdef MOSSWICK_WITHOUT_VECTOR_MARKS
inline constexpr bool kVectorMarks = false;
#else
inline constexpr bool kVectorMarks = true;
#endif

// The widest vector unit the processor has (AVX2); off, the baseline (SSE2 on x86-64).
#ifdef MOSSWICK_WITHOUT_AVX2
inline constexpr bool kWidestVectorUnit = false;
#else
inline constexpr bool kWidestVectorUnit = true;
#endif

// The lines the host writes settled at once by the survey; off, every mark is settled in full.
#ifdef MOSSWICK_WITHOUT_HOST_LINES
inline constexpr bool kHostLinesAtOnce = false;
#else
inline constexpr bool kHostLinesAtOnce = true;
#endif

// A header's number, as the host writes it, compared and kept as its bytes; off, read as a
// number at each header.
#ifdef MOSSWICK_WITHOUT_NUMBER_FIELDS
inline constexpr bool kNumberFields = false;
#else
inline constexpr bool kNumberFields = true;
#endif

}  // namespace mosswick::scanLayers
