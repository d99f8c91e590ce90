/*
 * Provides token-level parsing helpers built on the Preprocessor's token queue. Each helper reads
 * one token or a few, reports a wrong shape at the token's position and still returns a value, so
 * that parsing can go on. parseValueRecord uses expectNumber and look-ahead with peek to read up
 * to four comma-separated positioning values. reportAmbiguousCommas spells out a rewrite when the
 * commas after a value could belong to either record.
 */
#include "source/ParserPrimitives.h"

#include <algorithm>
#include <ostream>
#include <string>

bool expectSymbol(Preprocessor &preprocessor, std::string_view text) {
  // The position is taken before next() consumes the token, so an error points at the token's
  // start.
  PreprocessorPosition position = preprocessor.position();
  util::String token = preprocessor.next();
  if (token.view() == text) return true;
  preprocessor.report(position) << "\"" << text << "\" expected instead of \"" << token << "\"." << std::endl;
  return false;
}

bool expectEnd(Preprocessor &preprocessor) {
  const util::String &token = preprocessor.peek(0);
  if (token == ";") {
    preprocessor.skip(1);
    return true;
  }
  std::ostream &stream = preprocessor.report(preprocessor.endOfLastToken()) << "\";\" expected ";
  if (token.empty())
    stream << "at the end of the source." << std::endl;
  else
    stream << "before \"" << token << "\"." << std::endl;
  return false;
}

OpenType::Tag expectTag(Preprocessor &preprocessor) {
  PreprocessorPosition position = preprocessor.position();
  util::String token = preprocessor.next();
  // A tag has 1 to 4 characters: "liga" passes, while "ligat" or the end of input is reported.
  if (token.empty() || token.length() > 4) {
    preprocessor.report(position) << "OpenType tag expected instead of \"" << token << "\"." << std::endl;
    return OpenType::Tag();
  }
  // Short tags are padded with spaces: "cvt" becomes 'c', 'v', 't', ' '.
  auto at = [&](std::size_t i) { return i < token.length() ? token[i] : ' '; };
  return OpenType::Tag(at(0), at(1), at(2), at(3));
}

util::String expectIdentifier(Preprocessor &preprocessor) {
  auto isLetter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  PreprocessorPosition position = preprocessor.position();
  util::String token = preprocessor.next();
  // Only the first two characters are checked: "_1", ".notdef" and "." pass, while "1a" and "->"
  // fail.
  bool valid = !token.empty() && (isLetter(token[0]) || token[0] == '_' || token[0] == '.');
  if (valid && token.length() > 1) {
    char second = token[1];
    valid = isLetter(second) || (second >= '0' && second <= '9') || second == '_' || second == '.';
  }
  if (valid) return token;
  preprocessor.report(position) << "Identifier expected instead of \"" << token << "\"." << std::endl;
  // A placeholder name lets the caller go on after the error.
  return util::String("<Unknown>");
}

std::int32_t expectNumber(Preprocessor &preprocessor, std::int32_t minimum, std::int32_t maximum,
                          const char *what) {
  PreprocessorPosition start = preprocessor.position();
  PreprocessorPosition position = start;
  util::String token = preprocessor.next();
  bool negative = false;
  // '-' and '+' are not word characters, so a sign comes as a token of its own; a "Number
  // expected" error then points at the digits, and a range error at the sign.
  if (token == "-" || token == "+") {
    negative = token == "-";
    position = preprocessor.position();
    token = preprocessor.next();
  }
  auto clamped = [&](std::int64_t value) { return std::int32_t(std::clamp<std::int64_t>(value, minimum, maximum)); };
  // Digits past anything a field holds saturate, which keeps such a number
  // out of range.
  constexpr std::int64_t saturation = std::int64_t(1) << 40;
  std::int64_t value = 0;
  for (std::size_t i = 0; i < token.length(); ++i) {
    char c = token[i];
    if (c < '0' || c > '9') {
      preprocessor.report(position) << "Number expected instead of \"" << token << "\"." << std::endl;
      // A token such as "12a" is reported, and the digits read before the bad character are
      // returned, clamped: 12.
      return clamped(value);
    }
    value = std::min(value * 10 + (c - '0'), saturation);
  }
  if (negative) value = -value;
  // An empty token is the end of input and gets no range message.
  if (!token.empty() && (value < minimum || value > maximum)) {
    preprocessor.report(start) << what << ' ' << (negative ? "-" : "") << token << " is out of range " << minimum
                               << " to " << maximum << "." << std::endl;
  }
  // For example, 40000 with the range -32768 to 32767 is reported and comes back as 32767.
  return clamped(value);
}

