#pragma once

// Prepares the heap of a compiler process, which allocates a few MiB and
// exits: large blocks are taken from the heap instead of mappings of their
// own and never given back, and a reserve at the start of the heap is backed
// by transparent huge pages where the system offers them, so that it is
// faulted in 2 MiB at a time instead of 4 KiB. Call it first thing in main,
// before any thread starts. Returns whether the reserve was set up: not with
// a C library other than glibc, nor under AddressSanitizer or
// ThreadSanitizer, nor when the heap cannot grow.
bool prepareHeap();

// The most memory a compilation takes: a source or font that would need
// more ends with an allocation failure, reported as such, instead of
// exhausting the machine. Large kerning or mark sets need tens of MiB.
constexpr unsigned long long heapLimit = 1ull << 30;

// Lowers the process's limit on data (its heap and private mappings) to
// heapLimit, unless a lower one is set already. Does nothing under the
// sanitizers, whose own mappings count against that limit.
void limitHeap();
