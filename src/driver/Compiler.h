#pragma once

// Runs one compilation as the command line asks and returns the exit status:
// 0 after writing the output, the number of errors when errors were reported,
// -1 for every other failure.
int runCompiler(int argumentCount, const char *const *arguments);
