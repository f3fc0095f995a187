#pragma once

#include <deque>
#include <mutex>
#include <vector>

#include "paint/buffer_painter.h"
#include "paint/raster/fixed_point.h"

// The edges of each shape of one drawing over every row, worked out once by
// the first of the painters that share them.
struct SharedShapes::Impl {
  struct Entry {
    std::once_flag once;
    std::vector<raster::FixedEdge> edges;
  };

  // The edges of the painters' `key`th shape, computed by `compute` in the
  // first painter that asks.
  template <class Compute>
  const std::vector<raster::FixedEdge>& Edges(size_t key, Compute&& compute) {
    Entry* entry;
    {
      std::lock_guard lock(mutex);
      while (entries.size() <= key) entries.emplace_back();
      entry = &entries[key];
    }
    std::call_once(entry->once, [&] {
      {
        std::lock_guard lock(mutex);
        if (!spare.empty()) {
          entry->edges = std::move(spare.back());
          spare.pop_back();
        }
      }
      compute(entry->edges);
    });
    return entry->edges;
  }

  // The bounds of each run of kRunPoints points of a long polyline, in
  // pixels as the painters place them: a painter of a few rows reads only
  // the runs that may reach them.
  static constexpr size_t kRunPoints = 16;
  struct Run {
    raster::Box box;   // of the run's points that land
    bool all = false;  // every point of the run lands
  };
  struct RunEntry {
    std::once_flag once;
    std::vector<Run> runs;
  };

  // The runs of the painters' `key`th long polyline, computed by `compute`
  // in the first painter that asks.
  template <class Compute>
  const std::vector<Run>& Runs(size_t key, Compute&& compute) {
    RunEntry* entry;
    {
      std::lock_guard lock(mutex);
      while (runEntries.size() <= key) runEntries.emplace_back();
      entry = &runEntries[key];
    }
    std::call_once(entry->once, [&] {
      {
        std::lock_guard lock(mutex);
        if (!spareRuns.empty()) {
          entry->runs = std::move(spareRuns.back());
          spareRuns.pop_back();
        }
      }
      compute(entry->runs);
    });
    return entry->runs;
  }

  std::mutex mutex;
  std::deque<Entry> entries;
  std::deque<RunEntry> runEntries;  // a deque does not move its entries
  // Emptied edge lists of an earlier drawing: a dense curve's are tens of
  // megabytes, which are not allocated and faulted in again every frame.
  std::vector<std::vector<raster::FixedEdge>> spare;
  std::vector<std::vector<Run>> spareRuns;  // the same for the runs' bounds
};
