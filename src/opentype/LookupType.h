#pragma once

#include <cstdint>

// The two tables that hold lookups.
enum class LayoutTable : std::uint8_t { GSUB, GPOS };

// The LookupType of a GSUB or GPOS lookup, named after its subtables. GSUB
// and GPOS number their types alike, so the value keeps the table in its
// high byte and the LookupType number in its low byte.
enum class LookupType : std::uint16_t {
  SingleSubst = 0x0001,
  MultipleSubst = 0x0002,
  AlternateSubst = 0x0003,
  LigatureSubst = 0x0004,
  ContextSubst = 0x0005,
  ChainContextSubst = 0x0006,
  ExtensionSubst = 0x0007,
  ReverseChainSingleSubst = 0x0008,

  SinglePos = 0x0101,
  PairPos = 0x0102,
  CursivePos = 0x0103,
  MarkBasePos = 0x0104,
  MarkLigPos = 0x0105,
  MarkMarkPos = 0x0106,
  ContextPos = 0x0107,
  ChainContextPos = 0x0108,
  ExtensionPos = 0x0109,
};

// The value of the LookupType field.
constexpr std::uint16_t lookupTypeNumber(LookupType type) { return std::uint16_t(type) & 0x00FF; }

// The type of the Extension lookups of the table, which reach their
// subtables through 32-bit offsets.
constexpr LookupType extensionLookupType(LayoutTable table) {
  return table == LayoutTable::GSUB ? LookupType::ExtensionSubst : LookupType::ExtensionPos;
}

// The context or chaining context lookup type of the table.
constexpr LookupType contextLookupType(LayoutTable table, bool chaining) {
  if (table == LayoutTable::GSUB) return chaining ? LookupType::ChainContextSubst : LookupType::ContextSubst;
  return chaining ? LookupType::ChainContextPos : LookupType::ContextPos;
}

constexpr bool isContext(LookupType type) {
  return type == LookupType::ContextSubst || type == LookupType::ChainContextSubst ||
         type == LookupType::ContextPos || type == LookupType::ChainContextPos;
}

constexpr bool isChainingContext(LookupType type) {
  return type == LookupType::ChainContextSubst || type == LookupType::ChainContextPos;
}
