#include "assembly/LayoutTable.h"

#include <algorithm>
#include <map>
#include <optional>
#include <stdexcept>
#include <ostream>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <variant>

#include "assembly/ContextReferences.h"
#include "definitions/PositioningBody.h"
#include "definitions/SubstitutionBody.h"
#include "font/Font.h"
#include "opentype/Decoding.h"
#include "opentype/MarkMarkPos.h"
#include "serializer/CountField.h"
#include "serializer/OffsetWriter.h"
#include "sfnt/Exception.h"

namespace {

using Lookups = std::vector<util::CountedPointer<Lookup>>;

// The rules of a run of consecutive context rules of one lookup, all able to
// share one Format 2 subtable (see ContextClassRun), as the smallest of their
// Format 3 subtables, one Format 2 subtable and, where every list is one
// glyph, one Format 1 subtable. A tie keeps Format 3, and so the bytes of a
// rule that Format 3 writes smallest.
void writeContextRun(const std::vector<ContextRecord *> &run, bool chained,
                     std::vector<util::CountedPointer<TableBlock>> &subtables) {
  if (run.empty()) return;
  std::vector<ContextRule> rules;
  // Rules that name the same lookups at the same places get the same
  // records.
  std::vector<RuleRecords> records;
  std::map<std::vector<std::pair<std::uint16_t, util::String>>, std::uint32_t> keys;
  std::size_t recordBytes = 0;
  bool singleGlyphs = true;
  for (const ContextRecord *record : run) {
    rules.push_back(record->rule);
    std::vector<std::pair<std::uint16_t, util::String>> named;
    for (const NestedLookupReference &reference : record->references)
      named.emplace_back(reference.sequenceIndex, reference.lookupName);
    records.push_back({keys.try_emplace(std::move(named), std::uint32_t(keys.size())).first->second,
                       record->references.size()});
    recordBytes += 4 * record->references.size();
    for (const auto *part : {&record->rule.backtrack, &record->rule.input, &record->rule.lookahead})
      for (const auto &list : *part) singleGlyphs = singleGlyphs && list.size() == 1;
  }
  std::uint16_t format = 3;
  std::size_t smallest = contextSubtablesSize(rules, records, 3, chained);
  for (std::uint16_t candidate : {1, 2}) {
    if (candidate == 1 && !singleGlyphs) continue;
    std::size_t size = contextSubtablesSize(rules, records, candidate, chained);
    // The whole subtable within reach of its offsets, with the records of
    // every rule, as its blocks may not all be shared.
    if (size < smallest && size + recordBytes <= 0xFFFF) {
      format = candidate;
      smallest = size;
    }
  }
  if (format == 3) {
    for (const ContextRecord *record : run) subtables.push_back(record->subtable.block);
    return;
  }
  RuleSetSubtable subtable = format == 1 ? (chained ? writeChainContextFormat1(rules) : writeContextFormat1(rules))
                                         : (chained ? writeChainContextFormat2(rules) : writeContextFormat2(rules));
  for (std::size_t i = 0; i < run.size(); ++i) run[i]->subtable = subtable.rules[i];
  subtables.push_back(subtable.block);
}

// The records of the context rules by the subtables they were compiled to,
// made on first use. A subtable written again leaves the map with its
// record: the address of a block freed may be taken by the next block
// written.
class ContextRuleRecords {
 public:
  explicit ContextRuleRecords(LookupCompilation &compilation) : compilation_(compilation) {}

  // Writes the lookup's rules again as chaining rules: the same input,
  // nothing before or after it.
  void writeAsChainingRules(Lookup &lookup) {
    for (ContextRecord *record : takeRecords(lookup)) {
      record->subtable = writeChainContextFormat3({}, record->rule.input, {});
      records_.emplace(record->subtable.block.get(), record);
      lookup.subtables.push_back(record->subtable.block);
    }
    lookup.type = contextLookupType(*lookup.table, true);
  }

