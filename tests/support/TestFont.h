#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "sfnt/Exception.h"
#include "sfnt/FontFile.h"
#include "support/FontBuilder.h"

namespace fixture {

// A font class of the library that keeps the texts of its warnings.
template <class Base>
class WarningRecorder : public Base {
 public:
  void warning(util::CountedPointer<OpenType::Exception> warning) override {
    warnings.push_back(warning->message().toStdString());
  }

  std::vector<std::string> warnings;
};

using TestFontFile = WarningRecorder<OpenType::FontFile>;

// The text of the OpenType::Exception that the call throws.
template <class Call>
std::string errorText(Call &&call) {
  try {
    std::forward<Call>(call)();
  } catch (const OpenType::Exception &exception) {
    return exception.message().toStdString();
  }
  return "(no exception)";
}

// Expects the font file written to have the sfnt version of the one read,
// and every table of it but GSUB, GPOS and GDEF with the same bytes; head's
// checkSumAdjustment (bytes 8 to 11) aside.
inline void expectTablesAsRead(const std::string &input, const std::string &output) {
  TestFontFile read, written;
  read.readTables(input.c_str());
  written.readTables(output.c_str());
  EXPECT_EQ(written.sfntVersion(), read.sfntVersion());
  for (OpenType::Tag tag : read.tags()) {
    if (tag == OpenType::Tag("GSUB") || tag == OpenType::Tag("GPOS") || tag == OpenType::Tag("GDEF")) continue;
    auto kept = written.getTable(tag, false);
    ASSERT_TRUE(kept) << output << ": no " << tag.text();
    std::string before = hex(read.getTable(tag, true)->data());
    std::string after = hex(kept->data());
    // In hex digits grouped by two bytes, the sixth group on.
    if (tag == OpenType::Tag("head")) before.replace(20, 10, after.substr(20, 10));
    EXPECT_TRUE(after == before) << output << ": " << tag.text() << " differs";
  }
}

}  // namespace fixture
