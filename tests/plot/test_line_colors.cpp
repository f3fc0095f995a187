// A layer's colours along its line: the palette's own arithmetic, its text,
// where the colour changes (exactly at a cycloid's cusps by loop), and the
// picture read back pixel by pixel against the palette worked out here
// from the arc length, seams included.
#include <QTest>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "plot/animation.h"
#include "plot/design.h"
#include "plot/line_colors.h"
#include "plot/render_plot.h"
#include "plot/rosette.h"
#include "plot_models.h"

namespace {

// OKLab as its author publishes it, written here apart from the program's.
struct Lab {
  double l, a, b;
};
double ToLinear(int v) {
  const double c = v / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}
int ToByte(double v) {
  v = std::clamp(v, 0.0, 1.0);
  return int(std::lround(255.0 * (v <= 0.0031308 ? 12.92 * v : 1.055 * std::pow(v, 1 / 2.4) - 0.055)));
}
Lab LabOf(Color c) {
  const double r = ToLinear(c.Red()), g = ToLinear(c.Green()), b = ToLinear(c.Blue());
  const double l = std::cbrt(0.4122214708 * r + 0.5363325363 * g + 0.0514459929 * b);
  const double m = std::cbrt(0.2119034982 * r + 0.6806995451 * g + 0.1073969566 * b);
  const double s = std::cbrt(0.0883024619 * r + 0.2817188376 * g + 0.6299787005 * b);
  return {0.2104542553 * l + 0.7936177850 * m - 0.0040720468 * s, 1.9779984951 * l - 2.4285922050 * m + 0.4505937099 * s,
          0.0259040371 * l + 0.7827717662 * m - 0.8086757660 * s};
}
Color RgbOf(Lab c) {
  const double l = std::pow(c.l + 0.3963377774 * c.a + 0.2158037573 * c.b, 3);
  const double m = std::pow(c.l - 0.1055613458 * c.a - 0.0638541728 * c.b, 3);
  const double s = std::pow(c.l - 0.0894841775 * c.a - 1.2914855480 * c.b, 3);
  return Color(ToByte(4.0767416621 * l - 3.3077115913 * m + 0.2309699292 * s),
               ToByte(-1.2684380046 * l + 2.6097574011 * m - 0.3413193965 * s),
               ToByte(-0.0041960863 * l - 0.7034186147 * m + 1.7076147010 * s));
}

// The palette at t of the whole line, smooth: mixed in OKLab between the
// two stops around it.
Color Expected(const std::vector<Color>& stops, double t) {
  const double x = std::clamp(t, 0.0, 1.0) * double(stops.size() - 1);
  const size_t i = std::min(stops.size() - 2, size_t(x));
  const Lab a = LabOf(stops[i]), b = LabOf(stops[i + 1]);
  const double f = x - double(i);
  return RgbOf({a.l + (b.l - a.l) * f, a.a + (b.a - a.a) * f, a.b + (b.b - a.b) * f});
}

QString Hex(Color c) { return QString::fromStdString(ColorHex(c)); }

// A layer drawn alone with no fills, its line in `palette`.
DesignPlot Drawn(CurveParams params, const LinePalette& palette) {
  params.lineColors = palette;
  params.fillMain1 = params.fillMain2 = params.fillBack1 = params.fillBack2 = Color::Null();
  Design design;
  design.SetParams(0, params);
  return BuildDesignPlot(design, 0, 0);
}

Color PixelAt(const ImageBuffer& image, int x, int y) {
  const uint8_t* p = image.Data() + (size_t(y) * size_t(image.Width()) + size_t(x)) * 4;
  return Color(p[0], p[1], p[2]);
}


const Color kRed(255, 0, 0), kBlue(0, 0, 255), kGreen(0, 160, 0);

}  // namespace

class TestLineColors : public QObject {
  Q_OBJECT