  // Writes runs of consecutive rules of the context lookup as one Format 1
  // or 2 subtable each where that is smaller than their Format 3 subtables.
  // Rules are tried in the order of the subtables, and within a subtable in
  // the order of the rule set of the glyph, which keeps the order of the
  // rules; rules of two rule sets never match at one glyph. A run ends
  // before a rule whose lists overlap a list of the run in the same part
  // without being equal to it.
  void writeRuleSetSubtables(Lookup &lookup) {
    bool chained = isChainingContext(*lookup.type);
    std::vector<ContextRecord *> run;
    ContextClassRun classes(chained);
    for (ContextRecord *record : takeRecords(lookup)) {
      std::size_t recordCount = record->references.size();
      if (!classes.fits(record->rule, recordCount)) {
        writeContextRun(run, chained, lookup.subtables);
        run.clear();
        classes = ContextClassRun(chained);
        // A rule whose own lists overlap keeps its Format 3 subtable.
        if (!classes.fits(record->rule, recordCount)) {
          lookup.subtables.push_back(record->subtable.block);
          continue;
        }
      }
      classes.add(record->rule, recordCount);
      run.push_back(record);
    }
    writeContextRun(run, chained, lookup.subtables);
  }

 private:
  // The records of the lookup's subtables, in order, which leave the map;
  // the lookup is left without subtables.
  std::vector<ContextRecord *> takeRecords(Lookup &lookup) {
    if (!mapped_)
      for (ContextRecord &record : compilation_.contextRecords) records_.emplace(record.subtable.block.get(), &record);
    mapped_ = true;
    std::vector<ContextRecord *> taken;
    for (const auto &subtable : lookup.subtables) {
      auto found = records_.find(subtable.get());
      if (found == records_.end()) throw std::logic_error("a context subtable without its rule");
      taken.push_back(found->second);
      records_.erase(found);
    }
    lookup.subtables.clear();
    return taken;
  }

  LookupCompilation &compilation_;
  std::unordered_map<const TableBlock *, ContextRecord *> records_;
  bool mapped_ = false;
};

// Whether two definitions are of one lookup when they stand together.
bool sameLookup(const Lookup &a, const Lookup &b) {
  return a.name == b.name && a.type == b.type && a.flags == b.flags && a.markFilteringSet == b.markFilteringSet;
}

// A definition of pair adjustments whose class subtables cover a first
// glyph of a later definition of its lookup is written as glyph pairs: the
// class subtable would decide the later pairs of that glyph, which a
// definition of glyph pairs leaves to the later ones.
void keepLaterPairsReachable(Lookups &lookups) {
  std::vector<std::uint8_t> later(0x10000, 0);  // the first glyphs of the later definitions of the lookup
  std::vector<std::uint16_t> marked;
  for (std::size_t i = lookups.size(); i-- > 0;) {
    Lookup &lookup = *lookups[i];
    if (i + 1 < lookups.size() && !sameLookup(lookup, *lookups[i + 1])) {
      for (std::uint16_t glyph : marked) later[glyph] = 0;
      marked.clear();
    }
    if (lookup.type != LookupType::PairPos) continue;
    if (std::any_of(lookup.classFirstGlyphs.begin(), lookup.classFirstGlyphs.end(),
                    [&](std::uint16_t glyph) { return later[glyph] != 0; }))
      rewriteAsGlyphPairs(lookup);
    for (std::uint16_t glyph : lookup.pairFirstGlyphs)
      if (!std::exchange(later[glyph], 1)) marked.push_back(glyph);
  }
}

// Consecutive definitions with the same name, type and flags become one
// lookup with all their subtables. Context rules with and without backtrack
// and lookahead become one chaining context lookup, and single and multiple
// substitutions one multiple substitution lookup, so that a rule that
// matches keeps the later ones from applying, as among rules of one type.
void mergeLookupRuns(Lookups &lookups, ContextRuleRecords &records) {
  if (lookups.empty()) return;
  keepLaterPairsReachable(lookups);
  std::size_t kept = 0;
  for (std::size_t i = 1; i < lookups.size(); ++i) {
    Lookup &earlier = *lookups[kept];
    Lookup &later = *lookups[i];
    bool sameFlags = later.flags == earlier.flags && later.markFilteringSet == earlier.markFilteringSet;
    if (later.name == earlier.name && sameFlags && earlier.type && later.type &&
        isContext(*earlier.type) && isContext(*later.type) && *earlier.type != *later.type) {
      records.writeAsChainingRules(isChainingContext(*earlier.type) ? later : earlier);
    }
    // Single substitutions among multiple ones are multiple substitutions by
    // one glyph.
    if (later.name == earlier.name && sameFlags && earlier.type && later.type) {
      if (*earlier.type == LookupType::SingleSubst && *later.type == LookupType::MultipleSubst)
        rewriteAsMultipleSubstitution(earlier);
      else if (*earlier.type == LookupType::MultipleSubst && *later.type == LookupType::SingleSubst)
        rewriteAsMultipleSubstitution(later);
    }
    if (sameLookup(earlier, later)) {
      earlier.subtables.insert(earlier.subtables.end(), later.subtables.begin(), later.subtables.end());
      earlier.singleSubstitutions.insert(earlier.singleSubstitutions.end(), later.singleSubstitutions.begin(),
                                         later.singleSubstitutions.end());
    } else {
      lookups[++kept] = lookups[i];
    }
  }
  lookups.resize(kept + 1);
}

// ScriptRecords and LangSysRecords are sorted by tag, as shaping engines
// search them by bisection; records of one tag (reported when the source was
// read) keep their source order.
std::vector<const Script *> scriptsByTag(const std::vector<util::CountedPointer<Script>> &scripts) {
  std::vector<const Script *> sorted;
  for (const auto &script : scripts) sorted.push_back(script.get());
  std::stable_sort(sorted.begin(), sorted.end(), [](const Script *a, const Script *b) { return a->tag < b->tag; });
  return sorted;
}

std::vector<const Script::Language *> languagesByTag(const Script &script) {
  std::vector<const Script::Language *> sorted;
  for (const Script::Language &language : script.languages) sorted.push_back(&language);
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const Script::Language *a, const Script::Language *b) { return a->tag < b->tag; });
  return sorted;
}

