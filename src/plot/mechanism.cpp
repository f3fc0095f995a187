#include "plot/mechanism.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <numeric>

#include "base/thread_pool.h"
#include "plot/curve.h"
#include "plot/layer_inputs.h"
#include "plot/rosette.h"
#include "plot/track.h"
#include "plot/track_outline.h"

// The order of every operation here is part of the result: the points reach
// the script file, so they stay the same to the last bit as they have been
// since the first release (this file is built without fused multiply-add).

namespace {

constexpr double kTwoPi = 6.283185307179586;

// Counter-clockwise on screen, where y grows downwards.
Pointf Turned(Pointf p, double c, double s) { return {p.x * c + p.y * s, p.y * c - p.x * s}; }

// The more arms' sum at theta, t = theta / armRounds of their round.
Pointf ArmsAt(const Mechanism& m, double theta) {
  const double t = theta / m.armRounds;
  double x = 0, y = 0;
  for (const ArmTerm& arm : *m.arms) {
    const double a = double(arm.turns) * t + arm.angle;
    x += arm.length * std::cos(a);
    y += arm.length * std::sin(a);
  }
  return {x, y};
}

// The pen at the end of the arm of the wheel standing at `at` (theta), and
// of the more arms after it, turned as the copy is.
Pointf ArmEnd(const Mechanism& m, const WheelPose& at, double theta) {
  Pointf p{at.centre.x + m.armLength * std::cos(at.angle), at.centre.y + m.armLength * std::sin(at.angle)};
  if (m.arms) {
    const Pointf more = ArmsAt(m, theta);
    p = m.roulette ? Pointf{p.x + more.x, p.y + more.y} : more;
  }
  return m.turnSin == 0.0 && m.turnCos == 1.0 ? p : Turned(p, m.turnCos, m.turnSin);
}

// Samples in blocks of kArmBlock, from multiples of it: within a block of
// evenly spaced samples each more arm is turned on by its one step, so
// that a point is the same whichever range asked for it.

// The pens of samples evenly spaced in theta, with the more arms: each
// arm's place worked out at the block's first sample and turned on from
// there, a multiply where a sine and cosine would be.
template <typename KindOfBase>
void EvenPens(const KindOfBase& base, const Mechanism& m, int32_t from, int32_t to, Pointf* out) {
  const std::vector<ArmTerm>& arms = *m.arms;
  const double dt = m.sweep / (double(m.samples) * m.armRounds);
  std::vector<Pointf> steps(arms.size());
  for (size_t k = 0; k < arms.size(); ++k)
    steps[k] = {std::cos(double(arms[k].turns) * dt), std::sin(double(arms[k].turns) * dt)};
  double sx[kArmBlock], sy[kArmBlock];
  for (int32_t block = from / kArmBlock * kArmBlock; block < to; block += kArmBlock) {
    const int32_t end = std::min(to, block + kArmBlock), count = end - block;
    std::fill(sx, sx + count, 0.0);
    std::fill(sy, sy + count, 0.0);
    SumArmsBlock(arms, steps, base.KindOfBase::SampleAngle(block) / m.armRounds, count, sx, sy);
    for (int32_t i = std::max(from, block); i < end; ++i) {
      const WheelPose at = base.KindOfBase::SamplePose(i);
      Pointf p{0, 0};
      if (m.roulette)
        p = {at.centre.x + m.armLength * std::cos(at.angle), at.centre.y + m.armLength * std::sin(at.angle)};
      p = {p.x + sx[i - block], p.y + sy[i - block]};
      out[i] = m.turnSin == 0.0 && m.turnCos == 1.0 ? p : Turned(p, m.turnCos, m.turnSin);
    }
  }
}

// The samples' pens on a base of its own kind, so that its poses are called
// directly.
template <typename KindOfBase>
void PensOn(const KindOfBase& base, const Mechanism& m, int32_t from, int32_t to, Pointf* out) {
  if (m.arms && KindOfBase::kEvenSamples) {
    EvenPens(base, m, from, to, out);
    return;
  }
  if (m.arms) {
    for (int32_t i = from; i < to; ++i)
      out[i] = ArmEnd(m, base.KindOfBase::SamplePose(i), base.KindOfBase::SampleAngle(i));
    return;
  }
  for (int32_t i = from; i < to; ++i) out[i] = ArmEnd(m, base.KindOfBase::SamplePose(i), 0.0);
}

// The wheel rolling on the circle of radius R, its centre at B = r + R from
// the base centre and its arm at k theta, k = B / r.
class CircleBase final : public Base {
 public:
  static constexpr bool kEvenSamples = true;
  CircleBase(double baseRadius, double wheelRadius, int32_t rounds, double sweep, int32_t leastSamples)
      : baseRadius_(baseRadius),
        centreDistance_(wheelRadius + baseRadius),
        turnRate_(centreDistance_ / wheelRadius),
        sweep_(sweep),
        samples_(std::max(std::abs(int32_t(std::trunc(double(rounds) * 2.0 * 180.0))) + 1, leastSamples)) {}

