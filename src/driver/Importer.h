#pragma once

#include <optional>
#include <string>

// Writes the layout of a font as a source, to sourceName or, without one, to
// standard output; warnings and errors go to standard error. Returns 0 after
// writing the source, -1 when the font cannot be read or its layout tables
// are broken, in which case nothing is written.
int runImport(const std::string &fontName, const std::optional<std::string> &sourceName);
