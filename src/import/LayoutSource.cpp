#include "import/LayoutSource.h"

#include <algorithm>
#include <array>
#include <set>
#include <sstream>
#include <unordered_map>
#include <unordered_set>

namespace {

using GlyphId = std::uint16_t;
using GlyphSet = std::vector<GlyphId>;  // sorted, without repeats

// Words the parser reads as part of a rule's syntax: a glyph of such a name
// could be taken for the word.
const std::unordered_set<std::string> keywords = {
    "sub",    "pos",     "context", "mark",     "base",     "ligature", "component", "ignore",
    "except", "lookup",  "group",   "feature",  "script",   "language", "required",  "carets",
};

bool isWordCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '.';
}

// A tag as the source writes it: without its padding, when what is left is
// one word.
std::string fullText(OpenType::Tag tag) { return std::string(tag.text().view()); }

// A tag as a comment quotes it: bytes outside printable ASCII as "?".
std::string quotedTag(OpenType::Tag tag) {
  std::string text = fullText(tag);
  for (char &c : text)
    if (c < 0x20 || c > 0x7E) c = '?';
  return "'" + text + "'";
}

std::optional<std::string> tagText(OpenType::Tag tag) {
  std::string text = fullText(tag);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  if (text.empty() || !std::all_of(text.begin(), text.end(), isWordCharacter)) return std::nullopt;
  return text;
}