namespace {

// Pairs a field with its format bit, so that the loops below treat all four places alike.
struct ValueField {
  std::int16_t ValueRecord::*member;
  std::uint16_t bit;
};
constexpr ValueField valueFields[] = {
    {&ValueRecord::XPlacement, ValueRecord::XPlacementBit},
    {&ValueRecord::YPlacement, ValueRecord::YPlacementBit},
    {&ValueRecord::XAdvance, ValueRecord::XAdvanceBit},
    {&ValueRecord::YAdvance, ValueRecord::YAdvanceBit},
};
// Index of YAdvance, the place that has no comma of its own.
constexpr std::size_t lastPlace = 3;

// The commas after the record's last value are more than its places left:
// any number of them may begin the next record. The message spells the
// record with all four places, which ends it before the commas.
void reportAmbiguousCommas(Preprocessor &preprocessor, const ValueRecord &record, std::size_t commas) {
  std::string spelling;
  std::size_t lastGiven = 0;
  for (std::size_t place = 0; place <= lastPlace; ++place)
    if (record.format & valueFields[place].bit) lastGiven = place;
  // Given values are printed; an empty place before the last given one stays empty, and each place
  // after it is written as 0. For example, XPlacement 5 and XAdvance 7 spell "5,,7,0".
  for (std::size_t place = 0; place <= lastPlace; ++place) {
    if (place > 0) spelling += ',';
    if (record.format & valueFields[place].bit)
      spelling += std::to_string(record.*valueFields[place].member);
    else if (place > lastGiven)
      spelling += '0';
  }
  // The commas and the number after them follow, so "5,,7,, 3" in the source is shown as "5,,7,0
  // ,,3".
  spelling += ' ' + std::string(commas, ',');
  util::String next = preprocessor.peek(commas);
  if (next == "-" || next == "+") {
    spelling += next.toStdString();
    next = preprocessor.peek(commas + 1);
  }
  // Only a number token is copied, so the message never shows a keyword or symbol as part of a
  // value.
  if (!next.empty() && next[0] >= '0' && next[0] <= '9') spelling += next.toStdString();
  preprocessor.report(preprocessor.position()) << "Ambiguous commas after a positioning value: write \"" << spelling
                                               << "\" to end the value before them." << std::endl;
}

}  // namespace

ValueRecord parseValueRecord(Preprocessor &preprocessor) {
  ValueRecord record;
  for (std::size_t place = 0; place <= lastPlace; ++place) {
    // An empty place; the last place has no comma of its own, so a comma
    // there is read as its missing number.
    if (preprocessor.peek(0) == "," && place < lastPlace) {
      preprocessor.skip(1);
      continue;
    }
    record.format |= valueFields[place].bit;
    record.*valueFields[place].member = std::int16_t(expectNumber(preprocessor, -32768, 32767));
    // Without a comma the record ends here; after YAdvance it always ends.
    if (place == lastPlace || preprocessor.peek(0) != ",") return record;
    std::size_t commas = 1;
    while (preprocessor.peek(commas) == ",") ++commas;
    // In "1,2,3,, 4" the value 3 sits in place 2, which has one place left but is followed by two
    // commas, so this is reported; "1,2,3, 4" goes on and reads 4 as YAdvance.
    if (commas > lastPlace - place) {
      reportAmbiguousCommas(preprocessor, record, commas);
      return record;
    }
    // Only the first comma is consumed; any further ones are read as empty places in the next
    // rounds.
    preprocessor.skip(1);
  }
  return record;
}
