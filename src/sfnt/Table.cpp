/*
 * Routes a table's warnings to its owning font as exceptions; a table without an owner drops them.
 */
#include "sfnt/Table.h"

#include "sfnt/Exception.h"
#include "sfnt/FontFile.h"

namespace OpenType {

Table::~Table() = default;

void Table::warning(util::String message) const {
  if (owner_ != nullptr) owner_->warning(util::makeCounted<Exception>(std::move(message)));
}

}  // namespace OpenType
