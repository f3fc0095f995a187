// The line document made from the picture, and the colours its functions
// carry along the lines.
#include <QTest>
#include <algorithm>
#include <cmath>
#include <map>

#include "lines/line_document.h"
#include "lines/machine_order.h"
#include "lines/simplify.h"
#include "plot/design.h"

namespace {

// A rosette of three copies of the default curve, turned so that the
// copies differ, and a layer of one curve.
DesignPlot Rosette() {
  CurveParams p;
  p.copies = 3;
  p.turnStep = 25;
  Design design;
  design.SetParams(0, p);
  return BuildDesignPlot(design, 0, 0);
}

// Each point's colour tells which point it was: a line whose colours are
// its points' own, wherever they went.
Color Tag(size_t i) { return Color(int(i % 251), int(i / 251 % 251), int(i / 63001)); }

LineColors Tags(size_t n, Color line) {
  LineColors colors{line, {}};
  for (size_t i = 0; i < n; ++i) colors.points.push_back(Tag(i));
  return colors;
}

// Whether every point still carries the colour it had (its index in
// `original`; a closed line's last point is its first).
bool ColoursFollow(const Polyline& line, const LineColors& colors, const std::vector<Pointf>& original) {
  if (colors.points.size() != line.points.size()) return false;
  for (size_t i = 0; i < line.points.size(); ++i) {
    const Color c = colors.points[i];
    bool found = false;
    for (size_t k = 0; k < original.size() && !found; ++k)
      found = original[k] == line.points[i] &&
              (c == Tag(k) || (k + 1 == original.size() && c == Tag(0)) || (k == 0 && c == Tag(original.size() - 1)));
    if (!found) return false;
  }
  return true;
}

std::vector<Pointf> Wave(int n) {
  std::vector<Pointf> points;
  for (int i = 0; i < n; ++i) points.push_back({double(i), 3 * std::sin(i * 0.3) + (i % 7 == 0 ? 0.5 : 0)});
  return points;
}

}  // namespace

class TestLineDocument : public QObject {
  Q_OBJECT

 private slots:
  // CAD's view: the first copy as the plot holds it, every later copy
  // mirrored back (reversed, y negated, never -0), one line a curve, the
  // layer's name and colour on its pen.
  void CadViewMirrorsTheCopiesAfterTheFirst() {
    const DesignPlot plot = Rosette();
    QCOMPARE(plot[0].curves.size(), size_t(3));
    LineBuild build;
    build.mirrorCopies = true;
    const LineDocument doc = BuildLines(plot, build);
    QVERIFY(!doc.frame);
    QCOMPARE(doc.layers.size(), size_t(1));
    QCOMPARE(doc.layers[0].name, plot[0].name);
    QVERIFY(doc.layers[0].pens[0].color == plot[0].curves[0].lineColor);
    const std::vector<Polyline>& lines = doc.layers[0].pens[0].lines;
    QCOMPARE(lines.size(), size_t(3));
    for (size_t c = 0; c < 3; ++c) {
      const std::vector<Pointf>& source = plot[0].curves[c].points;
      QCOMPARE(lines[c].points.size(), source.size());
      for (size_t i = 0; i < source.size(); ++i) {
        const Pointf p = lines[c].points[i];
        const Pointf q = c == 0 ? source[i] : source[source.size() - 1 - i];
        QCOMPARE(p.x, q.x);
        QCOMPARE(p.y, c == 0 ? q.y : -q.y);
        QVERIFY2(c == 0 || !std::signbit(p.y) || p.y != 0, "a mirrored point at -0");
      }
    }
    // Made one at a time, the same lines; and it stops when told.
    size_t seen = 0;
    std::vector<bool> same, shared;
    ForEachLine(plot, build, [&](size_t layer, const LineView& line) {
      same.push_back(layer == 0 && std::ranges::equal(line.points, lines[seen].points));
      shared.push_back(line.points.data() == plot[0].curves[seen].points.data());
      return ++seen < 2;
    });
    QCOMPARE(seen, size_t(2));
    QCOMPARE(same, std::vector<bool>({true, true}));
    // The first copy read from the picture itself, the others made.
    QCOMPARE(shared, std::vector<bool>({true, false}));
  }

  // Simplified before it is mirrored: the points kept are those the
  // picture's own order keeps, as the files always kept them.
  void SimplifiedInThePicturesOrder() {
    const DesignPlot plot = Rosette();
    LineBuild build;
    build.mirrorCopies = true;
    build.tolerance = 2;
    const LineDocument doc = BuildLines(plot, build);
    const Polyline& copy = doc.layers[0].pens[0].lines[2];
    Polyline expected{SimplifyPolyline(plot[0].curves[2].points, 2)};
    MirrorCopy(expected);
    QVERIFY(copy.points == expected.points);
    QVERIFY(copy.points.size() * 4 < plot[0].curves[2].points.size());
    QCOMPARE(doc.pointsBefore, plot[0].curves[0].points.size() * 3);
  }

