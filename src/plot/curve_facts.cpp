#include "plot/curve_facts.h"

#include <nlohmann/json.hpp>
#include <polyclipping/clipper.hpp>

#include <algorithm>
#include <charconv>
#include <complex>
#include <cmath>
#include <numbers>
#include <numeric>
#include <optional>

#include "base/thread_pool.h"
#include "plot/plot_model.h"
#include "plot/render_plot.h"
#include "plot/rosette.h"

namespace {

constexpr double kPi = std::numbers::pi;
// Typed radii are decimals: a Draw Radius "equal" to a derived one is equal
// to this relative tolerance.
constexpr double kSameRadius = 1e-9;

bool Same(double a, double b) {
  return std::abs(a - b) <= kSameRadius * std::max({std::abs(a), std::abs(b), 1e-300});
}

std::string Plural(int32_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

const char* FeatureWord(FeatureKind kind, int32_t n) {
  switch (kind) {
    case FeatureKind::Cusps: return n == 1 ? "cusp" : "cusps";
    case FeatureKind::Loops: return n == 1 ? "loop" : "loops";
    case FeatureKind::Lobes: return n == 1 ? "lobe" : "lobes";
    case FeatureKind::Petals: return n == 1 ? "petal" : "petals";
    case FeatureKind::None: break;
  }
  return "";
}

// The name of a cycloid of the reduced ratio (cusp on the rolling circle),
// or empty. A hypocycloid is the same line as the hypocycloid of R - r and,
// when its rolling circle is the larger, as the epicycloid of r - R.
std::string CycloidName(bool inner, int32_t p, int32_t q) {
  auto epi = [](int32_t rp, int32_t rq) -> std::string {
    if (rp != 1) return {};
    if (rq == 1) return "cardioid";
    if (rq == 2) return "nephroid";
    if (rq == 5) return "ranunculoid";
    return {};
  };
  if (!inner) return epi(p, q);
  if (p < q) {
    if (q == 2) return "straight line";
    if (q == 3) return "deltoid";
    if (q == 4) return "astroid";
    return {};
  }
  return epi(p - q, q);
}

}  // namespace

const char* FeatureKindName(FeatureKind kind) {
  switch (kind) {
    case FeatureKind::Cusps: return "cusps";
    case FeatureKind::Loops: return "loops";
    case FeatureKind::Lobes: return "lobes";
    case FeatureKind::Petals: return "petals";
    case FeatureKind::None: break;
  }
  return "none";
}

double CurveScale(const CurveParams& params, double drawnExtent) {
  if (!params.zoomToFit) return 1.0;
  const double extent = CurveExtent(params);
  return extent > 0 && std::isfinite(drawnExtent) ? drawnExtent / extent : 1.0;
}

double IntegrateGaussKronrod(const std::function<double(double)>& f, double a, double b,
                             double relTol) {
  // Kronrod 15-point nodes and weights with the embedded 7-point Gauss rule.
  static constexpr double xk[8] = {0.991455371120812639206854697526329, 0.949107912342758524526189684047851,
                                   0.864864423359769072789712788640926, 0.741531185599394439863864773280788,
                                   0.586087235467691130294144845693013, 0.405845151377397166906606412076961,
                                   0.207784955007898467600689403773245, 0.0};
  static constexpr double wk[8] = {0.022935322010529224963732008058970, 0.063092092629978553290700663189204,
                                   0.104790010322250183839876322541518, 0.140653259715525918745189590510238,
                                   0.169004726639267902826583426598550, 0.190350578064785409913256402421014,
                                   0.204432940075298892414161999234649, 0.209482141084727828012999174891714};
  static constexpr double wg[4] = {0.129484966168869693270611432679082, 0.279705391489276667901467771423780,
                                   0.381830050505118944950369775488975, 0.417959183673469387755102040816327};
  struct Piece {
    double a, b, k, err;
  };
  auto rule = [&](double lo, double hi) {
    const double c = 0.5 * (lo + hi), h = 0.5 * (hi - lo);
    const double fc = f(c);
    double k = fc * wk[7], g = fc * wg[3];
    for (int i = 0; i < 7; ++i) {
      const double s = f(c - h * xk[i]) + f(c + h * xk[i]);
      k += wk[i] * s;
      if (i % 2 == 1) g += wg[i / 2] * s;
    }
    return Piece{lo, hi, k * h, std::abs((k - g) * h)};
  };
  std::vector<Piece> pieces{rule(a, b)};
  // Bisect the worst piece until the summed error estimate is small enough;
  // the cap keeps a pathological integrand from running away.
  for (int step = 0; step < 2000; ++step) {
    double total = 0, err = 0;
    for (const Piece& p : pieces) {
      total += p.k;
      err += p.err;
    }
    if (err <= relTol * std::abs(total) || err < 1e-300) break;
    auto worst = std::max_element(pieces.begin(), pieces.end(),
                                  [](const Piece& x, const Piece& y) { return x.err < y.err; });
    const Piece w = *worst;
    const double mid = 0.5 * (w.a + w.b);
    *worst = rule(w.a, mid);
    pieces.push_back(rule(mid, w.b));
  }
  double total = 0;
  for (const Piece& p : pieces) total += p.k;
  return total;
}

namespace {

// The reduced ratio, the tracings and the turns before the line closes.
CurveFacts RatioFacts(const CurveParams& params) {
  CurveFacts f;
  const int32_t gcd = std::gcd(params.valueP, params.valueQ);
  f.ratioP = params.valueP / gcd;
  f.ratioQ = params.valueQ / gcd;
  f.tracings = gcd;
  f.turns = f.ratioP;
  return f;
}

// Turning by 2 pi j / m, m the track's own symmetry, shifts the arc length
// by j / m rounds (plus whole ones, i): the same line where the wheel has
// then turned whole times, (j + i m) q = 0 modulo m p. The turns that do
// form a group; its size is the fold.
int32_t TrackSymmetry(int32_t m, int32_t p, int32_t q) {
  int32_t fold = 0;
  for (int32_t j = 0; j < m; ++j)
    for (int32_t i = 0; i < p; ++i)
      if ((int64_t(j) + int64_t(i) * m) * q % (int64_t(m) * p) == 0) {
        ++fold;
        break;
      }
  return fold;
}

// The same with more arms turning n times in the whole drawing of P rounds:
// the shift of (j + i m) / m rounds must turn each of them by j / m of a
// turn too, n (j + i m) = j P modulo m P.
int32_t TrackSymmetryWithArms(int32_t m, int32_t bigP, int32_t bigQ, const std::vector<Arm>& arms) {
  int32_t fold = 0;
  const int64_t mp = int64_t(m) * bigP;
  for (int32_t j = 0; j < m; ++j)
    for (int32_t i = 0; i < bigP; ++i) {
      const int64_t shift = int64_t(j) + int64_t(i) * m;
      if (shift * bigQ % mp != 0) continue;
      const bool armsToo = std::all_of(arms.begin(), arms.end(), [&](const Arm& arm) {
        return arm.length == 0 || ((int64_t(arm.turns) * shift - int64_t(j) * bigP) % mp + mp) % mp == 0;
      });
      if (armsToo) {
        ++fold;
        break;
      }
    }
  return fold;
}

bool HasArms(const CurveParams& params) {
  return params.armsAlone || std::any_of(params.arms.begin(), params.arms.end(),
                                         [](const Arm& arm) { return arm.length != 0; });
}

// The length and signed area of one tracing, from the line sampled at
// least four times as finely as it is drawn.
void LineMeasures(const Mechanism& m, CurveFacts& f) {
  const double once = m.sweep / double(std::max(1, f.tracings));
  const int32_t n = std::clamp(m.samples * 4 / std::max(1, f.tracings), 200000, 4000000);
  std::vector<Pointf> points(size_t(n) + 1);
  // The wheel's pen, unturned (a turn changes neither measure), and the
  // arms' sum added to it, turned on from sample to sample as the drawn
  // line's is.
  Mechanism wheel = m;
  wheel.arms = nullptr;
  wheel.turnCos = 1.0;
  wheel.turnSin = 0.0;
  const std::vector<ArmTerm> none;
  const std::vector<ArmTerm>& arms = m.arms ? *m.arms : none;
  const double dt = once / (double(n) * m.armRounds);
  std::vector<Pointf> steps(arms.size());
  for (size_t k = 0; k < arms.size(); ++k)
    steps[k] = {std::cos(double(arms[k].turns) * dt), std::sin(double(arms[k].turns) * dt)};
  // In whole blocks on the pool's threads: each point is its index's alone.
  const int32_t blocks = (n + kArmBlock - 1) / kArmBlock;
  ThreadPool& pool = ThreadPool::Process();
  const int32_t ranges = std::min(pool.Threads(), blocks);
  auto range = [&](int i) {
    double sx[kArmBlock], sy[kArmBlock];
    for (int32_t b = int32_t(int64_t(blocks) * i / ranges); b < int32_t(int64_t(blocks) * (i + 1) / ranges); ++b) {
      const int32_t block = b * kArmBlock, count = std::min(kArmBlock, n - block);
      std::fill(sx, sx + count, 0.0);
      std::fill(sy, sy + count, 0.0);
      SumArmsBlock(arms, steps, once * (double(block) / double(n)) / m.armRounds, count, sx, sy);
      for (int32_t j = 0; j < count; ++j) {
        const Pointf p = wheel.Pen(once * (double(block + j) / double(n)));
        points[size_t(block + j)] = {p.x + sx[j], p.y + sy[j]};
      }
    }
  };
  if (ranges > 1) pool.Run(ranges, range);
  else range(0);
  points[size_t(n)] = points[0];
  f.length = PolylineLength(points);
  points.pop_back();
  f.signedArea = ShoelaceArea(points);
  f.lengthClosedForm = false;
  f.lengthFromPoints = true;
}


// On a track the pen is c + (R + r) n + d a, with the normal n at angle
// theta_n and the arm a at theta_n + s / r. Its derivative along the arc
// length is w (n' + (d / r) a'), the primes a quarter turn on, with
// w = (R + r) / R on the round parts and 1 on the straights: the length
// and the area are integrated piece by piece from it.
CurveFacts FactsOfTrackCurve(const CurveParams& params, double scale, const Mechanism& mechanism) {
  CurveFacts f = RatioFacts(params);
  const int32_t p = f.ratioP, q = f.ratioQ;
  // The track as the curve is drawn at this scale, from its mechanism.
  const TrackPath& track = *mechanism.Path();
  f.symmetry = TrackSymmetry(track.Symmetry(), p, q);

  const bool trochoid = IsTrochoid(params.family);
  const double bigR = track.Radius();
  const double r = mechanism.rollingRadius;
  const double rho = std::abs(r);
  const double d = trochoid ? params.drawRadius * scale : rho;
  const bool cusp = !trochoid || Same(d, rho);
  const double b = bigR + r;
  if (d == 0) {
    f.featureKind = FeatureKind::None;
    f.name = FamilyName(params.family);
  } else {
    f.features = q;
    f.featureKind = cusp ? FeatureKind::Cusps : d > rho ? FeatureKind::Loops : FeatureKind::Lobes;
    f.name = std::string(FamilyName(params.family)) + " with " +
             Plural(q, FeatureWord(f.featureKind, 1), FeatureWord(f.featureKind, 2));
  }

  const double ratio = d / r;
  auto speed = [&](const TrackPath::Place& at, double s) {
    const double w = at.straight ? 1.0 : std::abs(b / bigR);
    return w * std::sqrt(std::max(0.0, 1 + ratio * ratio + 2 * ratio * std::cos(s / r)));
  };
  // Half of x y' - y x'.
  auto sweep = [&](const TrackPath::Place& at, double s) {
    const double w = at.straight ? 1.0 : b / bigR;
    const double alpha = at.normal + s / r;
    const double x = at.core.x + b * std::cos(at.normal) + d * std::cos(alpha);
    const double y = at.core.y + b * std::sin(at.normal) + d * std::sin(alpha);
    const double dx = w * (-std::sin(at.normal) - ratio * std::sin(alpha));
    const double dy = w * (std::cos(at.normal) + ratio * std::cos(alpha));
    return 0.5 * (x * dy - y * dx);
  };
  double reach = 0;
  for (const TrackPath::Piece& piece : track.Pieces()) reach = std::max(reach, std::hypot(piece.corner.x, piece.corner.y));
  const double sweepBound = 0.5 * (reach + std::abs(b) + d) * std::max(1.0, std::abs(b / bigR)) * (1 + std::abs(ratio));
  f.lengthClosedForm = false;
  for (int32_t round = 0; round < p; ++round) {
    for (const TrackPath::Piece& piece : track.Pieces()) {
      const double from = double(round) * track.Perimeter() + piece.start;
      // The piece's own place, worked out from its middle whatever rounding
      // would say at its ends.
      const double mid = from + 0.5 * piece.length;
      const TrackPath::Place middle = track.At(mid);
      auto placeAt = [&](double s) {
        if (middle.straight) {
          const double t = s - mid;
          return TrackPath::Place{{middle.core.x - t * std::sin(middle.normal), middle.core.y + t * std::cos(middle.normal)},
                                  middle.normal, true};
        }
        return TrackPath::Place{middle.core, middle.normal + (s - mid) / bigR, false};
      };
      f.length += IntegrateGaussKronrod([&](double s) { return speed(placeAt(s), s); }, from, from + piece.length, 1e-12);
      // Lifted above 0 by its bound, so that the tolerance, relative to the
      // result, is met where the piece's area is near nothing too.
      const double lift = sweepBound + 1.0;
      f.signedArea += IntegrateGaussKronrod([&](double s) { return sweep(placeAt(s), s) + lift; }, from,
                                            from + piece.length, 1e-12) -
                      lift * piece.length;
    }
  }
  return f;
}

// On a closed path the pen is c + r n + d a, the arm a at the normal's
// angle plus s / r. Along a side (u = s) its derivative is t + (d / r) a',
// on a pivot (s still, the normal turning at 1 / r of u) r n' + d a', the
// primes a quarter turn on, and on a bridge nothing moves; integrated
// piece by piece over u.
CurveFacts FactsOfPathCurve(const CurveParams& params, double scale, const Mechanism& mechanism) {
  CurveFacts f = RatioFacts(params);
  const int32_t p = f.ratioP, q = f.ratioQ;
  const PathTrack& path = *mechanism.Contact();
  f.symmetry = 1;
  f.onPath = true;
  f.pathContours = int32_t(PlacedContours(params.trackOutline, params.baseRadius).size());
  if (const PathRounding* rounded = mechanism.base->Rounding()) {
    f.outlineArea = rounded->outlineArea;
    f.contactArea = rounded->contactArea;
    f.outlineLength = rounded->outlineLength;
    f.contactLength = rounded->contactLength;
    // Rounded where the wheel changed what it touches.
    const bool changed = std::abs(rounded->contactArea - rounded->outlineArea) > rounded->changedBy;
    f.rounding = changed ? rounded->wheel : 0.0;
    f.wheelTooLarge = rounded->wheelTooLarge;
    f.wheelAsked = rounded->wheelAsked;
  }
  const bool trochoid = IsTrochoid(params.family);
  const double r = mechanism.rollingRadius;
  const double rho = std::abs(r);
  const double d = trochoid ? params.drawRadius * scale : rho;
  const bool cusp = !trochoid || Same(d, rho);
  if (d == 0) {
    f.name = FamilyName(params.family);
  } else {
    f.features = q;
    f.featureKind = cusp ? FeatureKind::Cusps : d > rho ? FeatureKind::Loops : FeatureKind::Lobes;
    f.name = std::string(FamilyName(params.family)) + " with " +
             Plural(q, FeatureWord(f.featureKind, 1), FeatureWord(f.featureKind, 2));
  }
  f.lengthClosedForm = false;
  // Gauss-Legendre's 7 points on each stretch of at most half a radian of
  // the wheel's turn (and of the normal's): the pen's speed and its sweep
  // are smooth there, and one pass takes both. A node is where it is in
  // every round, the wheel's centre and the normal too; only the arm has
  // turned on by the length rolled in a round over r, so each node is
  // worked out once and its rounds are a rotation of the arm.
  static constexpr double kNode[7] = {-0.949107912342758524526189684047851, -0.741531185599394439863864773280788,
                                      -0.405845151377397166906606412076961, 0.0,
                                      0.405845151377397166906606412076961,  0.741531185599394439863864773280788,
                                      0.949107912342758524526189684047851};
  static constexpr double kWeight[7] = {0.129484966168869693270611432679082, 0.279705391489276667901467771423780,
                                        0.381830050505118944950369775488975, 0.417959183673469387755102040816327,
                                        0.381830050505118944950369775488975, 0.279705391489276667901467771423780,
                                        0.129484966168869693270611432679082};
  const double step = path.Length() / r;
  const double stepCos = std::cos(step), stepSin = std::sin(step);
  for (size_t i = 0; i < path.Pieces().size(); ++i) {
    const PathTrack::Piece& piece = path.Pieces()[i];
    // On a bridge the pen stands still: nothing to add.
    if (piece.kind == PathTrack::Kind::kBridge) continue;
    const double phase = piece.kind == PathTrack::Kind::kSide ? piece.span / rho : std::abs(piece.turn);
    const int stretches = std::max(1, int(std::ceil(phase / 0.5)));
    const double h = piece.span / stretches;
    for (int k = 0; k < stretches; ++k) {
      for (int j = 0; j < 7; ++j) {
        const double local = h * (k + 0.5) + 0.5 * h * kNode[j];
        const double w = 0.5 * h * kWeight[j];
        const PathTrack::Place pl = path.InPiece(i, local, 0);
        const Pointf centre{pl.contact.x + r * std::cos(pl.normal), pl.contact.y + r * std::sin(pl.normal)};
        // The pen's velocity is base + lever times the arm turned a quarter.
        Pointf base{piece.along.x, piece.along.y};
        double lever = d / r;
        if (piece.kind == PathTrack::Kind::kPivot) {
          const double turn = (piece.turn < 0 ? -1.0 : 1.0) / rho;
          base = {-turn * r * std::sin(pl.normal), turn * r * std::cos(pl.normal)};
          lever = turn * d;
        }
        const double alpha = pl.normal + pl.s / r;
        double ac = std::cos(alpha), as = std::sin(alpha);
        for (int32_t round = 0; round < p; ++round) {
          const Pointf v{base.x - lever * as, base.y + lever * ac};
          const Pointf pen{centre.x + d * ac, centre.y + d * as};
          f.length += w * std::hypot(v.x, v.y);
          f.signedArea += w * 0.5 * (pen.x * v.y - pen.y * v.x);
          const double c2 = ac * stepCos - as * stepSin;
          as = as * stepCos + ac * stepSin;
          ac = c2;
        }
      }
    }
  }
  return f;
}

// Where the facts of a layer's copies find their tracks: the mechanism of
// copy 0 as drawn where the caller has it, or the layer's mechanisms, made
// once and shared by the copies of one size.
class CopyTracks {
 public:
  CopyTracks(const CurveParams& params, const Mechanism* drawn, double drawnScale)
      : params_(params), drawn_(drawn), drawnScale_(drawnScale) {}
  // A track does not change with the Draw Radius: a copy of the drawn
  // size rolls on the drawn track.
  Mechanism At(double drawRadius, double scale) {
    if (drawn_ && (drawn_->Path() || drawn_->Contact()) && scale == drawnScale_) return *drawn_;
    if (!layer_) layer_.emplace(params_);
    return layer_->Make(drawRadius, scale, 0.0);
  }

