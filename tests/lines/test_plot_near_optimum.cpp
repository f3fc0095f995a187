// What a pen plotter's file does beyond the greedy order: joins that keep
// every line, an order never longer than greedy's, hatch zig-zags along the
// fill's edge, and what upper fills cover left out.
#include <QTest>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

#include "close_enough.h"
#include "lines/hatch.h"
#include "lines/hidden_lines.h"
#include "lines/line_measures.h"
#include "lines/machine_order.h"
#include "lines/zig_zag.h"
#include "seeded_random.h"

namespace {

using Stroke = std::vector<Pointf>;

Stroke Circle(double cx, double cy, double r, int n) {
  Stroke s;
  for (int i = 0; i <= n; ++i) {
    const double a = 2 * std::numbers::pi * (i % n) / n;
    s.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
  }
  return s;
}

double Length(const Stroke& s) {
  double l = 0;
  for (size_t i = 1; i < s.size(); ++i) l += std::hypot(s[i].x - s[i - 1].x, s[i].y - s[i - 1].y);
  return l;
}

// Seeded strokes of every kind: open ones, closed ones, single points,
// some close together (a rosette's copies), some far apart.
LinePen RandomPen(int seed, int count, double spread) {
  SeededRandom random{uint64_t(seed)};
  LinePen pen;
  for (int i = 0; i < count; ++i) {
    const Pointf c{random.Real(0, spread), random.Real(0, spread)};
    switch (random.Int(0, 3)) {
      case 0: pen.lines.push_back({Circle(c.x, c.y, random.Real(0.1, 5), random.Int(3, 30))}); break;
      case 1: pen.lines.push_back({{c, {c.x + random.Real(-0.2, 0.2), c.y + random.Real(-0.2, 0.2)}}}); break;
      case 2: pen.lines.push_back({{c}}); break;
      default: pen.lines.push_back({{c, {c.x + random.Real(-9, 9), c.y + random.Real(-9, 9)}, {c.x + 1, c.y}}}); break;
    }
  }
  return pen;
}

LineDocument OnePen(LinePen pen) {
  LineDocument d;
  d.layers.resize(1);
  d.layers[0].pens.push_back(std::move(pen));
  return d;
}

double PointToSegment(Pointf p, Pointf a, Pointf b) {
  const double dx = b.x - a.x, dy = b.y - a.y, l2 = dx * dx + dy * dy;
  const double t = l2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / l2, 0.0, 1.0) : 0.0;
  return std::hypot(a.x + t * dx - p.x, a.y + t * dy - p.y);
}

double ToRings(Pointf p, const std::vector<Stroke>& rings) {
  double best = std::numeric_limits<double>::infinity();
  for (const Stroke& r : rings)
    for (size_t i = 0; i < r.size(); ++i) best = std::min(best, PointToSegment(p, r[i], r[(i + 1) % r.size()]));
  return best;
}

}  // namespace

class TestPlotNearOptimum : public QObject {
  Q_OBJECT

