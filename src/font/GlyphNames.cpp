#include "font/GlyphNames.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>

#include "font/StandardGlyphNames.h"
#include "sfnt/Exception.h"

namespace OpenType {

namespace {

constexpr std::uint32_t postVersion3 = 0x00030000;

// A cmap whose Unicode subtables together map more characters than this is
// refused rather than read: four subtables that each map every Unicode
// character stay within it.
constexpr std::uint64_t mappingBudget = 4 * 0x110000;

// A glyph id that names no glyph, for a mapping that replaces another.
constexpr std::uint32_t noGlyph = 0xFFFFFFFF;

bool isUnicode(std::uint16_t platform, std::uint16_t encoding) {
  return platform == 0 || (platform == 3 && (encoding == 0 || encoding == 1 || encoding == 10));
}

struct Mapping {
  std::uint32_t character;
  std::uint32_t glyph;
};

// Gathers the mappings of one subtable at a time and keeps, for every glyph,
// the lowest character mapped to it.
class LowestCharacters {
 public:
  explicit LowestCharacters(std::size_t glyphCount) : lowest_(glyphCount) {}

  // Counts the mappings a subtable is about to give; past the budget the
  // table is refused.
  void expect(std::uint64_t count) {
    mapped_ += count;
    if (mapped_ > mappingBudget)
      throw Exception("The Unicode subtables map more than " + util::String::number(mappingBudget) +
                      " characters");
  }
  // A mapping to glyph 0 is no mapping: it leaves an earlier one of the
  // character in place.
  void map(std::uint32_t character, std::uint32_t glyph) {
    if (glyph != 0) mappings_.push_back({character, glyph});
  }

  // Ends a subtable: of the mappings of a character, its last one counts.
  void endSubtable() {
    std::stable_sort(mappings_.begin(), mappings_.end(),
                     [](const Mapping &a, const Mapping &b) { return a.character < b.character; });
    for (std::size_t i = 0; i < mappings_.size(); ++i) {
      if (i + 1 < mappings_.size() && mappings_[i + 1].character == mappings_[i].character) continue;
      const Mapping &last = mappings_[i];
      if (last.glyph >= lowest_.size()) continue;
      std::optional<char32_t> &lowest = lowest_[last.glyph];
      if (!lowest || last.character < *lowest) lowest = char32_t(last.character);
    }
    mappings_.clear();
  }

  std::vector<std::optional<char32_t>> take() { return std::move(lowest_); }

