#pragma once

#include <cstddef>
#include <vector>

#include "base/color.h"
#include "base/pointf.h"
#include "plot/plot_model.h"

// The look of the rolling circle's construction, drawn over the plot: an
// orange that stands out on white, on dark blue and on cyan alike.
inline constexpr Color kConstructionColor{255, 140, 0};  // the circles, the arm, the centre
inline constexpr Color kPenDotColor{220, 20, 60};
inline constexpr int kConstructionWidth = 1;
inline constexpr double kCentreDotRadius = 2.5;

// Where one curve's drawing stands at `position`, the share of the whole
// trace done (0: nothing drawn yet, 1: the whole curve), in plot units about
// the base circle's centre.
struct RollingFrame {
  double theta = 0;            // the rolling centre's angle about the base centre
  double baseRadius = 0;
  double rollingRadius = 0;    // unsigned
  Pointf centre;               // of the rolling circle
  Pointf pen;                  // the arm's end: the curve's point at theta
  std::vector<Pointf> traced;  // the curve's samples up to theta, ending at the pen
};

// Out-of-range or non-finite positions are taken as the nearest end.
double ClampPosition(double position);

RollingFrame FrameOf(const PlotCurve& curve, double position);

// A rosette's copies roll one after another over the layer's position: copy
// k (of `copies`) during [k / N, (k + 1) / N], at `position` of its own
// trace. One copy rolls over the whole position.
struct RosettePosition {
  size_t copy = 0;
  double position = 0;
};
RosettePosition CopyAt(size_t copies, double position);

// The turns of the rolling circle's centre about the base circle over the
// layer's whole position: a rosette's copies one after another.
double RollingTurns(const PlotModel& model);

// A design's picture while layer `rolling` (an index into `layers`) is being
// drawn: every other layer as it stands; the rolling one in its place among
// them, its back disc, the copies before the rolling one (CopyAt) finished,
// that copy traced so far in its line colour and width, its fills coming
// when it closes, and no copy after it; and the rolling copy's base and
// rolling circles, the arm and dots at the centre and the pen over every
// layer, where nothing hides them. At position 1 it is the finished picture,
// `layers` itself; a `rolling` past the last layer draws them as they stand.
// It renders through RenderPlot like any picture.
DesignPlot AnimationFrameDesign(PlotLayers layers, size_t rolling, double position);
