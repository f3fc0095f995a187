// The plotter's strokes: their order against a plain search of every
// stroke, passes, hatch lines against the regions' own geometry, and the
// machine's motion.
#include <QTest>
#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "close_enough.h"
#include "lines/hatch.h"
#include "lines/line_measures.h"
#include "lines/machine_order.h"
#include "seeded_random.h"

namespace {

using Stroke = std::vector<Pointf>;

// Polylines of these points, and back.
std::vector<Polyline> Lines(const std::vector<Stroke>& strokes) {
  std::vector<Polyline> lines;
  for (const Stroke& s : strokes) lines.push_back({s});
  return lines;
}

std::vector<Stroke> Points(const std::vector<Polyline>& lines) {
  std::vector<Stroke> strokes;
  for (const Polyline& l : lines) strokes.push_back(l.points);
  return strokes;
}

// Orders as OrderLines does, on bare points.
Pointf OrderStrokes(std::vector<Stroke>& strokes, Pointf pen) {
  LinePen lines{"", Color(), Lines(strokes), {}};
  const Pointf end = OrderLines(lines, pen);
  strokes = Points(lines.lines);
  return end;
}

void RepeatStrokes(std::vector<Stroke>& strokes, int passes) {
  LinePen lines{"", Color(), Lines(strokes), {}};
  RepeatLines(lines, passes);
  strokes = Points(lines.lines);
}

double Length(const Stroke& s) {
  double l = 0;
  for (size_t i = 1; i < s.size(); ++i) l += std::hypot(s[i].x - s[i - 1].x, s[i].y - s[i - 1].y);
  return l;
}

// Greedy nearest neighbour the slow way: every point of every stroke left,
// ties to the earlier stroke, then the earlier vertex.
std::vector<Stroke> PlainGreedy(std::vector<Stroke> strokes, Pointf pen) {
  std::vector<Stroke> out;
  std::vector<bool> done(strokes.size());
  for (size_t n = 0; n < strokes.size(); ++n) {
    double best = std::numeric_limits<double>::infinity();
    size_t bs = 0, bv = 0;
    for (size_t s = 0; s < strokes.size(); ++s) {
      if (done[s]) continue;
      const Stroke& st = strokes[s];
      const bool closed = st.size() > 2 && st.front() == st.back();
      for (size_t v = 0; v < st.size(); ++v) {
        if (closed ? v + 1 == st.size() : (v != 0 && v + 1 != st.size())) continue;
        const double d = std::pow(st[v].x - pen.x, 2) + std::pow(st[v].y - pen.y, 2);
        if (d < best) best = d, bs = s, bv = v;
      }
    }
    done[bs] = true;
    Stroke st = strokes[bs];
    const bool closed = st.size() > 2 && st.front() == st.back();
    if (closed) {
      Stroke r;
      for (size_t i = 0; i + 1 < st.size(); ++i) r.push_back(st[(bv + i) % (st.size() - 1)]);
      r.push_back(r.front());
      st = r;
    } else if (bv != 0) {
      std::reverse(st.begin(), st.end());
    }
    pen = st.back();
    out.push_back(st);
  }
  return out;
}

// Whether p lies inside the even-odd region of the rings (a ray to +x).
bool Inside(const std::vector<Stroke>& rings, Pointf p) {
  bool in = false;
  for (const Stroke& r : rings)
    for (size_t i = 0, j = r.size() - 1; i < r.size(); j = i++)
      if ((r[i].y > p.y) != (r[j].y > p.y) && p.x < (r[j].x - r[i].x) * (p.y - r[i].y) / (r[j].y - r[i].y) + r[i].x)
        in = !in;
  return in;
}

Stroke Square(double x0, double y0, double side) {
  return {{x0, y0}, {x0 + side, y0}, {x0 + side, y0 + side}, {x0, y0 + side}, {x0, y0}};
}

Stroke Circle(double cx, double cy, double r, int n) {
  Stroke s;
  for (int i = 0; i <= n; ++i) {
    const double a = 2 * std::numbers::pi * (i % n) / n;
    s.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
  }
  return s;
}

HatchRegion Region(const std::vector<Stroke>& rings, bool cut = false) {
  HatchRegion r;
  for (const Stroke& s : rings) r.rings.emplace_back(s);
  r.cut = cut;
  return r;
}

}  // namespace

class TestMachineOrder : public QObject {
  Q_OBJECT