// The ReqFeatureIndex of a language system without a required feature.
constexpr std::uint16_t noRequiredFeature = 0xFFFF;

util::CountedPointer<TableBlock> writeLangSys(std::uint16_t requiredFeatureIndex,
                                              const std::vector<std::uint16_t> &featureIndices) {
  auto table = util::makeCounted<TableBlock>();
  OffsetWriter writer(table);
  writer.writeOffset({});                    // LookupOrder
  writer.writeUInt16(requiredFeatureIndex);  // ReqFeatureIndex
  writer.writeUInt16(countField(featureIndices.size(), "features in one language system"));  // FeatureIndexCount
  for (std::uint16_t index : featureIndices) writer.writeUInt16(index);                      // FeatureIndices
  return table;
}

class LayoutTableAssembly {
 public:
  LayoutTableAssembly(const std::vector<util::CountedPointer<Feature>> &features, std::vector<std::uint8_t> &featureUsed,
                      Lookups &lookups, Diagnostics &diagnostics, OpenType::Tag tag)
      : features_(features), featureUsed_(featureUsed), lookups_(lookups), diagnostics_(diagnostics),
        tableName_(tag.text()), featureIndex_(features.size(), -1), lookupUsed_(lookups.size(), 0) {
    for (std::size_t i = 0; i < lookups_.size(); ++i) lookupIndices_[lookups_[i]->name].push_back(i);
    // The first feature of each name in sorted order is the one reached.
    for (std::size_t i = 0; i < features_.size(); ++i) featuresByName_.try_emplace(features_[i]->name, i);
  }

  // With an extension lookup type, the lookups from firstExtended on are
  // written as extension lookups of that type.
  util::CountedPointer<TableBlock> lookupList(std::optional<LookupType> extensionType = std::nullopt,
                                              std::size_t firstExtended = 0);
  // Reports the lookups that do not fit their offsets even alone, as
  // extension lookups of that type.
  void reportLookupsThatDoNotFit(LookupType extensionType, OpenType::Font &font, OpenType::Tag tag);
  util::CountedPointer<TableBlock> featureList();
  void reportUnusedLookups();
  util::CountedPointer<TableBlock> scriptList(const std::vector<util::CountedPointer<Script>> &scripts);
  std::vector<std::uint8_t> &lookupUsed() { return lookupUsed_; }

 private:
  util::CountedPointer<TableBlock> lookupTable(const Lookup &lookup, std::optional<LookupType> extensionType,
                                               bool report);
  util::CountedPointer<TableBlock> featureTable(Feature &feature);
  util::CountedPointer<TableBlock> scriptTable(const Script &script);
  util::CountedPointer<TableBlock> langSysTable(const LanguageSystem &system);
  int featureIndexFor(const util::String &name, const PreprocessorPosition &position);

  const std::vector<util::CountedPointer<Feature>> &features_;
  std::vector<std::uint8_t> &featureUsed_;
  Lookups &lookups_;
  Diagnostics &diagnostics_;
  util::String tableName_;
  std::vector<int> featureIndex_;
  std::vector<std::uint8_t> lookupUsed_;
  // The indices of the lookups of each name, in list order. They may go past
  // the range of LookupCount, which is reported once with the LookupList.
  std::unordered_map<util::String, std::vector<std::size_t>> lookupIndices_;
  std::unordered_map<util::String, std::size_t> featuresByName_;
  bool lookupListFits_ = true;
};

