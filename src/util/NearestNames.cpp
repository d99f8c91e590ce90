/*
 * Finds the names nearest a misspelt one by edit distance with neighbour swaps, each call to
 * consider narrowing the limit to the best distance seen, and formats them for a message.
 */
#include "util/NearestNames.h"

#include <algorithm>

namespace util {

std::size_t NearestNames::editDistance(std::string_view b, std::size_t limit) {
  std::string_view a = misspelt_;
  // The length difference alone takes that many edits: for "colr" against "colour" with limit 1 it
  // returns 2 at once.
  if ((a.size() > b.size() ? a.size() - b.size() : b.size() - a.size()) > limit) return limit + 1;
  // Three rows of the table, kept from name to name: two back, the last,
  // and the one filled.
  std::vector<std::size_t> &before = rows_[0], &last = rows_[1], &row = rows_[2];
  for (std::vector<std::size_t> *r : {&before, &last, &row}) r->assign(b.size() + 1, 0);
  for (std::size_t j = 0; j <= b.size(); ++j) last[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    row[0] = i;
    std::size_t smallest = row[0];
    for (std::size_t j = 1; j <= b.size(); ++j) {
      std::size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
      row[j] = std::min({last[j] + 1, row[j - 1] + 1, last[j - 1] + cost});
      // A swap of neighbours costs one edit from two rows back: "ab" against "ba" gives 1, not 2.
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) row[j] = std::min(row[j], before[j - 2] + 1);
      smallest = std::min(smallest, row[j]);
    }
    if (smallest > limit) return limit + 1;
    // Rotates the rows so that last holds the one just filled, which the final cell is read from.
    std::swap(before, last);
    std::swap(last, row);
  }
  return last[b.size()];
}

NearestNames::NearestNames(std::string_view misspelt)
    : misspelt_(misspelt), best_(std::max<std::size_t>(1, misspelt.size() / 3)) {}

void NearestNames::consider(std::string_view name) {
  // Every name of one character is one edit from any other.
  if (misspelt_.size() < 2) return;
  std::size_t distance = editDistance(name, best_);
  // Distance 0 is the misspelt name itself; ties are kept, while a closer name clears the list and
  // tightens the limit.
  if (distance > best_ || distance == 0) return;
  if (distance < best_) {
    best_ = distance;
    nearest_.clear();
  }
  nearest_.emplace_back(name);
}

std::string didYouMean(const std::vector<std::string> &names, std::string_view prefix) {
  std::size_t count = std::min<std::size_t>(names.size(), 3);
  if (count == 0) return {};
  std::string text = " Did you mean ";
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) text += i + 1 == count ? " or " : ", ";
    text += "\"";
    text += prefix;
    text += names[i];
    text += "\"";
  }
  return text + "?";
}

}  // namespace util