 private:
  const CurveParams& params_;
  const Mechanism* drawn_;
  double drawnScale_;
  std::optional<LayerMechanisms> layer_;
};

// e^{i n t} for each of a list of whole n: e^{i a s t} e^{i b t}, n = a s + b,
// from two tables of about the root of the largest |n| each, so that a
// point takes that many sines and cosines in place of one an n. Its tables
// are its own: one for each thread.
class TurnTable {
 public:
  explicit TurnTable(const std::vector<int64_t>& turns) {
    int64_t fastest = 0;
    for (int64_t n : turns) fastest = std::max(fastest, std::abs(n));
    split_ = std::max<int64_t>(1, int64_t(std::ceil(std::sqrt(double(fastest + 1)))));
    lows_.resize(2 * size_t(split_));
    highs_.resize(2 * (size_t(fastest / split_) + 1));
    for (int64_t n : turns) at_.push_back({size_t(std::abs(n) / split_), size_t(std::abs(n) % split_), n < 0});
  }
  // Worked out for t: then Cos(k) and Sin(k) of the k-th n times t.
  void At(double t) {
    for (size_t b = 0; 2 * b < lows_.size(); ++b) {
      lows_[2 * b] = std::cos(double(b) * t);
      lows_[2 * b + 1] = std::sin(double(b) * t);
    }
    for (size_t a = 0; 2 * a < highs_.size(); ++a) {
      highs_[2 * a] = std::cos(double(int64_t(a) * split_) * t);
      highs_[2 * a + 1] = std::sin(double(int64_t(a) * split_) * t);
    }
  }
  double Cos(size_t k) const {
    const Index& e = at_[k];
    return highs_[2 * e.high] * lows_[2 * e.low] - highs_[2 * e.high + 1] * lows_[2 * e.low + 1];
  }
  double Sin(size_t k) const {
    const Index& e = at_[k];
    const double s = highs_[2 * e.high] * lows_[2 * e.low + 1] + highs_[2 * e.high + 1] * lows_[2 * e.low];
    return e.back ? -s : s;
  }