// A lookup with more subtables than SubTableCount holds is reported (when
// the LookupList is first written) and gets no table. Lookups are assembled
// only after a source without errors, so each has its type.
util::CountedPointer<TableBlock> LayoutTableAssembly::lookupTable(const Lookup &lookup,
                                                                  std::optional<LookupType> extensionType,
                                                                  bool report) {
  if (lookup.subtables.size() > maximumCount) {
    if (report) countFits(lookup.subtables.size(), "subtables in one lookup", diagnostics_, lookup.position);
    return {};
  }
  auto table = util::makeCounted<TableBlock>();
  OffsetWriter writer(table);
  writer.writeUInt16(lookupTypeNumber(extensionType.value_or(*lookup.type)));  // LookupType
  writer.writeUInt16(lookup.flags);                                             // LookupFlag
  writer.writeUInt16(std::uint16_t(lookup.subtables.size()));                   // SubTableCount
  for (const auto &subtable : lookup.subtables) {
    if (!extensionType) {
      writer.writeOffset(subtable);
      continue;
    }
    // ExtensionSubstFormat1 or ExtensionPosFormat1
    auto extension = util::makeCounted<TableBlock>();
    OffsetWriter extensionWriter(extension);
    extensionWriter.writeUInt16(1);                                // format
    extensionWriter.writeUInt16(lookupTypeNumber(*lookup.type));  // extensionLookupType
    extensionWriter.writeOffset32(subtable);                       // extensionOffset
    writer.writeOffset(extension);
  }
  if (lookup.markFilteringSet) writer.writeUInt16(*lookup.markFilteringSet);  // MarkFilteringSet
  return table;
}

// More lookups than LookupCount holds are reported at the first one past it;
// the list is left empty then, and the features get no tables.
util::CountedPointer<TableBlock> LayoutTableAssembly::lookupList(std::optional<LookupType> extensionType,
                                                                 std::size_t firstExtended) {
  auto list = util::makeCounted<TableBlock>();
  OffsetWriter writer(list);
  lookupListFits_ = lookups_.size() <= maximumCount ||
                    (!extensionType && countFits(lookups_.size(), ("lookups in " + tableName_).view(), diagnostics_,
                                                 lookups_[maximumCount]->position));
  if (!lookupListFits_) {
    writer.writeUInt16(0);  // LookupCount
    return list;
  }
  writer.writeUInt16(std::uint16_t(lookups_.size()));  // LookupCount
  for (std::size_t i = 0; i < lookups_.size(); ++i)
    writer.writeOffset(lookupTable(*lookups_[i], i < firstExtended ? std::nullopt : extensionType, !extensionType));
  return list;
}

void LayoutTableAssembly::reportLookupsThatDoNotFit(LookupType extensionType, OpenType::Font &font,
                                                    OpenType::Tag tag) {
  for (const auto &lookup : lookups_) {
    auto table = lookupTable(*lookup, extensionType, false);
    if (!table) continue;
    auto list = util::makeCounted<TableBlock>();
    OffsetWriter writer(list);
    writer.writeUInt16(1);  // LookupCount
    writer.writeOffset(table);
    BlockGraphTable alone(&font, tag);
    alone.addBlock(list);
    if (!alone.fits())
      diagnostics_.report(lookup->position) << "Offset overflow in '" << tableName_ << "' table: lookup \""
                                             << lookup->name << "\" does not fit." << std::endl;
  }
}

// Marks the lookups the feature names used, also when it gets no table, so
// that a table left out after an error does not bring false reports.
util::CountedPointer<TableBlock> LayoutTableAssembly::featureTable(Feature &feature) {
  std::vector<std::size_t> indices;
  for (std::size_t i = 0; i < feature.lookupNames.size(); ++i) {
    auto found = lookupIndices_.find(feature.lookupNames[i]);
    if (found == lookupIndices_.end()) continue;
    indices.insert(indices.end(), found->second.begin(), found->second.end());
    feature.lookupFound[i] = 1;
  }
  for (std::size_t index : indices) lookupUsed_[index] = 1;
  if (indices.empty()) return {};
  if (!countFits(indices.size(), "lookups in one feature", diagnostics_, feature.position)) return {};
  if (!lookupListFits_) return {};

  auto table = util::makeCounted<TableBlock>();
  OffsetWriter writer(table);
  writer.writeOffset({});                             // FeatureParams
  writer.writeUInt16(std::uint16_t(indices.size()));  // LookupIndexCount
  // LookupListIndices, all below LookupCount.
  for (std::size_t index : indices) writer.writeUInt16(std::uint16_t(index));
  return table;
}

