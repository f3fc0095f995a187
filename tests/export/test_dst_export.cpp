// Tajima DST for embroidery machines, read back by a reader written here
// from the format's description: a 512-byte header of "XX:value" fields
// ended by CR (label at 0, ST at 20, CO at 31, +X -X +Y -Y at 38, 47, 56,
// 65, AX AY MX MY at 74, 84, 94, 104, PD at 114), then records of three
// bytes whose bits are balanced-ternary digits of the steps in 0.1 mm
// (byte 1: y+1 y-1 y+9 y-9 x-9 x+9 x-1 x+1 from bit 7 down; byte 2 the same
// for 3 and 27; byte 3: jump, colour change, y+81 y-81 x-81 x+81, then two
// bits always set), ended by 00 00 F3. A trim is three jumps that come
// back to where they started.
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "close_enough.h"
#include "export/output_formats.h"
#include "lines/stitches.h"
#include "plot/design.h"
#include "plot/line_colors.h"
#include "plot_models.h"

namespace {

struct DstRecord {
  enum Kind { kStitch, kJump, kColor } kind;
  int x = 0, y = 0;  // where it leaves the needle, in 0.1 mm from the start
};

struct DstRead {
  QString error;
  QMap<QString, QString> fields;
  std::vector<DstRecord> records;
  int stitches = 0, jumps = 0, colors = 0, trims = 0;
  int minX = 0, maxX = 0, minY = 0, maxY = 0;
};

DstRead ReadDst(const QByteArray& file) {
  DstRead read;
  const auto fail = [&](const QString& what) {
    if (read.error.isEmpty()) read.error = what;
  };
  if (file.size() < 512 + 3) {
    fail("shorter than a header and an end");
    return read;
  }
  const struct {
    const char* name;
    int offset, size;
  } kFields[] = {{"LA", 0, 20},  {"ST", 20, 11}, {"CO", 31, 7},  {"+X", 38, 9},  {"-X", 47, 9},  {"+Y", 56, 9},
                 {"-Y", 65, 9},  {"AX", 74, 10}, {"AY", 84, 10}, {"MX", 94, 10}, {"MY", 104, 10}, {"PD", 114, 10}};
  for (const auto& f : kFields) {
    const QByteArray field = file.mid(f.offset, f.size);
    if (!field.startsWith(QByteArray(f.name) + ':') || !field.endsWith('\r'))
      fail(QString("field %1 not at %2").arg(f.name).arg(f.offset));
    read.fields[f.name] = QString::fromLatin1(field.mid(3, f.size - 4));
  }
  if (file[124] != '\x1a') fail("no Ctrl-Z after the fields");
  for (int i = 125; i < 512; ++i)
    if (file[i] != ' ') fail("the header not padded with blanks");
  const auto digit = [&](uint8_t byte, uint8_t plus, uint8_t minus, int weight) {
    if ((byte & plus) && (byte & minus)) fail("a digit both + and -");
    return (byte & plus ? weight : 0) - (byte & minus ? weight : 0);
  };
  int x = 0, y = 0;
  bool ended = false;
  int jumpsInRow = 0, rowX = 0, rowY = 0;
  for (qsizetype i = 512; i + 3 <= file.size(); i += 3) {
    const uint8_t b1 = uint8_t(file[i]), b2 = uint8_t(file[i + 1]), b3 = uint8_t(file[i + 2]);
    if (ended) fail("records after the end");
    if (b1 == 0 && b2 == 0 && b3 == 0xF3) {
      ended = true;
      continue;
    }
    if ((b3 & 0x03) != 0x03) fail(QString("record %1 without its set bits").arg((i - 512) / 3));
    const int dx = digit(b1, 0x01, 0x02, 1) + digit(b2, 0x01, 0x02, 3) + digit(b1, 0x04, 0x08, 9) +
                   digit(b2, 0x04, 0x08, 27) + digit(b3, 0x04, 0x08, 81);
    const int dy = digit(b1, 0x80, 0x40, 1) + digit(b2, 0x80, 0x40, 3) + digit(b1, 0x20, 0x10, 9) +
                   digit(b2, 0x20, 0x10, 27) + digit(b3, 0x20, 0x10, 81);
    x += dx, y += dy;
    read.minX = std::min(read.minX, x), read.maxX = std::max(read.maxX, x);
    read.minY = std::min(read.minY, y), read.maxY = std::max(read.maxY, y);
    const bool jump = b3 & 0x80, color = b3 & 0x40;
    const DstRecord::Kind kind = jump && color ? DstRecord::kColor : jump ? DstRecord::kJump : DstRecord::kStitch;
    if (!jump && color) fail("a colour-change bit without the jump bit");
    read.records.push_back({kind, x, y});
    if (kind == DstRecord::kColor) ++read.colors;
    if (kind == DstRecord::kStitch) ++read.stitches;
    if (kind != DstRecord::kJump) {
      jumpsInRow = 0;
      continue;
    }
    ++read.jumps;
    if (jumpsInRow++ == 0) rowX = x - dx, rowY = y - dy;
    if (jumpsInRow == 3 && x == rowX && y == rowY) ++read.trims;
  }
  if (!ended || !file.endsWith(QByteArray("\x00\x00\xF3", 3))) fail("no end record at the end");
  if ((file.size() - 512) % 3 != 0) fail("a record cut short");
  return read;
}

double SegmentDistance(Pointf p, Pointf a, Pointf b) {
  const double dx = b.x - a.x, dy = b.y - a.y, l2 = dx * dx + dy * dy;
  const double t = l2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / l2, 0.0, 1.0) : 0.0;
  return std::hypot(a.x + t * dx - p.x, a.y + t * dy - p.y);
}