 private slots:
  // The grid finds what a search of every point finds, on scattered open
  // and closed strokes, dots among them, from corners and the middle.
  void OrderIsGreedyNearest_data() {
    QTest::addColumn<int>("seed");
    QTest::addColumn<int>("count");
    QTest::addColumn<double>("penX");
    QTest::newRow("few") << 1 << 5 << 0.0;
    QTest::newRow("many from the middle") << 2 << 400 << 50.0;
    QTest::newRow("clustered") << 3 << 300 << 100.0;
  }
  void OrderIsGreedyNearest() {
    QFETCH(int, seed);
    QFETCH(int, count);
    QFETCH(double, penX);
    SeededRandom random{uint64_t(seed)};
    std::vector<Stroke> strokes;
    for (int i = 0; i < count; ++i) {
      const double spread = seed == 3 ? 5 : 100;
      const Pointf c{random.Real(0, spread), random.Real(0, spread)};
      switch (random.Int(0, 2)) {
        case 0: strokes.push_back(Circle(c.x, c.y, random.Real(0.1, 10), random.Int(3, 40))); break;
        case 1: strokes.push_back(Stroke{c, {c.x + random.Real(-9, 9), c.y + random.Real(-9, 9)}, {c.x + 1, c.y}}); break;
        default: strokes.push_back(Stroke{c}); break;
      }
    }
    const Pointf pen{penX, penX};
    const std::vector<Stroke> expected = PlainGreedy(strokes, pen);
    std::vector<Stroke> ordered = strokes;
    const Pointf end = OrderStrokes(ordered, pen);
    QCOMPARE(ordered.size(), expected.size());
    for (size_t i = 0; i < ordered.size(); ++i) QVERIFY2(ordered[i] == expected[i], qPrintable(QString("stroke %1").arg(i)));
    QVERIFY(end == expected.back().back());
  }

  // A closed stroke keeps its cycle and its direction, from the vertex
  // nearest to the pen, and ends there; an open one is reversed only when
  // its far end is nearer; empty strokes go.
  void StrokesStartNearThePen() {
    std::vector<Stroke> strokes = {Square(0, 0, 10), {}, {{20, 0}, {30, 0}}};
    const Pointf end = OrderStrokes(strokes, {11, 11});
    QCOMPARE(strokes.size(), size_t(2));
    QVERIFY(strokes[0] == (Stroke{{10, 10}, {0, 10}, {0, 0}, {10, 0}, {10, 10}}));
    QVERIFY(strokes[1] == (Stroke{{20, 0}, {30, 0}}));
    QVERIFY(end == (Pointf{30, 0}));
    std::vector<Stroke> open = {{{20, 0}, {30, 0}}};
    OrderStrokes(open, {31, 0});
    QVERIFY(open[0] == (Stroke{{30, 0}, {20, 0}}));
  }

  // Passes: a closed stroke goes round N times, an open one back and forth,
  // the pen down throughout; one pass leaves the strokes as they are.
  void Passes() {
    std::vector<Stroke> strokes = {Square(0, 0, 1), {{0, 0}, {2, 0}, {2, 1}}, {{5, 5}}};
    const std::vector<Stroke> before = strokes;
    RepeatStrokes(strokes, 1);
    QVERIFY(strokes == before);
    RepeatStrokes(strokes, 3);
    QCOMPARE_NEAR(Length(strokes[0]), 12.0, 1e-12);
    QVERIFY(strokes[0].back() == before[0].front());
    QVERIFY(strokes[1] == (Stroke{{0, 0}, {2, 0}, {2, 1}, {2, 0}, {0, 0}, {2, 0}, {2, 1}}));
    QVERIFY(strokes[2] == before[2]);
  }

  // Hatch lines cover what the regions paint, spacing apart: their total
  // length times the spacing is the painted area, every end lies on the
  // region's edge and every midpoint inside it.
  void HatchFillsTheRegion_data() {
    QTest::addColumn<double>("angle");
    QTest::addColumn<bool>("hole");  // a square hole, even-odd
    QTest::addColumn<bool>("cut");   // a disc cut out as a region of its own
    QTest::newRow("level") << 0.0 << false << false;
    QTest::newRow("45 degrees, even-odd hole") << 45.0 << true << false;
    QTest::newRow("upright, a disc cut out") << 90.0 << false << true;
    QTest::newRow("30 degrees, both") << 30.0 << true << true;
  }
  void HatchFillsTheRegion() {
    QFETCH(double, angle);
    QFETCH(bool, hole);
    QFETCH(bool, cut);
    const double spacing = 0.25;
    std::vector<Stroke> rings = {Circle(0, 0, 40, 720)};
    if (hole) rings.push_back(Square(-10, -10, 20));
    const std::vector<Stroke> disc = {Circle(20, 20, 8, 360)};
    std::vector<HatchRegion> regions = {Region(rings)};
    if (cut) regions.push_back(Region(disc, true));
    const std::vector<Stroke> lines = Points(HatchLines(regions, spacing, angle));
    double area = 40 * 40 * std::sin(std::numbers::pi / 720) * std::cos(std::numbers::pi / 720) * 720;
    if (hole) area -= 400;
    if (cut) area -= 8 * 8 * std::sin(std::numbers::pi / 360) * std::cos(std::numbers::pi / 360) * 360;
    double length = 0;
    const double a = angle * std::numbers::pi / 180;
    for (const Stroke& l : lines) {
      QCOMPARE(l.size(), size_t(2));
      length += Length(l);
      // Along the hatch's direction, on a line of the grid through (0, 0).
      const double v = (l[0].y * std::cos(a) - l[0].x * std::sin(a)) / spacing;
      QCOMPARE_NEAR(v, std::round(v), 1e-9);
      QCOMPARE_NEAR((l[1].x - l[0].x) * std::sin(a), (l[1].y - l[0].y) * std::cos(a), 1e-9);
      const Pointf mid{(l[0].x + l[1].x) / 2, (l[0].y + l[1].y) / 2};
      QVERIFY(Inside(rings, mid));
      if (cut) QVERIFY(!Inside(disc, mid));
    }
    QVERIFY2(std::abs(length * spacing - area) < area * 0.005,
             qPrintable(QString("%1 against %2").arg(length * spacing).arg(area)));
  }

