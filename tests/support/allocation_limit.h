#ifndef MWU_TESTS_SUPPORT_ALLOCATION_LIMIT_H
#define MWU_TESTS_SUPPORT_ALLOCATION_LIMIT_H

#include <cstddef>

// For as long as it lives, every allocation through operator new of at least
// `bytes` fails with std::bad_alloc, as it would when memory runs out.
// Smaller ones, and everything outside its life, go through. Link
// allocation_limit.cpp into the test program: it replaces the global
// operator new and delete.
class AllocationLimit {
 public:
  explicit AllocationLimit(std::size_t bytes);
  ~AllocationLimit();
  AllocationLimit(const AllocationLimit&) = delete;
  AllocationLimit& operator=(const AllocationLimit&) = delete;
};

#endif  // MWU_TESTS_SUPPORT_ALLOCATION_LIMIT_H
