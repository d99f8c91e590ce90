#include "driver/Compiler.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <iostream>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "assembly/AnchorPoints.h"
#include "assembly/GdefTable.h"
#include "assembly/LayoutTable.h"
#include "definitions/Feature.h"
#include "definitions/LigatureCaretDefinition.h"
#include "definitions/Lookup.h"
#include "definitions/LookupCompilation.h"
#include "definitions/Script.h"
#include "driver/CompilerFont.h"
#include "driver/Importer.h"
#include "driver/Version.h"
#include "font/Glyph.h"
#include "glyphsets/GlyphClasses.h"
#include "glyphsets/GroupTable.h"
#include "sfnt/Exception.h"
#include "source/LayoutPreprocessor.h"
#include "util/CountedPointer.h"
#include "util/OneLine.h"
#include "util/OverflowException.h"

namespace {

// The guide installed with the program: a package puts both under its own
// prefix (<prefix>/bin/Ligrex), whatever the build was configured with. A
// program that is not installed names where the build would install it.
std::string guidePath() {
  std::error_code error;
  std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error) {
    std::filesystem::path guide = program.parent_path().parent_path() / LIGREX_GUIDE_IN_PREFIX;
    if (std::filesystem::is_regular_file(guide, error)) return guide.string();
  }
  return LIGREX_GUIDE;
}

void printUsage() {
  std::cout << "Ligrex: OpenType Layout Compiler by Hallwick\n"
               "   Ligrex [--input <font>] [--output <font>] <filename.ot>\n"
               "  where <filename.ot> is the name of the input file.\n"
               "  -i, --input <font>    reads <font> instead of the font of the source's #input\n"
               "  -o, --output <font>   writes <font> instead of the font of the source's #output\n"
               "   Ligrex --import <font> [<filename.ot>]\n"
               "  writes the layout of <font> as a source, to <filename.ot> or to standard output.\n"
               "   Ligrex --version\n"
               "  prints the version.\n"
               "The guide to the language: "
            << guidePath()
            << "\n"
               "The manual page: man Ligrex"
            << std::endl;
}

// The fonts named on the command line, which take the place of the
// source's #input and #output.
struct CommandLineFonts {
  std::optional<util::String> input;
  std::optional<util::String> output;
};

// One run over one source: the objects that live for the whole compilation
// and its phases.
class Compilation {
 public:
  Compilation(util::CountedPointer<LayoutPreprocessor> preprocessor, Diagnostics &diagnostics,
              CommandLineFonts fonts)
      : preprocessor_(std::move(preprocessor)), diagnostics_(diagnostics), commandLineFonts_(std::move(fonts)) {}

  int run();

 private:
  void parseDefinitions();
  void warnAboutMarksWithoutMarkClass();
  void warnAboutPlacementOnlyKerning();
  void warnAboutReplacingTheInput(const util::String &inputFileName, const PreprocessorPosition &start);
  int assembleAndWrite();
  void printSummary();

  util::CountedPointer<LayoutPreprocessor> preprocessor_;
  Diagnostics &diagnostics_;
  CommandLineFonts commandLineFonts_;
  util::String outputFileName_;
  util::CountedPointer<CompilerFont> font_;
  std::vector<util::CountedPointer<Script>> scripts_;
  std::vector<util::CountedPointer<Feature>> features_;
  GroupTable groups_;
  // One class per glyph, empty until the first group with a class.
  std::vector<std::uint16_t> glyphClasses_;
  std::vector<util::CountedPointer<Lookup>> substitutionLookups_;
  std::vector<util::CountedPointer<Lookup>> positioningLookups_;
  CaretTable ligatureCarets_;
  // What the lookups leave to be completed at assembly.
  LookupCompilation lookupCompilation_;
};

int Compilation::run() {
  LayoutPreprocessor &source = *preprocessor_;
  // Peeking the first token makes the preprocessor read every directive
  // before it, so both file names are known from here on.
  PreprocessorPosition start = source.position();
  source.peek(0);
  util::String inputFileName = commandLineFonts_.input.value_or(source.inputFileName());
  outputFileName_ = commandLineFonts_.output.value_or(source.outputFileName());
  if (inputFileName.empty()) {
    source.report(start) << "Error: no input file name specified with \"#input\"." << std::endl;
    return -1;
  }
  if (outputFileName_.empty()) {
    source.report(start) << "Error: no output file name specified with \"#output\"." << std::endl;
    return -1;
  }
  warnAboutReplacingTheInput(inputFileName, start);

  font_ = util::makeCounted<CompilerFont>();
  font_->readFile(inputFileName);

  parseDefinitions();
  printSummary();
  if (diagnostics_.errorCount() != 0) return diagnostics_.errorCount();
  return assembleAndWrite();
}