  int32_t Samples() const override { return samples_; }
  double SampleAngle(int32_t i) const override { return (double(i) / double(samples_)) * sweep_; }
  WheelPose SamplePose(int32_t i) const override { return PoseAt(SampleAngle(i)); }
  WheelPose PoseAt(double theta) const override {
    return {{std::cos(theta) * centreDistance_, std::sin(theta) * centreDistance_}, turnRate_ * theta};
  }
  void SamplePens(const Mechanism& m, int32_t from, int32_t to, Pointf* out) const override {
    PensOn(*this, m, from, to, out);
  }
  size_t TracedPoints(double position, double theta, size_t last) const override {
    if (samples_ <= 0) return 0;
    size_t done = std::min(last, size_t(std::floor(position * double(samples_)))) + 1;
    // The floor may land one past a sample whose angle rounds above theta.
    while (done > 1 && SampleAngle(int32_t(done - 1)) > theta) --done;
    return done;
  }
  std::optional<double> ClosedExtent(double arm) const override { return std::abs(centreDistance_) + arm; }
  // Round: no turn moves it.
  std::vector<Pointf> Outline(double, double) const override { return CirclePoints({0, 0}, std::abs(baseRadius_)); }
  int32_t Symmetry() const override { return 0; }

 private:
  double baseRadius_, centreDistance_, turnRate_, sweep_;
  int32_t samples_;
};

// How many even parts each gap between a base's own samples is cut into so
// that the line has at least `leastSamples` (for the fastest of the arms).
int32_t Refinement(int32_t samples, int32_t leastSamples) {
  return samples > 0 && leastSamples > samples ? (leastSamples + samples - 1) / samples : 1;
}

// The wheel on a track at arc length s: its centre on the outward normal at
// R + r from the track's core, the arm at the normal's angle plus the
// wheel's own turn s / r. Theta is the share of the rounds gone.
class TrackBase final : public Base {
 public:
  static constexpr bool kEvenSamples = false;
  TrackBase(std::shared_ptr<const TrackPath> path, double baseRadius, double wheelRadius, int32_t rounds,
            double sweep, int32_t leastSamples)
      : path_(std::move(path)),
        wheelRadius_(wheelRadius),
        centreDistance_(baseRadius + wheelRadius),
        sweep_(sweep),
        samples_(int32_t(rounds * int32_t(path_->RoundSamples().size()))) {
    // Faster arms than the base's own samples follow: each gap between two
    // of them cut into `refine_` even parts of arc length.
    refine_ = Refinement(samples_, leastSamples);
    samples_ *= refine_;
  }

  int32_t Samples() const override { return samples_; }
  double SampleAngle(int32_t i) const override { return kTwoPi * (SampleLength(i) / path_->Perimeter()); }
  WheelPose SamplePose(int32_t i) const override {
    if (refine_ == 1) return Pose(path_->SamplePlace(i), path_->SampleLength(i));
    if (i % refine_ == 0) return Pose(path_->SamplePlace(i / refine_), path_->SampleLength(i / refine_));
    const double s = SampleLength(i);
    return Pose(path_->At(s), s);
  }
  WheelPose PoseAt(double theta) const override {
    const double s = theta / kTwoPi * path_->Perimeter();
    return Pose(path_->At(s), s);
  }
  void SamplePens(const Mechanism& m, int32_t from, int32_t to, Pointf* out) const override {
    PensOn(*this, m, from, to, out);
  }
  size_t TracedPoints(double, double theta, size_t last) const override {
    // The samples are not evenly spaced in theta.
    return std::min(last, size_t(std::max(1, SamplesUpTo(theta))));
  }
  std::optional<double> ClosedExtent(double) const override { return std::nullopt; }
  std::vector<Pointf> Outline(double c, double s) const override {
    std::vector<Pointf> points = path_->Outline(3.0);
    if (s != 0.0 || c != 1.0)
      for (Pointf& p : points) p = Turned(p, c, s);
    return points;
  }
  int32_t Symmetry() const override { return path_->Symmetry(); }
  const TrackPath* Path() const override { return path_.get(); }