// The curves of the plot in millimetres around the design's centre, as any
// machine's file draws them.
std::vector<std::vector<Pointf>> CurvesMm(PlotLayers plot, double sizeMm) {
  std::vector<std::vector<Pointf>> curves;
  const std::optional<LineDocument> lines = MachineLines(plot, sizeMm, kPlotterToleranceMm, true, false);
  if (!lines) return curves;
  lines->ForEachPen([&](const LinePen& pen) {
    for (const Polyline& line : pen.lines) {
      curves.emplace_back();
      for (const Pointf& p : line.points) curves.back().push_back({p.x - sizeMm / 2, p.y - sizeMm / 2});
    }
  });
  return curves;
}

double DistanceToCurves(Pointf p, const std::vector<std::vector<Pointf>>& curves) {
  double nearest = std::numeric_limits<double>::infinity();
  for (const std::vector<Pointf>& c : curves)
    for (size_t i = 1; i < c.size(); ++i) nearest = std::min(nearest, SegmentDistance(p, c[i - 1], c[i]));
  return nearest;
}

DesignPlot Rosette(int copies, int layers = 1, bool cusps = false) {
  Design design;
  CurveParams params;
  if (cusps) params.family = Epicycloid;
  params.copies = copies;
  params.turnStep = 360.0 / std::max(copies, 1);
  design.SetParams(0, params);
  for (int i = 1; i < layers; ++i) {
    design.Add();
    CurveParams other = params;
    other.baseRadius = params.baseRadius * 0.6;
    other.lineColor = Color(0, 128, 255);
    design.SetParams(i, other);
  }
  return BuildDesignPlot(design, 0, 0);
}

// OKLab of an sRGB colour, from its published matrices: what "nearest
// ink" means for a machine's pens.
std::array<double, 3> Oklab(Color c) {
  const auto linear = [](int v) {
    const double s = v / 255.0;
    return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
  };
  const double r = linear(c.Red()), g = linear(c.Green()), b = linear(c.Blue());
  const double l = std::cbrt(0.4122214708 * r + 0.5363325363 * g + 0.0514459929 * b);
  const double m = std::cbrt(0.2119034982 * r + 0.6806995451 * g + 0.1073969566 * b);
  const double s = std::cbrt(0.0883024619 * r + 0.2817188376 * g + 0.6299787005 * b);
  return {0.2104542553 * l + 0.7936177850 * m - 0.0040720468 * s, 1.9779984951 * l - 2.4285922050 * m + 0.4505937099 * s,
          0.0259040371 * l + 0.7827717662 * m - 0.8086757660 * s};
}

