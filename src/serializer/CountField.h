#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "diagnostics/Diagnostics.h"

// Counts and indices in the layout tables are 16-bit fields.
inline constexpr std::size_t maximumCount = 0xFFFF;

// Whether a count fits its 16-bit field. One that does not is reported as an
// error at the position, "Too many <what>: <count>; at most 65535 fit.",
// which keeps the font from being written; the caller leaves out what does
// not fit and goes on, so that the other reports of the run stay right. A
// list of definitions is reported at its first definition past the range.
bool countFits(std::size_t count, std::string_view what, Diagnostics &diagnostics,
               const PreprocessorPosition &position);

// The value of a 16-bit count field where the source gives no position to
// report at: a count that does not fit throws an OpenType::Exception with
// the message above.
std::uint16_t countField(std::size_t count, std::string_view what);