 private slots:
  // A join draws a hop no longer than J with the pen down and changes
  // nothing else: the pen's whole way is the unjoined one's, the length
  // drawn grows by exactly the hops joined, and each joined hop is a lift
  // fewer. With passes, each pass is joined the same way.
  void JoinsKeepEveryLine_data() {
    QTest::addColumn<int>("seed");
    QTest::addColumn<double>("join");
    QTest::addColumn<int>("passes");
    QTest::newRow("pen's width") << 1 << 0.3 << 1;
    QTest::newRow("wide, crowded") << 2 << 3.0 << 1;
    QTest::newRow("two passes") << 3 << 0.5 << 2;
  }
  void JoinsKeepEveryLine() {
    QFETCH(int, seed);
    QFETCH(double, join);
    QFETCH(int, passes);
    const LinePen strokes = RandomPen(seed, 400, 60);
    double drawn = 0;
    for (const Polyline& l : strokes.lines) drawn += Length(l.points);
    LineDocument plain = OnePen(strokes), joined = OnePen(strokes);
    const PlotMotion a = OrderForMachine(plain, MachineSteps{1, 0, kOrderWork}, {0, 0});
    const PlotMotion b = OrderForMachine(joined, MachineSteps{passes, join, kOrderWork}, {0, 0});
    QCOMPARE_NEAR(a.penDownMm, drawn, 1e-9 * drawn);
    // The hops of the unjoined order that are short enough.
    double hops = 0;
    int64_t short_ = 0;
    const std::vector<Polyline>& p = plain.layers[0].pens[0].lines;
    for (size_t i = 1; i < p.size(); ++i) {
      const double hop = std::hypot(p[i].points.front().x - p[i - 1].points.back().x,
                                    p[i].points.front().y - p[i - 1].points.back().y);
      if (hop <= join) hops += hop, ++short_;
    }
    QVERIFY(short_ > 10);
    QCOMPARE(b.penLifts, a.penLifts - short_);
    QCOMPARE_NEAR(b.penDownMm, passes * (a.penDownMm + hops), 1e-9 * b.penDownMm);
    // Passes end an open line where it began: only one pass keeps the pen's way.
    if (passes == 1) QCOMPARE_NEAR(b.penUpMm, a.penUpMm - hops, 1e-9 * a.penUpMm);
    // Join 0 joins nothing, even strokes that meet end to start.
    LineDocument none = OnePen(strokes);
    QCOMPARE(OrderForMachine(none, MachineSteps{1, 0, kOrderWork}, {0, 0}).penLifts, a.penLifts);
  }

  // 2-opt and Or-opt never leave more pen-up travel than the greedy order
  // (on the pen's own way, back home counted), keep every stroke, and give
  // the same order every time.
  void OrderNeverWorseThanGreedy_data() {
    QTest::addColumn<int>("seed");
    QTest::addColumn<int>("count");
    QTest::addColumn<double>("spread");
    QTest::newRow("few") << 4 << 6 << 50.0;
    QTest::newRow("many") << 5 << 600 << 100.0;
    QTest::newRow("crowded") << 6 << 500 << 10.0;
  }
  void OrderNeverWorseThanGreedy() {
    QFETCH(int, seed);
    QFETCH(int, count);
    QFETCH(double, spread);
    const Pointf home{0, 0};
    LinePen greedy = RandomPen(seed, count, spread);
    OrderLines(greedy, home);
    LinePen better = greedy, again = greedy;
    ImproveOrder(better, home, home, kOrderWork);
    ImproveOrder(again, home, home, kOrderWork);
    const double before = PenUpLength(greedy, home, home), after = PenUpLength(better, home, home);
    QVERIFY2(after <= before, qPrintable(QString("%1 after, %2 greedy").arg(after).arg(before)));
    if (count > 100) QVERIFY2(after < 0.97 * before, qPrintable(QString("%1 after, %2 greedy").arg(after).arg(before)));
    QCOMPARE(better.lines.size(), greedy.lines.size());
    // Each stroke drawn whole, its own points, either way round or entered elsewhere.
    auto sorted = [](const LinePen& pen) {
      std::vector<std::pair<double, size_t>> key;
      for (const Polyline& l : pen.lines) key.push_back({std::round(Length(l.points) * 1e9), l.points.size()});
      std::sort(key.begin(), key.end());
      return key;
    };
    QVERIFY(sorted(better) == sorted(greedy));
    for (size_t i = 0; i < better.lines.size(); ++i) QVERIFY(better.lines[i].points == again.lines[i].points);
    // No moves allowed: the greedy order as it was.
    LinePen same = greedy;
    ImproveOrder(same, home, home, 0);
    for (size_t i = 0; i < same.lines.size(); ++i) QVERIFY(same.lines[i].points == greedy.lines[i].points);
  }