// An identifier made from a tag: its word characters, after a "_" where it
// would not begin with a letter.
std::string identifierFor(OpenType::Tag tag) {
  std::string name;
  for (char c : fullText(tag))
    if (isWordCharacter(c)) name += c;
  if (name.empty() || !((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z')))
    name = "_" + name;
  return name;
}

GlyphSet sortedSet(GlyphSet glyphs) {
  std::sort(glyphs.begin(), glyphs.end());
  glyphs.erase(std::unique(glyphs.begin(), glyphs.end()), glyphs.end());
  return glyphs;
}

// The four numbers of a value record, in the places of the bits given: an
// unset place is left empty, and the value ends at its last number.
std::string valueText(const ValueRecord &value, std::uint16_t bits) {
  const std::array<std::int16_t, 4> fields = {value.XPlacement, value.YPlacement, value.XAdvance, value.YAdvance};
  int last = 3;
  while (last > 0 && !(bits & (1 << last))) --last;
  std::string text;
  for (int place = 0; place <= last; ++place) {
    if (place > 0) text += ",";
    if (bits & (1 << place)) text += std::to_string(fields[place]);
  }
  return text;
}

bool isZero(const ValueRecord &value) {
  return value.XPlacement == 0 && value.YPlacement == 0 && value.XAdvance == 0 && value.YAdvance == 0;
}

// Whether the text of a definition's body holds a rule, not only comments.
bool hasRule(const std::string &body) {
  std::istringstream lines(body);
  std::string line;
  while (std::getline(lines, line))
    if (line.size() > 2 && line.compare(0, 2, "  ") == 0 && line[2] != '/') return true;
  return false;
}

constexpr std::uint16_t valueBits = 0x000F;
constexpr std::uint16_t deviceBits = 0x00F0;


class SourceWriter {
 public:
  SourceWriter(const ImportedLayout &layout, LeftOut &leftOut) : layout_(layout), leftOut_(leftOut) {
    glyphCount_ = layout.glyphNames.size();
    std::unordered_set<std::string> seen;
    // A name that is not one word, or is a word of the syntax, is written
    // between double quotes, which hold anything but a quote or a line end.
    for (const std::string &name : layout.glyphNames) {
      bool usable = !name.empty() && name.find_first_of(std::string("\"\n\r\0", 4)) == std::string::npos &&
                    seen.insert(name).second;
      usable_.push_back(usable);
      quoted_.push_back(usable && (!std::all_of(name.begin(), name.end(), isWordCharacter) || keywords.count(name)));
    }
  }

  std::string write();

 private:
  // An anchor of a glyph. A contour point is found by its place where the
  // compiler finds that very point there, and named by its number where it
  // lies elsewhere; a point the glyph does not have is left out.
  std::string anchorText(GlyphId glyph, const DecodedAnchor &anchor) {
    std::string place = std::to_string(anchor.x) + ", " + std::to_string(anchor.y);
    if (anchor.format != 2) return "<" + place + ">";
    if (layout_.pointAt && layout_.pointAt(glyph, anchor.x, anchor.y) == std::optional(anchor.anchorPoint))
      return "<: " + place + ">";
    if (layout_.pointCount && anchor.anchorPoint < layout_.pointCount(glyph))
      return "<: " + place + ", " + std::to_string(anchor.anchorPoint) + ">";
    ++anchorPointsLeftOut_;
    return "<" + place + ">";
  }

  struct LookupRef {
    LayoutTable table;
    std::size_t index;
  };

  // Notes a thing the source leaves out: a comment at its place, counted by
  // kind for the warnings.
  void leaveOut(std::ostream &out, const std::string &kind, const std::string &detail, std::uint64_t count = 1) {
    out << "  // Left out: " << detail << "\n";
    leftOut_[kind] += count;
  }

  bool sayable(GlyphId glyph) const { return glyph < usable_.size() && usable_[glyph]; }
  bool sayable(const GlyphSet &glyphs) const {
    return std::all_of(glyphs.begin(), glyphs.end(), [&](GlyphId glyph) { return sayable(glyph); });
  }
  // Whether each coverage of a Format 3 context passes the test.
  template <class Test>
  static bool everyCoverage(const DecodedContext &context, Test test) {
    for (const auto *coverages : {&context.backtrackCoverages, &context.inputCoverages, &context.lookaheadCoverages})
      if (!std::all_of(coverages->begin(), coverages->end(), test)) return false;
    return true;
  }
  // A Format 3 context with an empty coverage matches no glyph.
  static bool neverApplies(const DecodedContext &context) {
    return !everyCoverage(context, [](const GlyphSet &coverage) { return !coverage.empty(); });
  }
  // Whether the rule of a Format 3 context is written: it applies, and
  // every glyph of its coverages has a usable name. A rule left out reaches
  // no lookup.
  bool writesCoverages(const DecodedContext &context) const {
    return !neverApplies(context) &&
           everyCoverage(context, [&](const GlyphSet &coverage) { return sayable(coverage); });
  }
  const std::string &name(GlyphId glyph) const { return layout_.glyphNames[glyph]; }
  std::string glyphText(GlyphId glyph) const {
    return quoted_[glyph] ? "\"" + name(glyph) + "\"" : std::string(name(glyph));
  }
  // A set as a bracketed list; runs of consecutive glyph ids as ranges.
  std::string listText(const GlyphSet &glyphs) const;
  // One glyph by its name, several in brackets.
  std::string setText(const GlyphSet &glyphs) const {
    return glyphs.size() == 1 ? glyphText(glyphs[0]) : listText(glyphs);
  }

  const DecodedLayoutTable *table(LayoutTable which) const {
    const auto &table = which == LayoutTable::GSUB ? layout_.gsub : layout_.gpos;
    return table ? &*table : nullptr;
  }

  void nameLookups();
  void writeGlyphClasses(std::ostream &out);
  void writeLigatureCarets(std::ostream &out);
  void writeLookup(std::ostream &out, LayoutTable which, std::size_t index);
  std::string flagsText(std::ostream &comments, const DecodedLookup &lookup);
  void writeSubtable(std::ostream &out, const std::string &header, LayoutTable which, const DecodedLookup &lookup,
                     const DecodedSubtable &subtable, std::size_t subtableIndex, std::vector<std::uint8_t> &covered);
  void writeContext(std::ostream &out, const std::string &header, LayoutTable which, const DecodedLookup &lookup,
                    const DecodedContext &context, std::size_t subtableIndex);
  void writePairs(std::ostream &out, const std::string &header, const DecodedPairPosFormat1 &pairs,
                  std::vector<std::uint8_t> &covered);
  void writeClassPairs(std::ostream &out, const std::string &header, const DecodedPairPosFormat2 &pairs,
                       std::size_t subtableIndex, std::vector<std::uint8_t> &covered);
  void writeMarkAttachment(std::ostream &out, const std::string &header, const DecodedMarkAttachment &marks,
                           bool markToMark);
  void writeMarkLigatures(std::ostream &out, const std::string &header, const DecodedMarkLigPos &marks);
  void writeCursive(std::ostream &body, const std::vector<DecodedCursiveGlyph> &glyphs, std::uint64_t &unsayable);
  void writeReverse(std::ostream &body, const DecodedReverseChain &chain, std::uint64_t &unsayable);
  std::vector<DecodedMark> marksToWrite(const std::vector<DecodedMark> &marks, std::uint16_t classCount,
                                       std::uint64_t &devices, std::uint64_t &unsayable) const;
  std::vector<std::string> marksByClass(const std::vector<DecodedMark> &marks, std::uint16_t classCount) const;
  void writeMarkLines(std::ostream &body, const std::vector<DecodedMark> &marks,
                      const std::vector<std::uint8_t> &classes);
  void writeFeaturesAndScripts(std::ostream &out);
  void reportAnchorPoints(std::ostream &body) {
    if (!anchorPointsLeftOut_) return;
    leaveOut(body, "contour points that glyphs do not have",
             std::to_string(anchorPointsLeftOut_) + " anchors' contour points, which their glyphs do not have",
             anchorPointsLeftOut_);
    anchorPointsLeftOut_ = 0;
  }

  // A group for a class of a class-based subtable, defined before the lookup.
  std::string classGroup(const std::string &groupName, const GlyphSet &glyphs);
  // The glyphs of a ClassDef's class: class 0 holds every glyph the ClassDef
  // gives no other class.
  GlyphSet classGlyphs(const std::vector<ClassedGlyph> &classDef, std::uint16_t glyphClass) const;
  std::string groupPrefix(const std::string &lookupName, std::size_t classSubtable) const {
    return classSubtable == 0 ? lookupName : lookupName + "_" + std::to_string(classSubtable + 1);
  }

  std::string lookupName(LayoutTable which, std::size_t index) const {
    auto found = lookupNames_.find(key(which, index));
    return found == lookupNames_.end() ? std::string() : found->second;
  }
  static std::uint32_t key(LayoutTable which, std::size_t index) {
    return std::uint32_t(which == LayoutTable::GPOS) << 16 | std::uint32_t(index);
  }

  const ImportedLayout &layout_;
  LeftOut &leftOut_;
  std::size_t glyphCount_ = 0;
  std::vector<bool> usable_;
  std::vector<bool> quoted_;  // by glyph: written between double quotes
  // The lookups a feature reaches, named after the first feature that does.
  std::unordered_map<std::uint32_t, std::string> lookupNames_;
  // Lookups written with at least one definition.
  std::unordered_set<std::uint32_t> written_;
  // The groups of the mark attachment classes, by class.
  std::map<std::uint16_t, std::string> markClassGroups_;
  // The groups of the mark filtering sets that lookups use, by set index.
  std::map<std::uint16_t, std::string> markSetGroups_;
  // Groups written before the lookup being written.
  std::ostringstream groups_;
  std::unordered_set<std::string> groupNames_;
  std::string currentName_;  // of the lookup being written
  // Contour points of anchors written as plain anchors, in the definition
  // being written.
  std::uint64_t anchorPointsLeftOut_ = 0;
  // The pairs that the glyph-pair subtables of the lookup being written
  // decided, by first glyph << 16 | second glyph.
  std::unordered_set<std::uint32_t> decidedPairs_;
};

std::string SourceWriter::listText(const GlyphSet &glyphs) const {
  std::string text = "[";
  for (std::size_t i = 0; i < glyphs.size();) {
    std::size_t end = i + 1;
    while (end < glyphs.size() && glyphs[end] == glyphs[end - 1] + 1) ++end;
    if (i > 0) text += " ";
    if (end - i >= 4) {
      text += glyphText(glyphs[i]) + " - " + glyphText(glyphs[end - 1]);
      i = end;
    } else {
      text += glyphText(glyphs[i]);
      ++i;
    }
  }
  return text + "]";
}

GlyphSet SourceWriter::classGlyphs(const std::vector<ClassedGlyph> &classDef, std::uint16_t glyphClass) const {
  GlyphSet glyphs;
  if (glyphClass != 0) {
    for (const ClassedGlyph &entry : classDef)
      if (entry.glyphClass == glyphClass) glyphs.push_back(entry.glyph);
    return glyphs;
  }
  std::vector<std::uint8_t> classed(glyphCount_, 0);
  for (const ClassedGlyph &entry : classDef)
    if (entry.glyph < glyphCount_) classed[entry.glyph] = 1;
  for (std::size_t glyph = 0; glyph < glyphCount_; ++glyph)
    if (!classed[glyph]) glyphs.push_back(GlyphId(glyph));
  return glyphs;
}

std::string SourceWriter::classGroup(const std::string &groupName, const GlyphSet &glyphs) {
  if (groupNames_.insert(groupName).second) groups_ << "group @" << groupName << " " << listText(glyphs) << " ;\n";
  return "@" + groupName;
}

// Names every lookup a feature of a language system reaches, directly or
// through context rules, after the tag of the first such feature in the
// FeatureList, numbered per tag across both tables.
void SourceWriter::nameLookups() {
  std::unordered_map<std::string, int> counters;
  for (LayoutTable which : {LayoutTable::GSUB, LayoutTable::GPOS}) {
    const DecodedLayoutTable *decoded = table(which);
    if (!decoded) continue;
    std::vector<std::uint8_t> featureReached(decoded->features.size(), 0);
    for (const DecodedScript &script : decoded->scripts) {
      auto reach = [&](const DecodedLanguageSystem &system) {
        if (system.requiredFeature < featureReached.size()) featureReached[system.requiredFeature] = 1;
        for (std::uint16_t feature : system.features)
          if (feature < featureReached.size()) featureReached[feature] = 1;
      };
      if (script.defaultLanguage) reach(*script.defaultLanguage);
      for (const auto &language : script.languages) reach(language.second);
    }
    for (std::size_t f = 0; f < decoded->features.size(); ++f) {
      if (!featureReached[f]) continue;
      std::string base = identifierFor(decoded->features[f].tag);
      std::vector<std::size_t> pending(decoded->features[f].lookups.begin(), decoded->features[f].lookups.end());
      while (!pending.empty()) {
        std::size_t index = pending.back();
        pending.pop_back();
        if (index >= decoded->lookups.size() || lookupNames_.count(key(which, index))) continue;
        lookupNames_[key(which, index)] = base + std::to_string(++counters[base]);
        for (const DecodedSubtable &subtable : decoded->lookups[index].subtables) {
          const auto *context = std::get_if<DecodedContext>(&subtable);
          if (!context) continue;
          if (context->format != 3 || writesCoverages(*context))
            for (const SequenceLookupRecord &record : context->records) pending.push_back(record.lookupListIndex);
          for (const DecodedContext::Rule &rule : context->rules)
            for (const SequenceLookupRecord &record : rule.records) pending.push_back(record.lookupListIndex);
        }
      }
    }
  }
}

// Glyph classes become classed groups. Marks are grouped by their mark
// attachment class, so that a lookup that keeps one class of marks can name
// its group; a glyph has one glyph class only.
void SourceWriter::writeGlyphClasses(std::ostream &out) {
  if (!layout_.gdef) return;
  const DecodedGdef &gdef = *layout_.gdef;
  std::array<GlyphSet, 5> byClass;
  std::uint64_t unclassifiable = 0;
  for (const ClassedGlyph &entry : gdef.glyphClasses) {
    if (entry.glyph >= glyphCount_ || entry.glyphClass == 0 || entry.glyphClass > 4) continue;
    if (!sayable(entry.glyph)) {
      ++unclassifiable;
      continue;
    }
    byClass[entry.glyphClass].push_back(entry.glyph);
  }
  std::vector<std::uint16_t> attachClass(glyphCount_, 0);
  for (const ClassedGlyph &entry : gdef.markAttachClasses)
    if (entry.glyph < glyphCount_) attachClass[entry.glyph] = entry.glyphClass;

  out << "// Glyph classes\n";
  if (unclassifiable) {
    out << "// Left out: the glyph classes of " << unclassifiable << " glyphs without a name the language can write\n";
    leftOut_["glyphs without a usable name"] += unclassifiable;
  }
  const char *words[5] = {"", "base", "ligature", "mark", "component"};
  for (std::uint16_t glyphClass : {1, 2, 4}) {
    if (byClass[glyphClass].empty()) continue;
    out << "group @" << words[glyphClass] << " " << listText(byClass[glyphClass]) << " " << words[glyphClass]
        << " ;\n";
  }
  std::map<std::uint16_t, GlyphSet> marksByAttachClass;
  for (GlyphId mark : byClass[3]) marksByAttachClass[attachClass[mark]].push_back(mark);
  for (const auto &[attach, marks] : marksByAttachClass) {
    std::string groupName = attach == 0 ? "mark" : "mark_attach" + std::to_string(attach);
    if (attach != 0) markClassGroups_[attach] = groupName;
    out << "group @" << groupName << " " << listText(marks) << " mark ;\n";
  }
  // Each mark filtering set a lookup uses, with the marks of the set: the
  // set decides only whether marks are skipped, so its other glyphs do
  // nothing. The groups give their marks the mark class once more.
  std::set<std::uint16_t> usedSets;
  for (const DecodedLayoutTable *decoded : {table(LayoutTable::GSUB), table(LayoutTable::GPOS)})
    if (decoded)
      for (const DecodedLookup &lookup : decoded->lookups)
        if (lookup.markFilteringSet && (lookup.flags & UseMarkFilteringSet)) usedSets.insert(*lookup.markFilteringSet);
  std::vector<bool> isMark(glyphCount_, false);
  for (GlyphId mark : byClass[3]) isMark[mark] = true;
  for (std::uint16_t set : usedSets) {
    if (set >= gdef.markGlyphSets.size()) continue;
    GlyphSet marks;
    for (GlyphId glyph : sortedSet(gdef.markGlyphSets[set]))
      if (glyph < glyphCount_ && isMark[glyph]) marks.push_back(glyph);
    if (marks.empty()) continue;
    std::string groupName = "mark_set" + std::to_string(set);
    markSetGroups_[set] = groupName;
    out << "group @" << groupName << " " << listText(marks) << " mark ;\n";
  }
  if (gdef.hasAttachList) {
    out << "// Left out: the attachment point list of GDEF\n";
    ++leftOut_["GDEF attachment point lists"];
  }
  if (gdef.hasItemVariationStore) {
    out << "// Left out: the item variation store of GDEF\n";
    ++leftOut_["GDEF item variation stores"];
  }
  out << "\n";
}

// One definition for each ligature with carets, in Coverage order. A point
// caret names its contour point where the glyph has it and is left out
// otherwise; a device table is left out and its caret kept at its
// coordinate. A ligature without carets says nothing and is skipped.
void SourceWriter::writeLigatureCarets(std::ostream &out) {
  if (!layout_.gdef) return;
  const std::vector<LigatureCarets> &ligatures = layout_.gdef->ligatureCarets;
  bool any = std::any_of(ligatures.begin(), ligatures.end(), [&](const LigatureCarets &ligature) {
    return ligature.glyph < glyphCount_ && !ligature.carets.empty();
  });
  if (!any) return;
  out << "// Ligature carets\n";
  std::uint64_t unsayable = 0, devices = 0, points = 0;
  for (const LigatureCarets &ligature : ligatures) {
    if (ligature.glyph >= glyphCount_ || ligature.carets.empty()) continue;
    if (!sayable(ligature.glyph)) {
      ++unsayable;
      continue;
    }
    std::string values;
    for (const CaretValue &caret : ligature.carets) {
      if (caret.format == 2) {
        if (!layout_.pointCount || caret.pointIndex >= layout_.pointCount(ligature.glyph)) {
          ++points;
          continue;
        }
        values += " <: " + std::to_string(caret.pointIndex) + ">";
        continue;
      }
      if (caret.hasDevice) ++devices;
      values += " " + std::to_string(caret.coordinate);
    }
    if (!values.empty()) out << "carets " << glyphText(ligature.glyph) << values << " ;\n";
  }
  if (unsayable) {
    out << "// Left out: the carets of " << unsayable << " ligatures without a name the language can write\n";
    leftOut_["glyphs without a usable name"] += unsayable;
  }
  if (points) {
    out << "// Left out: " << points << " carets' contour points, which their glyphs do not have\n";
    leftOut_["contour points that glyphs do not have"] += points;
  }
  if (devices) {
    out << "// Left out: " << devices << " carets' device tables\n";
    leftOut_["device tables"] += devices;
  }
  out << "\n";
}

std::string SourceWriter::flagsText(std::ostream &comments, const DecodedLookup &lookup) {
  std::string text;
  std::uint16_t flags = lookup.flags;
  if (flags & 0x0001) text += "  right to left ;\n";
  if (flags & 0x0002) text += "  ignore base ;\n";
  if (flags & 0x0004) text += "  ignore ligature ;\n";
  std::uint16_t attach = flags >> 8;
  std::optional<std::uint16_t> set;
  if (flags & UseMarkFilteringSet) set = lookup.markFilteringSet;
  if (flags & 0x0008) {
    text += "  ignore mark ;\n";
    if (attach) leaveOut(comments, "mark attachment types beside \"ignore mark\"", "the mark attachment type " +
                                                                                        std::to_string(attach) +
                                                                                        ", which ignoring every mark overrides");
    if (set) leaveOut(comments, "mark filtering sets beside \"ignore mark\"",
                      "the mark filtering set " + std::to_string(*set) + ", which ignoring every mark overrides");
  } else if (set) {
    // A mark filtering set overrides the mark attachment type.
    auto group = markSetGroups_.find(*set);
    if (group != markSetGroups_.end())
      text += "  ignore mark outside @" + group->second + " ;\n";
    else
      leaveOut(comments, "mark filtering sets without marks",
               "the mark filtering set " + std::to_string(*set) + ", which holds no glyph the font classes as a mark");
    if (attach) leaveOut(comments, "mark attachment types beside a mark filtering set",
                         "the mark attachment type " + std::to_string(attach) + ", which the mark filtering set overrides");
  } else if (attach) {
    auto group = markClassGroups_.find(attach);
    if (group != markClassGroups_.end())
      text += "  ignore mark except @" + group->second + " ;\n";
    else
      leaveOut(comments, "mark attachment types without marks", "the mark attachment type " + std::to_string(attach) +
                                                                     ", whose class holds no mark");
  }
  return text;
}

void SourceWriter::writeLookup(std::ostream &out, LayoutTable which, std::size_t index) {
  const DecodedLookup &lookup = table(which)->lookups[index];
  std::string name = lookupName(which, index);
  currentName_ = name;
  std::ostringstream comments;
  std::string flags = flagsText(comments, lookup);
  std::string header = "lookup " + name + " {\n" + comments.str() + flags;
  groups_.str("");
  std::ostringstream body;
  // By glyph id: a broken font may name glyphs past its glyph count.
  std::vector<std::uint8_t> covered(0x10000, 0);
  decidedPairs_.clear();
  for (std::size_t s = 0; s < lookup.subtables.size(); ++s)
    writeSubtable(body, header, which, lookup, lookup.subtables[s], s, covered);
  out << groups_.str() << body.str();
  if (body.str().find("lookup " + name + " {") != std::string::npos) written_.insert(key(which, index));
  if (!written_.count(key(which, index))) {
    out << comments.str() << "// Left out: lookup " << name << ", which has no rule the language can say\n";
    ++leftOut_["lookups without rules"];
  }
  out << "\n";
}

void SourceWriter::writeSubtable(std::ostream &out, const std::string &header, LayoutTable which,
                                 const DecodedLookup &lookup, const DecodedSubtable &subtable,
                                 std::size_t subtableIndex, std::vector<std::uint8_t> &covered) {
  std::ostringstream body;
  std::uint64_t unsayable = 0;
  // Where subtables cover one glyph, the first decides; later rules for the
  // glyph never apply and are not written. (Pair subtables keep their own
  // account: see writePairs and writeClassPairs.)
  auto claim = [&](GlyphId glyph) {
    if (covered[glyph]) return false;
    covered[glyph] = 1;
    return true;
  };
  auto emit = [&]() {
    if (unsayable) {
      body << "  // Left out: " << unsayable << " rules with glyphs without a name the language can write\n";
      leftOut_["rules with glyphs without a usable name"] += unsayable;
    }
    std::string text = body.str();
    if (!hasRule(text)) {
      out << text;
      return;
    }
    out << header << text << "}\n";
  };

  if (const auto *singles = std::get_if<std::vector<GlyphSubstitute>>(&subtable)) {
    for (const GlyphSubstitute &single : *singles) {
      if (!claim(single.glyph)) continue;
      if (!sayable(single.glyph) || !sayable(single.substitute)) {
        ++unsayable;
        continue;
      }
      body << "  sub " << glyphText(single.glyph) << " -> " << glyphText(single.substitute) << " ;\n";
    }
  } else if (const auto *sequences = std::get_if<std::vector<DecodedSequence>>(&subtable)) {
    for (const DecodedSequence &sequence : *sequences) {
      if (!claim(sequence.glyph)) continue;
      // A sequence of one glyph is written as a single substitution, which
      // stays a multiple one among multiple substitutions.
      if (sequence.substitutes.empty()) {
        leaveOut(body, "multiple substitutions by no glyph",
                 "the substitution of " + (sayable(sequence.glyph) ? glyphText(sequence.glyph) : "a glyph") +
                     " by no glyph, which the language cannot say");
        continue;
      }
      if (!sayable(sequence.glyph) || !sayable(sortedSet(sequence.substitutes))) {
        ++unsayable;
        continue;
      }
      body << "  sub " << glyphText(sequence.glyph) << " ->";
      for (GlyphId glyph : sequence.substitutes) body << " " << glyphText(glyph);
      body << " ;\n";
    }
  } else if (const auto *alternates = std::get_if<std::vector<DecodedAlternateSet>>(&subtable)) {
    for (const DecodedAlternateSet &set : *alternates) {
      if (!claim(set.glyph)) continue;
      if (set.alternates.empty()) {
        leaveOut(body, "empty alternate sets", "an empty alternate set");
        continue;
      }
      if (!sayable(set.glyph) || !sayable(sortedSet(set.alternates))) {
        ++unsayable;
        continue;
      }
      // The source glyph leads the list and is taken out of it again.
      body << "  sub " << glyphText(set.glyph) << " -> [" << glyphText(set.glyph);
      for (GlyphId glyph : set.alternates) body << " " << glyphText(glyph);
      body << "] ;\n";
    }
  } else if (const auto *ligatures = std::get_if<std::vector<DecodedLigature>>(&subtable)) {
    std::set<std::vector<GlyphId>> seen;
    for (const DecodedLigature &ligature : *ligatures) {
      if (!seen.insert(ligature.components).second) continue;
      if (ligature.components.size() < 2) {
        leaveOut(body, "ligatures of fewer than two glyphs", "a ligature of one glyph, which this lookup type cannot say");
        continue;
      }
      if (!sayable(sortedSet(ligature.components)) || !sayable(ligature.ligatureGlyph)) {
        ++unsayable;
        continue;
      }
      body << "  sub";
      for (GlyphId glyph : ligature.components) body << " " << glyphText(glyph);
      body << " -> " << glyphText(ligature.ligatureGlyph) << " ;\n";
    }
  } else if (const auto *context = std::get_if<DecodedContext>(&subtable)) {
    writeContext(out, header, which, lookup, *context, subtableIndex);
    return;
  } else if (const auto *single = std::get_if<DecodedSinglePos>(&subtable)) {
    std::uint16_t bits = single->valueFormat & valueBits;
    if (!bits) bits = ValueRecord::XPlacementBit;
    std::uint64_t devices = 0;
    for (const GlyphValue &value : single->values) {
      if (!claim(value.glyph)) continue;
      if (!sayable(value.glyph)) {
        ++unsayable;
        continue;
      }
      if (value.value.format & deviceBits) ++devices;
      body << "  pos " << glyphText(value.glyph) << " -> " << valueText(value.value, bits) << " ;\n";
    }
    if (devices) leaveOut(body, "device tables", std::to_string(devices) + " values' device tables", devices);
  } else if (const auto *pairs = std::get_if<DecodedPairPosFormat1>(&subtable)) {
    writePairs(out, header, *pairs, covered);
    return;
  } else if (const auto *classPairs = std::get_if<DecodedPairPosFormat2>(&subtable)) {
    writeClassPairs(out, header, *classPairs, subtableIndex, covered);
    return;
  } else if (const auto *marks = std::get_if<DecodedMarkAttachment>(&subtable)) {
    writeMarkAttachment(out, header, *marks, lookup.type == LookupType::MarkMarkPos);
    return;
  } else if (const auto *ligatureMarks = std::get_if<DecodedMarkLigPos>(&subtable)) {
    writeMarkLigatures(out, header, *ligatureMarks);
    return;
  } else if (const auto *cursive = std::get_if<std::vector<DecodedCursiveGlyph>>(&subtable)) {
    writeCursive(body, *cursive, unsayable);
  } else if (const auto *reverse = std::get_if<DecodedReverseChain>(&subtable)) {
    writeReverse(body, *reverse, unsayable);
  }
  emit();
}

// Value bits written for a subtable's values. A value ends at its last
// number, so a first value that precedes a second one beginning with an empty
// place ends with its YAdvance, and a value always has a number: the extra
// places hold 0, which moves nothing.
std::pair<std::uint16_t, std::uint16_t> writtenBits(std::uint16_t valueFormat1, std::uint16_t valueFormat2) {
  std::uint16_t first = valueFormat1 & valueBits;
  std::uint16_t second = valueFormat2 & valueBits;
  if (!first) first = ValueRecord::XPlacementBit;
  if (second && !(second & ValueRecord::XPlacementBit)) first |= ValueRecord::YAdvanceBit;
  return {first, second};
}

// A glyph-pair subtable decides the pairs it lists, and only those: the
// other pairs of its first glyphs are left to the subtables after it.
void SourceWriter::writePairs(std::ostream &out, const std::string &header, const DecodedPairPosFormat1 &pairs,
                              std::vector<std::uint8_t> &covered) {
  auto [bits1, bits2] = writtenBits(pairs.valueFormat1, pairs.valueFormat2);
  std::ostringstream body;
  std::uint64_t unsayable = 0, devices = 0;
  for (const PairAdjustment &pair : pairs.pairs) {
    std::uint32_t both = std::uint32_t(pair.firstGlyph) << 16 | pair.secondGlyph;
    if (covered[pair.firstGlyph] || !decidedPairs_.insert(both).second) continue;
    if (!sayable(pair.firstGlyph) || !sayable(pair.secondGlyph)) {
      ++unsayable;
      continue;
    }
    if ((pair.value1.format | pair.value2.format) & deviceBits) ++devices;
    body << "  pos " << glyphText(pair.firstGlyph) << " " << glyphText(pair.secondGlyph) << " -> "
         << valueText(pair.value1, bits1);
    if (bits2) body << " " << valueText(pair.value2, bits2);
    body << " ;\n";
  }
  if (unsayable) leaveOut(body, "rules with glyphs without a usable name",
                          std::to_string(unsayable) + " pairs with glyphs without a name the language can write",
                          unsayable);
  if (devices) leaveOut(body, "device tables", std::to_string(devices) + " pairs' device tables", devices);
  if (!hasRule(body.str())) {
    out << body.str();
    return;
  }
  out << header << body.str() << "}\n";
}

void SourceWriter::writeClassPairs(std::ostream &out, const std::string &header, const DecodedPairPosFormat2 &pairs,
                                   std::size_t subtableIndex, std::vector<std::uint8_t> &covered) {
  auto [bits1, bits2] = writtenBits(pairs.valueFormat1, pairs.valueFormat2);
  std::string prefix = groupPrefix(currentName_, subtableIndex);
  std::ostringstream body;
  std::uint64_t devices = 0;
  // The first glyphs: Coverage glyphs not taken by an earlier subtable, by
  // their class in ClassDef1.
  std::vector<std::uint16_t> class1Of(glyphCount_ + 1, 0);
  for (const ClassedGlyph &entry : pairs.classDef1)
    if (entry.glyph <= glyphCount_) class1Of[entry.glyph] = entry.glyphClass;
  std::map<std::uint16_t, GlyphSet> firsts;
  for (GlyphId glyph : sortedSet(pairs.coverage)) {
    if (glyph >= glyphCount_ || covered[glyph]) continue;
    firsts[class1Of[glyph]].push_back(glyph);
  }
  for (const auto &entry : firsts)
    for (GlyphId glyph : entry.second) covered[glyph] = 1;
  bool anyValues = !pairs.values1.empty();
  std::map<std::uint16_t, GlyphSet> secondGlyphs;
  for (const auto &[class1, glyphs1] : firsts) {
    if (class1 >= pairs.class1Count) continue;
    if (!sayable(glyphs1)) {
      leaveOut(body, "rules with glyphs without a usable name",
               "the pairs of first class " + std::to_string(class1) + ", which holds glyphs without a usable name");
      continue;
    }
    std::string firstGroup;
    for (std::uint16_t class2 = 0; class2 < pairs.class2Count; ++class2) {
      std::size_t at = std::size_t(class1) * pairs.class2Count + class2;
      ValueRecord value1 = anyValues ? pairs.values1[at] : ValueRecord{};
      ValueRecord value2 = anyValues ? pairs.values2[at] : ValueRecord{};
      // A pair that moves nothing is left out, unless the pair also takes
      // the second glyph out of the next pair.
      if (!bits2 && isZero(value1)) continue;
      auto second = secondGlyphs.find(class2);
      if (second == secondGlyphs.end()) second = secondGlyphs.emplace(class2, classGlyphs(pairs.classDef2, class2)).first;
      if (second->second.empty()) continue;
      if (!sayable(second->second)) {
        leaveOut(body, "rules with glyphs without a usable name",
                 "the pairs of second class " + std::to_string(class2) + ", which holds glyphs without a usable name");
        second->second.clear();
        continue;
      }
      if (firstGroup.empty()) firstGroup = classGroup(prefix + "_left" + std::to_string(class1), glyphs1);
      std::string secondGroup = classGroup(prefix + "_right" + std::to_string(class2), second->second);
      if ((value1.format | value2.format) & deviceBits) ++devices;
      body << "  pos " << firstGroup << " " << secondGroup << " -> " << valueText(value1, bits1);
      if (bits2) body << " " << valueText(value2, bits2);
      body << " ;\n";
    }
  }
  if (devices) leaveOut(body, "device tables", std::to_string(devices) + " class pairs' device tables", devices);
  if (!hasRule(body.str())) {
    out << body.str();
    return;
  }
  out << header << body.str() << "}\n";
}

void SourceWriter::writeContext(std::ostream &out, const std::string &header, LayoutTable which,
                                const DecodedLookup &lookup, const DecodedContext &context,
                                std::size_t subtableIndex) {
  std::string prefix = groupPrefix(currentName_, subtableIndex);
  const char *reference = which == LayoutTable::GSUB ? "sub" : "pos";
  bool chained = isChainingContext(lookup.type);

  // One written rule: glyph lists of backtrack (in text order), input and
  // lookahead, and the lookups applied.
  struct Rule {
    std::vector<std::string> backtrack, input, lookahead;
    std::vector<SequenceLookupRecord> records;
  };
  std::vector<Rule> rules;
  std::ostringstream notes;

  auto recordsSayable = [&](const std::vector<SequenceLookupRecord> &records, std::size_t inputCount) {
    for (const SequenceLookupRecord &record : records) {
      if (record.sequenceIndex >= inputCount) return false;
      if (!written_.count(key(which, record.lookupListIndex)) &&
          lookupName(which, record.lookupListIndex).empty())
        return false;
    }
    return true;
  };

  if (context.format == 3) {
    if (neverApplies(context)) {
      leaveOut(notes, "context rules that never apply", "a context rule with an empty coverage, which never applies");
    } else if (!writesCoverages(context)) {
      leaveOut(notes, "rules with glyphs without a usable name", "a context rule with glyphs without a usable name");
    } else {
      Rule rule;
      auto lists = [&](const std::vector<std::vector<GlyphId>> &coverages, std::vector<std::string> &texts) {
        for (const auto &coverage : coverages) texts.push_back(setText(sortedSet(coverage)));
      };
      lists(context.backtrackCoverages, rule.backtrack);
      std::reverse(rule.backtrack.begin(), rule.backtrack.end());
      lists(context.inputCoverages, rule.input);
      lists(context.lookaheadCoverages, rule.lookahead);
      rule.records = context.records;
      rules.push_back(rule);
    }
  } else {
    // Formats 1 and 2: the rules of each glyph or class, in order.
    GlyphSet coverage;
    for (GlyphId glyph : sortedSet(context.coverage))
      if (glyph < glyphCount_) coverage.push_back(glyph);
    std::vector<std::uint16_t> inputClassOf(glyphCount_ + 1, 0);
    for (const ClassedGlyph &entry : context.inputClasses)
      if (entry.glyph <= glyphCount_) inputClassOf[entry.glyph] = entry.glyphClass;
    auto classText = [&](const char *role, const std::vector<ClassedGlyph> &classDef, std::uint16_t glyphClass,
                         bool &ok) {
      GlyphSet glyphs = classGlyphs(classDef, glyphClass);
      if (glyphs.empty() || !sayable(glyphs)) {
        ok = false;
        return std::string();
      }
      return classGroup(prefix + "_" + role + std::to_string(glyphClass), glyphs);
    };
    for (const DecodedContext::Rule &decoded : context.rules) {
      Rule rule;
      bool ok = !decoded.input.empty();
      if (context.format == 1) {
        auto glyphs = [&](const std::vector<std::uint16_t> &sequence, std::vector<std::string> &texts) {
          for (GlyphId glyph : sequence) {
            if (!sayable(glyph)) ok = false;
            else texts.push_back(glyphText(glyph));
          }
        };
        glyphs(decoded.backtrack, rule.backtrack);
        glyphs(decoded.input, rule.input);
        glyphs(decoded.lookahead, rule.lookahead);
      } else if (ok) {
        const std::vector<ClassedGlyph> &backtrackClasses = chained ? context.backtrackClasses : context.inputClasses;
        const std::vector<ClassedGlyph> &lookaheadClasses = chained ? context.lookaheadClasses : context.inputClasses;
        for (std::uint16_t glyphClass : decoded.backtrack)
          rule.backtrack.push_back(classText("backtrack", backtrackClasses, glyphClass, ok));
        // The first position is the Coverage glyphs of the rule set's class.
        GlyphSet first;
        for (GlyphId glyph : coverage)
          if (inputClassOf[glyph] == decoded.input[0]) first.push_back(glyph);
        GlyphSet ofClass = classGlyphs(context.inputClasses, decoded.input[0]);
        if (first.empty() || !sayable(first)) ok = false;
        else if (first == ofClass) rule.input.push_back(classText("input", context.inputClasses, decoded.input[0], ok));
        else rule.input.push_back(classGroup(prefix + "_first" + std::to_string(decoded.input[0]), first));
        for (std::size_t i = 1; i < decoded.input.size(); ++i)
          rule.input.push_back(classText("input", context.inputClasses, decoded.input[i], ok));
        for (std::uint16_t glyphClass : decoded.lookahead)
          rule.lookahead.push_back(classText("lookahead", lookaheadClasses, glyphClass, ok));
      }
      std::reverse(rule.backtrack.begin(), rule.backtrack.end());
      rule.records = decoded.records;
      if (!ok) {
        leaveOut(notes, "rules with glyphs without a usable name",
                 "a context rule with glyphs without a usable name, or a class without glyphs");
        continue;
      }
      rules.push_back(rule);
    }
  }

  out << notes.str();
  for (const Rule &rule : rules) {
    if (!recordsSayable(rule.records, rule.input.size())) {
      out << "// Left out: a context rule whose lookup records name no written lookup or lie past its input\n";
      ++leftOut_["context rules with unusable lookup records"];
      continue;
    }
    out << header << "  context";
    if (!rule.backtrack.empty()) {
      out << " (";
      for (std::size_t i = 0; i < rule.backtrack.size(); ++i) out << (i ? " " : "") << rule.backtrack[i];
      out << ")";
    }
    for (const std::string &input : rule.input) out << " " << input;
    if (!rule.lookahead.empty()) {
      out << " (";
      for (std::size_t i = 0; i < rule.lookahead.size(); ++i) out << (i ? " " : "") << rule.lookahead[i];
      out << ")";
    }
    out << " ;\n";
    for (const SequenceLookupRecord &record : rule.records)
      out << "  " << reference << " " << record.sequenceIndex << " " << lookupName(which, record.lookupListIndex)
          << " ;\n";
    out << "}\n";
  }
}

// The mark lines of the marks in the classes given, marks of one anchor
// together.
void SourceWriter::writeMarkLines(std::ostream &body, const std::vector<DecodedMark> &marks,
                                  const std::vector<std::uint8_t> &classes) {
  std::map<std::string, GlyphSet> byAnchor;
  std::vector<std::string> order;
  for (const DecodedMark &mark : marks) {
    if (mark.markClass >= classes.size() || !classes[mark.markClass] || !mark.anchor) continue;
    std::string anchor = anchorText(mark.glyph, *mark.anchor);
    if (!byAnchor.count(anchor)) order.push_back(anchor);
    byAnchor[anchor].push_back(mark.glyph);
  }
  for (const std::string &anchor : order)
    body << "  mark " << setText(sortedSet(byAnchor[anchor])) << " " << anchor << " ;\n";
}

// The marks of a mark attachment subtable that its lines can say: the first
// record of a glyph decides, and a mark of a class past the count or without
// an anchor takes no base. Counts the marks without a usable name and the
// device tables of the anchors.
std::vector<DecodedMark> SourceWriter::marksToWrite(const std::vector<DecodedMark> &marks, std::uint16_t classCount,
                                                    std::uint64_t &devices, std::uint64_t &unsayable) const {
  std::vector<DecodedMark> usable;
  std::unordered_set<GlyphId> seen;
  for (const DecodedMark &mark : marks) {
    if (!seen.insert(mark.glyph).second || mark.markClass >= classCount) continue;
    if (!sayable(mark.glyph)) {
      ++unsayable;
      continue;
    }
    if (!mark.anchor) continue;
    if (mark.anchor->hasDevice) ++devices;
    usable.push_back(mark);
  }
  return usable;
}

// The marks of each class as a base line names them.
std::vector<std::string> SourceWriter::marksByClass(const std::vector<DecodedMark> &marks,
                                                    std::uint16_t classCount) const {
  std::vector<GlyphSet> glyphs(classCount);
  for (const DecodedMark &mark : marks) glyphs[mark.markClass].push_back(mark.glyph);
  std::vector<std::string> texts;
  texts.reserve(classCount);
  for (const GlyphSet &set : glyphs) texts.push_back(set.empty() ? std::string() : setText(sortedSet(set)));
  return texts;
}

// Marks on bases or on marks. A base without an anchor for a class takes no
// marks of it, which one definition cannot say: the bases are written in
// definitions by the classes they take, each with the marks of those classes.
void SourceWriter::writeMarkAttachment(std::ostream &out, const std::string &header,
                                       const DecodedMarkAttachment &marks, bool markToMark) {
  std::uint64_t devices = 0, unsayable = 0;
  std::vector<DecodedMark> usableMarks = marksToWrite(marks.marks, marks.classCount, devices, unsayable);
  std::vector<std::uint8_t> classHasMarks(marks.classCount, 0);
  for (const DecodedMark &mark : usableMarks) classHasMarks[mark.markClass] = 1;

  std::map<std::vector<std::uint8_t>, std::vector<const DecodedBase *>> basesByClasses;
  std::vector<std::vector<std::uint8_t>> order;
  std::unordered_set<GlyphId> seenBases;
  for (const DecodedBase &base : marks.bases) {
    if (!seenBases.insert(base.glyph).second) continue;
    if (!sayable(base.glyph)) {
      ++unsayable;
      continue;
    }
    std::vector<std::uint8_t> classes(marks.classCount, 0);
    bool any = false;
    for (std::size_t c = 0; c < base.anchors.size() && c < marks.classCount; ++c)
      if (base.anchors[c] && classHasMarks[c]) {
        classes[c] = 1;
        any = true;
        if (base.anchors[c]->hasDevice) ++devices;
      }
    if (!any) continue;
    if (!basesByClasses.count(classes)) order.push_back(classes);
    basesByClasses[classes].push_back(&base);
  }
  if (unsayable) {
    out << "// Left out: " << unsayable << " marks or bases without a name the language can write\n";
    leftOut_["rules with glyphs without a usable name"] += unsayable;
  }
  if (devices) {
    out << "// Left out: " << devices << " anchors' device tables\n";
    leftOut_["device tables"] += devices;
  }
  std::vector<std::string> marksTexts = marksByClass(usableMarks, marks.classCount);
  for (const auto &classes : order) {
    std::ostringstream body;
    writeMarkLines(body, usableMarks, classes);
    for (std::uint16_t c = 0; c < marks.classCount; ++c) {
      if (!classes[c]) continue;
      const std::string &marksText = marksTexts[c];
      std::map<std::string, GlyphSet> byAnchor;
      std::vector<std::string> anchorOrder;
      for (const DecodedBase *base : basesByClasses[classes]) {
        std::string anchor = anchorText(base->glyph, *base->anchors[c]);
        if (!byAnchor.count(anchor)) anchorOrder.push_back(anchor);
        byAnchor[anchor].push_back(base->glyph);
      }
      for (const std::string &anchor : anchorOrder)
        body << "  base " << (markToMark ? "mark " : "") << setText(sortedSet(byAnchor[anchor])) << " " << marksText
             << " " << anchor << " ;\n";
    }
    reportAnchorPoints(body);
    out << header << body.str() << "}\n";
  }
}

// Marks on ligatures: a ligature takes the marks of a class when a component
// has an anchor for it; the components without one get "<>".
void SourceWriter::writeMarkLigatures(std::ostream &out, const std::string &header, const DecodedMarkLigPos &marks) {
  std::uint64_t devices = 0, unsayable = 0;
  std::vector<DecodedMark> usableMarks = marksToWrite(marks.marks, marks.classCount, devices, unsayable);
  std::vector<std::uint8_t> classHasMarks(marks.classCount, 0);
  for (const DecodedMark &mark : usableMarks) classHasMarks[mark.markClass] = 1;

  std::map<std::vector<std::uint8_t>, std::vector<const DecodedLigatureAnchors *>> byClasses;
  std::vector<std::vector<std::uint8_t>> order;
  std::unordered_set<GlyphId> seen;
  for (const DecodedLigatureAnchors &ligature : marks.ligatures) {
    if (!seen.insert(ligature.glyph).second || ligature.components.empty()) continue;
    if (!sayable(ligature.glyph)) {
      ++unsayable;
      continue;
    }
    std::vector<std::uint8_t> classes(marks.classCount, 0);
    bool any = false;
    for (std::uint16_t c = 0; c < marks.classCount; ++c) {
      if (!classHasMarks[c]) continue;
      std::size_t present = 0;
      for (const auto &component : ligature.components)
        if (c < component.size() && component[c]) {
          ++present;
          if (component[c]->hasDevice) ++devices;
        }
      // A component without an anchor takes no mark of the class: "<>".
      if (present != 0) {
        classes[c] = 1;
        any = true;
      }
    }
    if (!any) continue;
    if (!byClasses.count(classes)) order.push_back(classes);
    byClasses[classes].push_back(&ligature);
  }
  if (unsayable) {
    out << "// Left out: " << unsayable << " marks or ligatures without a name the language can write\n";
    leftOut_["rules with glyphs without a usable name"] += unsayable;
  }
  if (devices) {
    out << "// Left out: " << devices << " anchors' device tables\n";
    leftOut_["device tables"] += devices;
  }
  std::vector<std::string> marksTexts = marksByClass(usableMarks, marks.classCount);
  for (const auto &classes : order) {
    std::ostringstream body;
    writeMarkLines(body, usableMarks, classes);
    for (std::uint16_t c = 0; c < marks.classCount; ++c) {
      if (!classes[c]) continue;
      const std::string &marksText = marksTexts[c];
      for (const DecodedLigatureAnchors *ligature : byClasses[classes]) {
        body << "  base ligature " << glyphText(ligature->glyph) << " " << marksText;
        for (const auto &component : ligature->components)
          body << " " << (c < component.size() && component[c] ? anchorText(ligature->glyph, *component[c]) : "<>");
        body << " ;\n";
      }
    }
    reportAnchorPoints(body);
    out << header << body.str() << "}\n";
  }
}

// The entry lines, then the exit lines of a cursive attachment subtable,
// the glyphs of one anchor together; the first record of a glyph decides.
// A subtable joins two glyphs only when it has both anchors, and the next
// subtable is tried otherwise, so no glyph is claimed from the subtables
// after it.
void SourceWriter::writeCursive(std::ostream &body, const std::vector<DecodedCursiveGlyph> &glyphs,
                                std::uint64_t &unsayable) {
  std::array<std::map<std::string, GlyphSet>, 2> byAnchor;
  std::array<std::vector<std::string>, 2> order;
  std::unordered_set<GlyphId> seen;
  std::uint64_t devices = 0;
  for (const DecodedCursiveGlyph &glyph : glyphs) {
    if (!seen.insert(glyph.glyph).second || (!glyph.entry && !glyph.exit)) continue;
    if (!sayable(glyph.glyph)) {
      ++unsayable;
      continue;
    }
    const std::optional<DecodedAnchor> *anchors[2] = {&glyph.entry, &glyph.exit};
    for (std::size_t role = 0; role < 2; ++role) {
      if (!*anchors[role]) continue;
      if ((*anchors[role])->hasDevice) ++devices;
      std::string anchor = anchorText(glyph.glyph, **anchors[role]);
      if (!byAnchor[role].count(anchor)) order[role].push_back(anchor);
      byAnchor[role][anchor].push_back(glyph.glyph);
    }
  }
  const char *words[2] = {"entry", "exit"};
  for (std::size_t role = 0; role < 2; ++role)
    for (const std::string &anchor : order[role])
      body << "  " << words[role] << " " << setText(sortedSet(byAnchor[role][anchor])) << " " << anchor << " ;\n";
  if (devices) leaveOut(body, "device tables", std::to_string(devices) + " anchors' device tables", devices);
  reportAnchorPoints(body);
}

// A reverse chaining subtable as one rule, its backtrack in text order. A
// subtable that covers a glyph does not decide it: where its context does not
// match, the next subtable is tried, so no glyph is claimed. Input glyphs
// without a usable name are left out of the rule, which is left out when its
// context has such glyphs.
void SourceWriter::writeReverse(std::ostream &body, const DecodedReverseChain &chain, std::uint64_t &unsayable) {
  GlyphSet input, substitutes;
  std::unordered_set<GlyphId> seen;
  for (const GlyphSubstitute &pair : chain.substitutions) {
    if (!seen.insert(pair.glyph).second) continue;
    if (!sayable(pair.glyph) || !sayable(pair.substitute)) {
      ++unsayable;
      continue;
    }
    input.push_back(pair.glyph);
    substitutes.push_back(pair.substitute);
  }
  if (input.empty()) return;
  bool contextSayable = true;
  auto lists = [&](const std::vector<std::vector<GlyphId>> &coverages) {
    std::string text;
    for (const auto &coverage : coverages) {
      GlyphSet glyphs = sortedSet(coverage);
      if (glyphs.empty() || !sayable(glyphs)) contextSayable = false;
      else text += (text.empty() ? "" : " ") + setText(glyphs);
    }
    return text;
  };
  std::vector<std::vector<GlyphId>> backtrack(chain.backtrackCoverages.rbegin(), chain.backtrackCoverages.rend());
  std::string before = lists(backtrack), after = lists(chain.lookaheadCoverages);
  if (!contextSayable) {
    unsayable += input.size();
    return;
  }
  // One substitute for all the input glyphs is written once.
  bool one = std::all_of(substitutes.begin(), substitutes.end(),
                         [&](GlyphId glyph) { return glyph == substitutes[0]; });
  body << "  reverse";
  if (!before.empty()) body << " (" << before << ")";
  body << " " << setText(input);
  if (!after.empty()) body << " (" << after << ")";
  body << " -> " << (one ? glyphText(substitutes[0]) : listText(substitutes)) << " ;\n";
}

// Features and scripts. Each FeatureRecord a language system names becomes a
// feature. The source has one script list for both tables, so each
// language system lists what shaping engines find in each table for its
// script and language: a table without the script gives the features of the
// default script, a script without the language those of its default
// language system.
void SourceWriter::writeFeaturesAndScripts(std::ostream &out) {
  std::unordered_map<std::uint32_t, std::string> featureNames;  // by key(table, feature index)
  std::unordered_map<std::string, int> taken;
  out << "// Features\n";
  for (LayoutTable which : {LayoutTable::GSUB, LayoutTable::GPOS}) {
    const DecodedLayoutTable *decoded = table(which);
    if (!decoded) continue;
    std::vector<std::uint8_t> named(decoded->features.size(), 0), required(decoded->features.size(), 0);
    for (const DecodedScript &script : decoded->scripts) {
      auto reach = [&](const DecodedLanguageSystem &system) {
        if (system.requiredFeature < named.size()) named[system.requiredFeature] = required[system.requiredFeature] = 1;
        for (std::uint16_t feature : system.features)
          if (feature < named.size()) named[feature] = 1;
      };
      if (script.defaultLanguage) reach(*script.defaultLanguage);
      for (const auto &language : script.languages) reach(language.second);
    }
    for (std::size_t f = 0; f < decoded->features.size(); ++f) {
      if (!named[f]) continue;
      const DecodedFeature &feature = decoded->features[f];
      std::string lookups;
      for (std::uint16_t index : feature.lookups)
        if (written_.count(key(which, index))) lookups += " lookup " + lookupName(which, index) + " ;";
      std::optional<std::string> tag = tagText(feature.tag);
      std::string tagWritten = tag ? *tag : identifierFor(feature.tag);
      if (lookups.empty()) {
        out << "// Left out: feature " << quotedTag(feature.tag) << " (" << f
            << " in the FeatureList), which applies no lookup the source has\n";
        ++leftOut_["features without lookups"];
        continue;
      }
      if (!tag) {
        // A tag that is not one word is written without its odd characters;
        // only a required feature is applied whatever its tag.
        out << "// The tag " << quotedTag(feature.tag) << " is written as '" << tagWritten << "'\n";
        if (!required[f]) ++leftOut_["feature tags the language cannot write"];
      }
      std::string base = identifierFor(feature.tag);
      int &count = taken[base];
      std::string name = count++ == 0 ? base : base + "_" + std::to_string(count);
      featureNames[key(which, f)] = name;
      if (feature.hasParameters) {
        out << "// Left out: the feature parameters of " << quotedTag(feature.tag) << "\n";
        ++leftOut_["feature parameters"];
      }
      out << "feature " << name << " " << tagWritten << " {" << lookups << " }\n";
    }
  }
  out << "\n// Scripts\n";

  // The language system shaping engines take from one table for a script and
  // language: the script's, else that of DFLT, dflt or latn; the language's,
  // else the script's default.
  auto effective = [&](LayoutTable which, OpenType::Tag scriptTag,
                       std::optional<OpenType::Tag> languageTag) -> const DecodedLanguageSystem * {
    const DecodedLayoutTable *decoded = table(which);
    if (!decoded) return nullptr;
    const DecodedScript *found = nullptr;
    for (OpenType::Tag tag : {scriptTag, OpenType::Tag("DFLT"), OpenType::Tag("dflt"), OpenType::Tag("latn")}) {
      for (const DecodedScript &script : decoded->scripts)
        if (script.tag == tag) {
          found = &script;
          break;
        }
      if (found) break;
    }
    if (!found) return nullptr;
    if (languageTag)
      for (const auto &language : found->languages)
        if (language.first == *languageTag) return &language.second;
    return found->defaultLanguage ? &*found->defaultLanguage : nullptr;
  };

  std::vector<OpenType::Tag> scriptTags;
  std::map<std::uint32_t, std::vector<OpenType::Tag>> languageTags;
  for (LayoutTable which : {LayoutTable::GSUB, LayoutTable::GPOS}) {
    const DecodedLayoutTable *decoded = table(which);
    if (!decoded) continue;
    for (const DecodedScript &script : decoded->scripts) {
      if (std::find(scriptTags.begin(), scriptTags.end(), script.tag) == scriptTags.end())
        scriptTags.push_back(script.tag);
      auto &languages = languageTags[script.tag.value()];
      for (const auto &language : script.languages)
        if (std::find(languages.begin(), languages.end(), language.first) == languages.end())
          languages.push_back(language.first);
    }
  }
  std::sort(scriptTags.begin(), scriptTags.end());

  // The lines of one language system: its required feature and features.
  auto systemText = [&](OpenType::Tag scriptTag, std::optional<OpenType::Tag> languageTag, const char *indent) {
    std::string text, requiredName;
    std::vector<std::string> names;
    for (LayoutTable which : {LayoutTable::GSUB, LayoutTable::GPOS}) {
      const DecodedLanguageSystem *system = effective(which, scriptTag, languageTag);
      if (!system) continue;
      auto nameOf = [&](std::uint16_t index) {
        auto found = featureNames.find(key(which, index));
        return found == featureNames.end() ? std::string() : found->second;
      };
      if (system->requiredFeature != 0xFFFF) {
        std::string name = nameOf(system->requiredFeature);
        if (!name.empty() && requiredName.empty()) requiredName = name;
        else if (!name.empty()) {
          text += std::string(indent) + "// Left out: a second required feature, " + name + "\n";
          ++leftOut_["required features in both GSUB and GPOS"];
        }
      }
      for (std::uint16_t index : system->features) {
        std::string name = nameOf(index);
        if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
      }
    }
    if (!requiredName.empty()) text += std::string(indent) + "required feature " + requiredName + " ;\n";
    for (const std::string &name : names) text += std::string(indent) + "feature " + name + " ;\n";
    return text;
  };

  for (OpenType::Tag scriptTag : scriptTags) {
    std::optional<std::string> scriptText = tagText(scriptTag);
    if (!scriptText) {
      out << "// Left out: script " << quotedTag(scriptTag) << ", whose tag is not a word\n";
      ++leftOut_["scripts and languages whose tags the language cannot write"];
      continue;
    }
    out << "script " << *scriptText << " {\n" << systemText(scriptTag, std::nullopt, "  ");
    auto languages = languageTags[scriptTag.value()];
    std::sort(languages.begin(), languages.end());
    for (OpenType::Tag languageTag : languages) {
      std::optional<std::string> languageText = tagText(languageTag);
      if (!languageText || scriptTag == OpenType::Tag("DFLT")) {
        out << "  // Left out: language " << quotedTag(languageTag)
            << (languageText ? ", as the default script has no languages" : ", whose tag is not a word") << "\n";
        ++leftOut_["scripts and languages whose tags the language cannot write"];
        continue;
      }
      out << "  language " << *languageText << " {\n" << systemText(scriptTag, languageTag, "    ") << "  }\n";
    }
    out << "}\n";
  }
}

std::string SourceWriter::write() {
  std::ostringstream out;
  out << "// The layout of \"" << layout_.inputName << "\", imported by Ligrex.\n"
      << "#input \"" << layout_.inputName << "\"\n"
      << "#output \"" << layout_.outputName << "\"\n";
  // The compiled font has the tables this one has, also where no lookup of
  // the source ends up in them: shaping engines place marks by rules of their
  // own in a font without GPOS, but not in one whose GPOS is empty.
  if (layout_.gsub) out << "#table \"GSUB\"\n";
  if (layout_.gpos) out << "#table \"GPOS\"\n";
  out << "\n";
  nameLookups();
  writeGlyphClasses(out);
  writeLigatureCarets(out);
  // Lookups in LookupList order, which is the order they apply in.
  for (LayoutTable which : {LayoutTable::GSUB, LayoutTable::GPOS}) {
    const DecodedLayoutTable *decoded = table(which);
    if (!decoded) continue;
    out << "// " << (which == LayoutTable::GSUB ? "GSUB" : "GPOS") << " lookups\n";
    if (decoded->hasFeatureVariations) {
      out << "// Left out: the FeatureVariations of the table, which swap features by the font's variation\n"
             "// coordinates\n";
      ++leftOut_["feature variations"];
    }
    std::uint64_t unreached = 0;
    for (std::size_t i = 0; i < decoded->lookups.size(); ++i) {
      if (lookupName(which, i).empty()) {
        ++unreached;
        continue;
      }
      writeLookup(out, which, i);
    }
    if (unreached) {
      out << "// Left out: " << unreached << " lookups that no feature of a language system reaches\n\n";
      leftOut_["lookups no feature reaches"] += unreached;
    }
  }
  writeFeaturesAndScripts(out);
  return out.str();
}

}  // namespace

std::string writeLayoutSource(const ImportedLayout &layout, LeftOut &leftOut) {
  return SourceWriter(layout, leftOut).write();
}
