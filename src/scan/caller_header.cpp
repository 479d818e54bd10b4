/*
 * Reads the caller number from fixed columns of a log item that carries the mark.
 */
#include "scan/caller_header.h"

#include "base/numeric_value.h"
#include "base/text.h"

namespace mosswick {
namespace {

constexpr int kMarkColumn = 8;
constexpr int kNumberColumn = 9;
constexpr int kNumberWidth = 7;

}  // namespace

std::optional<Single> callerHeaderNumber(std::string_view item) {
  // The length is tested first, so a shorter item is never indexed.
  if (length(item) < kMarkColumn || item[kMarkColumn - 1] != '#') return std::nullopt;
  return numericValue(substring(item, kNumberColumn, kNumberWidth));
}

}  // namespace mosswick
