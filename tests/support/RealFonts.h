#pragma once

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "support/Process.h"

// The real fonts and tools the end-to-end tests check against.
namespace realfonts {

inline const char *const dejaVuFolder = "/usr/share/fonts/truetype/dejavu";
inline const char *const dejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
// A family with CFF outlines.
inline const char *const ebGaramondFolder = "/usr/share/fonts/opentype/ebgaramond";
inline const char *const ebGaramondRegular = "/usr/share/fonts/opentype/ebgaramond/EBGaramond12-Regular.otf";
// The Python that has fontTools; another python3 on PATH may lack it.
inline const char *const python = "/usr/bin/python3";

// Whether that Python can import fontTools; asked once.
inline bool fontToolsAvailable() {
  static const bool available =
      runProcess(std::filesystem::temp_directory_path(), {python, "-c", "import fontTools"}).exitStatus == 0;
  return available;
}

// The fonts of a folder with the extension, sorted; none when it is missing.
inline std::vector<std::string> fontsIn(const char *folder, const char *extension) {
  std::vector<std::string> fonts;
  std::error_code error;
  for (const auto &entry : std::filesystem::directory_iterator(folder, error))
    if (entry.path().extension() == extension) fonts.push_back(entry.path().string());
  std::sort(fonts.begin(), fonts.end());
  return fonts;
}

// Every DejaVu font, sorted, or one empty name that makes a test skip.
inline std::vector<std::string> dejaVuFonts() {
  std::vector<std::string> fonts = fontsIn(dejaVuFolder, ".ttf");
  if (fonts.empty()) fonts.push_back("");
  return fonts;
}

// Every EB Garamond font, likewise.
inline std::vector<std::string> ebGaramondFonts() {
  std::vector<std::string> fonts = fontsIn(ebGaramondFolder, ".otf");
  if (fonts.empty()) fonts.push_back("");
  return fonts;
}

// A test name for a font parameter: the file's stem without punctuation.
inline std::string fontTestName(const std::string &path) {
  std::string name = std::filesystem::path(path).stem().string();
  std::erase_if(name, [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); });
  return name.empty() ? std::string("NoFonts") : name;
}

}  // namespace realfonts