 private:
  double SampleLength(int32_t i) const {
    if (refine_ == 1) return path_->SampleLength(i);
    const int32_t k = i / refine_, part = i % refine_;
    const double from = path_->SampleLength(k);
    if (part == 0) return from;
    return from + (path_->SampleLength(int64_t(k) + 1) - from) * (double(part) / double(refine_));
  }
  WheelPose Pose(const TrackPath::Place& at, double s) const {
    return {{at.core.x + centreDistance_ * std::cos(at.normal), at.core.y + centreDistance_ * std::sin(at.normal)},
            at.normal + s / wheelRadius_};
  }
  int32_t SamplesUpTo(double theta) const {
    if (samples_ <= 0 || !(theta >= 0)) return 0;
    // An estimate from the share of the sweep, then moved onto the last
    // sample at or before theta; the samples are nearly even.
    int64_t count = std::min<int64_t>(samples_, int64_t(std::floor(theta / sweep_ * double(samples_)))) + 1;
    while (count > 1 && SampleAngle(int32_t(count - 1)) > theta) --count;
    while (count < samples_ && SampleAngle(int32_t(count)) <= theta) ++count;
    return int32_t(count);
  }

  std::shared_ptr<const TrackPath> path_;
  double wheelRadius_, centreDistance_, sweep_;
  int32_t samples_;
  int32_t refine_ = 1;
};

// No roulette: the arms alone draw the curve about the centre, over one
// round of theta.
class ArmsAloneBase final : public Base {
 public:
  static constexpr bool kEvenSamples = true;
  explicit ArmsAloneBase(int32_t samples) : samples_(std::max(samples, kArmSamplesPerTurn)) {}

  int32_t Samples() const override { return samples_; }
  double SampleAngle(int32_t i) const override { return (double(i) / double(samples_)) * kTwoPi; }
  WheelPose SamplePose(int32_t) const override { return {}; }
  WheelPose PoseAt(double) const override { return {}; }
  void SamplePens(const Mechanism& m, int32_t from, int32_t to, Pointf* out) const override {
    PensOn(*this, m, from, to, out);
  }
  size_t TracedPoints(double position, double theta, size_t last) const override {
    size_t done = std::min(last, size_t(std::floor(position * double(samples_)))) + 1;
    while (done > 1 && SampleAngle(int32_t(done - 1)) > theta) --done;
    return done;
  }
  std::optional<double> ClosedExtent(double) const override { return 0.0; }
  std::vector<Pointf> Outline(double, double) const override { return {}; }
  int32_t Symmetry() const override { return 0; }

 private:
  int32_t samples_;
};

class CircleShape final : public BaseShape {
 public:
  explicit CircleShape(double radius) : radius_(radius) {}
  double WheelRadius(int32_t p, int32_t q) const override { return (double(p) * radius_) / double(q); }
  std::shared_ptr<const Base> At(double scale, double wheelRadius, int32_t rounds,
                                 int32_t leastSamples) const override {
    return std::make_shared<CircleBase>(radius_ * scale, wheelRadius, rounds, double(rounds) * kTwoPi, leastSamples);
  }

 private:
  double radius_;
};

// A track of pieces (TrackPath): its path at scale 1 is built once, for the
// wheel's radius and every copy drawn at that size.
class PiecesShape final : public BaseShape {
 public:
  explicit PiecesShape(const CurveParams& params)
      : shape_(params.track),
        radius_(params.baseRadius),
        straight_(params.trackStraight),
        sides_(params.trackSides),
        unit_(std::make_shared<const TrackPath>(shape_, radius_, straight_, sides_)) {}
  double WheelRadius(int32_t p, int32_t q) const override {
    return unit_->Perimeter() * double(p) / (kTwoPi * double(q));
  }
  std::shared_ptr<const Base> At(double scale, double wheelRadius, int32_t rounds,
                                 int32_t leastSamples) const override {
    // Scaled by 1 a length is itself, so the path at scale 1 serves.
    std::shared_ptr<const TrackPath> path =
        scale == 1.0 ? unit_ : std::make_shared<const TrackPath>(shape_, radius_ * scale, straight_ * scale, sides_);
    return std::make_shared<TrackBase>(std::move(path), radius_ * scale, wheelRadius, rounds,
                                       double(rounds) * kTwoPi, leastSamples);
  }

 private:
  int32_t shape_;
  double radius_, straight_;
  int32_t sides_;
  std::shared_ptr<const TrackPath> unit_;
};

// The wheel on a closed path (PathTrack): its centre at r along the
// contact path's normal from the contact point, its arm at the normal's
// angle plus the wheel's own turn s / r. Theta is the share of the rounds
// gone, measured in the path's u.
class PathBase final : public Base {
 public:
  // Its samples are not even in theta (the path's pieces set them).
  static constexpr bool kEvenSamples = false;
  PathBase(std::shared_ptr<const PathTrack> path, std::shared_ptr<const std::vector<Pointf>> outline, double scale,
           PathRounding rounding, int32_t rounds, double sweep, int32_t leastSamples)
      : path_(std::move(path)),
        outline_(std::move(outline)),
        scale_(scale),
        rounding_(rounding),
        wheelRadius_(path_->WheelRadius()),
        sweep_(sweep),
        samples_(int32_t(rounds * int32_t(path_->RoundSamples().size()))) {
    // Faster arms than the base's own samples follow: each gap between two
    // of them cut into `refine_` even parts of u.
    refine_ = Refinement(samples_, leastSamples);
    samples_ *= refine_;
  }

