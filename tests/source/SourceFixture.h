#pragma once

#include <sstream>
#include <string>

#include "source/LayoutPreprocessor.h"
#include "support/TempDirectory.h"

// A layout preprocessor over a source text, with its diagnostics captured.
class SourceFixture {
 public:
  explicit SourceFixture(const std::string &text, const std::string &name = "file.ot")
      : path_(directory_.write(name, text)), preprocessor(path_.string(), sink) {}

  // Every remaining token as "text@line:column", separated by spaces.
  std::string tokens() {
    std::string result;
    while (!preprocessor.atEnd()) {
      PreprocessorPosition position = preprocessor.position();
      if (!result.empty()) result += ' ';
      result += preprocessor.next().toStdString() + "@" + std::to_string(position.line) + ":" +
                std::to_string(position.column);
    }
    return result;
  }

  // The diagnostics, with the temporary path shortened to the bare file name.
  std::string diagnostics() const {
    std::string text = output_.str(), path = path_.string(), name = path_.filename().string();
    for (std::size_t at = text.find(path); at != std::string::npos; at = text.find(path, at + name.size()))
      text.replace(at, path.size(), name);
    return text;
  }

 private:
  TempDirectory directory_;
  std::filesystem::path path_;
  std::ostringstream output_;

 public:
  Diagnostics sink{output_, LayoutPreprocessor::errorLimit};
  LayoutPreprocessor preprocessor;
};