// More features with lookups in this table than FeatureCount holds are
// reported at the first one past it; the list is left empty then, and no
// feature gets an index.
util::CountedPointer<TableBlock> LayoutTableAssembly::featureList() {
  // The features that have lookups in this table, by their place in the
  // sorted features, and their tables.
  std::vector<std::size_t> listed;
  std::vector<util::CountedPointer<TableBlock>> tables;
  for (std::size_t i = 0; i < features_.size(); ++i) {
    auto table = featureTable(*features_[i]);
    if (!table) continue;
    listed.push_back(i);
    tables.push_back(table);
  }

  auto list = util::makeCounted<TableBlock>();
  OffsetWriter writer(list);
  if (listed.size() > maximumCount) {
    countFits(listed.size(), ("features in " + tableName_).view(), diagnostics_,
              features_[listed[maximumCount]]->position);
    writer.writeUInt16(0);  // FeatureCount
    return list;
  }
  writer.writeUInt16(std::uint16_t(listed.size()));  // FeatureCount
  for (std::size_t k = 0; k < listed.size(); ++k) {
    featureIndex_[listed[k]] = int(k);
    writer.writeTag(features_[listed[k]]->tag);  // FeatureTag
    writer.writeOffset(tables[k]);
  }
  return list;
}

void LayoutTableAssembly::reportUnusedLookups() {
  for (std::size_t i = 0; i < lookups_.size(); ++i)
    if (!lookupUsed_[i])
      diagnostics_.report(lookups_[i]->position) << "Unused lookup \"" << lookups_[i]->name << "\"." << std::endl;
}

int LayoutTableAssembly::featureIndexFor(const util::String &name, const PreprocessorPosition &position) {
  auto found = featuresByName_.find(name);
  if (found != featuresByName_.end()) {
    featureUsed_[found->second] = 1;
    return featureIndex_[found->second];
  }
  diagnostics_.report(position) << "Feature \"" << name << "\" not found." << std::endl;
  return 0;
}

util::CountedPointer<TableBlock> LayoutTableAssembly::langSysTable(const LanguageSystem &system) {
  std::uint16_t required = noRequiredFeature;
  if (!system.requiredFeatureName.empty()) {
    int index = featureIndexFor(system.requiredFeatureName, system.position);
    if (index != -1) required = std::uint16_t(index);
  }
  // Each index once, at its first place, also where two names reach one
  // feature.
  std::vector<std::uint16_t> indices;
  std::unordered_set<int> listed;
  for (const util::String &name : system.featureNames) {
    int index = featureIndexFor(name, system.position);
    if (index == -1 || !listed.insert(index).second) continue;
    indices.push_back(std::uint16_t(index));
  }
  return writeLangSys(required, indices);
}

// The default script "DFLT" must have a DefaultLangSys; it gets one without
// features when the source gives none.
util::CountedPointer<TableBlock> LayoutTableAssembly::scriptTable(const Script &script) {
  util::CountedPointer<TableBlock> defaultLangSys;
  if (script.defaultLanguageSystem)
    defaultLangSys = langSysTable(*script.defaultLanguageSystem);
  else if (script.tag == OpenType::Tag("DFLT"))
    defaultLangSys = writeLangSys(noRequiredFeature, {});
  auto table = util::makeCounted<TableBlock>();
  OffsetWriter writer(table);
  writer.writeOffset(defaultLangSys);  // DefaultLangSys
  writer.writeUInt16(countField(script.languages.size(), "languages in one script"));  // LangSysCount
  for (const Script::Language *language : languagesByTag(script)) {
    writer.writeTag(language->tag);  // LangSysTag
    writer.writeOffset(langSysTable(*language->system));
  }
  return table;
}

util::CountedPointer<TableBlock> LayoutTableAssembly::scriptList(
    const std::vector<util::CountedPointer<Script>> &scripts) {
  auto list = util::makeCounted<TableBlock>();
  OffsetWriter writer(list);
  writer.writeUInt16(countField(scripts.size(), "scripts"));  // ScriptCount
  for (const Script *script : scriptsByTag(scripts)) {
    writer.writeTag(script->tag);  // ScriptTag
    writer.writeOffset(scriptTable(*script));
  }
  return list;
}

}  // namespace

