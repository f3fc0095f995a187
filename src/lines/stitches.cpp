#include "lines/stitches.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// A turn sharper than this keeps its corner as a stitch: a cusp stays a point.
constexpr double kSharpCos = 0.7071067811865476;  // 45 degrees
// How many kept stitches back a new one is checked against the gap: enough
// for both sides of a cusp.
constexpr size_t kGapWindow = 8;

double Distance(Pointf a, Pointf b) { return std::hypot(a.x - b.x, a.y - b.y); }

bool Sharp(Pointf a, Pointf b, Pointf c) {
  const double ux = b.x - a.x, uy = b.y - a.y, vx = c.x - b.x, vy = c.y - b.y;
  const double lu = std::hypot(ux, uy), lv = std::hypot(vx, vy);
  return lu > 0 && lv > 0 && ux * vx + uy * vy < kSharpCos * lu * lv;
}

// The points along the line, no more than `stitchMm` apart: its ends and
// sharp corners, and between them evenly spaced points on it.
std::vector<Pointf> StitchPoints(const std::vector<Pointf>& line, double stitchMm) {
  std::vector<Pointf> p;
  for (const Pointf& q : line)
    if (p.empty() || !(q == p.back())) p.push_back(q);
  std::vector<Pointf> out;
  if (p.empty()) return out;
  out.push_back(p[0]);
  size_t start = 0;
  for (size_t i = 1; i < p.size(); ++i) {
    if (i + 1 < p.size() && !Sharp(p[i - 1], p[i], p[i + 1])) continue;
    double length = 0;
    for (size_t k = start + 1; k <= i; ++k) length += Distance(p[k - 1], p[k]);
    const int n = std::max(1, int(std::ceil(length / stitchMm - 1e-9)));
    const double step = length / n;
    double walked = 0;
    int j = 1;
    for (size_t k = start + 1; k <= i && j < n; ++k) {
      const double side = Distance(p[k - 1], p[k]);
      while (j < n && j * step <= walked + side) {
        const double t = side > 0 ? (j * step - walked) / side : 0;
        out.push_back({p[k - 1].x + t * (p[k].x - p[k - 1].x), p[k - 1].y + t * (p[k].y - p[k - 1].y)});
        ++j;
      }
      walked += side;
    }
    out.push_back(p[i]);
    start = i;
  }
  return out;
}

int64_t Squared(const StitchStep& a, const StitchStep& b) {
  const int64_t dx = a.x - b.x, dy = a.y - b.y;
  return dx * dx + dy * dy;
}

// The point `mm` along the line from its start (or its end), on the grid.
StitchStep Along(const std::vector<Pointf>& line, double mm, bool fromEnd, double unitMm) {
  Pointf at = fromEnd ? line.back() : line.front();
  double left = mm;
  for (size_t i = 1; i < line.size(); ++i) {
    const Pointf a = fromEnd ? line[line.size() - i] : line[i - 1];
    const Pointf b = fromEnd ? line[line.size() - i - 1] : line[i];
    const double side = Distance(a, b);
    if (side >= left) {
      const double t = side > 0 ? left / side : 0;
      at = {a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)};
      break;
    }
    left -= side;
    at = b;
  }
  return {StitchKind::kStitch, int32_t(std::lround(at.x / unitMm)), int32_t(std::lround(at.y / unitMm))};
}

// How far a tie reaches along a run: no further than half its first (or
// last) stitch.
double TieReach(const StitchStep& end, const StitchStep& next, const StitchRules& rules) {
  return std::min(rules.tieMm, std::sqrt(double(Squared(end, next))) * rules.unitMm / 2);
}

class Planner {
 public:
  Planner(const StitchRules& rules) : rules_(rules) {}

  // `tieIn` and `tieOff`: where the ties reach, on the line.
  void Run(const std::vector<StitchStep>& run, bool change, const StitchStep& tieIn, const StitchStep& tieOff) {
    if (run.empty()) return;
    if (change && any_) {
      EndThread();
      Add(StitchKind::kColorChange, x_, y_);
    }
    any_ = true;
    const double mm = std::sqrt(double(Squared({StitchKind::kStitch, x_, y_}, run[0]))) * rules_.unitMm;
    size_t from = 0;
    if (sewn_ && !change && !JumpsBetween(mm, rules_)) {
      // Sewn straight on: the thread goes on, the run before needs no tie.
      if (Squared({StitchKind::kStitch, x_, y_}, run[0]) < Gap2()) from = 1;
    } else {
      TieOff();
      if (sewn_ && TrimsBetween(mm, rules_)) Trim();
      MoveTo(StitchKind::kJump, run[0].x, run[0].y);
      Add(StitchKind::kStitch, run[0].x, run[0].y);
      sewn_ = true;
      from = 1;
      if (run.size() > 2) Tie(run[0], tieIn);
    }
    for (size_t i = from; i < run.size(); ++i) MoveTo(StitchKind::kStitch, run[i].x, run[i].y);
    // A run of one stitch takes no tie: it would be more tie than stitch.
    tail_ = run.size() > 2 ? std::vector<StitchStep>{tieOff, run.back()} : std::vector<StitchStep>();
  }

