/*
 * Keeps counts within maximumCount for their count fields. countFits reports an oversized count at
 * a source position and returns false, while countField throws and otherwise returns the count as
 * 16 bits.
 */
#include "serializer/CountField.h"

#include <ostream>

#include "sfnt/Exception.h"

bool countFits(std::size_t count, std::string_view what, Diagnostics &diagnostics,
               const PreprocessorPosition &position) {
  if (count <= maximumCount) return true;
  diagnostics.report(position) << "Too many " << what << ": " << count << "; at most " << maximumCount << " fit."
                                << std::endl;
  return false;
}

std::uint16_t countField(std::size_t count, std::string_view what) {
  if (count > maximumCount) {
    util::String message("Too many ");
    message += what;
    message += ": ";
    message += util::String::number(count);
    message += "; at most ";
    message += util::String::number(maximumCount);
    message += " fit";
    throw OpenType::Exception(message);
  }
  // The count is narrowed only after it has been checked against maximumCount.
  return std::uint16_t(count);
}