void Compilation::parseDefinitions() {
  LayoutPreprocessor &source = *preprocessor_;
  LookupPlacement placement(lookupCompilation_);
  auto isKeyword = [](const util::String &word) {
    return word == "script" || word == "feature" || word == "group" || word == "carets" || word == "lookup";
  };
  // After a stray token, what follows up to the next definition is skipped.
  bool skipping = false;
  while (!source.atEnd()) {
    PreprocessorPosition position = source.position();
    util::String keyword = source.peek(0);
    if (!isKeyword(keyword)) {
      if (!skipping)
        source.report(position) << "Script, feature or lookup definition expected instead of \"" << keyword << "\"."
                                << std::endl;
      skipping = true;
      source.skip(1);
      continue;
    }
    skipping = false;
    if (keyword == "script") {
      scripts_.push_back(util::makeCounted<Script>(source));
    } else if (keyword == "feature") {
      features_.push_back(util::makeCounted<Feature>(source));
    } else if (keyword == "group") {
      auto group = parseGroup(source, *font_, groups_);
      applyGlyphClass(glyphClasses_, *group, *font_, source.position(), diagnostics_);
      groups_.insert(group);
    } else if (keyword == "carets") {
      parseLigatureCarets(source, *font_, groups_, ligatureCarets_);
    } else {
      placement.add(parseLookup(source, *font_, groups_, lookupCompilation_));
    }
  }
  placement.finish();
  substitutionLookups_ = std::move(placement.substitutions);
  positioningLookups_ = std::move(placement.positionings);
  checkScripts(scripts_, diagnostics_);
  warnAboutMarksWithoutMarkClass();
  warnAboutPlacementOnlyKerning();
}

// Writing the font that is read replaces it: the font with the layout of
// an earlier run is read again by the next. Warned at the #output that
// names it, or at the start of the source for a font named on the command
// line.
void Compilation::warnAboutReplacingTheInput(const util::String &inputFileName, const PreprocessorPosition &start) {
  std::error_code error;
  std::filesystem::path input(inputFileName.view()), output(outputFileName_.view());
  if (input != output && !std::filesystem::equivalent(input, output, error)) return;
  const PreprocessorPosition &position =
      commandLineFonts_.output ? start : preprocessor_->outputPosition().value_or(start);
  preprocessor_->report(position, true) << "The output font is the input font \"" << inputFileName
                                        << "\": it is replaced by the font written." << std::endl;
}

// "pos T o -> -80 ;" moves T's outline and leaves its advance: in a kerning
// feature the value was almost surely meant as ",,-80". Warned once for each
// definition, at its first value.
void Compilation::warnAboutPlacementOnlyKerning() {
  for (const auto &feature : features_) {
    if (feature->tag != OpenType::Tag("kern") && feature->tag != OpenType::Tag("dist")) continue;
    for (const auto &lookup : positioningLookups_) {
      if (!lookup->placementOnlyPosition) continue;
      const std::vector<util::String> &names = feature->lookupNames;
      if (std::find(names.begin(), names.end(), lookup->name) == names.end()) continue;
      preprocessor_->report(*lookup->placementOnlyPosition, true)
          << "The value \"" << lookup->placementOnlyValue << "\" sets only XPlacement: in \"" << feature->tag.text()
          << "\" it moves the glyph instead of kerning. Write \",," << lookup->placementOnlyValue << "\" to kern."
          << std::endl;
      lookup->placementOnlyPosition.reset();
    }
  }
}

// Shaping engines attach a mark to a mark, and skip marks between a base and
// the mark attached to it, only for glyphs that GDEF classes as marks.
void Compilation::warnAboutMarksWithoutMarkClass() {
  std::vector<bool> warned;
  for (const MarkGlyphUse &use : lookupCompilation_.markGlyphs) {
    if (use.glyph < glyphClasses_.size() && glyphClasses_[use.glyph] == MarkGlyph) continue;
    if (use.glyph >= warned.size()) warned.resize(std::size_t(use.glyph) + 1, false);
    if (warned[use.glyph]) continue;
    warned[use.glyph] = true;
    preprocessor_->report(use.position, true) << "Glyph \"" << font_->glyphName(use.glyph)
                                              << "\" is attached as a mark, but no group gives it the mark class."
                                              << std::endl;
  }
}

