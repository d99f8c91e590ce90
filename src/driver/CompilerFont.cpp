#include "driver/CompilerFont.h"

#include <iostream>

void CompilerFont::warning(util::CountedPointer<OpenType::Exception> warning) {
  std::cout << "Warning: " << *warning << std::endl;
}