 private:
  std::vector<std::optional<char32_t>> lowest_;
  std::vector<Mapping> mappings_;
  std::uint64_t mapped_ = 0;
};

// The readers take the subtable alone, from its format field on.

// Format 0: a glyph for each byte.
void readFormat0(BlockReader subtable, LowestCharacters &result) {
  subtable.skip(6);
  result.expect(256);
  for (std::uint32_t character = 0; character < 256; ++character) result.map(character, subtable.readUInt8());
}

// Format 2: a high byte selects a subheader, which maps either that byte alone
// (subheader 0) or the low bytes that follow it.
void readFormat2(BlockReader subtable, LowestCharacters &result) {
  BlockReader keys = subtable + 6;
  BlockReader subHeaders = subtable + (6 + 512);
  for (std::uint32_t highByte = 0; highByte < 256; ++highByte) {
    std::uint16_t index = std::uint16_t(keys.readUInt16() / 8);
    BlockReader subHeader = subHeaders + 8u * index;
    std::uint16_t firstCode = subHeader.readUInt16();
    std::uint16_t entryCount = subHeader.readUInt16();
    std::int16_t idDelta = subHeader.readInt16();
    // The offset counts from its own field.
    BlockReader rangeOffsetField = subHeader;
    BlockReader glyphs = rangeOffsetField + subHeader.readUInt16();
    // An entry of glyph 0 maps nothing; one that the delta takes to glyph 0
    // replaces an earlier mapping of its character.
    auto map = [&](std::uint32_t character, std::uint32_t entry) {
      std::uint16_t glyph = (glyphs + 2 * entry).readUInt16();
      if (glyph == 0) return;
      std::uint16_t mapped = std::uint16_t(glyph + idDelta);
      result.map(character, mapped == 0 ? noGlyph : mapped);
    };
    if (index == 0) {
      if (highByte < firstCode || highByte >= std::uint32_t(firstCode) + entryCount) continue;
      result.expect(1);
      map(highByte, highByte - firstCode);
    } else {
      result.expect(entryCount);
      for (std::uint32_t entry = 0; entry < entryCount; ++entry) map(highByte * 256 + firstCode + entry, entry);
    }
  }
}

// Format 4: segments of characters mapped by a delta or through the glyph
// index array, which fills the rest of the subtable.
void readFormat4(BlockReader subtable, std::uint32_t length, LowestCharacters &result) {
  BlockReader reader = subtable + 6;
  std::uint32_t segmentCount = reader.readUInt16() / 2;
  reader.skip(6);
  auto readArray = [&] {
    std::vector<std::uint16_t> values(segmentCount);
    for (std::uint16_t &value : values) value = reader.readUInt16();
    return values;
  };
  std::vector<std::uint16_t> ends = readArray();
  reader.skip(2);
  std::vector<std::uint16_t> starts = readArray();
  std::vector<std::uint16_t> deltas = readArray();
  std::vector<std::uint16_t> rangeOffsets = readArray();
  std::int64_t arrayStart = reader.position();
  std::int64_t arrayLength = (std::int64_t(length) - arrayStart) / 2;
  // The last segment, which maps U+FFFF in a well-formed table, is left out.
  for (std::uint32_t segment = 0; segment + 1 < segmentCount; ++segment) {
    std::uint16_t start = starts[segment], end = ends[segment], delta = deltas[segment];
    std::uint16_t rangeOffset = rangeOffsets[segment];
    if (start > end) continue;
    result.expect(end - start + 1u);
    for (std::uint32_t character = start; character <= end; ++character) {
      if (rangeOffset == 0) {
        result.map(character, std::uint16_t(character + delta));
        continue;
      }
      // The index in the glyph index array; one before the array reads the
      // word it points at.
      std::int64_t index = rangeOffset / 2 + std::int64_t(character - start) + segment - segmentCount;
      std::int64_t position = arrayStart + 2 * index;
      if (index >= arrayLength || position < 0)
        throw Exception("Segment " + util::String::number(segment) + " reaches outside the glyph index array");
      reader = subtable + std::uint32_t(position);
      std::uint16_t glyph = reader.readUInt16();
      result.map(character, glyph == 0 ? 0 : std::uint16_t(glyph + delta));
    }
  }
}

// Format 6: a glyph for each character of one range.
void readFormat6(BlockReader subtable, LowestCharacters &result) {
  subtable.skip(6);
  std::uint16_t firstCode = subtable.readUInt16();
  std::uint16_t entryCount = subtable.readUInt16();
  result.expect(entryCount);
  for (std::uint32_t entry = 0; entry < entryCount; ++entry) result.map(firstCode + entry, subtable.readUInt16());
}

// Formats 12 and 13: groups of characters mapped to consecutive glyphs, or
// each to the same glyph.
void readGroups(BlockReader subtable, bool sameGlyph, LowestCharacters &result) {
  subtable.skip(12);
  std::uint32_t groupCount = subtable.readUInt32();
  for (std::uint32_t group = 0; group < groupCount; ++group) {
    std::uint32_t start = subtable.readUInt32();
    std::uint32_t end = subtable.readUInt32();
    std::uint32_t glyph = subtable.readUInt32();
    if (start > end) continue;
    result.expect(std::uint64_t(end) - start + 1);
    for (std::uint64_t character = start; character <= end; ++character) {
      std::uint64_t mapped = sameGlyph ? glyph : glyph + (character - start);
      result.map(std::uint32_t(character), std::uint32_t(std::min<std::uint64_t>(mapped, noGlyph)));
    }
  }
}

}  // namespace

util::String numberedGlyphName(GlyphId id) { return "glyph" + util::String::number(id, 10, 5); }

util::String codePointGlyphName(char32_t codePoint) {
  std::string_view standard = standardGlyphName(codePoint);
  if (!standard.empty()) return util::String(standard);
  if (codePoint <= 0xFFFF) return "uni" + util::String::number(std::uint32_t(codePoint), 16, 4);
  return "u" + util::String::number(std::uint32_t(codePoint), 16);
}

std::vector<std::optional<char32_t>> lowestCharacters(const util::CountedPointer<Block> &cmap,
                                                      std::size_t glyphCount) {
  LowestCharacters result(glyphCount);
  if (!cmap) return result.take();
  BlockReader header(cmap);
  header.skip(2);
  std::uint16_t subtableCount = header.readUInt16();
  // Records that share a subtable read it once.
  std::unordered_set<std::uint32_t> offsetsRead;
  for (std::uint16_t i = 0; i < subtableCount; ++i) {
    std::uint16_t platform = header.readUInt16();
    std::uint16_t encoding = header.readUInt16();
    std::uint32_t offset = header.readUInt32();
    if (!isUnicode(platform, encoding)) continue;
    if (!offsetsRead.insert(offset).second) continue;
    ActivityGuard activity("subtable " + util::String::number(i));
    BlockReader start(cmap, offset);
    std::uint16_t format = start.readUInt16();
    if (format != 0 && format != 2 && format != 4 && format != 6 && format != 12 && format != 13) continue;
    std::uint32_t length = format >= 12 ? (start + 2).readUInt32() : start.readUInt16();
    // A subtable of no length is skipped.
    if (length == 0) continue;
    BlockReader subtable((BlockReader(cmap, offset)).readBlock(length));
    switch (format) {
      case 0: readFormat0(subtable, result); break;
      case 2: readFormat2(subtable, result); break;
      case 4: readFormat4(subtable, length, result); break;
      case 6: readFormat6(subtable, result); break;
      default: readGroups(subtable, format == 13, result); break;
    }
    result.endSubtable();
  }
  return result.take();
}

std::vector<util::String> glyphNamesFromCmap(const util::CountedPointer<Block> &cmap, std::size_t glyphCount) {
  std::vector<std::optional<char32_t>> characters = lowestCharacters(cmap, glyphCount);
  std::vector<util::String> names;
  names.reserve(glyphCount);
  // How many glyphs have taken each name made from a character.
  std::unordered_map<util::String, unsigned> uses;
  for (std::size_t id = 0; id < glyphCount; ++id) {
    if (id == 0) {
      names.emplace_back(".notdef");
    } else if (characters[id]) {
      util::String name = codePointGlyphName(*characters[id]);
      unsigned use = ++uses[name];
      names.push_back(use == 1 ? name : name + ".alt" + util::String::number(use - 1));
    } else {
      names.push_back(numberedGlyphName(GlyphId(id)));
    }
  }
  return names;
}

std::vector<std::pair<GlyphId, util::String>> nameUnnamedGlyphs(FontFile &font, const PostTable &post,
                                                                std::vector<std::string_view> &names) {
  std::vector<std::pair<GlyphId, util::String>> madeUp;
  if (post.version() == postVersion3) {
    ActivityGuard activity("naming glyphs by the 'cmap' table");
    util::CountedPointer<Block> cmap;
    if (util::CountedPointer<Table> table = font.getTable("cmap", false)) cmap = table->data();
    std::vector<util::String> fromCmap = glyphNamesFromCmap(cmap, names.size());
    madeUp.reserve(names.size());
    for (std::size_t id = 0; id < names.size(); ++id) madeUp.emplace_back(GlyphId(id), std::move(fromCmap[id]));
  } else {
    for (std::size_t id = 0; id < names.size(); ++id)
      if (names[id].empty()) madeUp.emplace_back(GlyphId(id), numberedGlyphName(GlyphId(id)));
  }
  for (const auto &[id, name] : madeUp) names[id] = name.view();
  return madeUp;
}

}  // namespace OpenType
