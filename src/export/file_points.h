#pragma once

#include <cstddef>
#include <vector>

#include "base/pointf.h"
#include "plot/plot_model.h"

// DXF and the script keep the plot's numbers as they are and show them y
// up, mirrored; every curve is symmetric about the x axis, so only a
// rosette's turns would show the wrong way round there. A copy after the
// first (PlotCurve::copy) is written mirrored back, y negated and its
// points in reverse: copy k is then copy 0 turned +k·T, as the window
// shows it, and every copy runs the same way round.
class FilePoints {
 public:
  FilePoints(const PlotModel& layer, size_t curve)
      : points_(layer.curves[curve].points), mirrored_(layer.curves[curve].copy > 0) {}

  size_t size() const { return points_.size(); }
  Pointf operator[](size_t i) const {
    if (!mirrored_) return points_[i];
    const Pointf& p = points_[points_.size() - 1 - i];
    return {p.x, 0.0 - p.y};  // never -0, which would be written as such
  }

 private:
  const std::vector<Pointf>& points_;
  bool mirrored_;
};