  int32_t Samples() const override { return samples_; }
  double SampleAngle(int32_t i) const override { return kTwoPi * (SampleU(i) / path_->Span()); }
  WheelPose SamplePose(int32_t i) const override {
    if (refine_ == 1) return Pose(path_->SamplePlace(i));
    if (i % refine_ == 0) return Pose(path_->SamplePlace(i / refine_));
    return Pose(path_->At(SampleU(i)));
  }
  WheelPose PoseAt(double theta) const override { return Pose(path_->At(theta / kTwoPi * path_->Span())); }
  void SamplePens(const Mechanism& m, int32_t from, int32_t to, Pointf* out) const override {
    PensOn(*this, m, from, to, out);
  }
  size_t TracedPoints(double, double theta, size_t last) const override {
    if (samples_ <= 0 || !(theta >= 0)) return std::min(last, size_t(1));
    int64_t count = std::min<int64_t>(samples_, int64_t(std::floor(theta / sweep_ * double(samples_)))) + 1;
    while (count > 1 && SampleAngle(int32_t(count - 1)) > theta) --count;
    while (count < samples_ && SampleAngle(int32_t(count)) <= theta) ++count;
    return std::min(last, size_t(std::max<int64_t>(1, count)));
  }
  std::optional<double> ClosedExtent(double) const override { return std::nullopt; }
  // The outline as given, which the contact path rounds.
  std::vector<Pointf> Outline(double c, double s) const override {
    std::vector<Pointf> points;
    points.reserve(outline_->size() + 1);
    for (const Pointf& p : *outline_) {
      const Pointf q{p.x * scale_, p.y * scale_};
      points.push_back(s != 0.0 || c != 1.0 ? Turned(q, c, s) : q);
    }
    if (!points.empty()) points.push_back(points.front());
    return points;
  }
  // Whatever turn an outline of the user's may map onto itself is not
  // looked for: none.
  int32_t Symmetry() const override { return 1; }
  const PathTrack* Contact() const override { return path_.get(); }
  const PathRounding* Rounding() const override { return &rounding_; }

 private:
  WheelPose Pose(const PathTrack::Place& at) const {
    return {{at.contact.x + wheelRadius_ * std::cos(at.normal), at.contact.y + wheelRadius_ * std::sin(at.normal)},
            at.normal + at.s / wheelRadius_};
  }

  double SampleU(int32_t i) const {
    if (refine_ == 1) return path_->SampleU(i);
    const int32_t j = i / refine_, k = i % refine_;
    const double from = path_->SampleU(j);
    return k == 0 ? from : from + (path_->SampleU(j + 1) - from) * double(k) / double(refine_);
  }

