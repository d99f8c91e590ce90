#pragma once

#include <cstdint>

#include "sfnt/Block.h"

// The readers of layout structures take a BlockReader over the whole table,
// standing at the start of the structure they read. Positions are then
// offsets from the start of the table, which is what a message about a
// broken table names. Every read is bounds-checked; a structure that cannot
// be read throws OpenType::Exception.

// The structure at offset from the start of another; a NULL offset is an
// error naming what it should lead to.
OpenType::BlockReader followOffset(const OpenType::BlockReader &from, std::uint32_t offset, const char *what);

// Throws "<what> at offset <position>: unknown format <format>".
[[noreturn]] void throwUnknownFormat(const char *what, const OpenType::BlockReader &at, std::uint16_t format);