int Compilation::assembleAndWrite() {
  LayoutPreprocessor &source = *preprocessor_;
  // Anchors get their contour point numbers, and glyphs the points they
  // lack, before the tables holding the anchors are laid out.
  resolveAnchorPoints(lookupCompilation_, *font_, diagnostics_);

  // The FeatureList is ordered by tag, compared byte by byte.
  std::sort(features_.begin(), features_.end(),
            [](const auto &a, const auto &b) { return a->tag < b->tag; });
  std::vector<std::uint8_t> featureUsed(features_.size(), 0);

  font_->setGsubTable(assembleLayoutTable(scripts_, features_, featureUsed, substitutionLookups_, lookupCompilation_,
                                          diagnostics_, *font_, LayoutTable::GSUB,
                                          source.keepsTable(LayoutTable::GSUB)));
  font_->setGposTable(assembleLayoutTable(scripts_, features_, featureUsed, positioningLookups_, lookupCompilation_,
                                          diagnostics_, *font_, LayoutTable::GPOS,
                                          source.keepsTable(LayoutTable::GPOS)));
  font_->setGdefTable(assembleGdefTable(glyphClasses_, groups_, sortedLigatureCarets(ligatureCarets_), *font_));

  for (const auto &feature : features_) reportLookupsNotFound(*feature, diagnostics_);
  for (std::size_t i = 0; i < features_.size(); ++i)
    if (!featureUsed[i])
      source.report(features_[i]->position) << "Feature \"" << features_[i]->name << "\" unused." << std::endl;

  printSummary();
  if (diagnostics_.errorCount() != 0) return diagnostics_.errorCount();
  font_->writeFile(outputFileName_);
  util::OneLineStream line(std::cout);
  line << "Wrote " << outputFileName_ << "." << std::endl;
  return 0;
}

void Compilation::printSummary() {
  util::OneLineStream line(std::cout);
  line << preprocessor_->fileName() << ": " << diagnostics_.errorCount() << " errors, "
       << diagnostics_.warningCount() << " warnings." << std::endl;
}

}  // namespace

int runCompiler(int argumentCount, const char *const *arguments) {
  if ((argumentCount == 3 || argumentCount == 4) && std::string_view(arguments[1]) == "--import")
    return runImport(arguments[2], argumentCount == 4 ? std::optional<std::string>(arguments[3]) : std::nullopt);
  if (argumentCount == 2 && std::string_view(arguments[1]) == "--help") {
    printUsage();
    return 0;
  }
  if (argumentCount == 2 && std::string_view(arguments[1]) == "--version") {
    std::cout << "Ligrex " LIGREX_VERSION << std::endl;
    return 0;
  }
  // The font options, each once, and the source. Any other argument names
  // the source: a file called "--help" is reached as "./--help".
  CommandLineFonts fonts;
  const char *sourceName = nullptr;
  bool wrong = false;
  for (int i = 1; i < argumentCount && !wrong; ++i) {
    const std::string_view argument = arguments[i];
    std::optional<util::String> *font = nullptr;
    if (argument == "--input" || argument == "-i")
      font = &fonts.input;
    else if (argument == "--output" || argument == "-o")
      font = &fonts.output;
    if (font == nullptr) {
      wrong = sourceName != nullptr;
      sourceName = arguments[i];
    } else {
      wrong = *font || i + 1 == argumentCount;
      if (!wrong) *font = util::String(arguments[++i]);
    }
  }
  if (wrong || sourceName == nullptr) {
    printUsage();
    return -1;
  }

  // No exception may end the process: whatever escapes a phase (running out
  // of memory, a failed stream, a fault of our own) is printed as an error
  // line, and the run ends with -1 without writing the output.
  try {
    // Every stage of the run reports here; the summary is printed from its
    // counts.
    Diagnostics diagnostics(std::cout, LayoutPreprocessor::errorLimit);
    util::CountedPointer<LayoutPreprocessor> preprocessor;
    try {
      preprocessor = util::makeCounted<LayoutPreprocessor>(util::String(sourceName), diagnostics);
    } catch (const util::String &message) {
      // The message may hold the file name with any bytes.
      util::OneLineStream line(std::cout);
      line << message << std::endl;
      std::cout << "Exiting." << std::endl;
      return -1;
    }

    // The process ends right after the compilation, so the memory of its
    // objects (the font, the lookups, their tables) is left for the system
    // to take back at once rather than freed piece by piece. The pointer
    // stays reachable, so that leak checkers do not count it as lost.
    static Compilation *compilation = nullptr;
    delete std::exchange(compilation, new Compilation(preprocessor, diagnostics, std::move(fonts)));
    return compilation->run();
  } catch (const OpenType::Exception &exception) {
    // The text may hold glyph and file names with any bytes.
    util::OneLineStream line(std::cout);
    line << "Error: " << exception << std::endl;
  } catch (const TooManyErrorsException &) {
    std::cout << "Too many errors." << std::endl;
  } catch (const util::overflow_exception &) {
    std::cout << "Error: A value does not fit its field in the font." << std::endl;
  } catch (const std::bad_alloc &) {
    std::cout << "Error: Out of memory." << std::endl;
  } catch (const std::exception &exception) {
    std::cout << "Error: " << exception.what() << std::endl;
  } catch (...) {
    std::cout << "Error: The compilation failed unexpectedly." << std::endl;
  }
  return -1;
}
