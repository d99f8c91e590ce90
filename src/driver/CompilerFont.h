#pragma once

#include "font/Font.h"

// The compiler's font: problems that do not stop the work are printed as
// "Warning: " lines and not counted.
class CompilerFont : public OpenType::Font {
 public:
  void warning(util::CountedPointer<OpenType::Exception> warning) override;
};
