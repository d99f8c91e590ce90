#pragma once

#include <iosfwd>
#include <vector>

#include "util/String.h"

namespace OpenType {

class FontFile;

// A failure of the font library, or a warning handed to the font. It copies
// the font context and the activity lines that are active when it is built,
// so code deep inside the library need not know where it was called from.
class Exception {
 public:
  explicit Exception(util::String message);
  virtual ~Exception();

  // The context lines joined by ", ", then ": ", the messages and a full stop.
  util::String message() const;

  const std::vector<util::String> &contexts() const noexcept { return contexts_; }
  const std::vector<util::String> &messages() const noexcept { return messages_; }

 private:
  std::vector<util::String> contexts_;
  std::vector<util::String> messages_;
};

std::ostream &operator<<(std::ostream &stream, const Exception &exception);

// Names the font being handled for every exception built in its scope.
class FontContextGuard {
 public:
  explicit FontContextGuard(const FontFile &font);
  ~FontContextGuard();
  FontContextGuard(const FontContextGuard &) = delete;
  FontContextGuard &operator=(const FontContextGuard &) = delete;
};

// Names what is being done for every exception built in its scope.
class ActivityGuard {
 public:
  explicit ActivityGuard(util::String activity);
  ~ActivityGuard();
  ActivityGuard(const ActivityGuard &) = delete;
  ActivityGuard &operator=(const ActivityGuard &) = delete;
};

}  // namespace OpenType
