// 2-opt and Or-opt over an order of strokes, within a count of moves tried.
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "lines/machine_order.h"

namespace {

double Distance(Pointf a, Pointf b) { return std::hypot(a.x - b.x, a.y - b.y); }

// A stroke as drawn: from b to e (e == b for a closed one, entered at `entry`).
struct Drawn {
  Pointf b, e;
  uint32_t entry = 0;
  bool reversed = false;
  bool closed = false;
};

// The strokes nearest each stroke's ends, from a grid of the ends.
std::vector<std::vector<uint32_t>> NearestStrokes(const std::vector<Drawn>& d, size_t k) {
  const size_t n = d.size();
  std::vector<std::vector<uint32_t>> near(n);
  if (n < 2) return near;
  double minX = std::numeric_limits<double>::infinity(), minY = minX, maxX = -minX, maxY = -minX;
  for (const Drawn& s : d)
    for (Pointf p : {s.b, s.e}) minX = std::min(minX, p.x), minY = std::min(minY, p.y), maxX = std::max(maxX, p.x), maxY = std::max(maxY, p.y);
  const double span = std::max({maxX - minX, maxY - minY, 1e-9});
  const int side = int(std::clamp(std::ceil(std::sqrt(double(n))), 1.0, 2048.0));
  const double cell = span / side;
  auto column = [&](double x) { return std::clamp(int((x - minX) / cell), 0, side - 1); };
  auto row = [&](double y) { return std::clamp(int((y - minY) / cell), 0, side - 1); };
  std::vector<std::vector<uint32_t>> cells(size_t(side) * size_t(side));
  for (uint32_t i = 0; i < n; ++i) {
    cells[size_t(row(d[i].b.y)) * side + column(d[i].b.x)].push_back(i);
    if (!d[i].closed) cells[size_t(row(d[i].e.y)) * side + column(d[i].e.x)].push_back(i);
  }
  std::vector<std::pair<double, uint32_t>> found;
  for (uint32_t i = 0; i < n; ++i) {
    found.clear();
    for (Pointf p : {d[i].b, d[i].e}) {
      const int cx = column(p.x), cy = row(p.y);
      size_t seen = 0;
      for (int ring = 0; ring < side; ++ring) {
        for (int y = cy - ring; y <= cy + ring; ++y) {
          if (y < 0 || y >= side) continue;
          const bool edge = y == cy - ring || y == cy + ring;
          for (int x = cx - ring; x <= cx + ring; x += edge ? 1 : 2 * ring) {
            if (x >= 0 && x < side)
              for (uint32_t j : cells[size_t(y) * side + x]) {
                if (j == i) continue;
                found.push_back({std::min(Distance(p, d[j].b), Distance(p, d[j].e)), j});
                ++seen;
              }
            if (ring == 0) break;
          }
        }
        if (seen >= k && ring >= 1) break;
      }
    }
    std::sort(found.begin(), found.end());
    for (const auto& [dist, j] : found) {
      if (std::find(near[i].begin(), near[i].end(), j) != near[i].end()) continue;
      near[i].push_back(j);
      if (near[i].size() == k) break;
    }
  }
  return near;
}

class Moves {
 public:
  Moves(std::vector<Drawn>& d, const std::vector<Polyline>& strokes, Pointf start, std::optional<Pointf> end,
        int64_t work)
      : d_(d), strokes_(strokes), start_(start), end_(end), work_(work) {
    order_.resize(d.size());
    pos_.resize(d.size());
    for (uint32_t i = 0; i < d.size(); ++i) order_[i] = pos_[i] = i;
    near_ = NearestStrokes(d, 8);
    work_ -= int64_t(d.size()) * 8;
  }

  void Run() {
    for (bool better = true; better && work_ > 0;) {
      better = false;
      better |= TwoOpt();
      better |= OrOpt();
      better |= Entries();
    }
  }

  const std::vector<uint32_t>& Order() const { return order_; }

  // The pen-up travel of the order as it stands.
  double Length() const {
    double l = 0;
    for (size_t i = 0; i <= Size(); ++i) l += Hop(EndBefore(i), i);
    return l;
  }