  StitchPlan Finish() {
    if (sewn_) EndThread();
    return std::move(plan_);
  }

 private:
  int64_t Gap2() const {
    const double g = rules_.gapMm / rules_.unitMm;
    return int64_t(std::ceil(g * g - 1e-9));
  }

  void Add(StitchKind kind, int32_t x, int32_t y) {
    if (kind == StitchKind::kStitch)
      plan_.sewnMm += std::hypot(double(x - x_), double(y - y_)) * rules_.unitMm, ++plan_.stitches;
    if (kind == StitchKind::kJump) ++plan_.jumps;
    if (kind == StitchKind::kTrim) ++plan_.trims;
    if (kind == StitchKind::kColorChange) ++plan_.colorChanges;
    plan_.steps.push_back({kind, x, y});
    x_ = x, y_ = y;
    plan_.minX = std::min(plan_.minX, x), plan_.maxX = std::max(plan_.maxX, x);
    plan_.minY = std::min(plan_.minY, y), plan_.maxY = std::max(plan_.maxY, y);
  }

  // In records that each move no more than rules_.maxStep on either axis.
  void MoveTo(StitchKind kind, int32_t x, int32_t y) {
    const int64_t dx = int64_t(x) - x_, dy = int64_t(y) - y_;
    if (dx == 0 && dy == 0) return;
    const int64_t n = std::max<int64_t>((std::max(std::llabs(dx), std::llabs(dy)) + rules_.maxStep - 1) / rules_.maxStep, 1);
    const int32_t x0 = x_, y0 = y_;
    for (int64_t k = 1; k <= n; ++k)
      Add(kind, int32_t(x0 + std::llround(double(dx) * double(k) / double(n))),
          int32_t(y0 + std::llround(double(dy) * double(k) / double(n))));
  }

  // A short stitch out to `out` and back: they lock the thread.
  void Tie(const StitchStep& at, const StitchStep& out) {
    if (double(Squared(at, out)) < Gap2()) return;
    Add(StitchKind::kStitch, out.x, out.y);
    Add(StitchKind::kStitch, at.x, at.y);
  }

  void TieOff() {
    if (sewn_ && tail_.size() == 2) Tie(tail_[1], tail_[0]);
    tail_.clear();
  }

  void Trim() {
    Add(StitchKind::kTrim, x_, y_);
    sewn_ = false;
  }

  void EndThread() {
    TieOff();
    if (sewn_) Trim();
  }

  const StitchRules& rules_;
  StitchPlan plan_;
  int32_t x_ = 0, y_ = 0;
  bool sewn_ = false;  // a thread in the cloth, not yet cut
  bool any_ = false;
  std::vector<StitchStep> tail_;  // the last two stitches of the run before, where it takes a tie
};

}  // namespace

bool JumpsBetween(double mm, const StitchRules& rules) { return mm > rules.stitchMm; }

bool TrimsBetween(double mm, const StitchRules& rules) { return mm > rules.trimMm; }

std::vector<StitchStep> RunningStitches(const std::vector<Pointf>& points, const StitchRules& rules) {
  const double g = rules.gapMm / rules.unitMm;
  const int64_t gap2 = int64_t(std::ceil(g * g - 1e-9));
  std::vector<StitchStep> kept;
  for (const Pointf& p : StitchPoints(points, rules.stitchMm)) {
    const StitchStep s{StitchKind::kStitch, int32_t(std::lround(p.x / rules.unitMm)),
                       int32_t(std::lround(p.y / rules.unitMm))};
    const size_t first = kept.size() > kGapWindow ? kept.size() - kGapWindow : 0;
    bool near = false;
    for (size_t k = first; k < kept.size() && !near; ++k) near = Squared(kept[k], s) < gap2;
    if (!near) kept.push_back(s);
  }
  return kept;
}

StitchPlan PlanStitches(const LineDocument& lines, const StitchRules& rules, Pointf home) {
  Planner planner(rules);
  std::vector<Color> threads;
  std::vector<Pointf> shifted;
  bool first = true;
  const std::vector<const LinePen*> pens = lines.Pens();
  for (const LinePen* pen : pens) {
    bool penStarted = false;
    Color thread;
    for (size_t i = 0; i < pen->lines.size(); ++i) {
      const LineView view(*pen, i);
      shifted.clear();
      for (const Pointf& p : view.points) shifted.push_back({p.x - home.x, p.y - home.y});
      const std::vector<StitchStep> run = RunningStitches(shifted, rules);
      if (run.empty()) continue;
      const bool change = !first && (!penStarted || !(view.color == thread));
      const StitchStep tieIn = run.size() > 2 ? Along(shifted, TieReach(run[0], run[1], rules), false, rules.unitMm) : run[0];
      const StitchStep tieOff =
          run.size() > 2 ? Along(shifted, TieReach(run.back(), run[run.size() - 2], rules), true, rules.unitMm) : run.back();
      planner.Run(run, change, tieIn, tieOff);
      if (first || change) threads.push_back(view.color);
      first = false;
      penStarted = true;
      thread = view.color;
    }
  }
  StitchPlan plan = planner.Finish();
  plan.threads = std::move(threads);
  return plan;
}