int NearestInk(const std::vector<Color>& inks, Color c) {
  const std::array<double, 3> q = Oklab(c);
  int best = 0;
  double bestD = std::numeric_limits<double>::infinity();
  for (size_t i = 0; i < inks.size(); ++i) {
    const std::array<double, 3> p = Oklab(inks[i]);
    const double d = (p[0] - q[0]) * (p[0] - q[0]) + (p[1] - q[1]) * (p[1] - q[1]) + (p[2] - q[2]) * (p[2] - q[2]);
    if (d < bestD - 1e-12) best = int(i), bestD = d;
  }
  return best;
}

// A segment of the picture's line in millimetres around the design's
// centre, and the thread (the index among all the inks) its colour takes.
struct InkedSegment {
  Pointf a, b;
  int thread;
};

// Every line of the picture as the window colours it, in the frame the
// machine's files use; `inks` a layer: the threads in sewing order.
std::vector<InkedSegment> InkedSegments(const DesignPlot& plot, double sizeMm,
                                        const std::vector<std::vector<Color>>& inks) {
  std::vector<InkedSegment> out;
  const std::optional<LineFrame> frame = FrameOf(plot, sizeMm, true);
  if (!frame) return out;
  int first = 0;
  for (size_t l = 0; l < plot.size(); ++l) {
    for (const PlotCurve& curve : plot[l].curves) {
      ShadedLine shaded;
      std::vector<Color> colors;
      if (curve.shade) {
        ShadeLine(*curve.shade, curve.points, shaded);
        colors = PointColors(shaded);
      } else {
        shaded.points = curve.points;
        colors.assign(curve.points.size(), curve.lineColor);
      }
      for (size_t i = 1; i < shaded.points.size(); ++i) {
        const Pointf a = frame->ToMm(shaded.points[i - 1]), b = frame->ToMm(shaded.points[i]);
        out.push_back({{a.x - sizeMm / 2, a.y - sizeMm / 2},
                       {b.x - sizeMm / 2, b.y - sizeMm / 2},
                       first + NearestInk(inks[l], colors[i - 1])});
      }
    }
    first += int(inks[l].size());
  }
  return out;
}

// The thread the line near `p` takes: -1 where none is within `reach`, or
// where two are (a change of ink, a crossing of another's line).
int ThreadAt(Pointf p, const std::vector<InkedSegment>& segments, double reach) {
  int thread = -1;
  for (const InkedSegment& s : segments) {
    if (SegmentDistance(p, s.a, s.b) > reach) continue;
    if (thread >= 0 && thread != s.thread) return -1;
    thread = s.thread;
  }
  return thread;
}

Result<std::string> Dst(PlotLayers plot, const PlotterOptions& options) {
  return EncodeOutput(*FormatOfFile("x.dst"), plot, options);
}

}  // namespace

class TestDstExport : public QObject {
  Q_OBJECT