  std::shared_ptr<const PathTrack> path_;
  std::shared_ptr<const std::vector<Pointf>> outline_;
  double scale_;
  PathRounding rounding_;
  double wheelRadius_, sweep_;
  int32_t samples_;
  int32_t refine_ = 1;
};

// One contour of a path as a base: placed at scale 1, and the contact path
// of the layer's wheel on it, worked out once. The wheel's radius comes
// from the contact path's length, and the rounding from the wheel's
// radius: the two are settled together, the radius taken from the length
// of the path it rounded until neither changes.
class PathShape final : public BaseShape {
 public:
  PathShape(std::vector<Pointf> placed, const CurveParams& params)
      : outline_(std::make_shared<const std::vector<Pointf>>(std::move(placed))) {
    const bool inside = IsInner(params.family);
    const double perRound = double(params.valueP) / (kTwoPi * double(params.valueQ));
    // The arcs of the rounding within a hundredth of a unit, or a
    // millionth of the base where that is coarser.
    const double tolerance = std::max(0.01, 1e-6 * std::abs(params.baseRadius));
    const std::vector<Pointf> outer = ContactPath(*outline_, 0.0, tolerance);
    rounding_.outlineArea = std::abs(OutlineArea(outer));
    rounding_.outlineLength = OutlineLength(outer);
    const double sign = inside ? -1.0 : 1.0;
    // The length the wheel rolls round a contact path, and so its radius.
    auto rolledWheel = [&](const std::vector<Pointf>& path, double around) {
      return PathTrack(path, sign * around).Length() * perRound;
    };
    double wheel = rounding_.outlineLength * perRound;
    std::vector<Pointf> contact = outer;
    // Settled to a millionth: the rounding it changes by then lies far
    // within the arcs' tolerance.
    for (int i = 0; i < 12 && wheel > 0; ++i) {
      std::vector<Pointf> rounded = ContactPath(*outline_, sign * wheel, tolerance);
      if (rounded.size() < 3) break;
      contact = std::move(rounded);
      const double next = rolledWheel(contact, wheel);
      const bool settled = std::abs(next - wheel) <= 1e-6 * wheel;
      wheel = next;
      if (settled) break;
    }
    if (inside && ContactPath(*outline_, -wheel, tolerance).size() < 3) {
      // No room inside for the wheel anywhere: the largest wheel that fits
      // rolls, found by halving.
      rounding_.wheelTooLarge = true;
      rounding_.wheelAsked = wheel;
      double fits = 0, fitsNot = wheel;
      for (int i = 0; i < 40; ++i) {
        const double mid = (fits + fitsNot) / 2;
        (ContactPath(*outline_, -mid, tolerance).size() >= 3 ? fits : fitsNot) = mid;
      }
      wheel = fits * (1 - 1e-6);
      contact = ContactPath(*outline_, -wheel, tolerance);
    }
    if (contact.size() < 3) contact = outer;
    // On the contact path settled, the radius from the length rolled with
    // it, to the last bits, so that the line closes.
    if (!rounding_.wheelTooLarge)
      for (int i = 0; i < 20; ++i) {
        const double next = rolledWheel(contact, wheel);
        const bool settled = next == wheel;
        wheel = next;
        if (settled) break;
      }
    rounding_.wheel = wheel;
    rounding_.contactArea = std::abs(OutlineArea(contact));
    rounding_.contactLength = OutlineLength(contact);
    rounding_.changedBy = tolerance * rounding_.outlineLength;
    wheelRadius_ = sign * wheel;
    contact_ = std::make_shared<const std::vector<Pointf>>(std::move(contact));
    unit_ = std::make_shared<const PathTrack>(*contact_, wheelRadius_);
  }
  double WheelRadius(int32_t, int32_t) const override { return wheelRadius_; }
  const PathRounding& Rounding() const { return rounding_; }
  // A contour that encloses no area has nothing to roll round.
  bool Valid() const { return unit_ && unit_->Span() > 0 && std::isfinite(wheelRadius_) && wheelRadius_ != 0; }
  std::shared_ptr<const Base> At(double scale, double wheelRadius, int32_t rounds,
                                 int32_t leastSamples) const override {
    std::shared_ptr<const PathTrack> path = unit_;
    PathRounding rounding = rounding_;
    if (scale != 1.0) {
      std::vector<Pointf> scaled = *contact_;
      for (Pointf& p : scaled) p = {p.x * scale, p.y * scale};
      path = std::make_shared<const PathTrack>(std::move(scaled), wheelRadius);
      const double area = scale * scale;
      rounding = {rounding_.wheel * std::abs(scale), rounding_.outlineArea * area, rounding_.contactArea * area,
                  rounding_.outlineLength * std::abs(scale), rounding_.contactLength * std::abs(scale),
                  rounding_.wheelTooLarge, rounding_.wheelAsked * std::abs(scale), rounding_.changedBy * area};
    }
    return std::make_shared<PathBase>(std::move(path), outline_, scale, rounding, rounds, double(rounds) * kTwoPi,
                                      leastSamples);
  }

 private:
  std::shared_ptr<const std::vector<Pointf>> outline_;
  std::shared_ptr<const std::vector<Pointf>> contact_;
  std::shared_ptr<const PathTrack> unit_;
  PathRounding rounding_;
  double wheelRadius_ = 0;
};

}  // namespace

int32_t PathTeethToFit(const CurveParams& params) {
  if (params.track != TrackClosedPath || !IsInner(params.family) || !IsTrackCurve(params) || params.valueP < 1 ||
      params.valueQ < 1)
    return 0;
  const double tolerance = std::max(0.01, 1e-6 * std::abs(params.baseRadius));
  int32_t teeth = 0;
  for (std::vector<Pointf>& placed : PlacedContours(params.trackOutline, params.baseRadius)) {
    // The wheel rolled is no larger than the outline's own length asks
    // (the rounding only shortens it): where that fits, so does Q.
    const double asked = OutlineLength(ContactPath(placed, 0.0, tolerance)) * double(params.valueP) /
                         (kTwoPi * double(params.valueQ));
    if (!(asked > 0) || ContactPath(placed, -asked, tolerance).size() >= 3) continue;
    CurveParams more = params;
    for (int i = 0; i < 64; ++i) {
      const PathShape shape(placed, more);
      const PathRounding& rounding = shape.Rounding();
      if (!rounding.wheelTooLarge) break;
      // The wheel shrinks as the teeth grow: as many more as it is too large, and one at least.
      const double grow = double(more.valueQ) * rounding.wheelAsked / std::max(rounding.wheel, 1e-300);
      if (!(grow < double(std::numeric_limits<int32_t>::max()))) {
        more.valueQ = std::numeric_limits<int32_t>::max();
        break;
      }
      more.valueQ = std::max(more.valueQ + 1, int32_t(std::ceil(grow)));
    }
    teeth = std::max(teeth, more.valueQ);
  }
  return teeth;
}

