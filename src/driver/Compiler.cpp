#include "driver/Compiler.h"

#include <iostream>

#include "source/LayoutPreprocessor.h"
#include "util/CountedPointer.h"
#include "util/OverflowException.h"

namespace {

void printUsage() {
  std::cout << "Ligrex: OpenType Layout Compiler by Hallwick\n"
               "   Ligrex <filename.ot>\n"
               "  where <filename.ot> is the name of the input file."
            << std::endl;
}

// One run over one source: the objects that live for the whole compilation
// and its phases.
class Compilation {
 public:
  explicit Compilation(util::CountedPointer<LayoutPreprocessor> preprocessor)
      : preprocessor_(std::move(preprocessor)) {}

  int run();

 private:
  void parseDefinitions();
  void printSummary();

  util::CountedPointer<LayoutPreprocessor> preprocessor_;
};

int Compilation::run() {
  LayoutPreprocessor &source = *preprocessor_;
  // Peeking the first token makes the preprocessor read every directive
  // before it, so both file names are known from here on.
  PreprocessorPosition start = source.position();
  source.peek(0);
  if (source.inputFileName().empty()) {
    source.report(start) << "Error: no input file name specified with \"#input\"." << std::endl;
    return -1;
  }
  if (source.outputFileName().empty()) {
    source.report(start) << "Error: no output file name specified with \"#output\"." << std::endl;
    return -1;
  }

  parseDefinitions();
  printSummary();
  if (source.errorCount() != 0) return source.errorCount();
  return 0;
}

void Compilation::parseDefinitions() {
  LayoutPreprocessor &source = *preprocessor_;
  while (!source.atEnd()) {
    PreprocessorPosition position = source.position();
    util::String keyword = source.peek(0);
    source.report(position) << "Script, feature or lookup definition expected instead of \"" << keyword << "\"."
                            << std::endl;
    source.skip(1);
  }
}

void Compilation::printSummary() {
  std::cout << preprocessor_->fileName() << ": " << preprocessor_->errorCount() << " errors, "
            << preprocessor_->warningCount() << " warnings." << std::endl;
}

}  // namespace

int runCompiler(int argumentCount, const char *const *arguments) {
  if (argumentCount != 2) {
    printUsage();
    return -1;
  }

  util::CountedPointer<LayoutPreprocessor> preprocessor;
  try {
    preprocessor = util::makeCounted<LayoutPreprocessor>(util::String(arguments[1]));
  } catch (const util::String &message) {
    std::cout << message << '\n' << "Exiting." << std::endl;
    return -1;
  }

  try {
    return Compilation(preprocessor).run();
  } catch (const TooManyErrorsException &) {
    std::cout << "Too many errors." << std::endl;
  } catch (const util::overflow_exception &) {
    std::cout << "Error: A value does not fit its field in the font." << std::endl;
  }
  return -1;
}
