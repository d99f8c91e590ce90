#include <csignal>

#include "driver/Compiler.h"
#include "driver/Heap.h"

int main(int argc, char **argv) {
  prepareHeap();
  limitHeap();
  // A write past the file size limit then fails with EFBIG like one on a
  // full disk, which the output file reports and cleans up after, instead
  // of ending the process and leaving its temporary file behind.
  std::signal(SIGXFSZ, SIG_IGN);
  return runCompiler(argc, argv);
}
