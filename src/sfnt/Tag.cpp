/*
 * Turns a tag into message text without its trailing spaces: "cvt " becomes "cvt", and "    "
 * becomes " ".
 */
#include "sfnt/Tag.h"

namespace OpenType {

util::String Tag::text() const {
  char characters[4] = {char(byte(0)), char(byte(1)), char(byte(2)), char(byte(3))};
  std::size_t length = 4;
  while (length > 1 && characters[length - 1] == ' ') --length;
  return util::String(characters, length);
}

}  // namespace OpenType