  // A fill's hatch lines joined into zig-zags: every hatch line kept whole
  // as one run of a joined line, every point between them on the fill's
  // edge, each way along the edge no longer than the most, to a line one
  // or two spacings over; far fewer lines than before. Rows: a disc, a
  // square with a square hole (even-odd), and two crossing discs, whose
  // ways go on along the other ring where the rings cross.
  void ZigZagsRunAlongTheEdge_data() {
    QTest::addColumn<int>("shape");
    QTest::addColumn<double>("angle");
    QTest::newRow("disc") << 0 << 45.0;
    QTest::newRow("square with a hole") << 1 << 30.0;
    QTest::newRow("two crossing discs") << 2 << 0.0;
  }
  void ZigZagsRunAlongTheEdge() {
    QFETCH(int, shape);
    QFETCH(double, angle);
    std::vector<Stroke> rings;
    if (shape == 0) rings = {Circle(0, 0, 20, 300)};
    if (shape == 1) rings = {{{-20, -20}, {20, -20}, {20, 20}, {-20, 20}, {-20, -20}, {-8, -8}, {-8, 8}, {8, 8}, {8, -8}, {-8, -8}}};
    if (shape == 2) rings = {Circle(-8, 0, 15, 300), Circle(8, 0, 15, 300)};
    std::vector<HatchRegion> regions;
    for (const Stroke& r : rings) regions.push_back({{std::span<const Pointf>(r)}, false});
    const double spacing = 0.5, most = 10 * spacing;
    LinePen pen;
    pen.lines = HatchLines(regions, spacing, angle);
    const std::vector<Polyline> hatch = pen.lines;
    std::vector<std::span<const Pointf>> edges(rings.begin(), rings.end());
    ZigZag(pen, edges, spacing, most, 1e-7);
    QVERIFY2(pen.lines.size() * 8 < hatch.size(), qPrintable(QString("%1 of %2").arg(pen.lines.size()).arg(hatch.size())));
    // Each hatch line as two neighbouring points of one joined line.
    size_t found = 0;
    const double a = angle * std::numbers::pi / 180;
    for (const Polyline& joined : pen.lines) {
      const Stroke& s = joined.points;
      std::vector<bool> hatchSide(s.size(), false);  // the side from k - 1 to k is a hatch line
      for (size_t k = 1; k < s.size(); ++k)
        for (const Polyline& h : hatch) {
          const Pointf p = h.points[0], q = h.points[1];
          if ((s[k - 1] == p && s[k] == q) || (s[k - 1] == q && s[k] == p)) {
            hatchSide[k] = true;
            ++found;
            break;
          }
        }
      // Between two hatch lines: the way along the edge, to a line one or two rows over.
      double way = 0;
      std::optional<double> row;
      for (size_t k = 1; k < s.size(); ++k) {
        if (hatchSide[k]) {
          const double across = -s[k].x * std::sin(a) + s[k].y * std::cos(a);
          if (row) {
            QVERIFY2(way <= most + 1e-9, qPrintable(QString("a way of %1").arg(way)));
            QVERIFY2(std::abs(across - *row) > spacing - 1e-6 && std::abs(across - *row) < 2 * spacing + 1e-6,
                     qPrintable(QString("%1 rows over").arg((across - *row) / spacing)));
          }
          row = across;
          way = 0;
          continue;
        }
        QVERIFY2(ToRings(s[k], rings) < 1e-6, qPrintable(QString("(%1, %2) off the edge").arg(s[k].x).arg(s[k].y)));
        way += std::hypot(s[k].x - s[k - 1].x, s[k].y - s[k - 1].y);
      }
    }
    QCOMPARE(found, hatch.size());
  }