util::CountedPointer<BlockGraphTable> assembleLayoutTable(
    const std::vector<util::CountedPointer<Script>> &scripts, const std::vector<util::CountedPointer<Feature>> &features,
    std::vector<std::uint8_t> &featureUsed, std::vector<util::CountedPointer<Lookup>> &lookups,
    LookupCompilation &compilation, Diagnostics &diagnostics, OpenType::Font &font, LayoutTable layoutTable,
    bool keepWhenEmpty) {
  OpenType::Tag tag = layoutTable == LayoutTable::GSUB ? OpenType::Tag("GSUB") : OpenType::Tag("GPOS");
  ContextRuleRecords contextRules(compilation);
  mergeLookupRuns(lookups, contextRules);
  for (const auto &lookup : lookups)
    if (lookup->type && isContext(*lookup->type)) contextRules.writeRuleSetSubtables(*lookup);
  LayoutTableAssembly assembly(features, featureUsed, lookups, diagnostics, tag);
  auto lookupList = assembly.lookupList();
  resolveContextLookups(compilation, lookups, assembly.lookupUsed(), layoutTable, diagnostics);
  auto featureList = assembly.featureList();
  assembly.reportUnusedLookups();
  auto scriptList = assembly.scriptList(scripts);
  // A table without lookups is not written unless asked for, after the same
  // reports as any other: shaping engines treat a font with an empty GPOS as
  // one that positions its marks itself and leave their fallback placement
  // off.
  if (lookups.empty() && !keepWhenEmpty) return {};

  auto tableOf = [&](util::CountedPointer<TableBlock> lookups) {
    auto header = util::makeCounted<TableBlock>();
    OffsetWriter writer(header);
    writer.writeUInt32(0x00010000);  // Version
    writer.writeOffset(scriptList);
    writer.writeOffset(featureList);
    writer.writeOffset(lookups);  // LookupList
    auto table = util::makeCounted<BlockGraphTable>(&font, tag);
    table->addBlock(header);
    return table;
  };
  auto table = tableOf(lookupList);
  if (table->fits()) return table;
  // Where offsets do not reach, lookups become extension lookups, whose
  // subtables, behind 32-bit offsets, may lie anywhere in the table: first
  // every lookup, then as few as keep the table fitting, from the last of the
  // LookupList. Each extension subtable is laid out with copies of its own of
  // the blocks it shares with others, where the lookups before it share them.
  LookupType extensionType = extensionLookupType(layoutTable);
  auto extended = tableOf(assembly.lookupList(extensionType));
  if (!extended->fits()) {
    assembly.reportLookupsThatDoNotFit(extensionType, font, tag);
    return extended;
  }
  // Lookups before `fitting` may stay as they are, those from `failing` may
  // not.
  std::size_t fitting = 0, failing = lookups.size();
  while (failing - fitting > 1) {
    std::size_t middle = fitting + (failing - fitting) / 2;
    auto tried = tableOf(assembly.lookupList(extensionType, middle));
    if (tried->fits()) {
      fitting = middle;
      extended = tried;
    } else {
      failing = middle;
    }
  }
  return extended;
}

void reportLookupsNotFound(Feature &feature, Diagnostics &diagnostics) {
  for (std::size_t i = 0; i < feature.lookupNames.size(); ++i)
    if (!feature.lookupFound[i])
      diagnostics.report(feature.position) << "Lookup \"" << feature.lookupNames[i] << "\" not found." << std::endl;
}

