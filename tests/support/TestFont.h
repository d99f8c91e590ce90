#pragma once

#include <string>
#include <utility>
#include <vector>

#include "sfnt/Exception.h"
#include "sfnt/FontFile.h"

namespace fixture {

// A font class of the library that keeps the texts of its warnings.
template <class Base>
class WarningRecorder : public Base {
 public:
  void warning(util::CountedPointer<OpenType::Exception> warning) override {
    warnings.push_back(warning->message().toStdString());
  }

  std::vector<std::string> warnings;
};

using TestFontFile = WarningRecorder<OpenType::FontFile>;

// The text of the OpenType::Exception that the call throws.
template <class Call>
std::string errorText(Call &&call) {
  try {
    std::forward<Call>(call)();
  } catch (const OpenType::Exception &exception) {
    return exception.message().toStdString();
  }
  return "(no exception)";
}

}  // namespace fixture