void NarrowValueQ(const CurveParams& p, double& low, double& high) {
  if (const int32_t teeth = PathTeethToFit(p); teeth > 0) {
    low = std::max(low, double(teeth));
    high = std::max(high, low);
  }
}

std::vector<std::shared_ptr<const BaseShape>> MakeBaseShapes(const CurveParams& params) {
  std::vector<std::shared_ptr<const BaseShape>> shapes;
  if (params.track == TrackClosedPath && IsTrackCurve(params)) {
    for (std::vector<Pointf>& placed : PlacedContours(params.trackOutline, params.baseRadius)) {
      auto shape = std::make_shared<PathShape>(std::move(placed), params);
      if (shape->Valid()) shapes.push_back(std::move(shape));
    }
  } else if (IsTrackCurve(params)) {
    shapes.push_back(std::make_shared<PiecesShape>(params));
  }
  // A path with no area left is the circle.
  if (shapes.empty()) shapes.push_back(std::make_shared<CircleShape>(params.baseRadius));
  return shapes;
}

std::vector<Pointf> CirclePoints(Pointf centre, double radius) {
  const int segments = std::clamp(int(std::ceil(2 * std::numbers::pi * std::abs(radius) / 3.0)), 24, 2048);
  std::vector<Pointf> points(size_t(segments) + 1);
  for (int i = 0; i < segments; ++i) {
    const double a = 2 * std::numbers::pi * double(i) / double(segments);
    points[size_t(i)] = {centre.x + radius * std::cos(a), centre.y + radius * std::sin(a)};
  }
  points.back() = points.front();
  return points;
}

double Mechanism::SampleAngle(int32_t i) const { return base ? base->SampleAngle(i) : 0.0; }

Pointf Mechanism::Centre(double theta) const {
  if (!base) return {0, 0};
  const Pointf c = base->PoseAt(theta).centre;
  return turnSin == 0.0 && turnCos == 1.0 ? c : Turned(c, turnCos, turnSin);
}

void SumArmsBlock(const std::vector<ArmTerm>& arms, const std::vector<Pointf>& steps, double t, int32_t count,
                  double* sx, double* sy) {
  // Four arms at a time: their turns are four chains of multiplies that do
  // not wait on one another, each sum still taken in the arms' order.
  size_t k = 0;
  for (; k + 4 <= arms.size(); k += 4) {
    double zx[4], zy[4], wx[4], wy[4];
    for (size_t a = 0; a < 4; ++a) {
      const ArmTerm& arm = arms[k + a];
      const double angle = double(arm.turns) * t + arm.angle;
      zx[a] = arm.length * std::cos(angle);
      zy[a] = arm.length * std::sin(angle);
      wx[a] = steps[k + a].x;
      wy[a] = steps[k + a].y;
    }
    for (int32_t j = 0; j < count; ++j) {
      sx[j] = sx[j] + zx[0] + zx[1] + zx[2] + zx[3];
      sy[j] = sy[j] + zy[0] + zy[1] + zy[2] + zy[3];
      for (size_t a = 0; a < 4; ++a) {
        const double nx = zx[a] * wx[a] - zy[a] * wy[a];
        zy[a] = zx[a] * wy[a] + zy[a] * wx[a];
        zx[a] = nx;
      }
    }
  }
  for (; k < arms.size(); ++k) {
    const double a = double(arms[k].turns) * t + arms[k].angle;
    double zx = arms[k].length * std::cos(a), zy = arms[k].length * std::sin(a);
    const double wx = steps[k].x, wy = steps[k].y;
    for (int32_t j = 0; j < count; ++j) {
      sx[j] += zx;
      sy[j] += zy;
      const double nx = zx * wx - zy * wy;
      zy = zx * wy + zy * wx;
      zx = nx;
    }
  }
}

Pointf Mechanism::Pen(double theta) const { return base ? ArmEnd(*this, base->PoseAt(theta), theta) : Pointf{0, 0}; }

Pointf Mechanism::SamplePen(int32_t i) const {
  if (!arms) return ArmEnd(*this, base->SamplePose(i), 0.0);
  // As the line's own samples are worked out (the base writes sample i at
  // out[i]).
  std::vector<Pointf> out(size_t(i) + 1);
  base->SamplePens(*this, i, i + 1, out.data());
  return out[size_t(i)];
}

double Mechanism::FarthestSample(int32_t count) const {
  double extent = 0;
  if (!arms) {
    for (int32_t i = 0; i < count; ++i) {
      const Pointf p = SamplePen(i);
      extent = std::max(extent, std::hypot(p.x, p.y));
    }
    return extent;
  }
  std::vector<Pointf> points(size_t(std::max(count, 0)));
  SamplePensOnPool(count, points.data());
  for (const Pointf& p : points) extent = std::max(extent, std::hypot(p.x, p.y));
  return extent;
}