namespace {


// The lookup type of the table with the given LookupType number, if the
// table has one of that number.
std::optional<LookupType> lookupTypeOf(std::uint16_t number, LayoutTable table) {
  std::uint16_t last = table == LayoutTable::GSUB ? 8 : 9;
  if (number == 0 || number > last) return std::nullopt;
  return LookupType(std::uint16_t(table == LayoutTable::GSUB ? 0 : 0x0100) | number);
}

DecodedSubtable readSubtable(OpenType::BlockReader subtable, LookupType type) {
  switch (type) {
    case LookupType::SingleSubst: return readSingleSubst(subtable);
    case LookupType::MultipleSubst: return readMultipleSubst(subtable);
    case LookupType::AlternateSubst: return readAlternateSubst(subtable);
    case LookupType::LigatureSubst: return readLigatureSubst(subtable);
    case LookupType::ContextSubst:
    case LookupType::ContextPos: return readContext(subtable);
    case LookupType::ChainContextSubst:
    case LookupType::ChainContextPos: return readChainContext(subtable);
    case LookupType::ReverseChainSingleSubst: return readReverseChainSingleSubst(subtable);
    case LookupType::SinglePos: return readSinglePos(subtable);
    case LookupType::PairPos:
      return std::visit([](auto &&pairs) { return DecodedSubtable(std::move(pairs)); }, readPairPos(subtable));
    case LookupType::CursivePos: return readCursivePos(subtable);
    case LookupType::MarkBasePos: return readMarkBasePos(subtable);
    case LookupType::MarkLigPos: return readMarkLigPos(subtable);
    case LookupType::MarkMarkPos: return readMarkMarkPos(subtable);
    case LookupType::ExtensionSubst:
    case LookupType::ExtensionPos: break;
  }
  // The subtables of Extension lookups come here unwrapped, with the type of
  // what they hold, which is never an Extension.
  throw OpenType::Exception("Extension subtable inside an Extension subtable");
}

// ExtensionSubstFormat1 or ExtensionPosFormat1: the type of the subtable it
// holds, which must not be an extension again, and the subtable, at a
// 32-bit offset from the extension subtable.
std::pair<LookupType, OpenType::BlockReader> unwrapExtension(OpenType::BlockReader extension, LayoutTable table) {
  const OpenType::BlockReader start = extension;
  std::uint16_t format = extension.readUInt16();  // format
  if (format != 1) throwUnknownFormat("Extension subtable", start, format);
  std::uint16_t number = extension.readUInt16();  // extensionLookupType
  std::optional<LookupType> type = lookupTypeOf(number, table);
  if (!type) throwMalformed("Extension subtable", start, "unknown lookup type " + util::String::number(number));
  if (*type == extensionLookupType(table))
    throwMalformed("Extension subtable", start, "an Extension subtable holds another");
  return {*type, followOffset(start, extension.readUInt32(), "extended subtable")};  // extensionOffset
}

DecodedLookup readLookup(OpenType::BlockReader lookup, LayoutTable table) {
  const OpenType::BlockReader start = lookup;
  std::uint16_t number = lookup.readUInt16();  // LookupType
  std::optional<LookupType> type = lookupTypeOf(number, table);
  if (!type) throwMalformed("Lookup table", start, "unknown lookup type " + util::String::number(number));
  // An Extension lookup takes the type of the subtables it holds; one
  // without subtables keeps the Extension type.
  DecodedLookup decoded{*type, 0, std::nullopt, *type == extensionLookupType(table), {}};
  decoded.flags = lookup.readUInt16();  // LookupFlag
  std::uint16_t subTableCount = lookup.readUInt16();
  checkArray(lookup, subTableCount, 2);
  OpenType::BlockReader offsets = lookup;
  lookup.skip(2 * subTableCount);
  if (decoded.flags & UseMarkFilteringSet) decoded.markFilteringSet = lookup.readUInt16();  // MarkFilteringSet

  reserveDecoded(decoded.subtables, subTableCount);
  for (std::uint16_t i = 0; i < subTableCount; ++i) {
    OpenType::ActivityGuard activity("subtable " + util::String::number(i));
    OpenType::BlockReader subtable = followOffset(start, offsets.readUInt16(), "lookup subtable");
    LookupType subtableType = *type;
    if (decoded.extension) {
      auto [extended, at] = unwrapExtension(subtable, table);
      // The type of the first subtable, which the others must share.
      if (i > 0 && extended != decoded.type)
        throwMalformed("Extension subtable", subtable,
                       "lookup type " + util::String::number(lookupTypeNumber(extended)) + " after subtables of type " +
                           util::String::number(lookupTypeNumber(decoded.type)));
      decoded.type = subtableType = extended;
      subtable = at;
    }
    decoded.subtables.push_back(readSubtable(subtable, subtableType));
  }
  return decoded;
}

DecodedLanguageSystem readLanguageSystem(OpenType::BlockReader langSys) {
  DecodedLanguageSystem decoded;
  langSys.skip(2);                                 // LookupOrder, reserved
  decoded.requiredFeature = langSys.readUInt16();  // ReqFeatureIndex
  std::uint16_t featureIndexCount = langSys.readUInt16();
  checkArray(langSys, featureIndexCount, 2);
  reserveDecoded(decoded.features, featureIndexCount);
  for (std::uint16_t i = 0; i < featureIndexCount; ++i)
    decoded.features.push_back(langSys.readUInt16());  // FeatureIndices
  return decoded;
}

std::vector<DecodedScript> readScriptList(OpenType::BlockReader list) {
  const OpenType::BlockReader start = list;
  std::uint16_t scriptCount = list.readUInt16();
  checkArray(list, scriptCount, 6);
  std::vector<DecodedScript> scripts;
  reserveDecoded(scripts, scriptCount);
  for (std::uint16_t i = 0; i < scriptCount; ++i) {
    DecodedScript &decoded = scripts.emplace_back();
    decoded.tag = list.readTag();  // ScriptTag
    const OpenType::BlockReader scriptStart = followOffset(start, list.readUInt16(), "Script table");
    OpenType::BlockReader script = scriptStart;
    std::uint16_t defaultLangSys = script.readUInt16();  // DefaultLangSys, which may be NULL
    if (defaultLangSys != 0)
      decoded.defaultLanguage = readLanguageSystem(followOffset(scriptStart, defaultLangSys, "LangSys table"));
    std::uint16_t langSysCount = script.readUInt16();
    checkArray(script, langSysCount, 6);
    reserveDecoded(decoded.languages, langSysCount);
    for (std::uint16_t k = 0; k < langSysCount; ++k) {
      OpenType::Tag tag = script.readTag();  // LangSysTag
      OpenType::BlockReader langSys = followOffset(scriptStart, script.readUInt16(), "LangSys table");
      decoded.languages.emplace_back(tag, readLanguageSystem(langSys));
    }
  }
  return scripts;
}

std::vector<DecodedFeature> readFeatureList(OpenType::BlockReader list) {
  const OpenType::BlockReader start = list;
  std::uint16_t featureCount = list.readUInt16();
  checkArray(list, featureCount, 6);
  std::vector<DecodedFeature> features;
  reserveDecoded(features, featureCount);
  for (std::uint16_t i = 0; i < featureCount; ++i) {
    DecodedFeature &decoded = features.emplace_back();
    decoded.tag = list.readTag();  // FeatureTag
    OpenType::BlockReader feature = followOffset(start, list.readUInt16(), "Feature table");
    decoded.hasParameters = feature.readUInt16() != 0;  // FeatureParams
    std::uint16_t lookupIndexCount = feature.readUInt16();
    checkArray(feature, lookupIndexCount, 2);
    reserveDecoded(decoded.lookups, lookupIndexCount);
    for (std::uint16_t k = 0; k < lookupIndexCount; ++k)
      decoded.lookups.push_back(feature.readUInt16());  // LookupListIndices
  }
  return features;
}

std::vector<DecodedLookup> readLookupList(OpenType::BlockReader list, LayoutTable table) {
  const OpenType::BlockReader start = list;
  std::uint16_t lookupCount = list.readUInt16();
  checkArray(list, lookupCount, 2);
  std::vector<DecodedLookup> lookups;
  reserveDecoded(lookups, lookupCount);
  for (std::uint16_t i = 0; i < lookupCount; ++i) {
    OpenType::ActivityGuard activity("lookup " + util::String::number(i));
    lookups.push_back(readLookup(followOffset(start, list.readUInt16(), "Lookup table"), table));
  }
  return lookups;
}

}  // namespace

