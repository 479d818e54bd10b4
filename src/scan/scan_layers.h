#pragma once

// The layers of the quick scan that only make it faster, each on in the program. The bench
// builds the program again with one of them forced off, by the definition MOSSWICK_LAYER_OFF
// naming it, and prints what each gains beside the program and the scan item by item. Only
// log_survey.cpp and quick_scan.cpp read them (log_survey.h among them): the bench's build
// compiles those two files again for each.
namespace mosswick::scanLayers {

enum class Layer {
  kNone,
  // The survey's marks by the vector unit; off, one byte at a time.
  kVectorMarks,
  // The widest vector unit the processor has (AVX2); off, the baseline (SSE2 on x86-64).
  kAvx2,
  // The lines the host writes settled at once by the survey; off, every mark is settled in full.
  kHostLines,
  // A header's number, as the host writes it, compared and kept as its bytes; off, read as a
  // number at each header.
  kNumberFields,
};

#ifdef MOSSWICK_LAYER_OFF
inline constexpr Layer kLayerOff = Layer::MOSSWICK_LAYER_OFF;
#else
inline constexpr Layer kLayerOff = Layer::kNone;
#endif

constexpr bool isOn(Layer layer) {
  return layer != kLayerOff;
}

}  // namespace mosswick::scanLayers
