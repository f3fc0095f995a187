#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "plot/design.h"

// The blend layers of a design (Layer::blend) as the design builds them.
// The references are checked before a design takes them (Design::Assign
// drops a blend that does not check), so that these never meet one that
// dangles or goes round in a circle.

// What is wrong with the layers' blends, for the first blend that is
// wrong: one that blends itself, a layer the design does not have, or one
// that comes back to itself through its guides. Nothing when all are right.
struct BlendFault {
  int layer = 0;
  std::string text;  // "layer 3 blends itself: ..."
};
std::optional<BlendFault> BlendReferenceFault(const std::vector<Layer>& layers);

// The blends among `layers` that use layer `index` as a guide.
std::vector<int> BlendsUsing(const std::vector<Layer>& layers, int index);

// The guide's first line at the picture's scale, once round and closed:
// copy 0 of a curve, line 0 of a blend.
std::vector<Pointf> GuideLine(const Design& design, int index, std::optional<double> scale);

// The blend layer's points, all its lines counted.
int64_t BlendLayerPoints(const Design& design, int index);
// The radius of the disc holding every line: the larger of the curves its
// guides come from, which the lines never leave.
double BlendLayerExtent(const Design& design, int index, std::optional<double> scale);
// The lines as the layer's plot, each a curve of the layer's pen, shaded
// as a rosette's copies are.
void BuildBlendLayer(PlotModel& model, const Design& design, int index, std::optional<double> scale);
// Whether the two guides draw the same line, so that every line lies on it.
bool BlendGuidesCoincide(const Design& design, int index);

// What the facts say of a blend layer: its lines, their length together
// in plot units, and whether they all lie on one line.
struct BlendFacts {
  int32_t lines = 0;
  double length = 0;
  bool coincide = false;
};
// From the layer's plot as drawn (`built`), or built anew at `scale`.
BlendFacts ComputeBlendFacts(const Design& design, int index, std::optional<double> scale,
                             const PlotModel* built = nullptr);
