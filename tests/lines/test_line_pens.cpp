// A palette split into the pens a machine draws with: each run of the line
// with the pen nearest its colour, the pens in the palette's order, nothing
// of the line lost or drawn twice; a layer of one colour untouched.
#include <QTest>
#include <cmath>
#include <numeric>

#include "close_enough.h"
#include "lines/line_document.h"
#include "lines/line_pens.h"
#include "plot/design.h"
#include "plot/rosette.h"
#include "plot_models.h"

namespace {

const Color kRed(255, 0, 0), kGreen(0, 160, 0), kBlue(0, 0, 255), kYellow(240, 220, 0);

DesignPlot Plot(CurveParams params) {
  Design design;
  design.SetParams(0, params);
  return BuildDesignPlot(design, 0, 0);
}

double LengthOf(const std::vector<Polyline>& lines) {
  double length = 0;
  for (const Polyline& line : lines)
    for (size_t i = 1; i < line.points.size(); ++i)
      length += std::hypot(line.points[i].x - line.points[i - 1].x, line.points[i].y - line.points[i - 1].y);
  return length;
}

LineBuild OnceRound() {
  LineBuild build;
  build.onceRound = true;
  return build;
}

QString Hex(Color c) { return QString::fromStdString(ColorHex(c)); }

QStringList PenColours(const LineDocument& doc) {
  QStringList out;
  doc.ForEachPen([&out](const LinePen& pen) { out << Hex(pen.color); });
  return out;
}

}  // namespace

class TestLinePens : public QObject {
  Q_OBJECT

