#pragma once
// The programs' heap policy: memory one rebuild frees is kept for the next.
#include <malloc.h>

namespace vx::posix {

// By default glibc hands freed memory at the top of the heap back to the system past 128 KB and gives
// larger blocks mappings of their own, so the record arrays of every rebuild and every opened document
// fault their pages in afresh, which costs as much as writing them. Keeping up to 256 MB freed, and
// mapping only blocks of 32 MB and more, avoids that; the resident size stays at its high-water mark
// instead. Called once at program start, before any thread. Best effort: an allocator without these
// settings (a sanitizer's) keeps its own.
inline void keep_freed_heap() noexcept {
  (void)mallopt(M_TRIM_THRESHOLD, 256 << 20);
  (void)mallopt(M_MMAP_THRESHOLD, 32 << 20);
}

// Hands the freed memory of every thread's heap back to the system, as closing a document leaves
// much of it free: the threads' heaps keep their free pages otherwise, and a window whose documents
// were all closed stayed at the size of the largest it had open. Best effort, as above.
inline void return_freed_heap() noexcept { (void)malloc_trim(0); }

}  // namespace vx::posix
