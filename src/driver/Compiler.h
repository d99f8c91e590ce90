#pragma once

// Runs one compilation as the command line asks and returns the exit status:
// 0 after writing the output, the number of errors when errors were reported,
// -1 for every other failure. The single arguments "--help" and "--version"
// print the usage or the version instead and return 0; "--import" followed by
// a font and, optionally, a source writes the font's layout as a source
// instead (see runImport). What the compilation built is freed only when
// the next one starts, or by the end of the process.
int runCompiler(int argumentCount, const char *const *arguments);
