/*
 * Parses glyph lists by recursive descent: parse reads one element (a name, an "@group" or a
 * bracketed list), parseElements reads the elements inside brackets, and appendDifference parses
 * the right side of "X - Y" and subtracts it. Glyphs go straight into the caller's vector, so a
 * nested list is copied only when a difference follows it. The depth passed down counts bracket
 * levels and is refused at maximumNesting, and an error count per bracket level ends a list that
 * keeps failing.
 */
#include "glyphsets/GlyphList.h"

#include <algorithm>
#include <ostream>

#include "font/Font.h"
#include "font/Glyph.h"
#include "glyphsets/GroupTable.h"
#include "util/NearestNames.h"

namespace {

// After this many errors at one bracket level the list ends early.
constexpr int errorsPerBracket = 4;
// Lists nested deeper than any real source would are refused instead of
// exhausting the stack.
constexpr int maximumNesting = 200;

class GlyphListParser {
 public:
  GlyphListParser(Preprocessor &preprocessor, OpenType::Font &font, GroupTable &groups)
      : preprocessor_(preprocessor), font_(font), groups_(groups) {}

  // Appends the glyphs of the list that starts at the next token.
  void parse(int depth, std::vector<std::uint16_t> &glyphs);

 private:
  void parseElements(std::vector<std::uint16_t> &glyphs, int depth);
  bool findGlyph(const util::String &name, const PreprocessorPosition &position, std::uint16_t &id);
  void appendDifference(std::vector<std::uint16_t> &target, const std::vector<std::uint16_t> &left, int depth);

  Preprocessor &preprocessor_;
  OpenType::Font &font_;
  GroupTable &groups_;
};

// The depth counts the brackets around this element; its own "[" parses the contents at depth + 1,
// refused once depth reaches maximumNesting.
void GlyphListParser::parse(int depth, std::vector<std::uint16_t> &glyphs) {
  PreprocessorPosition position = preprocessor_.position();
  util::String first = preprocessor_.next();
  if (first == "[") {
    if (depth >= maximumNesting) {
      preprocessor_.report(position) << "Glyph lists nested too deeply." << std::endl;
      // Only the "[" is consumed; the enclosing parseElements reads on through its contents.
      return;
    }
    parseElements(glyphs, depth + 1);
    // A missing "]" is not reported here; the list simply ends.
    if (preprocessor_.peek(0) == "]") preprocessor_.skip(1);
  } else if (first == "@") {
    util::String name = preprocessor_.next();
    // A group's glyphs are appended in its stored, sorted order.
    if (auto group = groups_.find(name))
      glyphs.insert(glyphs.end(), group->glyphs->glyphs.begin(), group->glyphs->glyphs.end());
    else
      preprocessor_.report(position) << "Undefined group: \"@" << name << "\"." << std::endl;
  } else {
    std::uint16_t id;
    if (findGlyph(first, position, id)) glyphs.push_back(id);
  }
}

void GlyphListParser::parseElements(std::vector<std::uint16_t> &glyphs, int depth) {
  // Counts failures at this bracket level only; each nested level keeps its own count.
  int errors = 0;
  // Runs at least once and stops at "]" or after errorsPerBracket failures; at the end of input
  // the empty token fails every time, so the loop ends there too.
  do {
    PreprocessorPosition position = preprocessor_.position();
    util::String token = preprocessor_.peek(0);
    if (token == "@") {
      preprocessor_.skip(1);
      util::String name = preprocessor_.next();
      auto group = groups_.find(name);
      if (!group) {
        preprocessor_.report(position) << "Undefined group: \"@" << name << "\"." << std::endl;
        ++errors;
      } else if (preprocessor_.peek(0) == "-") {
        preprocessor_.skip(1);
        appendDifference(glyphs, group->glyphs->glyphs, depth);
      } else {
        glyphs.insert(glyphs.end(), group->glyphs->glyphs.begin(), group->glyphs->glyphs.end());
      }
    } else if (token == "[") {
      // The nested list goes straight into place; a difference takes it back out.
      std::size_t start = glyphs.size();
      parse(depth, glyphs);
      if (depth >= maximumNesting) ++errors;  // parse refused the nested list
      if (preprocessor_.peek(0) == "-") {
        preprocessor_.skip(1);
        // The nested glyphs are moved out and sorted, since glyphDifference needs both sides
        // ascending; what survives is appended in their place.
        std::vector<std::uint16_t> left(glyphs.begin() + std::ptrdiff_t(start), glyphs.end());
        glyphs.resize(start);
        std::sort(left.begin(), left.end());
        appendDifference(glyphs, left, depth);
      }
    } else {
      preprocessor_.skip(1);
      std::uint16_t first;
      if (!findGlyph(token, position, first)) {
        ++errors;
      } else if (preprocessor_.peek(0) == "-") {
        preprocessor_.skip(1);
        util::String lastName = preprocessor_.next();
        std::uint16_t last;
        if (!findGlyph(lastName, position, last)) {
          ++errors;
        } else if (last < first) {
          preprocessor_.report(position) << "[" << token << " - " << lastName << "] is not a valid range."
                                         << std::endl;
          ++errors;
        } else {
          // A 32-bit counter, so a range ending at glyph 65535 stops instead of wrapping; "a - d"
          // with ids 10 and 13 adds 10, 11, 12 and 13.
          for (std::uint32_t id = first; id <= last; ++id) glyphs.push_back(std::uint16_t(id));
        }
      } else {
        glyphs.push_back(first);
      }
    }
  } while (preprocessor_.peek(0) != "]" && errors < errorsPerBracket);
}

// Known names give their id; the empty token (end of input) is never looked
// up, so that every loop over glyph lists ends. A name between double quotes
// is looked up without them.
bool GlyphListParser::findGlyph(const util::String &token, const PreprocessorPosition &position, std::uint16_t &id) {
  // A token counts as quoted when it starts with a double quote and has at least two characters;
  // its first and last characters are dropped.
  const bool quoted = token.length() >= 2 && token[0] == '"';
  util::String unquoted;
  if (quoted) unquoted = util::String(token.data() + 1, token.length() - 2);
  const util::String &name = quoted ? unquoted : token;
  if (!token.empty() && findGlyphId(font_, name, id)) return true;
  // The hint offers the nearest glyph names; when there is none and the font is CID-keyed, glyph
  // 1's name shows the form names take.
  std::string hint = name.empty() ? "" : util::didYouMean(font_.nearestGlyphNames(name.view()));
  // Names of a CID-keyed font are made up from CIDs, which the source may not know.
  if (hint.empty() && font_.isCidKeyed() && font_.glyphCount() > 1)
    hint = " The font is CID-keyed: its glyphs are named by their CIDs, as \"" + std::string(font_.glyphName(1)) +
           "\".";
  preprocessor_.report(position) << "Glyph \"" << name << "\" not found." << hint << std::endl;
  return false;
}

void GlyphListParser::appendDifference(std::vector<std::uint16_t> &target, const std::vector<std::uint16_t> &left,
                                       int depth) {
  // The right side is one element parsed at the same depth: a name, a group or a bracketed list.
  std::vector<std::uint16_t> right;
  parse(depth, right);
  std::sort(right.begin(), right.end());
  std::vector<std::uint16_t> difference = glyphDifference(left, right);
  target.insert(target.end(), difference.begin(), difference.end());
}

}  // namespace

