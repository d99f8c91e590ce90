#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace util {

// The names closest to a misspelt one by edit distance (a letter inserted,
// deleted or replaced, or two neighbours swapped), for messages that ask
// "Did you mean ...?". Only names within a third of the misspelt name's
// length, or one edit for a short name, are offered; none for a name of one
// character.
class NearestNames {
 public:
  explicit NearestNames(std::string_view misspelt);

  void consider(std::string_view name);
  // The closest names in the order they were considered.
  const std::vector<std::string> &nearest() const { return nearest_; }

 private:
  // The edit distance of the misspelt name and b, or limit + 1 when it is
  // larger than limit.
  std::size_t editDistance(std::string_view b, std::size_t limit);

  std::string misspelt_;
  std::vector<std::size_t> rows_[3];
  std::size_t best_;
  std::vector<std::string> nearest_;
};

// " Did you mean "a"?", or "a" or "b", or "a", "b" or "c", each name after
// the prefix; nothing without names. Names past the third are left out.
std::string didYouMean(const std::vector<std::string> &names, std::string_view prefix = "");

}  // namespace util