  // A strip thinner than the spacing between two lines gets none; nothing
  // at all without a spacing.
  void HatchSkipsWhatIsThinner() {
    const std::vector<Stroke> strip = {{{0, 1.2}, {10, 1.2}, {10, 1.7}, {0, 1.7}, {0, 1.2}}};
    const std::vector<HatchRegion> regions = {Region(strip)};
    QVERIFY(HatchLines(regions, 1.0, 0).empty());
    QCOMPARE(HatchLines(regions, 0.25, 0).size(), size_t(2));
    QVERIFY(HatchLines(regions, 0, 0).empty());
    QVERIFY(HatchLines(regions, NAN, 0).empty());
  }

  // The cost counted before hatching against the hatch: each line of one
  // even-odd region starts and ends on two crossings, so a region alone
  // gets half its crossings as lines; overlapping regions merge theirs
  // and get fewer, never more. Past a most, the lines are counted and
  // none kept.
  void CrossingsBoundTheLines_data() {
    QTest::addColumn<double>("angle");
    QTest::addColumn<int>("copies");  // circles side by side, overlapping
    QTest::newRow("one circle, level") << 0.0 << 1;
    QTest::newRow("one circle, 45 degrees") << 45.0 << 1;
    QTest::newRow("five overlapping, 30 degrees") << 30.0 << 5;
  }
  void CrossingsBoundTheLines() {
    QFETCH(double, angle);
    QFETCH(int, copies);
    const double spacing = 0.3;
    std::vector<std::vector<Stroke>> rings;
    for (int i = 0; i < copies; ++i) rings.push_back({Circle(i * 7.0, 0, 20, 500), Square(i * 7.0 - 3, -3, 6)});
    std::vector<HatchRegion> regions;
    for (const std::vector<Stroke>& r : rings) regions.push_back(Region(r));
    const size_t lines = HatchLines(regions, spacing, angle).size();
    const int64_t crossings = HatchCrossings(regions, spacing, angle);
    QVERIFY(lines > 100);
    if (copies == 1)
      QCOMPARE(int64_t(lines) * 2, crossings);
    else
      QVERIFY2(int64_t(lines) * 2 < crossings, qPrintable(QString("%1 lines, %2 crossings").arg(lines).arg(crossings)));
    // The grid counts a ring's sides as the sweep meets them.
    const HatchGrid grid(spacing, angle);
    int64_t counted = 0;
    for (const HatchRegion& r : regions)
      for (const auto& ring : r.rings) counted += grid.Crossings(ring);
    QCOMPARE(counted, crossings);
    // Twice the spacing, about half the crossings.
    QCOMPARE_NEAR(double(HatchCrossings(regions, 2 * spacing, angle)) / double(crossings), 0.5, 0.01);

    size_t made = 0;
    QCOMPARE(HatchLines(regions, spacing, angle, lines, &made).size(), lines);
    QCOMPARE(made, lines);
    QVERIFY(HatchLines(regions, spacing, angle, lines - 1, &made).empty());
    QCOMPARE(made, lines);
    QVERIFY(HatchLines(regions, spacing, angle, 0, &made).empty());
    QCOMPARE(made, lines);
    QCOMPARE(HatchGrid(0, angle).Crossings(rings[0][0]), int64_t(0));
  }

  // Pen-up travel from home, between strokes and back; pen-down length;
  // one lift a stroke; the time at the two feeds.
  void Motion() {
    LineDocument pens;
    pens.layers.resize(2);
    pens.layers[0].pens.push_back({"a", Color(), Lines({{{3, 4}, {3, 10}}}), {}});
    pens.layers[1].pens.push_back({"b", Color(), Lines({{{3, 10}, {6, 14}}, {{0, 14}}}), {}});
    const PlotMotion m = MeasureLines(pens, {0, 0}, true);
    QCOMPARE_NEAR(m.penDownMm, 11.0, 1e-12);
    QCOMPARE_NEAR(m.penUpMm, 5.0 + 0.0 + 6.0 + 14.0, 1e-12);
    QCOMPARE(m.penLifts, int64_t(3));
    QCOMPARE_NEAR(m.Seconds(600, 1500, 0), 60.0 * (11.0 / 600 + 25.0 / 1500), 1e-12);
    QCOMPARE_NEAR(m.Seconds(600, 1500, 0.25), 60.0 * (11.0 / 600 + 25.0 / 1500) + 3 * 0.25, 1e-12);
    QCOMPARE_NEAR(MeasureLines(pens, {0, 0}, false).penUpMm, 11.0, 1e-12);
  }
};

QTEST_GUILESS_MAIN(TestMachineOrder)
#include "test_machine_order.moc"