 private:
  struct Index {
    size_t high, low;
    bool back;
  };
  int64_t split_ = 1;
  std::vector<double> lows_, highs_;
  std::vector<Index> at_;
};

// On a track with more arms the pen is the wheel's (as FactsOfTrackCurve
// has it) plus the arms' sum at t = theta / armRounds, theta = 2 pi s over
// the perimeter: the length and the area integrated piece by piece of the
// track, each cut into spans of half a turn of the fastest arm, the spans
// on the pool's threads and summed in order.
void TrackArmsMeasures(const Mechanism& m, CurveFacts& f) {
  const TrackPath& track = *m.Path();
  const double bigR = track.Radius(), r = m.rollingRadius, d = m.armLength, b = bigR + r, ratio = d / r;
  std::vector<ArmTerm> arms;
  for (const ArmTerm& arm : *m.arms)
    if (arm.length != 0) arms.push_back(arm);
  std::vector<int64_t> turns;
  std::vector<Pointf> starts;  // each arm's cosine and sine at t = 0
  int64_t fastest = 1;
  for (const ArmTerm& arm : arms) {
    turns.push_back(arm.turns);
    starts.push_back({std::cos(arm.angle), std::sin(arm.angle)});
    fastest = std::max(fastest, std::abs(arm.turns));
  }
  const double perimeter = track.Perimeter();
  const double tPerS = (2 * kPi) / (perimeter * m.armRounds);
  const int64_t rounds = std::max<int64_t>(1, std::llround(m.sweep / (2 * kPi)) / std::max(1, f.tracings));
  const double span = perimeter * m.armRounds / (2.0 * double(fastest));
  struct Span {
    double from, to;
    TrackPath::Place middle;
    double mid;
  };
  std::vector<Span> spans;
  for (int64_t round = 0; round < rounds; ++round)
    for (const TrackPath::Piece& piece : track.Pieces()) {
      const double from = double(round) * perimeter + piece.start;
      const double mid = from + 0.5 * piece.length;
      const TrackPath::Place middle = track.At(mid);
      const int64_t parts = std::max<int64_t>(1, int64_t(std::ceil(piece.length / span)));
      for (int64_t k = 0; k < parts; ++k)
        spans.push_back({from + piece.length * double(k) / double(parts), from + piece.length * double(k + 1) / double(parts),
                         middle, mid});
    }
  double reach = std::abs(b) + std::abs(d);
  for (const TrackPath::Piece& piece : track.Pieces()) reach = std::max(reach, std::hypot(piece.corner.x, piece.corner.y) + std::abs(b) + std::abs(d));
  double armReach = 0, armSpeed = 0;
  for (const ArmTerm& arm : arms) {
    armReach += std::abs(arm.length);
    armSpeed += std::abs(arm.length * double(arm.turns) * tPerS);
  }
  const double speedBound = std::max(1.0, std::abs(b / bigR)) * (1 + std::abs(ratio)) + armSpeed;
  const double lift = 0.5 * (reach + armReach) * speedBound + 1.0;
  std::vector<double> lengths(spans.size()), areas(spans.size());
  ThreadPool& pool = ThreadPool::Process();
  const int32_t ranges = int32_t(std::min<size_t>(size_t(pool.Threads()), spans.size()));
  auto range = [&](int i) {
    TurnTable table(turns);
    // The pen and its derivative along s.
    auto pen = [&](const Span& sp, double s, Pointf& z, Pointf& dz) {
      TrackPath::Place at;
      if (sp.middle.straight) {
        const double t = s - sp.mid;
        at = {{sp.middle.core.x - t * std::sin(sp.middle.normal), sp.middle.core.y + t * std::cos(sp.middle.normal)},
              sp.middle.normal, true};
      } else {
        at = {sp.middle.core, sp.middle.normal + (s - sp.mid) / bigR, false};
      }
      const double w = at.straight ? 1.0 : b / bigR;
      const double alpha = at.normal + s / r;
      z = {at.core.x + b * std::cos(at.normal) + d * std::cos(alpha), at.core.y + b * std::sin(at.normal) + d * std::sin(alpha)};
      dz = {w * (-std::sin(at.normal) - ratio * std::sin(alpha)), w * (std::cos(at.normal) + ratio * std::cos(alpha))};
      table.At(s * tPerS);
      for (size_t k = 0; k < arms.size(); ++k) {
        const double c0 = starts[k].x, s0 = starts[k].y;
        const double c = table.Cos(k) * c0 - table.Sin(k) * s0, sn = table.Sin(k) * c0 + table.Cos(k) * s0;
        const double rate = arms[k].length * double(arms[k].turns) * tPerS;
        z = {z.x + arms[k].length * c, z.y + arms[k].length * sn};
        dz = {dz.x - rate * sn, dz.y + rate * c};
      }
    };
    for (size_t k = spans.size() * size_t(i) / size_t(ranges); k < spans.size() * size_t(i + 1) / size_t(ranges); ++k) {
      const Span& sp = spans[k];
      lengths[k] = IntegrateGaussKronrod(
          [&](double s) {
            Pointf z, dz;
            pen(sp, s, z, dz);
            return std::hypot(dz.x, dz.y);
          },
          sp.from, sp.to, 1e-12);
      areas[k] = IntegrateGaussKronrod(
                     [&](double s) {
                       Pointf z, dz;
                       pen(sp, s, z, dz);
                       return 0.5 * (z.x * dz.y - z.y * dz.x) + lift;
                     },
                     sp.from, sp.to, 1e-12) -
                 lift * (sp.to - sp.from);
    }
  };
  if (ranges > 1) pool.Run(ranges, range);
  else range(0);
  f.length = 0;
  f.signedArea = 0;
  for (size_t k = 0; k < spans.size(); ++k) {
    f.length += lengths[k];
    f.signedArea += areas[k];
  }
  f.lengthClosedForm = false;
  f.lengthFromPoints = false;
}

// A curve with more arms, z(t) = the sum of its terms: the symmetry from
// the turns (Farris), the length integrated from |z'| and the area
// pi sum n |c_n|^2 over the frequencies once round; on a track of lines
// and arcs integrated along it too, on a closed path's from a fine line.
CurveFacts FactsOfArms(const CurveParams& params, double scale, CopyTracks& tracks) {
  CurveFacts f = params.armsAlone ? CurveFacts{} : RatioFacts(params);
  int32_t turning = 0;
  for (const Arm& arm : params.arms) turning += arm.length != 0 ? 1 : 0;
  f.name = params.armsAlone ? "curve of " + Plural(turning, "arm", "arms")
                            : std::string(FamilyName(params.family)) + " with " +
                                  Plural(turning, "more arm", "more arms");
  f.arms = turning;
  f.armsAlone = params.armsAlone;
  Mechanism m = tracks.At(params.drawRadius, scale);
  // A track's mechanism may be the drawn copy's, of another Draw Radius.
  if (m.roulette && IsTrochoid(params.family)) m.armLength = params.drawRadius * scale;
  f.tracings = m.tracings;
  f.turns = 1;
  if (!params.armsAlone && IsTrackCurve(params)) {
    f.symmetry = TrackSymmetryWithArms(m.Symmetry(), params.valueP, params.valueQ, params.arms);
    if (m.Path() && m.arms) TrackArmsMeasures(m, f);
    else LineMeasures(m, f);
    return f;
  }
  std::vector<ArmTerm> terms = m.arms ? *m.arms : std::vector<ArmTerm>{};
  if (m.roulette) {
    const int64_t p = params.valueP;
    terms.push_back({std::abs(m.baseRadius + m.rollingRadius), p, m.baseRadius + m.rollingRadius < 0 ? kPi : 0.0});
    terms.push_back({m.armLength, IsInner(params.family) ? p - params.valueQ : p + params.valueQ, 0.0});
  }
  f.symmetry = ArmsSymmetry(terms);
  // The same frequencies summed into one coefficient each.
  std::vector<std::pair<int64_t, std::complex<double>>> sums;
  for (const ArmTerm& t : terms) {
    if (t.length == 0) continue;
    const std::complex<double> c = std::polar(t.length, t.angle);
    auto it = std::find_if(sums.begin(), sums.end(), [&](const auto& e) { return e.first == t.turns; });
    if (it == sums.end()) sums.push_back({t.turns, c});
    else it->second += c;
  }
  const double g = double(f.tracings);
  double area = 0, reach = 0;
  for (const auto& [n, c] : sums) {
    area += kPi * (double(n) / g) * std::norm(c);
    reach += std::abs(double(n)) * std::abs(c);
  }
  f.signedArea = area;
  f.degenerate = reach == 0;
  if (f.degenerate) f.symmetry = 0;
  // Cut into pieces no longer than a turn of the fastest arm, so that the
  // rule sees every loop.
  int64_t fastest = 1;
  for (const auto& [n, c] : sums) fastest = std::max(fastest, std::abs(n));
  // Many arms: their turns from a TurnTable, one for each thread.
  std::vector<int64_t> turns;
  std::vector<std::complex<double>> rates;  // n c
  for (const auto& [n, c] : sums) {
    turns.push_back(n);
    rates.push_back(double(n) * c);
  }
  const bool tables = sums.size() > 2 * size_t(std::ceil(std::sqrt(double(fastest + 1))));
  auto speedWith = [&](TurnTable& table) {
    return [&](double t) {
      if (!tables) {
        std::complex<double> v = 0;
        for (const auto& [n, c] : sums) v += double(n) * c * std::polar(1.0, double(n) * t);
        return std::abs(v);
      }
      table.At(t);
      double vx = 0, vy = 0;
      for (size_t k = 0; k < rates.size(); ++k) {
        const double tx = table.Cos(k), ty = table.Sin(k);
        vx += rates[k].real() * tx - rates[k].imag() * ty;
        vy += rates[k].real() * ty + rates[k].imag() * tx;
      }
      return std::hypot(vx, vy);
    };
  };
  const double once = 2 * kPi / g;
  const int32_t pieces = int32_t(std::max<int64_t>(1, std::min<int64_t>(fastest, 2000)));
  f.length = 0;
  if (!f.degenerate) {
    // Each piece on its own, on the pool's threads in ranges of pieces, then
    // summed in order: the same length whatever the threads.
    std::vector<double> lengths(static_cast<size_t>(pieces));
    ThreadPool& pool = ThreadPool::Process();
    const int32_t ranges = sums.size() > 16 ? std::min(pool.Threads(), pieces) : 1;
    auto range = [&](int i) {
      TurnTable table(turns);
      const auto speed = speedWith(table);
      for (int32_t k = int32_t(int64_t(pieces) * i / ranges); k < int32_t(int64_t(pieces) * (i + 1) / ranges); ++k)
        lengths[size_t(k)] = IntegrateGaussKronrod(speed, once * double(k) / double(pieces),
                                                   once * double(k + 1) / double(pieces), 1e-10);
    };
    if (ranges > 1) pool.Run(ranges, range);
    else range(0);
    for (double l : lengths) f.length += l;
  }
  f.lengthClosedForm = false;
  return f;
}

CurveFacts FactsOfCurve(const CurveParams& params, double scale, CopyTracks& tracks) {
  if (HasArms(params)) return FactsOfArms(params, scale, tracks);
  if (IsTrackCurve(params)) {
    const Mechanism m = tracks.At(params.drawRadius, scale);
    if (m.Contact()) return FactsOfPathCurve(params, scale, m);
    if (m.Path()) return FactsOfTrackCurve(params, scale, m);
  }
  CurveFacts f = RatioFacts(params);
  const int32_t p = f.ratioP, q = f.ratioQ;
  f.symmetry = q;

  const bool inner = IsInner(params.family), trochoid = IsTrochoid(params.family);
  const double bigR = params.baseRadius * scale;
  const double rho = bigR * double(p) / double(q);
  const double r = inner ? -rho : rho;
  const double b = r + bigR;  // signed distance of the rolling centre
  const double d = trochoid ? params.drawRadius * scale : rho;
  const bool cusp = !trochoid || Same(d, rho);
  const std::string family = FamilyName(params.family);

  if (inner && p == q) {
    // The rolling circle fills the base circle and does not move.
    f.name = "point";
    f.degenerate = true;
    f.turns = 1;
    f.symmetry = d == 0 ? 0 : 1;
    return f;
  }
  if (d == 0) {
    // The pen at the rolling centre: one circle, however often it is gone round.
    f.name = "circle";
    f.turns = 1;
    f.symmetry = 0;
    f.length = 2 * kPi * std::abs(b);
    f.signedArea = kPi * b * b;
    return f;
  }

  // z(t) = b e^{it} + d e^{ikt}: the relative phase (k - 1) t makes q turns
  // while the centre makes p, once per cusp, loop or lobe.
  const double k = b / r;
  f.features = q;
  f.featureKind = cusp ? FeatureKind::Cusps : d > rho ? FeatureKind::Loops : FeatureKind::Lobes;
  const double period = 2 * kPi * double(p);
  f.signedArea = 0.5 * period * (b * b + k * d * d);
  if (cusp) {
    // |z'| = 2|b| |cos((k - 1) t / 2)|: each arch is 8 |b| / |k - 1| long.
    f.length = 8.0 * double(p) * std::abs(b);
    f.lengthClosedForm = true;
  } else {
    const double c0 = b * b + k * k * d * d, c1 = 2 * b * k * d;
    auto speed = [=](double u) { return std::sqrt(std::max(0.0, c0 + c1 * std::cos(u))); };
    f.length = 2.0 * double(p) * IntegrateGaussKronrod(speed, 0, kPi, 1e-12);
    f.lengthClosedForm = false;
  }

  std::string name = cusp ? CycloidName(inner, p, q) : std::string();
  if (inner && p == 1 && q == 2) {
    // k = -1: x = (b + d) cos t, y = (b - d) sin t.
    if (!cusp) name = "ellipse";
    f.featureKind = FeatureKind::None;
    f.features = 0;
    f.symmetry = 2;
    f.degenerate = cusp;
    if (cusp) {
      f.featureKind = FeatureKind::Cusps;
      f.features = 2;
    }
  } else if (inner && trochoid && q >= 2 && Same(d, std::abs(b))) {
    // A rose r = cos(n phi) with n = q / (2p - q); reduced, it always has q petals.
    name = "rose";
    f.featureKind = FeatureKind::Petals;
  } else if (!inner && p == 1 && q == 1 && !cusp) {
    name = "limaçon";
  }
  f.name = name.empty() ? family + " with " + Plural(q, FeatureWord(f.featureKind, 1),
                                                      FeatureWord(f.featureKind, 2))
         : name == "rose" ? "rose with " + Plural(q, "petal", "petals")
                          : name;
  return f;
}

}  // namespace

RingSymmetry CopiesSymmetry(int32_t copies, double turnStep, int32_t symmetry) {
  if (symmetry == 0 || copies <= 1) return {1, symmetry};
  // Copy k is copy 0 turned by k T, the same curve as turned by k T modulo
  // the curve's own angle a = 360 / q: the copies are the set of those turns
  // on a circle of circumference a.
  const double a = 360.0 / double(symmetry);
  std::vector<double> turns;
  for (int32_t k = 0; k < copies; ++k) {
    const double t = std::fmod(std::fmod(double(k) * turnStep, a) + a, a);
    turns.push_back(a - t <= kSameTurnDegrees ? 0.0 : t);
  }
  std::sort(turns.begin(), turns.end());
  std::vector<double> set;
  for (double t : turns)
    if (set.empty() || t - set.back() > kSameTurnDegrees) set.push_back(t);
  if (set.size() > 1 && a - set.back() + set.front() <= kSameTurnDegrees) set.pop_back();
  const int32_t m = int32_t(set.size());
  // The set is unchanged by a turn of a / j for the largest j (a divisor
  // of its size) whose shift maps each of its turns onto another; the whole
  // ring then by 360 / (q j).
  const auto has = [&](double t) {
    t = std::fmod(t, a);
    const auto it = std::lower_bound(set.begin(), set.end(), t - kSameTurnDegrees);
    if (it != set.end() && std::abs(*it - t) <= kSameTurnDegrees) return true;
    // Near the seam of the circle.
    return std::abs(a - t) <= kSameTurnDegrees && set.front() <= kSameTurnDegrees;
  };
  for (int32_t j = m; j > 1; --j) {
    if (m % j != 0) continue;
    const double shift = a / double(j);
    if (std::all_of(set.begin(), set.end(), [&](double t) { return has(t + shift); })) return {m, symmetry * j};
  }
  return {m, symmetry};
}

CurveFacts ComputeCurveFacts(const CurveParams& params, double scale) {
  return ComputeCurveFacts(params, scale, nullptr);
}

CurveFacts ComputeCurveFacts(const CurveParams& params, double scale, const Mechanism* drawn) {
  CopyTracks tracks(params, drawn, scale);
  CurveFacts f = FactsOfCurve(params, scale, tracks);
  f.totalLength = f.length;
  if (params.copies <= 1) return f;
  f.copies = params.copies;
  for (int32_t k = 1; k < params.copies; ++k)
    f.totalLength += FactsOfCurve(CopyParams(params, k), scale * CopyScale(params, k), tracks).length;
  f.turnOnly = params.drawRadiusStep == 0 && params.scaleStep == 0;
  if (f.turnOnly) {
    const RingSymmetry ring = CopiesSymmetry(params.copies, params.turnStep, f.symmetry);
    f.distinctCopies = ring.distinct;
    f.rosetteSymmetry = ring.symmetry;
  } else {
    f.distinctCopies = params.copies;
    f.rosetteSymmetry = 1;
  }
  return f;
}

std::string FactsHeadline(const CurveFacts& f) {
  if (f.featureKind == FeatureKind::None || f.name.find(" with ") != std::string::npos) return f.name;
  return f.name + ", " + Plural(f.features, FeatureWord(f.featureKind, 1), FeatureWord(f.featureKind, 2));
}

double ShoelaceArea(const std::vector<Pointf>& points) {
  double twice = 0;
  for (size_t i = 0; i + 1 < points.size(); ++i)
    twice += points[i].x * points[i + 1].y - points[i + 1].x * points[i].y;
  if (!points.empty()) twice += points.back().x * points.front().y - points.front().x * points.back().y;
  return 0.5 * twice;
}

double PolylineLength(const std::vector<Pointf>& points) {
  double sum = 0;
  for (size_t i = 0; i + 1 < points.size(); ++i)
    sum += std::hypot(points[i + 1].x - points[i].x, points[i + 1].y - points[i].y);
  return sum;
}

double EvenOddAreaExact(const std::vector<Pointf>& points) {
  if (points.size() < 3) return 0;
  double reach = 0;
  for (const Pointf& pt : points) {
    if (!std::isfinite(pt.x) || !std::isfinite(pt.y)) return std::nan("");
    reach = std::max({reach, std::abs(pt.x), std::abs(pt.y)});
  }
  if (reach == 0) return 0;
  // Clipper works on integers: the largest coordinate becomes 2^40, well
  // inside its 62-bit range and fine enough for 12 significant digits.
  const double toInt = std::ldexp(1.0, 40) / reach;
  ClipperLib::Path path;
  path.reserve(points.size());
  for (const Pointf& pt : points)
    path.emplace_back(ClipperLib::cInt(std::llround(pt.x * toInt)), ClipperLib::cInt(std::llround(pt.y * toInt)));
  ClipperLib::Clipper clipper;
  clipper.AddPath(path, ClipperLib::ptSubject, true);
  ClipperLib::Paths painted;
  clipper.Execute(ClipperLib::ctUnion, painted, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
  double area = 0;  // outer rings count positive, holes negative
  for (const ClipperLib::Path& ring : painted) area += ClipperLib::Area(ring);
  return std::abs(area) / (toInt * toInt);
}

double EvenOddAreaByRows(const std::vector<Pointf>& points, int rows) {
  if (points.size() < 3 || rows < 1) return 0;
  double lo = points[0].y, hi = points[0].y;
  for (const Pointf& pt : points) {
    if (!std::isfinite(pt.x) || !std::isfinite(pt.y)) return std::nan("");
    lo = std::min(lo, pt.y);
    hi = std::max(hi, pt.y);
  }
  if (!(hi > lo)) return 0;
  const double h = (hi - lo) / rows;
  // Edges by their lowest row; the active ones are walked row by row.
  struct Edge {
    double y0, y1, x0, slope;
  };
  std::vector<Edge> edges;
  const size_t n = points.size();
  for (size_t i = 0; i < n; ++i) {
    Pointf a = points[i], b = points[(i + 1) % n];
    if (a.y == b.y) continue;
    if (a.y > b.y) std::swap(a, b);
    edges.push_back({a.y, b.y, a.x, (b.x - a.x) / (b.y - a.y)});
  }
  std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.y0 < b.y0; });
  std::vector<const Edge*> active;
  std::vector<double> xs;
  size_t next = 0;
  double area = 0;
  for (int row = 0; row < rows; ++row) {
    const double y = lo + (row + 0.5) * h;
    while (next < edges.size() && edges[next].y0 <= y) active.push_back(&edges[next++]);
    xs.clear();
    size_t keep = 0;
    for (const Edge* e : active) {
      if (e->y1 <= y) continue;  // ended below this row: dropped
      active[keep++] = e;
      xs.push_back(e->x0 + (y - e->y0) * e->slope);
    }
    active.resize(keep);
    std::sort(xs.begin(), xs.end());
    for (size_t i = 0; i + 1 < xs.size(); i += 2) area += xs[i + 1] - xs[i];
  }
  return area * h;
}