DecodedLayoutTable readLayoutTable(util::CountedPointer<OpenType::Block> table, LayoutTable which) {
  OpenType::Tag tag = which == LayoutTable::GSUB ? OpenType::Tag("GSUB") : OpenType::Tag("GPOS");
  OpenType::ActivityGuard activity("reading the '" + tag.text() + "' table");
  DecodingBudget budget(table->size());
  OpenType::BlockReader header(table);
  std::uint16_t majorVersion = header.readUInt16();
  std::uint16_t minorVersion = header.readUInt16();
  if (majorVersion != 1 || minorVersion > 1)
    throw OpenType::Exception("Unknown version " + util::String::number(majorVersion) + "." +
                              util::String::number(minorVersion));
  // A NULL offset to one of the lists is an empty list.
  std::uint16_t scriptList = header.readUInt16();   // ScriptList
  std::uint16_t featureList = header.readUInt16();  // FeatureList
  std::uint16_t lookupList = header.readUInt16();   // LookupList
  // Version 1.1 adds FeatureVariations, which is not read.
  std::uint32_t featureVariations = minorVersion == 1 ? header.readUInt32() : 0;

  const OpenType::BlockReader start(table);
  DecodedLayoutTable decoded;
  decoded.hasFeatureVariations = featureVariations != 0;
  if (scriptList != 0) decoded.scripts = readScriptList(followOffset(start, scriptList, "ScriptList table"));
  if (featureList != 0) decoded.features = readFeatureList(followOffset(start, featureList, "FeatureList table"));
  if (lookupList != 0) decoded.lookups = readLookupList(followOffset(start, lookupList, "LookupList table"), which);
  return decoded;
}
