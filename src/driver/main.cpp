#include "driver/Compiler.h"
#include "driver/Heap.h"

int main(int argc, char **argv) {
  prepareHeap();
  return runCompiler(argc, argv);
}