std::vector<Pointf> Mechanism::Joints(double theta) const {
  std::vector<Pointf> joints;
  if (!base) return joints;
  Pointf p{0, 0};
  if (roulette) {
    const WheelPose at = base->PoseAt(theta);
    joints.push_back(at.centre);
    p = {at.centre.x + armLength * std::cos(at.angle), at.centre.y + armLength * std::sin(at.angle)};
  }
  joints.push_back(p);
  if (arms) {
    const double t = theta / armRounds;
    for (const ArmTerm& arm : *arms) {
      const double a = double(arm.turns) * t + arm.angle;
      p = {p.x + arm.length * std::cos(a), p.y + arm.length * std::sin(a)};
      joints.push_back(p);
    }
  }
  if (turnSin != 0.0 || turnCos != 1.0)
    for (Pointf& j : joints) j = Turned(j, turnCos, turnSin);
  return joints;
}

void Mechanism::SamplePens(int32_t from, int32_t to, Pointf* out) const {
  if (from < to) base->SamplePens(*this, from, to, out);
}

void Mechanism::SamplePensOnPool(int32_t count, Pointf* out) const {
  // Each point depends on its index alone (the arms' blocks start at
  // multiples of kArmBlock whatever the range), so the ranges may be any.
  // A plain dense line in two halves, as it has been; more arms cost more
  // a point, so they are split over more of the threads, in whole blocks.
  constexpr int64_t kSplitPoints = 65536;
  ThreadPool& pool = ThreadPool::Process();
  const int64_t work = int64_t(count) * int64_t(1 + (arms ? arms->size() : 0));
  int32_t ranges = 1;
  if (count >= kSplitPoints && pool.Threads() > 1) {
    ranges = arms ? int32_t(std::clamp<int64_t>(work / (4 * kSplitPoints), 2, pool.Threads())) : 2;
  }
  if (ranges == 1) {
    SamplePens(0, count, out);
    return;
  }
  const int32_t blocks = (count + kArmBlock - 1) / kArmBlock;
  auto edge = [&](int range) {
    if (range == ranges) return count;
    return arms ? int32_t(int64_t(blocks) * range / ranges) * kArmBlock : count / 2 * range;
  };
  pool.Run(ranges, [&](int range) { SamplePens(edge(range), edge(range + 1), out); });
}

size_t Mechanism::TracedPoints(double position, size_t last) const {
  return base ? base->TracedPoints(position, position * sweep, last) : 0;
}

std::optional<double> Mechanism::ClosedExtent() const {
  if (!base) return 0.0;
  const std::optional<double> closed = base->ClosedExtent(armLength);
  if (!arms || !closed) return closed;
  // The sum of the lengths is reached only where every arm points the same
  // way at once: at the start, where all start along one direction.
  std::optional<double> way;
  bool together = true;
  double reach = *closed;
  auto along = [&](double length, double angle) {
    if (length == 0) return;
    if (way && std::abs(std::remainder(angle - *way, kTwoPi)) > 1e-12) together = false;
    way = angle;
  };
  if (roulette) {
    along(std::abs(baseRadius + rollingRadius), baseRadius + rollingRadius < 0 ? kTwoPi / 2 : 0.0);
    along(armLength, 0.0);
  }
  for (const ArmTerm& arm : *arms) {
    along(arm.length, arm.angle);
    reach += arm.length;
  }
  return together ? std::optional<double>(reach) : std::nullopt;
}

double Mechanism::Extent() const {
  if (const std::optional<double> closed = ClosedExtent()) return *closed;
  // The farthest sample of one tracing: the others go over it again.
  return FarthestSample(samples / tracings);
}

double Mechanism::TracedExtent() const {
  if (const std::optional<double> closed = ClosedExtent()) return *closed;
  return FarthestSample(samples);
}

std::vector<Pointf> Mechanism::Outline() const {
  return base ? base->Outline(turnCos, turnSin) : CirclePoints({0, 0}, std::abs(baseRadius));
}

LayerMechanisms::LayerMechanisms(const CurveParams& params) : params_(params) {
  const int32_t p = IsInner(params.family) ? -params.valueP : params.valueP;
  for (std::shared_ptr<const BaseShape>& shape : MakeBaseShapes(params)) {
    OneBase& base = bases_.emplace_back();
    base.wheelRadius = shape->WheelRadius(p, params.valueQ);
    base.shape = std::move(shape);
  }
  if (params_.arms.empty()) params_.armsAlone = false;
  // The arms alone draw one curve, whatever contours the track has.
  if (params_.armsAlone) bases_.resize(1);
  if (!params.arms.empty()) {
    const int64_t fastest = FastestArm(params.arms);
    leastSamples_ = int32_t(std::min<int64_t>(fastest * kArmSamplesPerTurn, int64_t(kMaxArmTurns) * kArmSamplesPerTurn));
  }
}