 private slots:
  // The header says what the records hold, and the records stay on the
  // curves: every stitch within the grid's rounding of a line, consecutive
  // stitches no longer than asked, none within 0.3 mm of the last few
  // unless a tie lands on its own start again.
  void ReadBack_data() {
    QTest::addColumn<int>("copies");
    QTest::addColumn<int>("layers");
    QTest::addColumn<double>("sizeMm");
    QTest::addColumn<double>("stitchMm");
    QTest::addColumn<bool>("cusps");
    QTest::newRow("one curve") << 1 << 1 << 100.0 << 2.5 << false;
    QTest::newRow("rosette of 6, short stitches") << 6 << 1 << 120.0 << 1.0 << false;
    QTest::newRow("two layers, long stitches") << 3 << 2 << 150.0 << 12.1 << false;
    QTest::newRow("epicycloid's cusps") << 1 << 1 << 100.0 << 2.5 << true;
  }
  void ReadBack() {
    QFETCH(int, copies);
    QFETCH(int, layers);
    QFETCH(double, sizeMm);
    QFETCH(double, stitchMm);
    QFETCH(bool, cusps);
    const DesignPlot plot = Rosette(copies, layers, cusps);
    PlotterOptions options;
    options.sizeMm = sizeMm;
    options.stitchMm = stitchMm;
    const Result<std::string> file = Dst(plot, options);
    QVERIFY(file);
    const DstRead read = ReadDst(QByteArray::fromStdString(*file));
    QVERIFY2(read.error.isEmpty(), qPrintable(read.error));

    QCOMPARE(read.fields["LA"], QString("Orbiloq         "));
    QCOMPARE(read.fields["ST"].trimmed().toInt(), int(read.records.size()));
    QCOMPARE(read.fields["CO"].trimmed().toInt(), read.colors);
    QCOMPARE(read.fields["+X"].trimmed().toInt(), read.maxX);
    QCOMPARE(read.fields["-X"].trimmed().toInt(), -read.minX);
    QCOMPARE(read.fields["+Y"].trimmed().toInt(), read.maxY);
    QCOMPARE(read.fields["-Y"].trimmed().toInt(), -read.minY);
    const QString ax = read.fields["AX"], ay = read.fields["AY"];
    QCOMPARE(QString(ax).remove(' ').toInt(), read.records.back().x);
    QCOMPARE(QString(ay).remove(' ').toInt(), read.records.back().y);
    QVERIFY(ax.startsWith('+') || ax.startsWith('-'));
    // The thread changes once between the layers.
    QCOMPARE(read.colors, layers - 1);
    // The design's centre is the start: the extents are about half the size.
    QVERIFY(read.maxX <= sizeMm * 5 + 2 && read.minX >= -sizeMm * 5 - 2);
    QVERIFY(read.maxX > sizeMm * 3 && read.minY < -sizeMm * 3);

    const Result<StitchPlan> plan = MeasureStitches(plot, options);
    QVERIFY(plan);
    QCOMPARE(int64_t(read.stitches), plan->stitches);
    QCOMPARE(int64_t(read.trims), plan->trims);
    QCOMPARE(int64_t(read.jumps), plan->jumps + 3 * plan->trims);
    QCOMPARE(int64_t(read.colors), plan->colorChanges);
    // Each separate copy is a thread of its own, cut after it.
    QVERIFY(read.trims >= 1);

    const std::vector<std::vector<Pointf>> curves = CurvesMm(plot, sizeMm);
    double worst = 0, sewn = 0;
    int tooLong = 0, tooNear = 0;
    std::vector<DstRecord> run;  // the stitches since the last jump
    for (const DstRecord& r : read.records) {
      if (r.kind != DstRecord::kStitch) {
        run.clear();
        continue;
      }
      const Pointf p{r.x / 10.0, r.y / 10.0};
      worst = std::max(worst, DistanceToCurves(p, curves));
      if (!run.empty()) {
        const double step = std::hypot(r.x - run.back().x, r.y - run.back().y) / 10.0;
        sewn += step;
        tooLong += step > stitchMm + 0.15;
      }
      const size_t from = run.size() > 8 ? run.size() - 8 : 0;
      for (size_t k = from; k < run.size(); ++k) {
        const double d = std::hypot(r.x - run[k].x, r.y - run[k].y) / 10.0;
        tooNear += d > 0 && d < 0.3 - 1e-9;
      }
      run.push_back(r);
    }
    // 0.071 mm the grid's rounding, 0.01 the simplification.
    QVERIFY2(worst <= 0.085, qPrintable(QString("a stitch %1 mm off the curve").arg(worst)));
    QCOMPARE(tooLong, 0);
    QCOMPARE(tooNear, 0);
    QCOMPARE_NEAR(sewn, plan->sewnMm, 0.01 * plan->sewnMm);
    // Every point of the curves lies within a stitch of the needle's points.
    int uncovered = 0;
    for (const std::vector<Pointf>& c : curves)
      for (size_t i = 0; i < c.size(); i += 7) {
        double nearest = std::numeric_limits<double>::infinity();
        for (const DstRecord& r : read.records)
          if (r.kind == DstRecord::kStitch)
            nearest = std::min(nearest, std::hypot(c[i].x - r.x / 10.0, c[i].y - r.y / 10.0));
        uncovered += nearest > stitchMm / 2 + 0.1;
      }
    QCOMPARE(uncovered, 0);
  }

