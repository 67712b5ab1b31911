#pragma once
// Counts heap allocations made through operator new (and malloc's C++ callers) in this process.
// The benchmark program replaces the global operator new/delete with counting ones, so a
// benchmark reads allocations() before and after the work it measures:
//
//   const uint64_t before = rf::bench::allocations();
//   app.frame();
//   const uint64_t made = rf::bench::allocations() - before;
//
// Every thread counts into the same total (the GL driver's threads included), so a measured
// figure is only as clean as what else runs meanwhile: measure a bare program the same way when
// a driver takes part, and report the difference.

#include <cstdint>

namespace rf::bench {

uint64_t allocations();
uint64_t allocatedBytes();

}  // namespace rf::bench
