/*
 * Reads and writes the post table, keeping glyph names only for version 2.0. The constructor turns
 * each glyph's 16-bit name index into a view, either of the static list of 258 standard names or
 * of a length-prefixed string in the table's own bytes, which data_ keeps alive. data() goes the
 * other way. It gives standard names their fixed index and each distinct other name the next index
 * from 258 up, then appends those names as length-prefixed strings. nameView and standardNameIndex
 * answer lookups by glyph id and by name.
 */
#include "sfnt/PostTable.h"

#include <string_view>
#include <unordered_map>

#include "sfnt/Exception.h"
#include "util/NameIndex.h"
#include "util/OverflowException.h"

namespace OpenType {

namespace {

constexpr std::uint32_t version3 = 0x00030000;
// Name indices 0 to 257 stand for these standard names; an index from 258 up counts into the
// table's own strings.
constexpr std::uint16_t standardNameCount = 258;

// The standard Macintosh glyph order, numbered by the post table's indices.
// clang-format off
constexpr const char *standardNames[standardNameCount] = {
    ".notdef", ".null", "nonmarkingreturn", "space", "exclam", "quotedbl", "numbersign", "dollar",
    "percent", "ampersand", "quotesingle", "parenleft", "parenright", "asterisk", "plus", "comma",
    "hyphen", "period", "slash", "zero", "one", "two", "three", "four", "five", "six", "seven",
    "eight", "nine", "colon", "semicolon", "less", "equal", "greater", "question", "at", "A", "B",
    "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S", "T", "U",
    "V", "W", "X", "Y", "Z", "bracketleft", "backslash", "bracketright", "asciicircum",
    "underscore", "grave", "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n",
    "o", "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z", "braceleft", "bar", "braceright",
    "asciitilde", "Adieresis", "Aring", "Ccedilla", "Eacute", "Ntilde", "Odieresis", "Udieresis",
    "aacute", "agrave", "acircumflex", "adieresis", "atilde", "aring", "ccedilla", "eacute",
    "egrave", "ecircumflex", "edieresis", "iacute", "igrave", "icircumflex", "idieresis", "ntilde",
    "oacute", "ograve", "ocircumflex", "odieresis", "otilde", "uacute", "ugrave", "ucircumflex",
    "udieresis", "dagger", "degree", "cent", "sterling", "section", "bullet", "paragraph",
    "germandbls", "registered", "copyright", "trademark", "acute", "dieresis", "notequal", "AE",
    "Oslash", "infinity", "plusminus", "lessequal", "greaterequal", "yen", "mu", "partialdiff",
    "summation", "product", "pi", "integral", "ordfeminine", "ordmasculine", "Omega", "ae",
    "oslash", "questiondown", "exclamdown", "logicalnot", "radical", "florin", "approxequal",
    "Delta", "guillemotleft", "guillemotright", "ellipsis", "nonbreakingspace", "Agrave", "Atilde",
    "Otilde", "OE", "oe", "endash", "emdash", "quotedblleft", "quotedblright", "quoteleft",
    "quoteright", "divide", "lozenge", "ydieresis", "Ydieresis", "fraction", "currency",
    "guilsinglleft", "guilsinglright", "fi", "fl", "daggerdbl", "periodcentered", "quotesinglbase",
    "quotedblbase", "perthousand", "Acircumflex", "Ecircumflex", "Aacute", "Edieresis", "Egrave",
    "Iacute", "Icircumflex", "Idieresis", "Igrave", "Oacute", "Ocircumflex", "apple", "Ograve",
    "Uacute", "Ucircumflex", "Ugrave", "dotlessi", "circumflex", "tilde", "macron", "breve",
    "dotaccent", "ring", "cedilla", "hungarumlaut", "ogonek", "caron", "Lslash", "lslash", "Scaron",
    "scaron", "Zcaron", "zcaron", "brokenbar", "Eth", "eth", "Yacute", "yacute", "Thorn", "thorn",
    "minus", "multiply", "onesuperior", "twosuperior", "threesuperior", "onehalf", "onequarter",
    "threequarters", "franc", "Gbreve", "gbreve", "Idotaccent", "Scedilla", "scedilla", "Cacute",
    "cacute", "Ccaron", "ccaron", "dcroat",
};
// clang-format on

}  // namespace

PostTable::PostTable(FontFile *owner, const util::CountedPointer<Block> &data)
    : Table(owner), data_(data) {
  BlockReader reader(data);
  version_ = reader.readUInt32();
  if (version_ != version2 && version_ != version3)
    throw Exception("Unsupported table version: " + util::String::number(version_, 16));
  italicAngle_ = reader.readUInt32();
  underlinePosition_ = reader.readInt16();
  underlineThickness_ = reader.readInt16();
  isFixedPitch_ = reader.readUInt32();
  minMemType42_ = reader.readUInt32();
  maxMemType42_ = reader.readUInt32();
  minMemType1_ = reader.readUInt32();
  maxMemType1_ = reader.readUInt32();
  // A version 3.0 table ends after the header fields, so names_ stays empty.
  if (version_ != version2) return;

  std::uint16_t numberOfGlyphs = reader.readUInt16();
  // The strings begin right after the two-byte index of each glyph: with 5 glyphs, 10 bytes past
  // the current reading point.
  BlockReader strings = reader + 2u * numberOfGlyphs;
  // Room for a custom name per glyph, so that the list is never copied; the
  // room a font does not use is never touched.
  std::vector<std::string_view> custom;
  custom.reserve(numberOfGlyphs);
  names_.reserve(numberOfGlyphs);
  for (unsigned i = 0; i < numberOfGlyphs; ++i) {
    std::uint16_t index = reader.readUInt16();
    // Index 3, for example, takes standardNames[3] and reads nothing from the strings.
    if (index < standardNameCount) {
      names_.push_back(standardNames[index]);
      continue;
    }
    // Custom names are read only as far as they are referenced; every one
    // read takes at least its length byte, so the block bounds the loop.
    std::size_t wanted = index - standardNameCount;
    while (custom.size() <= wanted) {
      std::uint8_t length = strings.readUInt8();
      const std::uint8_t *bytes = strings.readBytes(length);
      custom.emplace_back(reinterpret_cast<const char *>(bytes), length);
    }
    // The view points into data_'s bytes, which the table holds, so it stays valid as long as the
    // table does.
    names_.push_back(custom[wanted]);
  }
}

util::CountedPointer<Block> PostTable::data() {
  auto block = util::makeCounted<Block>();
  BlockWriter writer(block);
  writer.writeUInt32(version_);
  writer.writeUInt32(italicAngle_);
  writer.writeInt16(underlinePosition_);
  writer.writeInt16(underlineThickness_);
  writer.writeUInt32(isFixedPitch_);
  writer.writeUInt32(minMemType42_);
  writer.writeUInt32(maxMemType42_);
  writer.writeUInt32(minMemType1_);
  writer.writeUInt32(maxMemType1_);
  if (version_ != version2) return block;

  // The glyph count is written as a 16-bit field.
  if (names_.size() > 0xFFFF) throw util::overflow_exception();
  writer.writeUInt16(std::uint16_t(names_.size()));
  // The standard names first, so that a name finds its standard index
  // before any custom one.
  util::NameIndex index;
  index.reserve(standardNameCount + names_.size());
  for (std::uint16_t i = 0; i < standardNameCount; ++i) index.insert(standardNames[i], i);
  std::vector<std::string_view> custom;
  custom.reserve(names_.size());
  for (std::string_view name : names_) {
    // A repeated name gets back the number it already has and adds no string: names "a.sc",
    // "b.sc", "a.sc" write the indices 258, 259, 258.
    auto [number, added] = index.insert(name, std::uint16_t(standardNameCount + custom.size()));
    if (added) {
      // The length is written in a single byte, so a name may have at most 255 bytes.
      if (name.length() > 255)
        throw Exception("Glyph name longer than 255 bytes: " + util::String(name));
      // Name indices are 16-bit, the first ones standing for standard names.
      if (custom.size() > 0xFFFFu - standardNameCount)
        throw Exception("More than " + util::String::number(0xFFFFu - standardNameCount + 1) +
                        " glyph names that are not standard names");
      custom.push_back(name);
    }
    writer.writeUInt16(number);
  }
  // Custom strings follow all the indices, in the order of first use, which is the order in which
  // the reader numbers them.
  for (std::string_view name : custom) {
    writer.writeUInt8(std::uint8_t(name.length()));
    writer.writeString(name);
  }
  return block;
}

std::string_view PostTable::nameView(std::uint16_t glyphId) const {
  if (glyphId < names_.size()) return names_[glyphId];
  // A version 3.0 table has no names, so asking it is not warned about; either way the result is
  // an empty view.
  if (version_ == version2)
    warning("No postscript name found for glyph " + util::String::number(glyphId));
  return {};
}

std::uint16_t PostTable::standardNameIndex(const util::String &name) {
  // The map is built once, on the first call; a function-local static is initialised only once,
  // even across threads.
  static const std::unordered_map<std::string_view, std::uint16_t> index = [] {
    std::unordered_map<std::string_view, std::uint16_t> map;
    for (std::uint16_t i = 0; i < standardNameCount; ++i) map.emplace(standardNames[i], i);
    return map;
  }();
  auto found = index.find(name.view());
  // For example, "space" gives 3, and a name outside the list gives 0xFFFF.
  return found == index.end() ? 0xFFFF : found->second;
}

}  // namespace OpenType
