#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "base/pointf.h"
#include "plot/arms.h"
#include "plot/curve_params.h"
#include "plot/path_track.h"
#include "plot/track.h"

// What draws a layer's curve: a base the wheel rolls around, the wheel on
// it and the arm that holds the pen. A layer's copies are made by one
// LayerMechanisms, which builds the base once for each size it is drawn at;
// everything above asks the mechanism (the samples, the pens, the rolling
// centres, the outline, the extent), never which kind of base it has.
// A shape made of pieces is a row of kTracks and its pieces in TrackPath; a
// base of another kind is a Base and a BaseShape here, picked in
// MakeBaseShape. A wheel rolling on the wheel is one more stage between the
// base's WheelPose and the arm: a pose made from a pose.

// Where the wheel stands at a point of the line: its centre, and the angle
// of its arm there (the base's normal plus the wheel's own turn).
struct WheelPose {
  Pointf centre;
  double angle = 0;
};

struct Mechanism;

// How a path's outline was made into what its wheel touches: rounded by
// the wheel's radius on its side, or with a smaller wheel where even the
// opening by it is empty (the outline narrower than the wheel everywhere).
struct PathRounding {
  double wheel = 0;          // the radius the outline was rounded by, at the base's size
  double outlineArea = 0;    // of the outline as placed
  double contactArea = 0;    // of the rounded path
  double outlineLength = 0;
  double contactLength = 0;
  bool wheelTooLarge = false;  // the wheel rolled is smaller than P and Q ask
  double wheelAsked = 0;       // what they ask, where it is
  double changedBy = 0;        // an area change within the rounding's tolerance is none
};

// The base at the size it is drawn, with the layer's wheel set on it, going
// P times round: where the wheel stands at each sample of the line and at
// any angle theta. The circle works it out in closed form, a track from the
// sample's place on its pieces.
class Base {
 public:
  virtual ~Base() = default;
  // The samples of the whole line, the closing copy of the first not counted.
  virtual int32_t Samples() const = 0;
  // Sample i's theta: the wheel centre's angle about the base centre on the
  // circle; on a track the share of the rounds gone, 2 pi a round.
  virtual double SampleAngle(int32_t i) const = 0;
  virtual WheelPose SamplePose(int32_t i) const = 0;
  virtual WheelPose PoseAt(double theta) const = 0;
  // The pens of samples [from, to) of `mechanism` (whose base this is) into
  // out[from, to): the line's hot loop, one call for the lot.
  virtual void SamplePens(const Mechanism& mechanism, int32_t from, int32_t to, Pointf* out) const = 0;
  // How many of the line's points (last + 1 of them) a drawing at
  // `position` of the whole trace, at theta, has traced.
  virtual size_t TracedPoints(double position, double theta, size_t last) const = 0;
  // The radius of the disc holding the line of an arm this long, where it
  // has a closed form.
  virtual std::optional<double> ClosedExtent(double arm) const = 0;
  // The base as a closed polyline, turned by the angle of this cosine and sine.
  virtual std::vector<Pointf> Outline(double turnCos, double turnSin) const = 0;
  // The n-fold turn that maps the base onto itself; 0 for every angle.
  virtual int32_t Symmetry() const = 0;
  // The pieces the base is made of, at its size; none for a closed form.
  virtual const TrackPath* Path() const { return nullptr; }
  // A closed path's contact path and its rounding, at the base's size.
  virtual const PathTrack* Contact() const { return nullptr; }
  virtual const PathRounding* Rounding() const { return nullptr; }
};

// A base's shape at scale 1, what every size of it is made from.
// MakeBaseShape is the one place that asks which kind a layer's is.
class BaseShape {
 public:
  virtual ~BaseShape() = default;
  // The signed radius (negative inside) of the wheel that turns p times
  // (signed as r) while its centre goes q times round.
  virtual double WheelRadius(int32_t p, int32_t q) const = 0;
  // The base `scale` times as large, a wheel of `wheelRadius` (at that size)
  // on it going `rounds` times round, sampled at least `leastSamples` times
  // (for the fastest of the more arms).
  virtual std::shared_ptr<const Base> At(double scale, double wheelRadius, int32_t rounds,
                                         int32_t leastSamples = 0) const = 0;
};
// One shape a base: a path of several contours has one for each.
std::vector<std::shared_ptr<const BaseShape>> MakeBaseShapes(const CurveParams& params);

// For a wheel inside a closed path: the fewest teeth round the track (Q)
// with which each contour's wheel fits somewhere inside, where P and Q ask
// for one that fits nowhere; 0 where they fit or it is no such track.
int32_t PathTeethToFit(const CurveParams& params);

// A circle as a closed polyline, its segments short enough (about 3 plot
// units) that it reads as round at any radius.
std::vector<Pointf> CirclePoints(Pointf centre, double radius);

// One copy's mechanism at the size it is drawn: the sample of angle theta
// is Pen(theta), so the animation's arm ends exactly on the curve's points.
struct Mechanism {
  double baseRadius = 0;     // R
  double rollingRadius = 0;  // r, signed: negative inside the base
  double armLength = 0;      // d, from the wheel's centre to the pen
  double sweep = 0;          // the theta of the whole curve, 2 pi P
  int32_t samples = 0;       // n: the points are SamplePen(i), i < n, and the first again
  // gcd(P, Q): the line closes after sweep / tracings and goes round itself
  // this many times in all.
  int32_t tracings = 1;
  // A rosette's copy turned about the base centre, counter-clockwise on
  // screen: the cosine and sine of its angle.
  double turnCos = 1.0;
  double turnSin = 0.0;
  // Shared by the copies drawn at the same size.
  std::shared_ptr<const Base> base;
  // The more arms after the pen's, their lengths at this size and angles in
  // radians, turning their turns while theta goes armRounds rounds; none
  // without. Without the roulette the arms alone draw the curve.
  std::shared_ptr<const std::vector<ArmTerm>> arms;
  double armRounds = 1;
  bool roulette = true;

