#include "lines/sand_path.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;
// Bisections of one straight piece at most: 2^-30 of a radius is far below
// any tolerance a table may ask.
constexpr int kMaxDepth = 30;

Pointf PlaneOf(const PolarPoint& p) { return {p.rho * std::cos(p.theta), p.rho * std::sin(p.theta)}; }

// The angle of `p` the nearest to `near` of those a whole turn apart.
double UnwrappedNear(Pointf p, double near) {
  const double a = std::atan2(p.y, p.x);
  return a + 2 * kPi * std::round((near - a) / (2 * kPi));
}

double DistanceToSegment(Pointf p, Pointf a, Pointf b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double length2 = dx * dx + dy * dy;
  double t = length2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / length2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

PolarPoint Lerp(const PolarPoint& a, const PolarPoint& b, double t) {
  return {a.theta + t * (b.theta - a.theta), a.rho + t * (b.rho - a.rho)};
}

class Joiner {
 public:
  Joiner(SandPath& path, double tolerance) : path_(path), tolerance_(tolerance) {}

  void Emit(PolarPoint p) {
    if (!path_.points.empty()) {
      const PolarPoint& last = path_.points.back();
      if (last.theta == p.theta && last.rho == p.rho) return;
    }
    path_.points.push_back(p);
    at_ = PlaneOf(p);
  }
  const PolarPoint& Last() const { return path_.points.back(); }
  Pointf At() const { return at_; }

  // A straight piece of line from where the ball is to `b`.
  void LineTo(Pointf b) { Piece(at_, Last(), b, 0); }

 private:
  void Piece(Pointf a, PolarPoint pa, Pointf b, int depth) {
    const double rb = std::hypot(b.x, b.y);
    PolarPoint pb{rb > 0 ? UnwrappedNear(b, pa.theta) : pa.theta, rb};
    if (pa.rho == 0 && rb > 0) {
      // Leaving the centre: the arm turns to the way out first, which moves the ball nowhere.
      pa.theta = pb.theta;
      Emit(pa);
    }
    bool within = true;
    for (double t : {0.25, 0.5, 0.75})
      if (DistanceToSegment(PlaneOf(Lerp(pa, pb, t)), a, b) > tolerance_) within = false;
    if (within || depth >= kMaxDepth) {
      Emit(pb);
      return;
    }
    const Pointf mid{(a.x + b.x) / 2, (a.y + b.y) / 2};
    Piece(a, pa, mid, depth + 1);
    Piece(mid, Last(), b, depth + 1);
  }

  SandPath& path_;
  double tolerance_;
  Pointf at_;
};

}  // namespace

SandPath JoinForSand(const LineDocument& lines, const SandPathBuild& build) {
  SandPath path;
  double farthest = 0;
  lines.ForEachPen([&](const LinePen& pen) {
    for (const Polyline& line : pen.lines)
      for (const Pointf& p : line.points)
        farthest = std::max(farthest, std::hypot(p.x - build.centre.x, p.y - build.centre.y));
  });
  if (!(farthest > 0) || !std::isfinite(farthest)) return path;
  path.radius = farthest / (1 - build.margin);
  const double scale = 1 / path.radius;
  auto unit = [&](Pointf p) { return Pointf{(p.x - build.centre.x) * scale, (p.y - build.centre.y) * scale}; };

  Joiner join(path, build.tolerance);
  bool started = false;
  lines.ForEachPen([&](const LinePen& pen) {
    for (const Polyline& line : pen.lines) {
      if (line.points.empty()) continue;
      const Pointf first = unit(line.points.front());
      const double r = std::hypot(first.x, first.y);
      if (!started) {
        const double theta = r > 0 ? std::atan2(first.y, first.x) : 0;
        join.Emit({theta, build.startAtRim ? 1.0 : 0.0});
        join.LineTo(first);
        started = true;
      } else if (std::hypot(first.x - join.At().x, first.y - join.At().y) > build.tolerance) {
        // A hop: out to the rim, round it and back in, or in to the centre
        // and out again, whichever way is the shorter.
        const PolarPoint from = join.Last();
        const double theta = r > 0 ? UnwrappedNear(first, from.theta) : from.theta;
        const double rim = (1 - from.rho) + (1 - r) + std::abs(theta - from.theta);
        const double centre = from.rho + r;
        const double turn = rim < centre ? 1.0 : 0.0;
        ++(rim < centre ? path.rimHops : path.centreHops);
        join.Emit({from.theta, turn});
        join.Emit({theta, turn});
        join.Emit({theta, r});
      }
      for (size_t k = 1; k < line.points.size(); ++k) join.LineTo(unit(line.points[k]));
    }
  });
  if (path.points.empty()) return path;
  const PolarPoint last = path.points.back();
  join.Emit({last.theta, last.rho > 0.5 ? 1.0 : 0.0});
  return path;
}

double SandTravel(const std::vector<PolarPoint>& path) {
  double travel = 0;
  for (size_t i = 1; i < path.size(); ++i) {
    const PolarPoint& a = path[i - 1];
    const PolarPoint& b = path[i];
    // A spiral piece measured in short chords; most are straight to begin with.
    const int pieces = std::clamp(int(std::ceil(std::abs(b.theta - a.theta) * 16)), 1, 4096);
    Pointf at = PlaneOf(a);
    for (int k = 1; k <= pieces; ++k) {
      const Pointf next = PlaneOf(Lerp(a, b, double(k) / pieces));
      travel += std::hypot(next.x - at.x, next.y - at.y);
      at = next;
    }
  }
  return travel;
}

std::vector<Pointf> SandPathInPlane(const std::vector<PolarPoint>& path, double radius, double tolerance) {
  std::vector<Pointf> plane;
  plane.reserve(path.size());
  auto add = [&](const PolarPoint& p) {
    const Pointf q = PlaneOf(p);
    plane.push_back({q.x * radius, q.y * radius});
  };
  if (path.empty()) return plane;
  add(path.front());
  // An arc of rho r through angle a bulges r·a²/8 from its chord.
  const double step = std::sqrt(8 * std::max(tolerance, 1e-9));
  for (size_t i = 1; i < path.size(); ++i) {
    const PolarPoint& a = path[i - 1];
    const PolarPoint& b = path[i];
    const double rho = std::max(a.rho, b.rho);
    const double turn = std::abs(b.theta - a.theta) * std::sqrt(std::max(rho, 0.0));
    const int pieces = std::clamp(int(std::ceil(turn / step)), 1, 1 << 20);
    for (int k = 1; k <= pieces; ++k) add(Lerp(a, b, double(k) / pieces));
  }
  return plane;
}