  // A cusp is kept as a stitch of its own, and the stitches either side of
  // it that would pile up there are left out.
  void CuspsThinned() {
    StitchRules rules;
    rules.stitchMm = 0.5;
    // Into a cusp at (10, 0) and back out along nearly the same line.
    std::vector<Pointf> line;
    for (int i = 0; i <= 100; ++i) line.push_back({i * 0.1, 0.002 * (100 - i) * (100 - i) / 100.0});
    for (int i = 99; i >= 0; --i) line.push_back({i * 0.1, -0.002 * (100 - i) * (100 - i) / 100.0});
    const std::vector<StitchStep> run = RunningStitches(line, rules);
    QVERIFY(std::any_of(run.begin(), run.end(), [](const StitchStep& s) { return s.x == 100 && s.y == 0; }));
    for (size_t i = 0; i < run.size(); ++i)
      for (size_t k = i + 1; k < run.size() && k <= i + 8; ++k)
        QVERIFY2(std::hypot(run[i].x - run[k].x, run[i].y - run[k].y) >= 3,
                 qPrintable(QString("stitches %1 and %2 within 0.3 mm").arg(i).arg(k)));
    // Without thinning the way back would land on the way in.
    QVERIFY(run.size() < 2 * 20 + 1);
  }

  // A run shorter than a stitch is one stitch, its two ends; one that never
  // leaves the gap is a single point; and either takes no ties.
  void ShortRuns_data() {
    QTest::addColumn<double>("length");
    QTest::addColumn<int>("points");
    QTest::newRow("shorter than a stitch") << 1.7 << 2;
    QTest::newRow("within the gap") << 0.2 << 1;
    QTest::newRow("two stitches") << 4.0 << 3;
  }
  void ShortRuns() {
    QFETCH(double, length);
    QFETCH(int, points);
    StitchRules rules;
    const std::vector<Pointf> line{{0, 0}, {length / 2, 0.0}, {length, 0.0}};
    QCOMPARE(int(RunningStitches(line, rules).size()), points);
    LineDocument doc;
    doc.layers.push_back({});
    doc.layers[0].pens.push_back({});
    doc.layers[0].pens[0].lines.push_back({{{20, 20}, {20 + length / 2, 20}, {20 + length, 20}}});
    const StitchPlan plan = PlanStitches(doc, rules, {0, 0});
    // The runs of more than one stitch are tied at both ends: two more each.
    QCOMPARE(plan.stitches, int64_t(points > 2 ? points + 4 : points));
    QCOMPARE(plan.trims, int64_t(1));
    QCOMPARE(plan.steps.front().kind, StitchKind::kJump);
  }

  // Moves: within a stitch the thread goes on; longer, a jump; past 5 mm
  // the thread is cut first.
  void MovesBetweenRuns_data() {
    QTest::addColumn<double>("gap");
    QTest::addColumn<int>("jumps");
    QTest::addColumn<int>("trims");
    QTest::newRow("within a stitch") << 2.0 << 1 << 1;
    QTest::newRow("a jump") << 4.0 << 2 << 1;
    QTest::newRow("a trim") << 6.0 << 2 << 2;
    QTest::newRow("past one record") << 20.0 << 3 << 2;
  }
  void MovesBetweenRuns() {
    QFETCH(double, gap);
    QFETCH(int, jumps);
    QFETCH(int, trims);
    LineDocument doc;
    doc.layers.push_back({});
    doc.layers[0].pens.push_back({});
    doc.layers[0].pens[0].lines.push_back({{{0, 0}, {10, 0}}});
    doc.layers[0].pens[0].lines.push_back({{{10 + gap, 0}, {20 + gap, 0}}});
    const StitchPlan plan = PlanStitches(doc, StitchRules(), {0, 0});
    // The first jump is from home, onto the start: no move there.
    QCOMPARE(plan.jumps, int64_t(jumps - 1));
    QCOMPARE(plan.trims, int64_t(trims));
    QCOMPARE(plan.colorChanges, int64_t(0));
  }