 private slots:
  // The pens a palette is drawn with, by default one a stop.
  void PensOfAPalette_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("pens");
    QTest::addColumn<QStringList>("colours");
    QTest::newRow("one a stop") << "length:#ff0000,#00a000,#0000ff" << 0
                                << QStringList{"#ff0000", "#00a000", "#0000ff"};
    QTest::newRow("two of three: the ends") << "length:#ff0000,#00a000,#0000ff" << 2
                                            << QStringList{"#ff0000", "#0000ff"};
    QTest::newRow("steps give no more than their stops") << "length:#ff0000,#0000ff:steps" << 5
                                                         << QStringList{"#ff0000", "#0000ff"};
    QTest::newRow("loops, fewer pens than stops") << "loop:#ff0000,#00a000,#0000ff,#f0dc00" << 2
                                                  << QStringList{"#ff0000", "#f0dc00"};
    QTest::newRow("one pen") << "length:rainbow" << 1 << QStringList{"#e41a1c"};
  }
  void PensOfAPalette() {
    QFETCH(QString, text);
    QFETCH(int, pens);
    QFETCH(QStringList, colours);
    const std::optional<LinePalette> p = ParseLineColors(text.toStdString(), nullptr);
    QVERIFY(p);
    QStringList got;
    for (const Color c : PenColors(*p, pens)) got << Hex(c);
    QCOMPARE(got, colours);
  }

  // Along the length, each pen's lines are the runs whose colour lies
  // nearest it; together they are the whole line, once.
  void RunsGoToTheNearestPen_data() {
    QTest::addColumn<int>("pens");
    QTest::addColumn<int>("repeat");
    QTest::newRow("a pen a stop") << 0 << 1;
    QTest::newRow("two pens, repeated") << 2 << 3;
    QTest::newRow("eight pens") << 8 << 2;
  }
  void RunsGoToTheNearestPen() {
    QFETCH(int, pens);
    QFETCH(int, repeat);
    CurveParams params = Params(Epitrochoid, 3, 7, 150, 90);
    params.lineColors = Palette(LineColorMode::Length, {kRed, kGreen, kBlue, kYellow}, repeat);
    const DesignPlot plot = Plot(params);
    LineDocument doc = BuildLines(plot, OnceRound());
    const LinePen whole = doc.layers[0].pens.front();
    QCOMPARE(whole.colors.size(), size_t(1));
    QCOMPARE(whole.colors[0].points.size(), whole.lines[0].points.size());
    SplitIntoPens(doc, pens);
    const std::vector<Color> inks = PenColors(params.lineColors, pens);
    QCOMPARE(doc.layers[0].pens.size(), inks.size());
    for (size_t k = 0; k < inks.size(); ++k) {
      const LinePen& pen = doc.layers[0].pens[k];
      QCOMPARE(Hex(pen.color), Hex(inks[k]));
      QCOMPARE(QString::fromStdString(pen.name), QString("Curve 1 pen %1").arg(k + 1));
      QVERIFY(pen.colors.empty());
    }
    // Each segment of the whole line lies in the pen nearest its colour.
    const std::vector<Pointf>& p = whole.lines[0].points;
    for (size_t i = 0; i + 1 < p.size(); i += 5) {
      const LinePen& pen = doc.layers[0].pens[NearestPen(inks, whole.colors[0].points[i])];
      bool found = false;
      for (const Polyline& line : pen.lines)
        for (size_t j = 0; !found && j + 1 < line.points.size(); ++j)
          found = line.points[j] == p[i] && line.points[j + 1] == p[i + 1];
      QVERIFY2(found, qPrintable(QString("segment %1 is not in the pen of its colour").arg(i)));
    }
    double split = 0;
    for (const LinePen& pen : doc.layers[0].pens) split += LengthOf(pen.lines);
    QCOMPARE_NEAR(split, LengthOf(whole.lines), 1e-6 * split);
  }

  // 720 copies by copy with 8 pens: every copy whole in one pen, the copies
  // of each pen following one another in order.
  void CopiesSplitIntoEightPens() {
    CurveParams params = Params(Hypotrochoid, 2, 5, 100, 40);
    params.copies = 720;
    params.turnStep = 0.5;
    params.lineColors = Palette(LineColorMode::Copy, {kRed, kBlue});
    const DesignPlot plot = Plot(params);
    LineDocument doc = BuildLines(plot, OnceRound());
    SplitIntoPens(doc, 8);
    const std::vector<LinePen>& pens = doc.layers[0].pens;
    QCOMPARE(pens.size(), size_t(8));
    size_t lines = 0;
    for (const LinePen& pen : pens) {
      QVERIFY(pen.lines.size() > 40);
      lines += pen.lines.size();
    }
    QCOMPARE(lines, size_t(720));
    // Pen k holds copies from 90k on or so: the first and the last lines
    // are the first and the last copies.
    QVERIFY(pens.front().lines.front().points == plot[0].curves.front().points);
    QVERIFY(pens.back().lines.back().points == plot[0].curves.back().points);
  }

  // One colour, and a rosette shaded the old way, keep their one pen unless
  // pens are asked for.
  void OneColourStaysOnePen() {
    CurveParams params = Params(Epitrochoid, 3, 7, 150, 90);
    params.copies = 5;
    params.turnStep = 10;
    const DesignPlot plot = Plot(params);
    LineDocument plain = BuildLines(plot, OnceRound());
    const std::vector<Polyline> before = plain.layers[0].pens[0].lines;
    SplitIntoPens(plain, 0);
    SplitIntoPens(plain, 3);
    QCOMPARE(plain.layers[0].pens.size(), size_t(1));
    params.lastLineColor = kRed;
    const DesignPlot shaded = Plot(params);
    LineDocument old = BuildLines(shaded, OnceRound());
    SplitIntoPens(old, 0);
    QCOMPARE(old.layers[0].pens.size(), size_t(1));
    SplitIntoPens(old, 3);
    QCOMPARE(PenColours(old), (QStringList{Hex(shaded[0].curves[0].lineColor),
                                           Hex(MixOklab(shaded[0].curves[0].lineColor, kRed, 0.5)), "#ff0000"}));
  }

  // A closed line whose first and last runs go to one pen is drawn there
  // without lifting: the runs join over the seam.
  void ClosedLineJoinsOverItsSeam() {
    CurveParams params = Params(Epicycloid, 1, 3, 150);
    params.lineColors = Palette(LineColorMode::Loop, {kRed, kGreen, kBlue});
    const DesignPlot plot = Plot(params);
    LineDocument doc = BuildLines(plot, OnceRound());
    SplitIntoPens(doc, 0);
    // An epicycloid starts half a loop before a cusp: its first loop, split
    // by the seam, is one line.
    QCOMPARE(PenColours(doc), (QStringList{"#ff0000", "#00a000", "#0000ff"}));
    for (const LinePen& pen : doc.layers[0].pens) QCOMPARE(pen.lines.size(), size_t(1));
  }
};

QTEST_APPLESS_MAIN(TestLinePens)
#include "test_line_pens.moc"
