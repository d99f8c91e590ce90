/*
 * Assembles a layout table as a graph of blocks. Consecutive matching lookups are merged first,
 * then the LookupList, FeatureList and ScriptList are written in that order, because feature
 * tables mark lookups used and record the FeatureList index that language systems refer to.
 * Features whose named lookups are all missing are left out of the FeatureList, and language
 * systems skip them. The header holds the three list offsets and is the only block handed to the
 * BlockGraphTable, which reaches the rest through links.
 */
#include "layout/LayoutTable.h"

#include <ostream>
#include <unordered_map>

#include "font/Font.h"
#include "layout/OffsetWriter.h"
#include "lookups/ContextReferences.h"

namespace {

using Lookups = std::vector<util::CountedPointer<Lookup>>;

// Consecutive definitions with the same name, kind, type and flags become one
// lookup with all their subtables.
void mergeLookupRuns(Lookups &lookups) {
  // Without this return, resize(kept + 1) would leave one element in an empty list.
  if (lookups.empty()) return;
  std::size_t kept = 0;
  // Each lookup is compared only with the last one kept, so only runs merge: A, A, B, A becomes A
  // (with the subtables of both), B, A, and the name A keeps two indices.
  for (std::size_t i = 1; i < lookups.size(); ++i) {
    Lookup &earlier = *lookups[kept];
    Lookup &later = *lookups[i];
    if (later.name == earlier.name && later.kind == earlier.kind && later.type == earlier.type &&
        later.flags == earlier.flags) {
      earlier.subtables.insert(earlier.subtables.end(), later.subtables.begin(), later.subtables.end());
    } else {
      lookups[++kept] = lookups[i];
    }
  }
  lookups.resize(kept + 1);
}

class LayoutTableAssembly {
 public:
  LayoutTableAssembly(const std::vector<util::CountedPointer<Feature>> &features, std::vector<std::uint8_t> &featureUsed,
                      Lookups &lookups, Preprocessor &preprocessor)
      : features_(features), featureUsed_(featureUsed), lookups_(lookups), preprocessor_(preprocessor),
        featureIndex_(features.size(), -1), lookupUsed_(lookups.size(), 0) {
    // After merging, a name may still have several indices, from runs split by other lookups or by
    // a different kind, type or flags; a feature naming it gets all of them.
    for (std::size_t i = 0; i < lookups_.size(); ++i) lookupIndices_[lookups_[i]->name].push_back(std::uint16_t(i));
  }

  util::CountedPointer<TableBlock> lookupList();
  util::CountedPointer<TableBlock> featureList();
  void reportUnusedLookups();
  util::CountedPointer<TableBlock> scriptList(const std::vector<util::CountedPointer<Script>> &scripts);
  std::vector<std::uint8_t> &lookupUsed() { return lookupUsed_; }

 private:
  util::CountedPointer<TableBlock> featureTable(Feature &feature);
  util::CountedPointer<TableBlock> scriptTable(const Script &script);
  util::CountedPointer<TableBlock> langSysTable(const LanguageSystem &system);
  int featureIndexFor(const util::String &name, const PreprocessorPosition &position);

