#include "paint/image_buffer.h"

#include <cstdlib>
#include <new>
#ifdef __linux__
#include <sys/mman.h>
#endif

namespace {

// A large image (the printed plot is 70 MB) in huge pages where the system
// offers them on request: its first painting then takes a few dozen page
// faults instead of some seventeen thousand.
constexpr size_t kHugePage = size_t(2) << 20;
constexpr size_t kLarge = 4 * kHugePage;

}  // namespace

uint8_t* ImageBuffer::Allocate(size_t bytes) {
  if (bytes == 0) return nullptr;
  void* p = nullptr;
  if (bytes >= kLarge) {
    const size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    p = std::aligned_alloc(kHugePage, rounded);
#ifdef MADV_HUGEPAGE
    if (p) madvise(p, rounded, MADV_HUGEPAGE);  // only advice: failure changes nothing
#endif
  } else {
    p = std::malloc(bytes);
  }
  if (!p) throw std::bad_alloc();
  return static_cast<uint8_t*>(p);
}

void ImageBuffer::Free::operator()(uint8_t* p) const noexcept { std::free(p); }
