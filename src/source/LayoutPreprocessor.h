#pragma once

#include <optional>

#include "opentype/LookupType.h"
#include "source/Preprocessor.h"

// The preprocessor of the layout language: '.' belongs to identifiers (glyph
// names such as ".notdef" and "a.sc"), "->" is one symbol, and the
// directives #input and #output name the fonts to read and write; #table
// asks for a GSUB or GPOS table also when it gets no lookups. Another
// directive is warned about and ignored.
class LayoutPreprocessor : public Preprocessor {
 public:
  // The number of errors after which a compilation stops.
  static constexpr int errorLimit = 200;

  LayoutPreprocessor(const util::String &fileName, Diagnostics &diagnostics);

  bool isCompoundSymbol(char first, char next) const override;
  void handleOption(const util::String &name, const util::String &value,
                    const PreprocessorPosition &position) override;

  util::String inputFileName() const { return inputFileName_; }
  util::String outputFileName() const { return outputFileName_; }
  // Where #output named the output font, if it did.
  const std::optional<PreprocessorPosition> &outputPosition() const { return outputPosition_; }
  // Whether the source asked for the table whatever lookups it gets.
  bool keepsTable(LayoutTable table) const { return table == LayoutTable::GSUB ? keepsGsub_ : keepsGpos_; }

 private:
  util::String inputFileName_;
  util::String outputFileName_;
  std::optional<PreprocessorPosition> outputPosition_;
  bool keepsGsub_ = false;
  bool keepsGpos_ = false;

  void handleTableOption(const util::String &value, const PreprocessorPosition &position);
};
