/*
 * Replaces the program's global operator new and delete so that heap use can be measured. The new
 * forms here go through counted(), which adds to two process-wide totals and then allocates; the
 * delete forms only free, so the totals never go down and a measurement is the difference between
 * two readings.
 */
#include "alloc_counter.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace {
std::atomic<uint64_t> gCount{0};
std::atomic<uint64_t> gBytes{0};

void* counted(std::size_t n, std::size_t align) {
  // Counted before the attempt, so a request that fails is included, and bytes are as requested,
  // before rounding.
  gCount.fetch_add(1, std::memory_order_relaxed);
  gBytes.fetch_add(n, std::memory_order_relaxed);
  // malloc(0) may return null, which would be mistaken for failure below.
  if (n == 0) n = 1;
  // aligned_alloc wants a multiple of the alignment: 100 bytes at 64 become 163 / 64 * 64 = 128.
  void* p = align > alignof(std::max_align_t) ? std::aligned_alloc(align, (n + align - 1) / align * align)
                                              : std::malloc(n);
  if (!p) throw std::bad_alloc();
  return p;
}
}  // namespace

namespace rf::bench {
uint64_t allocations() { return gCount.load(std::memory_order_relaxed); }
uint64_t allocatedBytes() { return gBytes.load(std::memory_order_relaxed); }
}  // namespace rf::bench

void* operator new(std::size_t n) { return counted(n, 0); }
void* operator new[](std::size_t n) { return counted(n, 0); }
void* operator new(std::size_t n, std::align_val_t a) { return counted(n, static_cast<std::size_t>(a)); }
void* operator new[](std::size_t n, std::align_val_t a) {
  return counted(n, static_cast<std::size_t>(a));
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  try {
    // An exception leaving a noexcept function would terminate the program, so failure becomes
    // null.
    return counted(n, 0);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
  try {
    return counted(n, 0);
  } catch (...) {
    return nullptr;
  }
}
// free() takes blocks from both malloc and aligned_alloc, so size and alignment can be ignored.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
