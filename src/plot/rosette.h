#pragma once

#include <cstdint>
#include <optional>

#include "base/color.h"
#include "plot/curve.h"

// A layer drawn as a ring of stepped copies (CurveParams::copies). Copy 0
// is the layer itself.

// Copy k's inputs: its Draw Radius stepped (kept in its range).
CurveParams CopyParams(const CurveParams& params, int32_t copy);
// Copy k's size, a factor of the layer's; never below kMinCopyScale percent.
double CopyScale(const CurveParams& params, int32_t copy);
// Copy k's turn in degrees, counter-clockwise on screen.
double CopyTurn(const CurveParams& params, int32_t copy);
// Copy k's line colour: evenly from the layer's line colour to the last
// copy's, mixed in the OKLab space so that the steps look even; the layer's
// own where either is Null.
Color CopyLineColor(const CurveParams& params, int32_t copy);

// Copy k's points at the picture's scale (Zoom to Fit's, or none): copy 0
// exactly as the layer alone. A layer's rebuild makes its copies from one
// LayerMechanisms instead, which builds each base once.
CurveGeometry GenerateCopy(const CurveParams& params, std::optional<double> scale, int32_t copy);

// The radius of the disc holding every copy, at scale 1.
double LayerExtent(const CurveParams& params);

// The points of every copy of a layer.
int64_t LayerPoints(const CurveParams& params);

// Two colours mixed in OKLab: t = 0 gives a, 1 gives b.
Color MixOklab(Color a, Color b, double t);

// How far apart two colours lie in OKLab (Euclidean).
double OklabDistance(Color a, Color b);
