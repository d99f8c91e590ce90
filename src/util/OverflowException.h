#pragma once

#include <exception>

namespace util {

// A value did not fit the field it was meant for. Carries no text.
class overflow_exception : public std::exception {
 public:
  const char *what() const noexcept override { return "value does not fit its field"; }
};

}  // namespace util
