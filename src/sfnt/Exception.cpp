/*
 * Exceptions take a snapshot, when they are built, of two process-wide stacks that the guards push
 * and pop in nested order: the fonts being worked on and the activities under way. message then
 * names the innermost font and every activity before the messages, so a failure tells where it
 * happened. A guard must be destroyed in the reverse order of its creation, or another guard's
 * entry is popped.
 */
#include "sfnt/Exception.h"

#include <ostream>

#include "sfnt/FontFile.h"

namespace OpenType {

namespace {

// The two stacks are the process's own.
std::vector<util::String> &fontContext() {
  static std::vector<util::String> stack;
  return stack;
}

std::vector<util::String> &activities() {
  static std::vector<util::String> stack;
  return stack;
}

}  // namespace

Exception::Exception(util::String message) {
  const auto &fonts = fontContext();
  const auto &lines = activities();
  contexts_.reserve(lines.size() + 1);
  // Only the innermost font is named; fonts further out in the stack are left out.
  if (!fonts.empty()) contexts_.push_back("Font \"" + fonts.back() + "\"");
  contexts_.insert(contexts_.end(), lines.begin(), lines.end());
  messages_.push_back(std::move(message));
}

Exception::~Exception() = default;

util::String Exception::message() const {
  util::String text;
  for (std::size_t i = 0; i < contexts_.size(); ++i) {
    if (i > 0) text += ", ";
    text += contexts_[i];
  }
  if (!contexts_.empty()) text += ": ";
  for (std::size_t i = 0; i < messages_.size(); ++i) {
    if (i > 0) text += "; ";
    text += messages_[i];
  }
  // With a font "a.otf", the activity "Writing GSUB" and the message "Overflow", the text is: Font
  // "a.otf", Writing GSUB: Overflow.
  text += '.';
  return text;
}

std::ostream &operator<<(std::ostream &stream, const Exception &exception) {
  return stream << exception.message();
}

FontContextGuard::FontContextGuard(const FontFile &font) {
  fontContext().push_back(font.fileName());
}

FontContextGuard::~FontContextGuard() { fontContext().pop_back(); }

ActivityGuard::ActivityGuard(util::String activity) { activities().push_back(std::move(activity)); }

ActivityGuard::~ActivityGuard() { activities().pop_back(); }

}  // namespace OpenType
