/*
 * Collects every byte put into the stream and, on each sync, escapes them and writes them to the
 * target in one call.
 */
#include "util/OneLine.h"

namespace util {

OneLineBuffer::int_type OneLineBuffer::overflow(int_type character) {
  if (!traits_type::eq_int_type(character, traits_type::eof())) pending_ += traits_type::to_char_type(character);
  return traits_type::not_eof(character);
}

std::streamsize OneLineBuffer::xsputn(const char *text, std::streamsize count) {
  pending_.append(text, std::size_t(count));
  return count;
}

int OneLineBuffer::sync() {
  static const char digits[] = "0123456789ABCDEF";
  std::string line;
  line.reserve(pending_.size());
  for (std::size_t i = 0; i < pending_.size(); ++i) {
    auto byte = static_cast<unsigned char>(pending_[i]);
    // Only a line feed that ends what is pending passes as it is: "a\nb\n" is written as
    // "a\x0Ab\n".
    bool endsLine = byte == '\n' && i + 1 == pending_.size();
    if ((byte < 0x20 && byte != '\t' && !endsLine) || byte == 0x7F) {
      line += "\\x";
      line += digits[byte >> 4];
      line += digits[byte & 0xF];
    } else {
      line += char(byte);
    }
  }
  pending_.clear();
  // A short write returns -1, so the flushing stream sets badbit.
  if (target_->sputn(line.data(), std::streamsize(line.size())) != std::streamsize(line.size())) return -1;
  return target_->pubsync();
}

}  // namespace util
