#pragma once

#include <string>

#include "serializer/TableBlock.h"

// A block as hex in groups of two bytes, where every linked offset field
// shows the block it points to in parentheses, so that a subtable can be
// compared with the format without depending on where the layout puts its
// children: "0001 (0001 0001 0005) FFFD". NULL offsets stay "0000".
inline std::string blockTree(const TableBlock &block) {
  std::string text;
  for (std::uint32_t at = 0; at < block.size(); at += 2) {
    if (!text.empty()) text += ' ';
    const TableBlock *child = nullptr;
    for (const TableBlock::Link &link : block.links())
      if (link.position == at) child = &*link.child;
    if (child != nullptr) {
      text += "(" + blockTree(*child) + ")";
      continue;
    }
    static const char digits[] = "0123456789ABCDEF";
    for (std::uint32_t byte = at; byte < at + 2 && byte < block.size(); ++byte) {
      text += digits[block.bytes()[byte] >> 4];
      text += digits[block.bytes()[byte] & 15];
    }
  }
  return text;
}