  double SampleAngle(int32_t i) const;
  Pointf Centre(double theta) const;
  Pointf Pen(double theta) const;
  // The point of sample i, Pen(SampleAngle(i)) worked out from the sample's
  // own place on the base.
  Pointf SamplePen(int32_t i) const;
  // SamplePen(i) into out[i] for i in [from, to).
  void SamplePens(int32_t from, int32_t to, Pointf* out) const;
  // The same for [0, count), a dense line's ranges worked out on the
  // process's pool: the same points to the bit whatever its threads.
  void SamplePensOnPool(int32_t count, Pointf* out) const;
  // The points of the line, the closing copy of the first counted.
  int64_t Points() const { return int64_t(samples) + 1; }
  // How many of the line's points (last + 1) are traced at `position`.
  size_t TracedPoints(double position, size_t last) const;
  // The radius of the disc holding the line where the base has it in
  // closed form; none where it comes from the points.
  std::optional<double> ClosedExtent() const;
  // The radius of the disc holding the line: the closed form, or the
  // farthest sample of one tracing.
  double Extent() const;
  // The extent TraceCurve gives the traced line, to the bit: the closed
  // form, or the farthest of all its samples; none is kept.
  double TracedExtent() const;
  // The base as a closed polyline, turned as the curve is.
  std::vector<Pointf> Outline() const;
  // The farthest of samples [0, count) from the base centre.
  double FarthestSample(int32_t count) const;
  // The chain that holds the pen at theta, turned as the curve is: the
  // wheel's centre and the pen's arm's end (with the roulette), then the
  // end of each more arm; the last is Pen(theta).
  std::vector<Pointf> Joints(double theta) const;
  int32_t Symmetry() const { return base ? base->Symmetry() : 0; }
  const TrackPath* Path() const { return base ? base->Path() : nullptr; }
  const PathTrack* Contact() const { return base ? base->Contact() : nullptr; }
};

// The arms' sum at `count` samples evenly spaced in t, the first at `t`,
// each arm turned on by its step (the cosine and sine of its turns times
// the spacing) from the arm's place there: added into sx and sy in the
// arms' order. count is at most kArmBlock, so that rounding does not grow.
inline constexpr int32_t kArmBlock = 256;
void SumArmsBlock(const std::vector<ArmTerm>& arms, const std::vector<Pointf>& steps, double t, int32_t count,
                  double* sx, double* sy);

// The mechanisms of one layer's copies (normalised inputs): the wheel's
// radius and the base at scale 1 worked out once, and each copy's base
// shared with the copy before where both are drawn at the same size.
class LayerMechanisms {
 public:
  explicit LayerMechanisms(const CurveParams& params);

  // The wheel's radius before zoom, signed (negative inside): on a track
  // perimeter * P / (2 pi Q). Of the first base, or of base `contour`.
  double RollingRadius(size_t contour = 0) const { return bases_[contour].wheelRadius; }
  // The bases: one, or one for each contour of a path.
  size_t Contours() const { return bases_.size(); }
  // The mechanism of these inputs with Draw Radius `drawRadius`, `scale`
  // times the size and turned `turnDegrees` counter-clockwise on screen.
  Mechanism Make(double drawRadius, double scale, double turnDegrees, size_t contour = 0);
  // The layer's curves: each copy on each base, the copies of a base
  // together, and curve j at the picture's scale (Zoom to Fit's, or none).
  int32_t Curves() const { return int32_t(bases_.size()) * std::max(1, params_.copies); }
  int32_t CopyOf(int32_t curve) const { return curve % std::max(1, params_.copies); }
  size_t ContourOf(int32_t curve) const { return size_t(curve / std::max(1, params_.copies)); }
  Mechanism Curve(int32_t curve, std::optional<double> scale);
  // Copy k on the first base.
  Mechanism Copy(int32_t copy, std::optional<double> scale) { return Curve(copy, scale); }
  // Copy 0's extent, and that of every curve, at scale 1.
  double CurveExtent();
  double LayerExtent();
  // Copy 0's points, and those of every curve.
  int64_t CurvePoints();
  int64_t LayerPoints();

 private:
  struct OneBase {
    std::shared_ptr<const BaseShape> shape;
    double wheelRadius = 0;
    std::shared_ptr<const Base> unit;  // the base at scale 1
    double lastScale = 1.0;
    std::shared_ptr<const Base> last;  // and at the last other scale asked for
  };
  // The layer's base at `scale`, the wheel on it.
  std::shared_ptr<const Base> BaseAt(double scale, size_t contour);
  std::shared_ptr<const std::vector<ArmTerm>> ArmsAt(double scale) const;
  void AddArms(Mechanism& m, double scale) const;

  CurveParams params_;
  int32_t leastSamples_ = 0;  // for the fastest of the more arms
  std::vector<OneBase> bases_;
};