PaintedArea EvenOddArea(const std::vector<Pointf>& points) {
  if (points.size() <= kExactEvenOddPoints) return {EvenOddAreaExact(points), true};
  return {EvenOddAreaByRows(points, kEvenOddRows), false};
}

double PrintedMillimetresPerUnit(PlotLayers model) {
  const int side = ExportImageSide(model);
  return side > 0 ? 177.8 / double(side) : 0.0;
}

namespace {

using Json = nlohmann::ordered_json;

// A number in the shortest form that reads back the same, in exponent form
// when that is shorter ("1e+06"), null when not finite. The library's own
// form differs ("1000000.0"), and the --info text stays as it always was.
void AppendNumber(std::string& out, double v) {
  if (!std::isfinite(v)) {
    out += "null";
    return;
  }
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, ec == std::errc() ? end : buf);
}

// A flat object as Json::dump(2) writes it, its floating-point numbers by
// AppendNumber, with a line feed at the end.
std::string FlatObjectText(const Json& object) {
  std::string out = "{";
  const char* separator = "\n  ";
  for (const auto& [key, value] : object.items()) {
    out += separator;
    separator = ",\n  ";
    out += Json(key).dump();
    out += ": ";
    if (value.is_number_float())
      AppendNumber(out, value.get<double>());
    else
      out += value.dump(-1, ' ', false, Json::error_handler_t::replace);
  }
  out += "\n}\n";
  return out;
}

}  // namespace