  // The machine's lines: millimetres in the frame, curves without points
  // left out, the pen in the first line colour that is not none, names
  // dropped when asked.
  void MachineLinesInMillimetres() {
    DesignPlot plot = Rosette();
    plot[0].curves[0].points.clear();
    plot[0].curves[0].lineColor = Color(1, 2, 3);
    plot[0].curves[1].lineColor = Color::Null();
    plot[0].curves[2].lineColor = Color(9, 8, 7);
    const std::optional<LineDocument> doc = MachineLines(plot, 100, 0, true, false);
    QVERIFY(doc && doc->frame);
    QVERIFY(doc->layers[0].name.empty() && doc->layers[0].pens[0].name.empty());
    QVERIFY(doc->layers[0].pens[0].color == Color(9, 8, 7));
    const std::vector<Polyline>& lines = doc->layers[0].pens[0].lines;
    QCOMPARE(lines.size(), size_t(2));
    const Pointf first = plot[0].curves[1].points[0];
    QVERIFY(lines[0].points[0] == doc->frame->ToMm(first));
    for (const Pointf& p : lines[1].points) QVERIFY(p.x >= 0 && p.x <= 100 && p.y >= 0 && p.y <= 100);
    // No size, no lines.
    QVERIFY(!MachineLines(plot, 0, 0, true));
    QVERIFY(!MachineLines(plot, NAN, 0, true));
  }

  // Colours along a line stay with their points, and each line keeps its
  // own, however the lines are ordered, repeated or simplified.
  void ColoursStayWithTheirPoints() {
    std::vector<Pointf> ring = Wave(40);
    ring.push_back(ring.front());
    const std::vector<Pointf> open = Wave(25);
    LinePen pen{"", Color(0, 0, 0), {{ring}, {}, {open}}, {Tags(ring.size(), Color(1, 1, 1)), {}, Tags(open.size(), Color(2, 2, 2))}};
    pen.colors[0].points.back() = Tag(0);
    // From near the ring's middle vertex, so that it starts there and the
    // open line is then drawn from its far end; the empty line goes.
    OrderLines(pen, {20.2, 3 * std::sin(6.0)});
    QCOMPARE(pen.lines.size(), size_t(2));
    QCOMPARE(pen.colors.size(), size_t(2));
    QVERIFY(!(pen.lines[0].points.front() == ring.front()));
    QVERIFY(pen.colors[0].line == Color(1, 1, 1) && pen.colors[1].line == Color(2, 2, 2));
    QVERIFY(ColoursFollow(pen.lines[0], pen.colors[0], ring));
    QVERIFY(pen.lines[1].points.front() == open.back());
    QVERIFY(ColoursFollow(pen.lines[1], pen.colors[1], open));
    RepeatLines(pen, 3);
    QCOMPARE(pen.lines[1].points.size(), open.size() * 3 - 2);
    QVERIFY(ColoursFollow(pen.lines[0], pen.colors[0], ring));
    QVERIFY(ColoursFollow(pen.lines[1], pen.colors[1], open));
    Polyline wave{Wave(200)};
    LineColors tags = Tags(200, Color());
    SimplifyLine(wave, 0.2, &tags);
    QVERIFY(wave.points.size() < 150);
    QVERIFY(ColoursFollow(wave, tags, Wave(200)));
    Polyline plain{Wave(200)};
    SimplifyLine(plain, 0.2);
    QCOMPARE(plain.points.size(), wave.points.size());
  }

  // A rosette's copies shaded to another colour keep each its own, in
  // step with the lines; a layer of one colour keeps none apart.
  void ShadedCopiesKeepTheirColours() {
    DesignPlot plot = Rosette();
    const LineDocument plain = BuildLines(plot, {});
    QVERIFY(plain.layers[0].pens[0].colors.empty());
    plot[0].curves[2].lineColor = Color(200, 0, 0);
    const LineDocument shaded = BuildLines(plot, {});
    const LinePen& pen = shaded.layers[0].pens[0];
    QCOMPARE(pen.colors.size(), size_t(3));
    QVERIFY(pen.colors[0].line == plot[0].curves[0].lineColor);
    QVERIFY(LineView(pen, 2).color == Color(200, 0, 0));
    QVERIFY(LineView(plain.layers[0].pens[0], 2).color == plot[0].curves[0].lineColor);
  }
};

QTEST_GUILESS_MAIN(TestLineDocument)
#include "test_line_document.moc"
