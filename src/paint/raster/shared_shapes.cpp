#include "paint/raster/shared_shapes.h"

SharedShapes::SharedShapes() : impl_(std::make_unique<Impl>()) {}
SharedShapes::~SharedShapes() = default;

void SharedShapes::Clear() {
  Impl& m = *impl_;
  std::lock_guard lock(m.mutex);
  for (Impl::Entry& entry : m.entries) {
    if (entry.edges.capacity() == 0) continue;
    entry.edges.clear();
    m.spare.push_back(std::move(entry.edges));
  }
  m.entries.clear();
  for (Impl::RunEntry& entry : m.runEntries) {
    if (entry.runs.capacity() == 0) continue;
    entry.runs.clear();
    m.spareRuns.push_back(std::move(entry.runs));
  }
  m.runEntries.clear();
}