util::CountedPointer<GlyphList> parseGlyphList(Preprocessor &preprocessor, OpenType::Font &font, GroupTable &groups) {
  // The list's position is that of its first token, taken before parsing.
  auto list = util::makeCounted<GlyphList>(preprocessor.position());
  GlyphListParser(preprocessor, font, groups).parse(0, list->glyphs);
  return list;
}

void appendGlyphList(Preprocessor &preprocessor, OpenType::Font &font, GroupTable &groups,
                     std::vector<std::uint16_t> &glyphs) {
  GlyphListParser(preprocessor, font, groups).parse(0, glyphs);
}

std::vector<std::uint16_t> glyphDifference(const std::vector<std::uint16_t> &left,
                                           const std::vector<std::uint16_t> &right) {
  std::vector<std::uint16_t> result;
  result.reserve(left.size());
  auto r = right.begin();
  // Walks both sides once; each glyph on the right cancels one equal glyph on the left, so left 3
  // 3 5 minus right 3 gives 3 5.
  for (std::uint16_t glyph : left) {
    while (r != right.end() && *r < glyph) ++r;
    if (r != right.end() && *r == glyph) {
      ++r;
      continue;
    }
    result.push_back(glyph);
  }
  return result;
}

void writeGlyphList(std::ostream &stream, const GlyphList &list, OpenType::Font &font) {
  stream << "[ ";
  for (std::uint16_t id : list.glyphs) stream << font.glyphName(id) << ' ';
  stream << "]";
}

bool findGlyphId(OpenType::Font &font, const util::String &name, std::uint16_t &id) {
  id = font.glyphId(name, false);
  // Not found and glyph 0 both give 0.
  return id != 0 || (font.glyphCount() > 0 && font.glyphName(0) == name.view());
}