std::string CurveFactsJson(const CurveParams& params, const CurveFacts& f,
                           const std::vector<Pointf>& points, double extent, double mm,
                           const std::vector<std::pair<std::string, double>>& more) {
  const PaintedArea painted = EvenOddArea(points);
  const double evenOdd = painted.area;
  Json o;
  o["name"] = f.name;
  // Where the arms alone draw the line, the roulette's inputs and its ratio
  // say nothing of it: they are left out.
  const bool roulette = !(params.armsAlone && !params.arms.empty());
  if (roulette) {
    o["family"] = FamilyName(params.family);
    o["P"] = params.valueP;
    o["Q"] = params.valueQ;
    o["baseRadius"] = params.baseRadius;
    o["drawRadius"] = IsTrochoid(params.family) ? params.drawRadius
                      : IsTrackCurve(params)      ? std::abs(RollingRadius(params))
                                                  : params.baseRadius * params.valueP / params.valueQ;
  }
  if (roulette && IsTrackCurve(params)) {
    o["track"] = TrackName(params.track);
    o["trackStraight"] = params.trackStraight;
    if (params.track == TrackPolygon) o["trackSides"] = params.trackSides;
  }
  if (f.onPath) {
    o.erase("trackStraight");
    o["pathContours"] = f.pathContours;
    o["pathArea"] = f.outlineArea;
    o["pathLength"] = f.outlineLength;
    o["pathRoundedBy"] = f.rounding;
    o["contactArea"] = f.contactArea;
    o["contactLength"] = f.contactLength;
    if (f.wheelTooLarge) o["wheelAsked"] = f.wheelAsked;
  }
  if (roulette) o["reducedRatio"] = std::to_string(f.ratioP) + ":" + std::to_string(f.ratioQ);
  if (!params.arms.empty()) {
    o["arms"] = int32_t(params.arms.size());
    o["armsAlone"] = params.armsAlone;
  }
  o["tracings"] = f.tracings;
  o["featureKind"] = FeatureKindName(f.featureKind);
  o["features"] = f.features;
  o["turns"] = f.turns;
  o["symmetry"] = f.symmetry;
  o["length"] = f.length;
  o["lengthMethod"] = f.lengthClosedForm   ? "closed form"
                     : f.lengthFromPoints ? "a polyline four times as fine as the drawn line, its segments summed"
                     : f.onPath           ? "Gauss-Legendre 7 on each half radian of the wheel's turn"
                                          : "adaptive Gauss-Kronrod 7-15";
  o["signedArea"] = f.signedArea;
  o["evenOddArea"] = evenOdd;
  o["evenOddAreaMethod"] = painted.exact ? "even-odd union of the drawn polygon by Clipper 6.4 (libpolyclipping)"
                                         : "even-odd spans of the drawn polygon summed over 8192 rows";
  o["extent"] = extent;
  o["millimetresPerUnit"] = mm;
  o["lengthMm"] = f.length * mm;
  o["signedAreaMm2"] = f.signedArea * mm * mm;
  o["evenOddAreaMm2"] = evenOdd * mm * mm;
  // A rosette's: the members above are copy 0's.
  if (f.copies > 1) {
    o["copies"] = f.copies;
    o["totalLength"] = f.totalLength;
    o["totalLengthMm"] = f.totalLength * mm;
    if (f.turnOnly) {
      o["distinctCopies"] = f.distinctCopies;
      o["rosetteSymmetry"] = f.rosetteSymmetry;
    }
  }
  for (const auto& [key, value] : more) o[key] = value;
  return FlatObjectText(o);
}

std::string BlendFactsJson(const std::string& name, const Blend& blend, int32_t fromNumber, int32_t toNumber,
                           const std::vector<std::pair<std::string, double>>& more) {
  Json o;
  o["name"] = name;
  o["family"] = "blend";
  o["from"] = fromNumber;
  o["to"] = toNumber;
  o["by"] = BlendByKey(blend.by);
  if (blend.wave) {
    o["waves"] = blend.waves;
    o["lines"] = blend.lines;
    o["shape"] = BlendShapeKey(blend.shape);
    o["loop"] = blend.loop;
  } else {
    o["steps"] = blend.steps;
    o["ends"] = blend.ends;
  }
  o["turnStep"] = blend.turnStep;
  for (const auto& [key, value] : more) o[key] = value;
  return FlatObjectText(o);
}