  // What the layers above cover is left out, each ring by the even-odd
  // rule: a line across a square cover with a square hole keeps what lies
  // outside it and what the hole shows; the disc covers what is inside it;
  // the top layer and a layer below nothing keep every line.
  void HiddenLines_data() {
    QTest::addColumn<int>("cover");
    QTest::addColumn<std::vector<double>>("kept");  // the kept pieces' x, pairs from and to
    QTest::newRow("square") << 0 << std::vector<double>{-5, 0, 10, 15};
    QTest::newRow("square with a hole") << 1 << std::vector<double>{-5, 0, 3, 7, 10, 15};
    QTest::newRow("disc") << 2 << std::vector<double>{-5, 0, 10, 15};
    QTest::newRow("nothing painted") << 3 << std::vector<double>{-5, 15};
  }
  void HiddenLines() {
    QFETCH(int, cover);
    QFETCH(std::vector<double>, kept);
    LineDocument d;
    d.layers.resize(2);
    d.layers[0].pens.push_back({"below", Color(), {{{{-5, 5}, {15, 5}}}}, {}});
    d.layers[1].pens.push_back({"above", Color(), {{{{-5, 5}, {15, 5}}}}, {}});
    std::vector<PaintedArea> areas(2);
    const Stroke square{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
    if (cover == 0) areas[1].rings = {square};
    if (cover == 1)
      areas[1].rings = {{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}, {3, 2}, {3, 8}, {7, 8}, {7, 2}, {3, 2}}};
    if (cover == 2) {
      for (int i = 0; i < 400; ++i)
        areas[1].disc.push_back({5 + 5 * std::cos(2 * std::numbers::pi * i / 400), 5 + 5 * std::sin(2 * std::numbers::pi * i / 400)});
    }
    areas[0].rings = {square};  // the lowest layer's fill covers nothing
    HideCovered(d, areas);
    const std::vector<Polyline>& below = d.layers[0].pens[0].lines;
    QCOMPARE(below.size() * 2, kept.size());
    std::vector<Polyline> pieces = below;
    std::sort(pieces.begin(), pieces.end(), [](const Polyline& a, const Polyline& b) {
      return std::min(a.points.front().x, a.points.back().x) < std::min(b.points.front().x, b.points.back().x);
    });
    for (size_t i = 0; i < pieces.size(); ++i) {
      const double from = std::min(pieces[i].points.front().x, pieces[i].points.back().x);
      const double to = std::max(pieces[i].points.front().x, pieces[i].points.back().x);
      QCOMPARE_NEAR(from, kept[2 * i], cover == 2 ? 1e-3 : 1e-12);
      QCOMPARE_NEAR(to, kept[2 * i + 1], cover == 2 ? 1e-3 : 1e-12);
      for (const Pointf p : pieces[i].points) QCOMPARE(p.y, 5.0);
    }
    // The top layer's line stays as it was, point for point.
    QCOMPARE(d.layers[1].pens[0].lines.size(), size_t(1));
    QVERIFY(d.layers[1].pens[0].lines[0].points == (Stroke{{-5, 5}, {15, 5}}));
  }

  // A line the cover only nears (a ring round it) is the same line, with its colours.
  void UncoveredLinesStayAsTheyAre() {
    LineDocument d;
    d.layers.resize(2);
    const Stroke ring = Circle(5, 5, 9, 50);
    LinePen pen{"below", Color(), {{ring}, {{{-5, 5}, {-1, 5}}}}, {}};
    pen.colors = {{Color(1, 2, 3), std::vector<Color>(ring.size(), Color(4, 5, 6))}, {Color(7, 8, 9), {}}};
    d.layers[0].pens.push_back(pen);
    d.layers[1].pens.push_back({"above", Color(), {}, {}});
    std::vector<PaintedArea> areas(2);
    areas[1].rings = {{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}};
    HideCovered(d, areas);
    const LinePen& after = d.layers[0].pens[0];
    QCOMPARE(after.lines.size(), size_t(2));
    QVERIFY(after.lines[0].points == ring);
    QCOMPARE(after.colors.size(), size_t(2));
    QCOMPARE(after.colors[0].points.size(), ring.size());
  }
};

QTEST_GUILESS_MAIN(TestPlotNearOptimum)
#include "test_plot_near_optimum.moc"