std::shared_ptr<const std::vector<ArmTerm>> LayerMechanisms::ArmsAt(double scale) const {
  auto terms = std::make_shared<std::vector<ArmTerm>>();
  terms->reserve(params_.arms.size());
  for (const Arm& arm : params_.arms)
    terms->push_back({arm.length * scale, arm.turns, arm.angle * (kTwoPi / 360.0)});
  return terms;
}

std::shared_ptr<const Base> LayerMechanisms::BaseAt(double scale, size_t contour) {
  OneBase& b = bases_[contour];
  if (params_.armsAlone) {
    if (!b.unit) b.unit = std::make_shared<ArmsAloneBase>(leastSamples_);
    return b.unit;
  }
  if (scale == 1.0) {
    if (!b.unit) b.unit = b.shape->At(1.0, b.wheelRadius * 1.0, params_.valueP, leastSamples_);
    return b.unit;
  }
  if (!b.last || b.lastScale != scale) {
    b.last = b.shape->At(scale, b.wheelRadius * scale, params_.valueP, leastSamples_);
    b.lastScale = scale;
  }
  return b.last;
}

Mechanism LayerMechanisms::Make(double drawRadius, double scale, double turnDegrees, size_t contour) {
  const double wheelRadius = bases_[contour].wheelRadius;
  Mechanism m;
  m.baseRadius = params_.baseRadius * scale;
  m.rollingRadius = wheelRadius * scale;
  m.armLength = (IsTrochoid(params_.family) ? drawRadius : std::abs(wheelRadius)) * scale;
  m.sweep = double(params_.valueP) * kTwoPi;
  m.base = BaseAt(scale, contour);
  m.samples = m.base->Samples();
  m.tracings = std::gcd(params_.valueP, params_.valueQ);
  if (!params_.arms.empty()) AddArms(m, scale);
  if (turnDegrees != 0.0) {
    const double a = turnDegrees * (kTwoPi / 360.0);
    m.turnCos = std::cos(a);
    m.turnSin = std::sin(a);
  }
  return m;
}

void LayerMechanisms::AddArms(Mechanism& m, double scale) const {
  m.arms = ArmsAt(scale);
  std::vector<ArmTerm> terms = *m.arms;
  if (params_.armsAlone) {
    m.roulette = false;
    m.baseRadius = m.rollingRadius = m.armLength = 0;
    m.sweep = kTwoPi;
    m.armRounds = 1;
  } else {
    m.armRounds = double(params_.valueP);
    const int64_t p = params_.valueP, pen = IsInner(params_.family) ? p - params_.valueQ : p + params_.valueQ;
    // On a track the roulette's own terms are not two circles, but its line
    // closes after P / gcd(P, Q) rounds all the same.
    const bool track = m.base->Path() != nullptr || m.base->Contact() != nullptr;
    terms.push_back({track ? 1.0 : std::abs(m.baseRadius + m.rollingRadius), p, 0});
    terms.push_back({track ? 1.0 : m.armLength, pen, 0});
  }
  m.tracings = ArmsTracings(terms);
}

Mechanism LayerMechanisms::Curve(int32_t curve, std::optional<double> scale) {
  const int32_t copy = CopyOf(curve);
  const size_t contour = ContourOf(curve);
  if (copy == 0) return Make(params_.drawRadius, scale.value_or(1.0), 0.0, contour);
  return Make(CopyParams(params_, copy).drawRadius, scale.value_or(1.0) * CopyScale(params_, copy),
              CopyTurn(params_, copy), contour);
}

double LayerMechanisms::CurveExtent() { return Make(params_.drawRadius, 1.0, 0.0).Extent(); }

double LayerMechanisms::LayerExtent() {
  double extent = 0;
  for (size_t c = 0; c < bases_.size(); ++c) {
    const double own = Make(params_.drawRadius, 1.0, 0.0, c).Extent();
    extent = std::max(extent, own);
    // Copies of the same Draw Radius share their extent at scale 1.
    double drawRadius = params_.drawRadius, copyExtent = own;
    for (int32_t k = 1; k < params_.copies; ++k) {
      const double copyDraw = CopyParams(params_, k).drawRadius;
      if (copyDraw != drawRadius) {
        drawRadius = copyDraw;
        copyExtent = Make(copyDraw, 1.0, 0.0, c).Extent();
      }
      extent = std::max(extent, copyExtent * CopyScale(params_, k));
    }
  }
  return extent;
}

int64_t LayerMechanisms::CurvePoints() { return int64_t(BaseAt(1.0, 0)->Samples()) + 1; }

int64_t LayerMechanisms::LayerPoints() {
  int64_t points = 0;
  for (size_t c = 0; c < bases_.size(); ++c) points += int64_t(BaseAt(1.0, c)->Samples()) + 1;
  return int64_t(std::max(1, params_.copies)) * points;
}