 private:
  size_t Size() const { return order_.size(); }
  // Where the pen is before position i, and where it goes after position i.
  Pointf EndBefore(size_t i) const { return i == 0 ? start_ : d_[order_[i - 1]].e; }
  // The hop from p to position i's start; after the last, to the end (if any).
  double Hop(Pointf p, size_t i) const {
    if (i < Size()) return Distance(p, d_[order_[i]].b);
    return end_ ? Distance(p, *end_) : 0.0;
  }

  void Flip(uint32_t s) {
    Drawn& x = d_[s];
    if (x.closed) {
      x.reversed = !x.reversed;
      return;
    }
    std::swap(x.b, x.e);
    x.reversed = !x.reversed;
  }

  // Positions i..j drawn the other way round, in reverse.
  void Reverse(size_t i, size_t j) {
    work_ -= int64_t(j - i + 1);
    std::reverse(order_.begin() + i, order_.begin() + j + 1);
    for (size_t k = i; k <= j; ++k) {
      Flip(order_[k]);
      pos_[order_[k]] = uint32_t(k);
    }
  }

  static constexpr double kGain = 1e-9;

  // Positions lo..hi reversed where that shortens the two hops around them.
  bool TryReverse(size_t lo, size_t hi) {
    --work_;
    if (lo > hi || hi >= Size()) return false;
    const Pointf before = EndBefore(lo);
    const double old = Hop(before, lo) + Hop(d_[order_[hi]].e, hi + 1);
    const double now = Distance(before, d_[order_[hi]].e) + Hop(d_[order_[lo]].b, hi + 1);
    if (!(now < old - kGain)) return false;
    Reverse(lo, hi);
    return true;
  }

  // Each stroke and a near one made neighbours by reversing the run
  // between them: end to end, or start to start.
  bool TwoOpt() {
    bool any = false;
    for (size_t i = 0; i < Size() && work_ > 0; ++i) {
      for (const uint32_t c : near_[order_[i]]) {
        const size_t s = i, p = pos_[c];
        if (p > s) any |= TryReverse(s + 1, p) || TryReverse(s, p - 1);
        else if (p < s) any |= TryReverse(p + 1, s) || TryReverse(p, s - 1);
      }
    }
    return any;
  }

  // A run of one to three strokes moved between two others, either way round.
  bool OrOpt() {
    bool any = false;
    for (size_t length = 1; length <= 3; ++length) {
      for (size_t i = 0; i + length <= Size() && work_ > 0; ++i) {
        const size_t last = i + length - 1;
        const Pointf before = EndBefore(i);
        const double removed = Hop(before, i) + Hop(d_[order_[last]].e, last + 1) - Hop(before, last + 1);
        if (removed <= kGain) continue;
        const Pointf first = d_[order_[i]].b, end = d_[order_[last]].e;
        double best = removed - kGain;
        size_t at = SIZE_MAX;
        bool flip = false;
        for (const uint32_t stroke : {order_[i], order_[last]})
          for (const uint32_t c : near_[stroke]) {
            const size_t p = pos_[c];
            // Put the run after c (between p and p + 1) or before it (between p - 1 and p).
            for (const size_t gap : {p + 1, p}) {
              --work_;
              if (gap >= i && gap <= last + 1) continue;
              const Pointf from = EndBefore(gap);
              const double base = Hop(from, gap);
              const double forward = Distance(from, first) + Hop(end, gap) - base;
              const double backward = Distance(from, end) + Hop(first, gap) - base;
              if (forward < best) best = forward, at = gap, flip = false;
              if (backward < best) best = backward, at = gap, flip = true;
            }
          }
        if (at == SIZE_MAX) continue;
        if (flip) Reverse(i, last);
        // Rotated into its place.
        const size_t lo = std::min(i, at), hi = std::max(last + 1, at);
        if (at < i) std::rotate(order_.begin() + at, order_.begin() + i, order_.begin() + last + 1);
        else std::rotate(order_.begin() + i, order_.begin() + last + 1, order_.begin() + at);
        work_ -= int64_t(hi - lo);
        for (size_t k = lo; k < hi; ++k) pos_[order_[k]] = uint32_t(k);
        any = true;
      }
    }
    return any;
  }