  // A palette split into pens is sewn as threads, one a pen in the order
  // of the palette, the machine stopping between them (the header counts
  // the stops): every stitch of a thread lies on a part of the line whose
  // colour is nearest that thread's ink, and every part of the line is
  // sewn by its thread.
  void PaletteThreads_data() {
    QTest::addColumn<QString>("colors");
    QTest::addColumn<int>("copies");
    QTest::addColumn<int>("pens");
    QTest::addColumn<QStringList>("inks");  // a layer's threads; a second layer is one colour
    QTest::addColumn<bool>("twoLayers");
    const QStringList three{"#e41a1c", "#4daf4a", "#377eb8"};
    QTest::newRow("along the length, a thread a stop") << "length:#e41a1c,#4daf4a,#377eb8:2" << 1 << 0 << three
                                                       << false;
    QTest::newRow("in steps, two pens of four stops")
        << "length:#e41a1c,#4daf4a,#377eb8,#ffd700:1:steps" << 1 << 2 << QStringList{"#e41a1c", "#ffd700"} << false;
    QTest::newRow("by loop") << "loop:#e41a1c,#4daf4a,#377eb8" << 1 << 0 << three << false;
    QTest::newRow("by copy of six") << "copy:#e41a1c,#4daf4a,#377eb8" << 6 << 0 << three << false;
    QTest::newRow("a one-colour layer above") << "length:#e41a1c,#4daf4a,#377eb8" << 1 << 0 << three << true;
  }
  void PaletteThreads() {
    QFETCH(QString, colors);
    QFETCH(int, copies);
    QFETCH(int, pens);
    QFETCH(QStringList, inks);
    QFETCH(bool, twoLayers);
    CurveParams params = Params(Epitrochoid, 3, 7, 140, 80);
    params.lineColors = *ParseLineColors(colors.toStdString(), nullptr);
    params.copies = copies;
    params.turnStep = 360.0 / copies;
    Design design;
    design.SetParams(0, params);
    std::vector<std::vector<Color>> threads(1);
    for (const QString& ink : inks) threads[0].push_back(*ParseColorHex(ink.toStdString()));
    if (twoLayers) {
      design.Add();
      CurveParams other = Params(Hypocycloid, 1, 5, 60);
      other.lineColor = Color(20, 20, 20);
      design.SetParams(1, other);
      threads.push_back({other.lineColor});
    }
    const DesignPlot plot = BuildDesignPlot(design, 0, 0);
    PlotterOptions options;
    options.sizeMm = 120;
    options.pens = pens;
    const Result<std::string> file = Dst(plot, options);
    QVERIFY(file);
    const DstRead read = ReadDst(QByteArray::fromStdString(*file));
    QVERIFY2(read.error.isEmpty(), qPrintable(read.error));
    int threadCount = 0;
    for (const std::vector<Color>& layer : threads) threadCount += int(layer.size());
    QCOMPARE(read.colors, threadCount - 1);
    QCOMPARE(read.fields["CO"].trimmed().toInt(), threadCount - 1);
    QCOMPARE(read.fields["ST"].trimmed().toInt(), int(read.records.size()));
    // The threads the Size and Pen dialog names, in the order sewn.
    std::vector<Color> named;
    for (const std::vector<Color>& layer : threads) named.insert(named.end(), layer.begin(), layer.end());
    const Result<StitchPlan> plan = MeasureStitches(plot, options);
    QVERIFY(plan);
    QCOMPARE(plan->threads, named);

    const std::vector<InkedSegment> line = InkedSegments(plot, options.WidthMm(), threads);
    QVERIFY(!line.empty());
    // Each thread's stitches, and those on its own ink's part of the line.
    std::vector<std::vector<Pointf>> sewn{size_t(threadCount)};
    int thread = 0, astray = 0, known = 0;
    for (const DstRecord& r : read.records) {
      if (r.kind == DstRecord::kColor) ++thread;
      if (r.kind != DstRecord::kStitch) continue;
      const Pointf p{r.x / 10.0, r.y / 10.0};
      sewn[size_t(thread)].push_back(p);
      // Off the line: within the grid's rounding of it, as every stitch is.
      const int at = ThreadAt(p, line, 0.3);
      if (at < 0) continue;
      ++known;
      if (at != thread && ++astray <= 5) {
        qWarning("a stitch of thread %d at (%.1f, %.1f) on thread %d's part", thread, p.x, p.y, at);
      }
    }
    QCOMPARE(astray, 0);
    QVERIFY2(known * 3 > int(read.stitches) * 2, qPrintable(QString("%1 of %2 stitches away from a change of ink").arg(known).arg(read.stitches)));
    // Nothing left out: every point of the line, away from a change of
    // ink, within half a stitch of one of its thread's stitches.
    int lost = 0;
    std::vector<int> parts(size_t(threadCount), 0);
    for (size_t i = 0; i < line.size(); i += 3) {
      const Pointf p = line[i].a;
      if (ThreadAt(p, line, 0.5) != line[i].thread) continue;
      ++parts[size_t(line[i].thread)];
      double nearest = std::numeric_limits<double>::infinity();
      for (const Pointf& q : sewn[size_t(line[i].thread)]) nearest = std::min(nearest, std::hypot(p.x - q.x, p.y - q.y));
      lost += nearest > options.stitchMm / 2 + 0.1;
    }
    QCOMPARE(lost, 0);
    // Every thread sews a part of its own.
    for (int k = 0; k < threadCount; ++k) QVERIFY2(parts[size_t(k)] > 0 && !sewn[size_t(k)].empty(), qPrintable(QString::number(k)));
  }

