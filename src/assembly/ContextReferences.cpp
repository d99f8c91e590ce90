/*
 * Fills in the SequenceLookupRecords of the context subtables compiled for one layout table once
 * that table's LookupList order is final. Each named lookup is found by name, marked used and
 * given a record, and the records are then written into the rule's subtable.
 */
#include "assembly/ContextReferences.h"

#include <ostream>
#include <unordered_map>

#include "serializer/CountField.h"

void resolveContextLookups(LookupCompilation &compilation, const std::vector<util::CountedPointer<Lookup>> &lookups,
                           std::vector<std::uint8_t> &lookupUsed, LayoutTable table, Diagnostics &diagnostics) {
  // One name may belong to several lookups of the list, so each name keeps every index, in list
  // order.
  std::unordered_map<util::String, std::vector<std::size_t>> indicesByName;
  for (std::size_t i = 0; i < lookups.size(); ++i) indicesByName[lookups[i]->name].push_back(i);

  for (ContextRecord &context : compilation.contextRecords) {
    if (context.table != table) continue;
    std::vector<SequenceLookupRecord> records;
    for (const NestedLookupReference &reference : context.references) {
      auto found = indicesByName.find(reference.lookupName);
      if (found == indicesByName.end()) {
        diagnostics.report(reference.position) << "Lookup \"" << reference.lookupName << "\" not found."
                                                << std::endl;
        continue;
      }
      // Indices past the range of LookupCount have been reported with the
      // LookupList; they are marked used all the same, so that they bring no
      // false reports.
      for (std::size_t index : found->second) {
        lookupUsed[index] = 1;
        if (index <= maximumCount) records.push_back({reference.sequenceIndex, std::uint16_t(index)});
      }
    }
    // A context whose records overflow their count is reported at its first reference and gets no
    // records.
    if (!context.references.empty() &&
        !countFits(records.size(), "lookup records in one context", diagnostics, context.references[0].position))
      records.clear();
    writeSequenceLookupRecords(context.subtable, records);
  }
}