  const std::vector<util::CountedPointer<Feature>> &features_;
  std::vector<std::uint8_t> &featureUsed_;
  Lookups &lookups_;
  Preprocessor &preprocessor_;
  std::vector<int> featureIndex_;
  std::vector<std::uint8_t> lookupUsed_;
  // The indices of the lookups of each name, in list order.
  std::unordered_map<util::String, std::vector<std::uint16_t>> lookupIndices_;
};

util::CountedPointer<TableBlock> LayoutTableAssembly::lookupList() {
  auto list = util::makeCounted<TableBlock>();
  OffsetWriter writer(list);
  writer.writeUInt16(std::uint16_t(lookups_.size()));  // LookupCount
  for (const auto &lookup : lookups_) {
    auto table = util::makeCounted<TableBlock>();
    OffsetWriter tableWriter(table);
    tableWriter.writeUInt16(std::uint16_t(lookup->type));             // LookupType
    tableWriter.writeUInt16(lookup->flags);                           // LookupFlag
    tableWriter.writeUInt16(std::uint16_t(lookup->subtables.size()));  // SubTableCount
    for (const auto &subtable : lookup->subtables) tableWriter.writeOffset(subtable);
    writer.writeOffset(table);
  }
  return list;
}

util::CountedPointer<TableBlock> LayoutTableAssembly::featureTable(Feature &feature) {
  auto table = util::makeCounted<TableBlock>();
  OffsetWriter writer(table);
  writer.writeOffset({});  // FeatureParams
  // The copy stays at the count field, so writing through it after the loop replaces the
  // placeholder 0.
  OffsetWriter countField = writer;
  writer.writeUInt16(0);  // LookupIndexCount, filled in below
  std::uint16_t count = 0;
  for (std::size_t i = 0; i < feature.lookupNames.size(); ++i) {
    auto found = lookupIndices_.find(feature.lookupNames[i]);
    // A name with no lookup is skipped and left unmarked in lookupFound, for reportLookupsNotFound
    // to name.
    if (found == lookupIndices_.end()) continue;
    for (std::uint16_t index : found->second) {
      writer.writeUInt16(index);
      lookupUsed_[index] = 1;
      ++count;
    }
    feature.lookupFound[i] = 1;
  }
  // A feature that reaches no lookup yields no table, and featureList leaves it out.
  if (count == 0) return {};
  countField.writeUInt16(count);
  return table;
}

util::CountedPointer<TableBlock> LayoutTableAssembly::featureList() {
  auto list = util::makeCounted<TableBlock>();
  OffsetWriter writer(list);
  OffsetWriter countField = writer;
  writer.writeUInt16(0);  // FeatureCount, filled in below
  int count = 0;
  for (std::size_t i = 0; i < features_.size(); ++i) {
    auto table = featureTable(*features_[i]);
    if (!table) continue;
    // featureIndex_ holds each feature's place among the kept ones and stays -1 for those left
    // out: with f0 reaching nothing and f1 reaching a lookup, it is {-1, 0} and FeatureCount is 1.
    featureIndex_[i] = count++;
    writer.writeTag(features_[i]->tag);  // FeatureTag
    writer.writeOffset(table);
  }
  countField.writeUInt16(std::uint16_t(count));
  return list;
}

void LayoutTableAssembly::reportUnusedLookups() {
  // Must run after featureList, so that lookups reached by features are not reported.
  for (std::size_t i = 0; i < lookups_.size(); ++i)
    if (!lookupUsed_[i])
      preprocessor_.report(lookups_[i]->position) << "Unused lookup \"" << lookups_[i]->name << "\"." << std::endl;
}

int LayoutTableAssembly::featureIndexFor(const util::String &name, const PreprocessorPosition &position) {
  for (std::size_t i = 0; i < features_.size(); ++i) {
    // The first feature of the name counts; it is marked used even when its index is -1 because it
    // reached no lookup.
    if (features_[i]->name == name) {
      featureUsed_[i] = 1;
      return featureIndex_[i];
    }
  }
  preprocessor_.report(position) << "Feature \"" << name << "\" not found." << std::endl;
  return 0;
}

util::CountedPointer<TableBlock> LayoutTableAssembly::langSysTable(const LanguageSystem &system) {
  auto table = util::makeCounted<TableBlock>();
  OffsetWriter writer(table);
  writer.writeOffset({});  // LookupOrder
  // 0xFFFF means no required feature, which also stands when the required feature was dropped from
  // the FeatureList.
  std::uint16_t required = 0xFFFF;
  if (!system.requiredFeatureName.empty()) {
    int index = featureIndexFor(system.requiredFeatureName, system.position);
    if (index != -1) required = std::uint16_t(index);
  }
  writer.writeUInt16(required);  // ReqFeatureIndex
  OffsetWriter countField = writer;
  writer.writeUInt16(0);  // FeatureIndexCount, filled in below
  std::uint16_t count = 0;
  for (const util::String &name : system.featureNames) {
    int index = featureIndexFor(name, system.position);
    // Features left out of the FeatureList are skipped and not counted.
    if (index == -1) continue;
    writer.writeUInt16(std::uint16_t(index));
    ++count;
  }
  countField.writeUInt16(count);
  return table;
}

util::CountedPointer<TableBlock> LayoutTableAssembly::scriptTable(const Script &script) {
  auto table = util::makeCounted<TableBlock>();
  OffsetWriter writer(table);
  // DefaultLangSys
  writer.writeOffset(script.defaultLanguageSystem ? langSysTable(*script.defaultLanguageSystem)
                                                  : util::CountedPointer<TableBlock>());
  writer.writeUInt16(std::uint16_t(script.languages.size()));  // LangSysCount
  for (const Script::Language &language : script.languages) {
    writer.writeTag(language.tag);  // LangSysTag
    writer.writeOffset(langSysTable(*language.system));
  }
  return table;
}

util::CountedPointer<TableBlock> LayoutTableAssembly::scriptList(
    const std::vector<util::CountedPointer<Script>> &scripts) {
  auto list = util::makeCounted<TableBlock>();
  OffsetWriter writer(list);
  writer.writeUInt16(std::uint16_t(scripts.size()));  // ScriptCount
  for (const auto &script : scripts) {
    writer.writeTag(script->tag);  // ScriptTag
    writer.writeOffset(scriptTable(*script));
  }
  return list;
}

}  // namespace

util::CountedPointer<BlockGraphTable> assembleLayoutTable(
    const std::vector<util::CountedPointer<Script>> &scripts, const std::vector<util::CountedPointer<Feature>> &features,
    std::vector<std::uint8_t> &featureUsed, std::vector<util::CountedPointer<Lookup>> &lookups,
    Preprocessor &preprocessor, OpenType::Font &font, OpenType::Tag tag, int tableKind) {
  // Merging comes before the assembly is built, since lookupIndices_ and lookupUsed_ are sized and
  // indexed from the merged list.
  mergeLookupRuns(lookups);
  LayoutTableAssembly assembly(features, featureUsed, lookups, preprocessor);
  auto lookupList = assembly.lookupList();
  resolveContextLookups(lookups, assembly.lookupUsed(), tableKind);
  // featureList runs before scriptList because langSysTable reads the indices it records.
  auto featureList = assembly.featureList();
  assembly.reportUnusedLookups();
  auto scriptList = assembly.scriptList(scripts);

  auto header = util::makeCounted<TableBlock>();
  OffsetWriter writer(header);
  // Version 1.0, followed by the ScriptList, FeatureList and LookupList offsets in that order.
  writer.writeUInt32(0x00010000);  // Version
  writer.writeOffset(scriptList);
  writer.writeOffset(featureList);
  writer.writeOffset(lookupList);

  auto table = util::makeCounted<BlockGraphTable>(&font, tag);
  // Only the header is added; the table reaches every list and subtable through its links when
  // laid out.
  table->addBlock(header);
  return table;
}

void reportLookupsNotFound(Feature &feature, Preprocessor &preprocessor) {
  // lookupFound is set only by featureTable, so this report means something only after the feature
  // has gone through it.
  for (std::size_t i = 0; i < feature.lookupNames.size(); ++i)
    if (!feature.lookupFound[i])
      preprocessor.report(feature.position) << "Lookup \"" << feature.lookupNames[i] << "\" not found." << std::endl;
}