  // Without a palette the pens change nothing: a one-colour layer's file,
  // and a rosette shaded copy to copy, a thread a copy as they always were.
  void OneColourUnchangedByPens_data() {
    QTest::addColumn<QString>("lastLineColor");
    QTest::addColumn<int>("changes");
    QTest::newRow("one colour") << QString() << 0;
    QTest::newRow("shaded copies") << "#ff0000" << 5;
  }
  void OneColourUnchangedByPens() {
    QFETCH(QString, lastLineColor);
    QFETCH(int, changes);
    Design design;
    CurveParams params;
    params.copies = 6;
    params.turnStep = 60;
    if (!lastLineColor.isEmpty()) params.lastLineColor = *ParseColorHex(lastLineColor.toStdString());
    design.SetParams(0, params);
    const DesignPlot plot = BuildDesignPlot(design, 0, 0);
    PlotterOptions options;
    const Result<std::string> plain = Dst(plot, options);
    QVERIFY(plain);
    QCOMPARE(ReadDst(QByteArray::fromStdString(*plain)).colors, changes);
    options.pens = 3;
    const Result<std::string> penned = Dst(plot, options);
    QVERIFY(penned);
    if (lastLineColor.isEmpty()) QVERIFY(*penned == *plain);
    // Given pens, the shaded copies are sewn in those few threads.
    else QCOMPARE(ReadDst(QByteArray::fromStdString(*penned)).colors, 2);
  }

  // Refused as the other machines' files are, and past what DST holds.
  void Refusals() {
    const DesignPlot plot = Rosette(1);
    PlotterOptions big;
    big.sizeMm = 30000;
    const Result<std::string> tooLarge = Dst(plot, big);
    QVERIFY(!tooLarge);
    QCOMPARE(tooLarge.GetError().Code(), ErrorCode::kDstTooLarge);
    QCOMPARE(tooLarge.GetError().Number(), int64_t(30000));
    // The largest it names fits, its extents in the header's five digits.
    PlotterOptions widest;
    widest.sizeMm = double(tooLarge.GetError().Limit());
    widest.stitchMm = 12.1;
    const Result<std::string> fits = Dst(plot, widest);
    QVERIFY(fits);
    const DstRead read = ReadDst(QByteArray::fromStdString(*fits));
    QVERIFY2(read.error.isEmpty(), qPrintable(read.error));
    QVERIFY(read.maxX <= 99999 && -read.minX <= 99999 && read.maxY <= 99999 && -read.minY <= 99999);
    QVERIFY(read.maxX > 90000);

    PlotterOptions shortStitch;
    shortStitch.stitchMm = 0.5;
    QCOMPARE(Dst(plot, shortStitch).GetError().Code(), ErrorCode::kPlotterOptions);
    // Every layer hidden: nothing to draw, as for every file.
    Design hidden;
    hidden.SetVisible(0, false);
    QCOMPARE(Dst(BuildDesignPlot(hidden, 0, 0), PlotterOptions()).GetError().Code(), ErrorCode::kNothingToDraw);
  }

  // Written through the file and its temporary, as every format is.
  void WritesTheFile() {
    QTemporaryDir dir;
    const QString path = dir.filePath("rosette.dst");
    PlotterOptions options;
    options.sizeMm = 80;
    QVERIFY(!WriteOutput(Rosette(4), path.toStdString(), options).IsError());
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const DstRead read = ReadDst(file.readAll());
    QVERIFY2(read.error.isEmpty(), qPrintable(read.error));
    QVERIFY(read.stitches > 100);
  }
};

QTEST_GUILESS_MAIN(TestDstExport)
#include "test_dst_export.moc"