  // Each closed stroke entered again at the vertex nearest both hops.
  bool Entries() {
    bool any = false;
    for (size_t i = 0; i < Size() && work_ > 0; ++i) {
      Drawn& x = d_[order_[i]];
      if (!x.closed) continue;
      const std::vector<Pointf>& p = strokes_[order_[i]].points;
      const Pointf from = EndBefore(i);
      const bool next = i + 1 < Size() || end_;
      const Pointf to = i + 1 < Size() ? d_[order_[i + 1]].b : end_.value_or(Pointf{});
      auto cost = [&](Pointf v) { return Distance(from, v) + (next ? Distance(v, to) : 0.0); };
      double best = cost(x.b) - kGain;
      uint32_t at = UINT32_MAX;
      work_ -= int64_t(p.size());
      for (uint32_t v = 0; v + 1 < p.size(); ++v)
        if (const double c = cost(p[v]); c < best) best = c, at = v;
      if (at == UINT32_MAX) continue;
      x.entry = at;
      x.b = x.e = p[at];
      any = true;
    }
    return any;
  }

  std::vector<Drawn>& d_;
  const std::vector<Polyline>& strokes_;
  Pointf start_;
  std::optional<Pointf> end_;
  int64_t work_;
  std::vector<uint32_t> order_, pos_;
  std::vector<std::vector<uint32_t>> near_;
};

template <typename T>
void Rotate(std::vector<T>& v, uint32_t vertex) {
  if (vertex == 0) return;
  std::vector<T> out;
  out.reserve(v.size());
  out.insert(out.end(), v.begin() + vertex, v.end() - 1);
  out.insert(out.end(), v.begin(), v.begin() + vertex + 1);
  v = std::move(out);
}

}  // namespace

double PenUpLength(const LinePen& pen, Pointf start, std::optional<Pointf> end) {
  double length = 0;
  Pointf at = start;
  for (const Polyline& line : pen.lines) {
    if (line.points.empty()) continue;
    length += Distance(at, line.points.front());
    at = line.points.back();
  }
  if (end) length += Distance(at, *end);
  return length;
}

void ImproveOrder(LinePen& pen, Pointf start, std::optional<Pointf> end, int64_t work) {
  std::vector<Polyline>& strokes = pen.lines;
  if (strokes.size() < 2 && !(strokes.size() == 1 && strokes[0].Closed())) return;
  for (const Polyline& s : strokes)
    if (s.points.empty()) return;
  std::vector<Drawn> d(strokes.size());
  for (size_t i = 0; i < strokes.size(); ++i) {
    d[i].b = strokes[i].points.front();
    d[i].e = strokes[i].points.back();
    d[i].closed = strokes[i].Closed();
  }
  Moves moves(d, strokes, start, end, work);
  const double before = moves.Length();
  moves.Run();
  // Each move shortens the travel; rounding never makes it longer.
  if (!(moves.Length() <= before)) return;
  const std::vector<uint32_t>& order = moves.Order();
  const bool colored = pen.colors.size() == strokes.size();
  std::vector<Polyline> out;
  std::vector<LineColors> outColors;
  out.reserve(strokes.size());
  for (const uint32_t i : order) {
    Polyline& s = strokes[i];
    std::vector<Color>* c = colored && pen.colors[i].points.size() == s.points.size() ? &pen.colors[i].points : nullptr;
    if (d[i].closed) {
      Rotate(s.points, d[i].entry);
      if (c) Rotate(*c, d[i].entry);
    }
    if (d[i].reversed) {
      std::reverse(s.points.begin(), s.points.end());
      if (c) std::reverse(c->begin(), c->end());
    }
    out.push_back(std::move(s));
    if (colored) outColors.push_back(std::move(pen.colors[i]));
  }
  strokes = std::move(out);
  if (colored) pen.colors = std::move(outColors);
}
