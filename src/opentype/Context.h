#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "serializer/OffsetWriter.h"
#include "serializer/TableBlock.h"
#include "util/CountedPointer.h"

// Applies the lookup at LookupListIndex at the glyph at SequenceIndex of the
// input sequence.
struct SequenceLookupRecord {
  std::uint16_t sequenceIndex;
  std::uint16_t lookupListIndex;
};

// A Format 3 context or chaining context subtable whose SequenceLookupRecords
// are written once the LookupList is known: the writers stand at its
// SubstCount/PosCount field and at its end, where the records go.
struct ContextSubtable {
  util::CountedPointer<TableBlock> block;
  OffsetWriter lookupCountField;
  OffsetWriter lookupRecords;
};

// ContextSubstFormat3 and ContextPosFormat3, which share their layout: one
// Coverage per input glyph list, each list sorted and free of duplicates.
ContextSubtable writeContextFormat3(std::span<const std::vector<std::uint16_t>> input);

// Completes the subtable with its records, in the given order.
void writeSequenceLookupRecords(ContextSubtable &subtable, std::span<const SequenceLookupRecord> records);