 private slots:
  void PaletteMixesInOklab_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("t");
    QTest::addColumn<QString>("expected");
    QTest::newRow("first stop") << "length:#ff0000,#0000ff" << 0.0 << "#ff0000";
    QTest::newRow("last stop") << "length:#ff0000,#0000ff" << 1.0 << "#0000ff";
    // OKLab's L of a half: a linear grey of an eighth.
    QTest::newRow("grey halfway") << "length:#000000,#ffffff" << 0.5 << "#636363";
    QTest::newRow("middle stop") << "length:#ff0000,#00a000,#0000ff" << 0.5 << "#00a000";
    QTest::newRow("steps: the second band") << "length:#ff0000,#00a000,#0000ff:steps" << 0.34 << "#00a000";
    QTest::newRow("steps: its first band ends") << "length:#ff0000,#00a000,#0000ff:steps" << 0.333 << "#ff0000";
    QTest::newRow("one stop") << "length:#123456" << 0.7 << "#123456";
  }
  void PaletteMixesInOklab() {
    QFETCH(QString, text);
    QFETCH(double, t);
    QFETCH(QString, expected);
    const std::optional<LinePalette> p = ParseLineColors(text.toStdString(), nullptr);
    QVERIFY(p);
    QCOMPARE(Hex(PaletteAt(*p, t)), expected);
    if (!p->steps && p->stops.size() >= 2) QCOMPARE(Hex(PaletteAt(*p, t)), Hex(Expected(p->stops, t)));
  }

  // The rosette's ramp of a design from before palettes comes out as it
  // did: from the line colour to the last copy's, evenly in OKLab.
  void RampOfLastLineColorUnchanged() {
    CurveParams p;
    p.copies = 7;
    p.lastLineColor = Color(250, 120, 0);
    for (int32_t k = 0; k < p.copies; ++k)
      QCOMPARE(Hex(CopyLineColor(p, k)), Hex(MixOklab(p.lineColor, p.lastLineColor, double(k) / 6.0)));
    p.lineColor = Color::Null();
    QVERIFY(CopyLineColor(p, 3).IsNull());
    // By copy with more stops, the copies ramp through them.
    p.lineColor = Color(0, 0, 128);
    p.lineColors = Palette(LineColorMode::Copy, {kRed, kGreen, kBlue});
    QCOMPARE(Hex(CopyLineColor(p, 0)), Hex(kRed));
    QCOMPARE(Hex(CopyLineColor(p, 3)), Hex(kGreen));
    QCOMPARE(Hex(CopyLineColor(p, 6)), Hex(kBlue));
    QCOMPARE(Hex(CopyLineColor(p, 1)), Hex(Expected({kRed, kGreen, kBlue}, 1.0 / 6.0)));
  }

  void TextOfAPalette_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("written");  // empty: refused
    QTest::addColumn<QString>("message");
    QTest::newRow("length, repeated") << "length:#FF0000,#0000ff:3" << "length:#ff0000,#0000ff:3" << "";
    QTest::newRow("loop in steps") << "loop:#ff0000, #00ff00 ,#0000ff:steps" << "loop:#ff0000,#00ff00,#0000ff:steps"
                                   << "";
    QTest::newRow("named palette") << "copy:ink" << "copy:#000000,#000080,#960000" << "";
    QTest::newRow("one") << "one" << "one" << "";
    QTest::newRow("no such mode") << "along:#ff0000" << "" << "no line colour mode \"along\"";
    QTest::newRow("no colours") << "length:" << "" << "no colours after \"length:\"";
    QTest::newRow("no colour") << "length:#ff0000,red" << "" << "\"red\" is no colour";
    QTest::newRow("nine colours") << "length:#000001,#000002,#000003,#000004,#000005,#000006,#000007,#000008,#000009"
                                  << "" << "1 to 8 colours, not 9";
    QTest::newRow("repeat 0") << "length:#ff0000,#0000ff:0" << "" << "from 1 to 100, not 0";
    QTest::newRow("repeat 101") << "length:#ff0000,#0000ff:101" << "" << "from 1 to 100, not 101";
    QTest::newRow("repeat no number") << "length:#ff0000:x" << "" << "\"x\" is no repeat";
    QTest::newRow("one with colours") << "one:#ff0000" << "" << "takes no colours";
  }
  void TextOfAPalette() {
    QFETCH(QString, text);
    QFETCH(QString, written);
    QFETCH(QString, message);
    std::string why;
    const std::optional<LinePalette> p = ParseLineColors(text.toStdString(), &why);
    QCOMPARE(bool(p), !written.isEmpty());
    if (!p) {
      QVERIFY2(QString::fromStdString(why).contains(message), why.c_str());
      return;
    }
    QCOMPARE(QString::fromStdString(LineColorsText(*p)), written);
    QVERIFY(ParseLineColors(LineColorsText(*p), nullptr) == p);
  }

  // By loop the colour changes at every cusp and nowhere else: each run's
  // first point is a cusp, on the base circle, and the runs take the stops
  // in turn, the loop the line starts in closing it.
  void ByLoopChangesAtTheCusps_data() {
    QTest::addColumn<int>("family");
    QTest::addColumn<int>("p");
    QTest::addColumn<int>("q");
    QTest::newRow("epicycloid 1:3") << int(Epicycloid) << 1 << 3;
    QTest::newRow("epicycloid 3:7") << int(Epicycloid) << 3 << 7;
    QTest::newRow("astroid") << int(Hypocycloid) << 1 << 4;
    QTest::newRow("hypocycloid 2:7") << int(Hypocycloid) << 2 << 7;
    QTest::newRow("hypocycloid 3:12, gone round thrice") << int(Hypocycloid) << 3 << 12;
  }
  void ByLoopChangesAtTheCusps() {
    QFETCH(int, family);
    QFETCH(int, p);
    QFETCH(int, q);
    const std::vector<Color> stops{kRed, kGreen, kBlue};
    const CurveParams params = Params(family, p, q, 150);
    const DesignPlot plot = Drawn(params, Palette(LineColorMode::Loop, stops));
    const PlotCurve& curve = plot[0].curves[0];
    QVERIFY(curve.shade);
    std::vector<Pointf> once;
    ShadedLine line;
    ShadeLine(*curve.shade, OnceRound(curve, once), line);
    const int loops = q / std::gcd(p, q);
    // A hypocycloid starts at a cusp; an epicycloid half a loop before one,
    // and the loop it starts in is the one it ends in. Neighbours of one
    // colour are one run.
    QStringList expected;
    for (int k = 0; k < (family == Hypocycloid ? loops : loops + 1); ++k) {
      const QString c = Hex(stops[size_t(k % loops) % stops.size()]);
      if (expected.isEmpty() || expected.back() != c) expected << c;
    }
    QStringList got;
    for (const ColorRun& run : line.runs) got << Hex(run.color);
    QCOMPARE(got, expected);
    // Every run starts at a cusp's very tip, on the base circle.
    for (size_t r = 1; r < line.runs.size(); ++r) {
      const Pointf at = line.points[line.runs[r].begin];
      QVERIFY2(std::abs(std::hypot(at.x, at.y) - 150.0) < 1e-9,
               qPrintable(QString("run %1 starts %2 from the centre").arg(r).arg(std::hypot(at.x, at.y), 0, 'g', 15)));
    }
  }

  // The PNG along the line, at its middle away from where it comes near
  // itself, against the palette at each point's share of the arc length
  // worked out here.
  void PictureFollowsTheArcLength_data() {
    QTest::addColumn<int>("repeat");
    QTest::newRow("once") << 1;
    QTest::newRow("three times") << 3;
  }
  void PictureFollowsTheArcLength() {
    QFETCH(int, repeat);
    const std::vector<Color> stops{Color(230, 30, 30), Color(30, 160, 30), Color(40, 40, 230)};
    CurveParams params = Params(Epitrochoid, 1, 5, 150, 20);
    params.penWidth = 7;
    const DesignPlot plot = Drawn(params, Palette(LineColorMode::Length, stops, repeat));
    const std::optional<ImageBuffer> image = RenderPlotImage(plot);
    QVERIFY(image);
    const std::vector<Pointf>& pts = plot[0].curves[0].points;
    std::vector<double> s(pts.size(), 0.0);
    for (size_t i = 1; i < pts.size(); ++i) s[i] = s[i - 1] + std::hypot(pts[i].x - pts[i - 1].x, pts[i].y - pts[i - 1].y);
    const double length = s.back();
    const double centre = double(image->Width() / 2);
    int checked = 0;
    for (size_t i = 0; i + 1 < pts.size(); i += 2) {
      const double t = std::fmod(s[i] / length * repeat, 1.0);
      // Not where the palette starts again, where a pixel holds both ends.
      if (t < 0.01 || t > 0.99) continue;
      const Color got = PixelAt(*image, int(std::floor(centre + pts[i].x)), int(std::floor(centre + pts[i].y)));
      const Color want = Expected(stops, t);
      // The ramp is drawn in shades kShadeStep apart: each pixel within
      // half a shade of the palette, and a pixel's worth along the line.
      const Lab g = LabOf(got), w = LabOf(want);
      const double apart = std::hypot(g.l - w.l, g.a - w.a, g.b - w.b);
      QVERIFY2(apart <= kShadeStep / 2 + 0.006, qPrintable(QString("at %1 of the line: %2, expected %3, %4 apart")
                                                               .arg(s[i] / length)
                                                               .arg(Hex(got), Hex(want))
                                                               .arg(apart)));
      ++checked;
    }
    QVERIFY(checked > 100);
  }

  // Where one run meets the next, mid-segment or at a cusp's sharp turn,
  // and the pen is wide, nothing of the white behind shows through: every
  // pixel the line in one colour covers whole is covered whole by the
  // runs, red or blue; green there is the white of a gap.
  void RunsMeetWithoutGaps_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("family");
    QTest::addColumn<int>("width");
    QTest::newRow("steps along a trochoid, wide") << int(LineColorMode::Length) << int(Epitrochoid) << 31;
    QTest::newRow("steps along a trochoid, thin") << int(LineColorMode::Length) << int(Epitrochoid) << 4;
    QTest::newRow("by loop at cusps") << int(LineColorMode::Loop) << int(Epicycloid) << 25;
    QTest::newRow("runs shorter than the pen") << int(LineColorMode::Length) << int(Hypotrochoid) << 60;
  }
  void RunsMeetWithoutGaps() {
    QFETCH(int, mode);
    QFETCH(int, family);
    QFETCH(int, width);
    CurveParams params = Params(family, 1, 4, 150, 30);
    params.penWidth = width;
    params.lineColor = kRed;
    const LinePalette palette = Palette(LineColorMode(mode), {kRed, kBlue}, width == 60 ? 40 : 3, true);
    const DesignPlot plot = Drawn(params, palette);
    QVERIFY(plot[0].curves[0].shade);
    const std::optional<ImageBuffer> runs = RenderPlotImage(plot);
    const std::optional<ImageBuffer> one = RenderPlotImage(Drawn(params, LinePalette()));
    QVERIFY(runs && one);
    QCOMPARE(runs->Width(), one->Width());
    int covered = 0, blue = 0, gaps = 0;
    QString first;
    for (int y = 0; y < one->Height(); ++y)
      for (int x = 0; x < one->Width(); ++x) {
        if (!(PixelAt(*one, x, y) == kRed)) continue;
        ++covered;
        const Color c = PixelAt(*runs, x, y);
        blue += c.Blue() > 128;
        if (c.Green() == 0) continue;
        if (first.isEmpty()) first = QString("%1 at (%2, %3)").arg(Hex(c)).arg(x).arg(y);
        ++gaps;
      }
    // Where the two arms of a cusp overlap, each run's anti-aliased edge
    // lies over the other's, as two strokes of a pen do: a pixel or two a
    // cusp, never a seam across the pen.
    QVERIFY2(gaps <= (mode == int(LineColorMode::Loop) ? 2 * 4 : 0), qPrintable(QString("%1 pixels, the first %2").arg(gaps).arg(first)));
    QVERIFY(covered > 1000);
    QVERIFY(blue > covered / 4);
  }

  // The animation's traced part keeps the whole line's colours: its runs
  // are those of the line up to where the pen is.
  void AnimationTracesTheLinesColours() {
    const DesignPlot plot = Drawn(Params(Epitrochoid, 2, 5, 150, 60),
                                  Palette(LineColorMode::Length, {kRed, kGreen, kBlue}));
    const DesignPlot frame = AnimationFrameDesign(plot, 0, 0.4);
    const PlotCurve& traced = frame[0].curves.back();
    QVERIFY(traced.shade == plot[0].curves[0].shade);
    QVERIFY(traced.points.size() < plot[0].curves[0].points.size());
    ShadedLine part, whole;
    ShadeLine(*traced.shade, traced.points, part);
    ShadeLine(*traced.shade, plot[0].curves[0].points, whole);
    QVERIFY(part.runs.size() > 10);
    QVERIFY(part.runs.size() < whole.runs.size());
    for (size_t r = 0; r + 1 < part.runs.size(); ++r) {
      QCOMPARE(part.runs[r].begin, whole.runs[r].begin);
      QCOMPARE(Hex(part.runs[r].color), Hex(whole.runs[r].color));
    }
  }

  // A palette of one stop is one colour: the picture is the plain one's.
  void OneStopIsOneColour() {
    CurveParams params = Params(Epitrochoid, 2, 5, 150, 60);
    params.lineColor = Color(10, 120, 200);
    Design plain;
    plain.SetParams(0, params);
    params.lineColors = Palette(LineColorMode::Length, {Color(10, 120, 200)}, 4);
    Design palette;
    palette.SetParams(0, params);
    const std::optional<ImageBuffer> a = RenderPlotImage(BuildDesignPlot(plain, 0, 0));
    const std::optional<ImageBuffer> b = RenderPlotImage(BuildDesignPlot(palette, 0, 0));
    QVERIFY(a && b);
    QVERIFY(a->Width() == b->Width() && a->Height() == b->Height());
    QVERIFY(std::equal(a->Data(), a->Data() + size_t(a->Width()) * size_t(a->Height()) * 4, b->Data()));
  }
};

QTEST_APPLESS_MAIN(TestLineColors)
#include "test_line_colors.moc"
