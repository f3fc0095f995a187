#pragma once

#include <cstddef>

// Watches the sizes the program asks operator new for, so a test can show
// that reading a damaged length never reserves memory the data cannot fill.
// Linked into a test executable, it replaces the global operator new.
class AllocationWatch {
 public:
  AllocationWatch();
  ~AllocationWatch();
  AllocationWatch(const AllocationWatch&) = delete;
  AllocationWatch& operator=(const AllocationWatch&) = delete;
  // The largest single request since construction.
  std::size_t Largest() const;
};
