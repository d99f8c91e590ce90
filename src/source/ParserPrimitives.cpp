#include "source/ParserPrimitives.h"

#include <ostream>

#include "sfnt/Block.h"

bool expectSymbol(Preprocessor &preprocessor, const util::String &text) {
  PreprocessorPosition position = preprocessor.position();
  util::String token = preprocessor.next();
  if (token == text) return true;
  preprocessor.report(position) << "\"" << text << "\" expected instead of \"" << token << "\"." << std::endl;
  return false;
}

OpenType::Tag expectTag(Preprocessor &preprocessor) {
  PreprocessorPosition position = preprocessor.position();
  util::String token = preprocessor.next();
  if (token.empty() || token.length() > 4) {
    preprocessor.report(position) << "OpenType tag expected instead of \"" << token << "\"." << std::endl;
    return OpenType::Tag();
  }
  auto at = [&](std::size_t i) { return i < token.length() ? token[i] : ' '; };
  return OpenType::Tag(at(0), at(1), at(2), at(3));
}

util::String expectIdentifier(Preprocessor &preprocessor) {
  auto isLetter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  PreprocessorPosition position = preprocessor.position();
  util::String token = preprocessor.next();
  bool valid = !token.empty() && (isLetter(token[0]) || token[0] == '_' || token[0] == '.');
  if (valid && token.length() > 1) {
    char second = token[1];
    valid = isLetter(second) || (second >= '0' && second <= '9') || second == '_' || second == '.';
  }
  if (valid) return token;
  preprocessor.report(position) << "Identifier expected instead of \"" << token << "\"." << std::endl;
  return util::String("<Unknown>");
}

std::int16_t expectNumber(Preprocessor &preprocessor) {
  PreprocessorPosition position = preprocessor.position();
  util::String token = preprocessor.next();
  bool negative = false;
  if (token == "-" || token == "+") {
    negative = token == "-";
    position = preprocessor.position();
    token = preprocessor.next();
  }
  // Digits accumulate modulo 65536; there is no range check.
  std::uint16_t value = 0;
  for (std::size_t i = 0; i < token.length(); ++i) {
    char c = token[i];
    if (c < '0' || c > '9') {
      preprocessor.report(position) << "Number expected instead of \"" << token << "\"." << std::endl;
      return static_cast<std::int16_t>(value);
    }
    value = static_cast<std::uint16_t>(value * 10 + (c - '0'));
  }
  if (negative) value = static_cast<std::uint16_t>(0u - value);
  return static_cast<std::int16_t>(value);
}

ValueRecord parseValueRecord(Preprocessor &preprocessor) {
  ValueRecord record;
  struct Field {
    std::int16_t ValueRecord::*member;
    std::uint16_t bit;
  };
  static constexpr Field fields[] = {
      {&ValueRecord::XPlacement, ValueRecord::XPlacementBit},
      {&ValueRecord::YPlacement, ValueRecord::YPlacementBit},
      {&ValueRecord::XAdvance, ValueRecord::XAdvanceBit},
      {&ValueRecord::YAdvance, ValueRecord::YAdvanceBit},
  };
  for (const Field &field : fields) {
    if (preprocessor.peek(0) != ",") {
      record.format |= field.bit;
      record.*field.member = expectNumber(preprocessor);
      if (preprocessor.peek(0) != ",") return record;
    }
    preprocessor.skip(1);
  }
  return record;
}

void writeValueRecord(const ValueRecord &record, OpenType::BlockWriter &writer) {
  if (record.format & ValueRecord::XPlacementBit) writer.writeInt16(record.XPlacement);
  if (record.format & ValueRecord::YPlacementBit) writer.writeInt16(record.YPlacement);
  if (record.format & ValueRecord::XAdvanceBit) writer.writeInt16(record.XAdvance);
  if (record.format & ValueRecord::YAdvanceBit) writer.writeInt16(record.YAdvance);
}

bool operator<(const ValueRecord &a, const ValueRecord &b) {
  if (a.XPlacement != b.XPlacement) return a.XPlacement < b.XPlacement;
  if (a.YPlacement != b.YPlacement) return a.YPlacement < b.YPlacement;
  if (a.XAdvance != b.XAdvance) return a.XAdvance < b.XAdvance;
  return a.YAdvance < b.YAdvance;
}

bool operator>(const ValueRecord &a, const ValueRecord &b) { return b < a; }

void requireLookupType(const PreprocessorPosition &position, int &lookupType, int type) {
  if (lookupType == 0) {
    lookupType = type;
    return;
  }
  if (lookupType == type) return;
  position.preprocessor->report(position) << "Lookup types may not be mixed within lookup." << std::endl;
  throw position;
}
