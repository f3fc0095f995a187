#include <QTest>

#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <utility>
#include <vector>

#include <QPointF>
#include <QRectF>

#include "paint/buffer_painter.h"
#include "paint/image_buffer.h"
#include "paint/raster/radial_gradient.h"
#include "plot/curve.h"
#include "plot/plot_model.h"
#include "plot/render_plot.h"
#include "first_difference.h"
#include "plot_models.h"
#include "whole_picture.h"

Q_DECLARE_METATYPE(Color)
Q_DECLARE_METATYPE(std::vector<Pointf>)
Q_DECLARE_METATYPE(GradientStyle)
Q_DECLARE_METATYPE(std::vector<QPointF>)

namespace {

constexpr Color kWhite(255, 255, 255);
constexpr Color kRed(255, 0, 0);
constexpr Color kGreen(0, 255, 0);
constexpr Color kBlue(0, 0, 255);
constexpr Color kNavy(0, 0, 128);
constexpr Color kYellow(255, 255, 0);
constexpr Color kCyan(0, 255, 255);

// The side of the view in WideStrokeSameEitherWay.
constexpr int kWideView = 240;

// The inputs of a first start.
CurveParams DefaultParams() {
  CurveParams p;
  p.family = Epitrochoid;
  p.valueP = 5;
  p.valueQ = 12;
  p.penWidth = 5;
  p.baseRadius = 145;
  p.drawRadius = 112;
  p.zoomToFit = false;
  p.gradientFill = true;
  p.lineColor = kNavy;
  p.fillMain1 = kGreen;
  p.fillMain2 = kYellow;
  p.fillBack1 = kNavy;
  p.fillBack2 = kCyan;
  return p;
}

// A circle of radius 200 (extent 200) about the centre, traced once, in
// colours that tell the line, the fill and the back disc apart.
CurveParams CircleParams() {
  CurveParams p = DefaultParams();
  p.valueP = 1;
  p.valueQ = 1;
  p.baseRadius = 100;
  p.drawRadius = 0;  // the trochoid's point sits on the rolling centre
  p.gradientFill = false;
  p.lineColor = kRed;
  p.fillMain1 = kGreen;
  p.fillBack1 = kBlue;
  return p;
}

ImageBuffer WhiteImage(int width, int height) {
  ImageBuffer image(width, height);
  BufferPainter(image).Clear(kWhite);
  return image;
}

// The colour a gradient reaches at `t` of its radius.
Color Mix(Color a, Color b, double t) {
  auto mix = [t](int x, int y) { return int(std::lround(x + (y - x) * t)); };
  return Color(mix(a.Red(), b.Red()), mix(a.Green(), b.Green()), mix(a.Blue(), b.Blue()));
}

QString Describe(const ImageBuffer::Rgba& p) {
  return QStringLiteral("(%1, %2, %3, %4)").arg(p.r).arg(p.g).arg(p.b).arg(p.a);
}

// Whether pixel (x, y) is opaque and within `tolerance` of `expected` in each
// channel; fails the test at the caller's line otherwise.
bool PixelNear(const ImageBuffer& image, int x, int y, Color expected, int tolerance,
               const char* file, int line) {
  const ImageBuffer::Rgba p = image.Pixel(x, y);
  if (std::abs(p.r - expected.Red()) <= tolerance && std::abs(p.g - expected.Green()) <= tolerance &&
      std::abs(p.b - expected.Blue()) <= tolerance && p.a == 255) {
    return true;
  }
  QTest::qFail(qPrintable(QStringLiteral("pixel (%1, %2) is %3, expected (%4, %5, %6, 255) within %7")
                              .arg(x).arg(y).arg(Describe(p))
                              .arg(expected.Red()).arg(expected.Green()).arg(expected.Blue())
                              .arg(tolerance)),
               file, line);
  return false;
}

#define VERIFY_PIXEL(image, x, y, expected, tolerance)                               \
  do {                                                                              \
    if (!PixelNear((image), (x), (y), (expected), (tolerance), __FILE__, __LINE__)) \
      return;                                                                       \
  } while (false)

// Every pixel of the image within `tolerance` of `expected`.
#define VERIFY_ALL_PIXELS(image, expected, tolerance)                      \
  do {                                                                    \
    for (int y_ = 0; y_ < (image).Height(); ++y_)                         \
      for (int x_ = 0; x_ < (image).Width(); ++x_)                        \
        VERIFY_PIXEL(image, x_, y_, expected, tolerance);                 \
  } while (false)

// The exact area of the convex polygon `poly` inside the pixel at (px, py),
// by clipping it to the pixel's square (Sutherland-Hodgman).
double AreaInPixel(std::vector<QPointF> poly, int px, int py) {
  // Keeps the part where inside(p) holds; cut(a, b) is where ab crosses.
  auto clip = [&poly](auto inside, auto cut) {
    std::vector<QPointF> out;
    for (size_t i = 0; i < poly.size(); ++i) {
      const QPointF a = poly[i];
      const QPointF b = poly[(i + 1) % poly.size()];
      if (inside(a)) out.push_back(a);
      if (inside(a) != inside(b)) out.push_back(cut(a, b));
    }
    poly = std::move(out);
  };
  auto atX = [](double x) {
    return [x](QPointF a, QPointF b) { return QPointF(x, a.y() + (b.y() - a.y()) * (x - a.x()) / (b.x() - a.x())); };
  };
  auto atY = [](double y) {
    return [y](QPointF a, QPointF b) { return QPointF(a.x() + (b.x() - a.x()) * (y - a.y()) / (b.y() - a.y()), y); };
  };
  clip([px](QPointF p) { return p.x() >= px; }, atX(px));
  clip([px](QPointF p) { return p.x() <= px + 1; }, atX(px + 1));
  clip([py](QPointF p) { return p.y() >= py; }, atY(py));
  clip([py](QPointF p) { return p.y() <= py + 1; }, atY(py + 1));
  double twice = 0;
  for (size_t i = 0; i < poly.size(); ++i) {
    const QPointF a = poly[i];
    const QPointF b = poly[(i + 1) % poly.size()];
    twice += a.x() * b.y() - b.x() * a.y();
  }
  return std::abs(twice) / 2;
}

void AddRectangle(BufferPainter& painter, double x1, double y1, double x2, double y2) {
  painter.Move(x1, y1);
  painter.Line(x2, y1);
  painter.Line(x2, y2);
  painter.Line(x1, y2);
  painter.Close();
}

}  // namespace

class TestRender : public QObject {
  Q_OBJECT

 private slots:
  // ---- the painter

  void PainterFillsAndClears() {
    ImageBuffer image(40, 30);
    BufferPainter painter(image);
    painter.Clear(Color::Null());
    QCOMPARE(image.Pixel(5, 5), (ImageBuffer::Rgba{0, 0, 0, 0}));
    painter.Clear(kWhite);
    AddRectangle(painter, 10, 10, 30, 20);
    painter.Fill(kRed);
    VERIFY_PIXEL(image, 10, 10, kRed, 0);
    VERIFY_PIXEL(image, 29, 19, kRed, 0);
    VERIFY_PIXEL(image, 9, 15, kWhite, 0);
    VERIFY_PIXEL(image, 30, 15, kWhite, 0);
    // Half a pixel covered: half the colour, no gamma.
    AddRectangle(painter, 0, 25.5, 40, 30);
    painter.Fill(kBlue);
    VERIFY_PIXEL(image, 3, 25, Color(128, 128, 255), 1);
  }

  // Every pixel of the rows a Clear covers gets the colour's exact bytes,
  // and no pixel of the other rows changes.
  void ClearSetsItsRowsExactly_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("bottom");
    QTest::addColumn<bool>("bgra");
    QTest::newRow("whole buffer") << 37 << 0 << 23 << false;
    QTest::newRow("middle rows") << 37 << 5 << 17 << false;
    QTest::newRow("last row only") << 37 << 22 << 23 << false;
    QTest::newRow("one pixel wide") << 1 << 3 << 9 << false;
    QTest::newRow("middle rows, BGRA buffer") << 37 << 5 << 17 << true;
  }

  void ClearSetsItsRowsExactly() {
    QFETCH(int, width);
    QFETCH(int, top);
    QFETCH(int, bottom);
    QFETCH(bool, bgra);
    constexpr int kHeight = 23;
    ImageBuffer image(width, kHeight, bgra ? PixelOrder::Bgra : PixelOrder::Rgba);
    BufferPainter(image).Clear(Color(1, 2, 3));
    BufferPainter painter(image);
    painter.SetRows(top, bottom);
    painter.Clear(Color(200, 100, 50));
    // Pixel() reads either byte order as red, green, blue, alpha.
    for (int y = 0; y < kHeight; ++y) {
      const bool inside = y >= top && y < bottom;
      const ImageBuffer::Rgba want =
          inside ? ImageBuffer::Rgba{200, 100, 50, 255} : ImageBuffer::Rgba{1, 2, 3, 255};
      for (int x = 0; x < width; ++x) {
        if (image.Pixel(x, y) != want) {
          QFAIL(qPrintable(QStringLiteral("pixel (%1, %2) is %3").arg(x).arg(y).arg(Describe(image.Pixel(x, y)))));
        }
      }
    }
    painter.Clear(Color::Null());
    for (int x = 0; x < width; ++x) {
      QCOMPARE(image.Pixel(x, top), (ImageBuffer::Rgba{0, 0, 0, 0}));
      QCOMPARE(image.Pixel(x, bottom - 1), (ImageBuffer::Rgba{0, 0, 0, 0}));
    }
  }

  void NullColoursPaintNothing() {
    ImageBuffer image = WhiteImage(40, 30);
    BufferPainter painter(image);
    AddRectangle(painter, 5, 5, 35, 25);
    painter.Fill(Color::Null());
    painter.Stroke(6, Color::Null());
    painter.FillRadial(20, 15, 10, Color::Null(), Color::Null(), GradientStyle::Pad);
    VERIFY_ALL_PIXELS(image, kWhite, 0);
  }

  void EvenOddRule_data() {
    QTest::addColumn<bool>("evenOdd");
    QTest::addColumn<Color>("inner");
    QTest::newRow("non-zero fills the nested square") << false << kRed;
    QTest::newRow("even-odd leaves it empty") << true << kWhite;
  }
  void EvenOddRule() {
    QFETCH(bool, evenOdd);
    QFETCH(Color, inner);
    ImageBuffer image = WhiteImage(100, 100);
    BufferPainter painter(image);
    AddRectangle(painter, 10, 10, 90, 90);
    AddRectangle(painter, 30, 30, 70, 70);
    painter.EvenOdd(evenOdd);
    painter.Fill(kRed);
    VERIFY_PIXEL(image, 20, 20, kRed, 0);
    VERIFY_PIXEL(image, 50, 50, inner, 0);
  }

  // Each pixel's coverage is the area of the shape inside it, whichever way
  // the edges run, however steep and across however many rows and columns.
  void CoverageIsTheAreaInsideEachPixel_data() {
    QTest::addColumn<std::vector<QPointF>>("triangle");
    const std::vector<std::pair<const char*, std::vector<QPointF>>> shapes = {
        {"shallow, many cells a row", {{2.3, 5.1}, {97.6, 40.8}, {4.2, 60.7}}},
        {"steep, one or two cells a row", {{20.1, 1.3}, {23.9, 98.6}, {18.4, 97.2}}},
        {"thin needle across the diagonal", {{5.5, 3.25}, {94.75, 96.5}, {93.0, 97.9}}},
        {"wide, edges leaning both ways", {{50.2, 0.6}, {99.4, 99.1}, {0.7, 80.3}}},
        {"vertical and horizontal edges", {{10.5, 10.5}, {10.5, 90.25}, {80.75, 90.25}}},
    };
    for (const auto& [name, points] : shapes) {
      QTest::addRow("%s, clockwise", name) << points;
      QTest::addRow("%s, anticlockwise", name) << std::vector<QPointF>(points.rbegin(), points.rend());
    }
  }
  void CoverageIsTheAreaInsideEachPixel() {
    QFETCH(std::vector<QPointF>, triangle);
    ImageBuffer image(100, 100);
    BufferPainter painter(image);
    painter.Clear(Color::Null());
    painter.Move(triangle[0].x(), triangle[0].y());
    for (size_t i = 1; i < triangle.size(); ++i) painter.Line(triangle[i].x(), triangle[i].y());
    painter.Close();
    painter.Fill(Color(0, 0, 0));
    // Coverage is counted in 1/256 (full at 255), of corners rounded to
    // 1/256 of a pixel: within 2 levels.
    for (int y = 0; y < 100; ++y) {
      for (int x = 0; x < 100; ++x) {
        const double expected = std::min(255.0, 256 * AreaInPixel(triangle, x, y));
        const int alpha = image.Pixel(x, y).a;
        if (std::abs(alpha - expected) > 2) {
          QFAIL(qPrintable(QStringLiteral("pixel (%1, %2) has coverage %3, the area gives %4")
                               .arg(x).arg(y).arg(alpha).arg(expected)));
        }
      }
    }
  }

  void RadialGradient_data() {
    QTest::addColumn<GradientStyle>("style");
    QTest::addColumn<int>("x");
    QTest::addColumn<double>("t");  // where on the gradient pixel x lies
    // Radius 50 about (0, 10): pixel (x, 10) has its centre this far out.
    auto at = [](int x) { return std::hypot(x + 0.5, 0.5) / 50; };
    QTest::newRow("pad at the centre") << GradientStyle::Pad << 0 << at(0);
    QTest::newRow("pad halfway") << GradientStyle::Pad << 24 << at(24);
    QTest::newRow("pad past the radius keeps the edge colour") << GradientStyle::Pad << 74 << 1.0;
    QTest::newRow("reflect halfway") << GradientStyle::Reflect << 24 << at(24);
    QTest::newRow("reflect past the radius runs back") << GradientStyle::Reflect << 74 << 2 - at(74);
    QTest::newRow("reflect two radii out starts again") << GradientStyle::Reflect << 104 << at(104) - 2;
  }
  void RadialGradient() {
    QFETCH(GradientStyle, style);
    QFETCH(int, x);
    QFETCH(double, t);
    ImageBuffer image = WhiteImage(200, 20);
    BufferPainter painter(image);
    AddRectangle(painter, 0, 0, 200, 20);
    // Centre on the left edge, between rows 9 and 10.
    painter.FillRadial(0, 10, 50, kRed, kBlue, style);
    VERIFY_PIXEL(image, x, 10, Mix(kRed, kBlue, t), 1);
  }

  // Inside a shape an opaque gradient is written straight into the rows; at
  // its partly covered rim it is blended. Every pixel of both must be the
  // gradient's colour at its centre, the rim's mixed with the white below.
  void RadialGradientEveryPixel_data() {
    QTest::addColumn<GradientStyle>("style");
    QTest::newRow("pad") << GradientStyle::Pad;
    QTest::newRow("reflect") << GradientStyle::Reflect;
  }
  void RadialGradientEveryPixel() {
    QFETCH(GradientStyle, style);
    ImageBuffer image = WhiteImage(160, 90);
    BufferPainter painter(image);
    // Half a pixel in on the left and right: those columns are half covered.
    AddRectangle(painter, 0.5, 0, 159.5, 90);
    painter.FillRadial(70.25, 40.75, 33, kRed, kBlue, style);
    for (int y = 0; y < 90; ++y) {
      for (int x = 0; x < 160; ++x) {
        double t = std::hypot(x + 0.5 - 70.25, y + 0.5 - 40.75) / 33;
        if (style == GradientStyle::Pad) {
          t = std::min(t, 1.0);
        } else {
          t = 1 - std::abs(1 - std::fmod(t, 2.0));
        }
        Color expected = Mix(kRed, kBlue, t);
        if (x == 0 || x == 159) expected = Mix(expected, kWhite, 0.5);
        VERIFY_PIXEL(image, x, y, expected, 1);
      }
    }
  }

  // A centre on whole or half pixels takes the gradient's indices in whole
  // numbers; they must be those of the offsets in double, to the last one,
  // out to the largest offsets that path takes.
  void GradientIndicesInWholeNumbers_data() {
    QTest::addColumn<bool>("pad");
    QTest::addColumn<int>("twiceDy");
    QTest::addColumn<int>("twiceDx0");
    QTest::addColumn<float>("inverse");
    QTest::newRow("pad, centre row") << true << 1 << -1023 << 1.0f / 317.41667f;
    QTest::newRow("pad, far row and columns") << true << 32767 << -32767 << 1.0f / 20000.0f;
    QTest::newRow("reflect, through the centre") << false << -3 << -1999 << 1.0f / 97.3f;
    QTest::newRow("reflect, many periods") << false << 4000 << 30000 << 1.0f / 7.0f;
    QTest::newRow("reflect, half-pixel centre") << false << 2 << -1000 << 1.0f / 250.0f;
  }
  void GradientIndicesInWholeNumbers() {
    QFETCH(bool, pad);
    QFETCH(int, twiceDy);
    QFETCH(int, twiceDx0);
    QFETCH(float, inverse);
    // Up to the largest offset, in one call as a span of the view takes them.
    const int n = std::min(2000, (raster::kMaxTwice - twiceDx0) / 2 + 1);
    std::vector<int32_t> whole(size_t(n), -1), exact(size_t(n), -2);
    raster::GradientIndicesWhole(whole.data(), n, twiceDx0, twiceDy * twiceDy, inverse, pad);
    const double dy = twiceDy / 2.0;
    raster::GradientIndices(exact.data(), n, twiceDx0 / 2.0, dy * dy, inverse, pad);
    for (int i = 0; i < n; ++i) {
      if (whole[size_t(i)] != exact[size_t(i)]) {
        QFAIL(qPrintable(QStringLiteral("pixel %1: index %2 in whole numbers, %3 in double")
                             .arg(i).arg(whole[size_t(i)]).arg(exact[size_t(i)])));
      }
    }
  }

  void StrokeCapsAndJoins() {
    ImageBuffer image = WhiteImage(120, 100);
    BufferPainter painter(image);
    // Butt caps: the line stops where the path does.
    painter.Move(20, 20);
    painter.Line(80, 20);
    painter.Stroke(10, kRed);
    VERIFY_PIXEL(image, 20, 20, kRed, 0);
    VERIFY_PIXEL(image, 79, 24, kRed, 0);
    VERIFY_PIXEL(image, 19, 20, kWhite, 0);
    VERIFY_PIXEL(image, 80, 20, kWhite, 0);
    VERIFY_PIXEL(image, 50, 14, kWhite, 0);
    // A right angle is mitred: its outer corner is square.
    painter.Move(20, 60);
    painter.Line(60, 60);
    painter.Line(60, 90);
    painter.Stroke(10, kBlue);
    VERIFY_PIXEL(image, 64, 55, kBlue, 0);
    // A corner sharper than the limit of 4 is bevelled, not cut off further out.
    painter.Move(30, 50);
    painter.Line(110, 45);
    painter.Line(30, 40);
    painter.Stroke(10, kGreen);
    VERIFY_PIXEL(image, 109, 45, kGreen, 0);
    VERIFY_PIXEL(image, 111, 45, kWhite, 0);
    VERIFY_PIXEL(image, 115, 45, kWhite, 0);
  }

  // Like a closed path, a path that ends on its start is joined there (the
  // curves end on their first point): the corner is mitred, not two caps.
  void PathEndingOnItsStartIsJoined_data() {
    QTest::addColumn<bool>("close");
    QTest::newRow("ends on its start") << false;
    QTest::newRow("closed") << true;
  }
  void PathEndingOnItsStartIsJoined() {
    QFETCH(bool, close);
    ImageBuffer image = WhiteImage(100, 100);
    BufferPainter painter(image);
    painter.Move(20, 20);
    painter.Line(80, 20);
    painter.Line(80, 80);
    painter.Line(20, 80);
    if (close) {
      painter.Close();
    } else {
      painter.Line(20, 20);
    }
    painter.Stroke(10, kRed);
    VERIFY_PIXEL(image, 15, 15, kRed, 0);
    VERIFY_PIXEL(image, 84, 15, kRed, 0);
    VERIFY_PIXEL(image, 50, 50, kWhite, 0);
  }

  // A shape over one border only: the part beyond it is clipped away and
  // the part inside drawn, whatever fits inside on the other sides.
  void ShapeAcrossOneBorder_data() {
    QTest::addColumn<QRectF>("shape");
    QTest::newRow("left") << QRectF(-10, 20, 30, 40);
    QTest::newRow("right") << QRectF(80, 20, 30, 40);
    QTest::newRow("top") << QRectF(30, -10, 40, 30);
    QTest::newRow("bottom") << QRectF(30, 70, 40, 30);
    QTest::newRow("far above") << QRectF(30, -1e9, 40, 1e9 + 40);
    QTest::newRow("far below") << QRectF(30, 40, 40, 1e9);
  }
  void ShapeAcrossOneBorder() {
    QFETCH(QRectF, shape);
    for (const bool stroke : {false, true}) {
      ImageBuffer image = WhiteImage(100, 80);
      BufferPainter painter(image);
      AddRectangle(painter, shape.left(), shape.top(), shape.right(), shape.bottom());
      if (stroke) {
        painter.Stroke(2, kRed);  // the outline, a pixel either side of the border
      } else {
        painter.Fill(kRed);
      }
      const QRectF inside = stroke ? shape.adjusted(2, 2, -2, -2) : shape;
      for (int y = 0; y < 80; ++y) {
        for (int x = 0; x < 100; ++x) {
          const QRectF pixel(x, y, 1, 1);
          if (!inside.intersects(pixel) && !shape.adjusted(-1, -1, 1, 1).intersects(pixel)) {
            VERIFY_PIXEL(image, x, y, kWhite, 0);
          } else if (!stroke && shape.contains(pixel)) {
            VERIFY_PIXEL(image, x, y, kRed, 0);
          } else if (stroke && inside.contains(pixel)) {
            VERIFY_PIXEL(image, x, y, kWhite, 0);
          }
        }
      }
    }
  }

  void FarCoordinatesAreClipped() {
    ImageBuffer image = WhiteImage(100, 80);
    BufferPainter painter(image);
    painter.Move(-1e9, -1e9);
    painter.Line(3e9, -1e9);
    painter.Line(-1e9, 3e9);
    painter.Fill(kRed);
    VERIFY_ALL_PIXELS(image, kRed, 0);
    painter.Move(-1e10, 40);
    painter.Line(1e10, 40);
    painter.Stroke(4, kBlue);
    for (int x = 0; x < 100; x += 9) {
      VERIFY_PIXEL(image, x, 38, kBlue, 0);
      VERIFY_PIXEL(image, x, 41, kBlue, 0);
      VERIFY_PIXEL(image, x, 42, kRed, 0);
    }
    // A radius far beyond int gradients still gives the centre colour here.
    AddRectangle(painter, 0, 0, 100, 80);
    painter.FillRadial(50, 40, 4e9, kGreen, kBlue, GradientStyle::Reflect);
    VERIFY_ALL_PIXELS(image, kGreen, 0);
  }

  void ScaleMapsUnitsToPixels() {
    ImageBuffer image = WhiteImage(100, 100);
    BufferPainter painter(image, 2.0);
    AddRectangle(painter, 10, 10, 30, 30);
    painter.Fill(kRed);
    VERIFY_PIXEL(image, 20, 20, kRed, 0);
    VERIFY_PIXEL(image, 59, 59, kRed, 0);
    VERIFY_PIXEL(image, 19, 40, kWhite, 0);
    VERIFY_PIXEL(image, 60, 40, kWhite, 0);
  }

  // A buffer of millions of pixels is drawn in bands of rows; a shape across
  // their seam must come out as in a small buffer drawn in one go.
  void LargeBufferMatchesSmallOne() {
    auto draw = [](ImageBuffer& image, double cx, double cy) {
      BufferPainter painter(image);
      painter.Clear(kWhite);
      painter.Move(cx + 140, cy);
      painter.Arc(cx, cy, 140, 140, 0, 2 * std::numbers::pi);
      painter.Close();
      painter.FillRadial(cx, cy, 100, kGreen, kYellow, GradientStyle::Reflect);
      painter.Stroke(7, kNavy);
    };
    ImageBuffer large(2400, 2400);
    ImageBuffer small(300, 300);
    draw(large, 1000, 1800);
    draw(small, 150, 150);
    for (int y = 0; y < 300; ++y) {
      for (int x = 0; x < 300; ++x) {
        const ImageBuffer::Rgba s = small.Pixel(x, y);
        const ImageBuffer::Rgba l = large.Pixel(850 + x, 1650 + y);
        if (std::abs(s.r - l.r) > 1 || std::abs(s.g - l.g) > 1 || std::abs(s.b - l.b) > 1) {
          QFAIL(qPrintable(QStringLiteral("(%1, %2): %3 in the small buffer, %4 in the large one")
                               .arg(x).arg(y).arg(Describe(s)).arg(Describe(l))));
        }
      }
    }
  }

  // ---- the plot

  void EmptyModelIsWhite_data() {
    QTest::addColumn<double>("scale");
    QTest::newRow("one pixel a unit") << 1.0;
    QTest::newRow("two pixels a unit") << 2.0;
  }
  void EmptyModelIsWhite() {
    QFETCH(double, scale);
    const ImageBuffer image = WholePicture(PlotModel(), 160, 90, scale);
    QCOMPARE(image.Width(), int(160 * scale));
    VERIFY_ALL_PIXELS(image, kWhite, 0);
  }

  void CurveWithoutPointsIsSkipped() {
    PlotModel model;
    model.extent = 30;
    model.fillBack1 = kBlue;
    model.curves.emplace_back();
    const ImageBuffer image = WholePicture(model, 100, 100);
    VERIFY_PIXEL(image, 50, 50, kBlue, 0);
    VERIFY_PIXEL(image, 5, 5, kWhite, 0);
  }

  // The plot's origin lies at (width / 2, height / 2) of the view, in
  // whole units: a disc of radius 20 and a red square 10 to 14 units right
  // of the origin, in views wider than tall and taller than wide.
  void PlotCentredInTheView_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("cx");
    QTest::addColumn<int>("cy");
    QTest::newRow("wide, odd width") << 301 << 120 << 150 << 60;
    QTest::newRow("tall, odd height") << 120 << 301 << 60 << 150;
  }
  void PlotCentredInTheView() {
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, cx);
    QFETCH(int, cy);
    PlotModel model;
    model.extent = 20;
    model.fillBack1 = kBlue;
    PlotCurve square;
    square.points = {{10, -2}, {14, -2}, {14, 2}, {10, 2}, {10, -2}};
    square.lineColor = kRed;
    square.fillMain1 = kRed;
    model.curves.push_back(square);
    const ImageBuffer image = WholePicture(model, width, height);
    VERIFY_PIXEL(image, cx, cy, kBlue, 0);
    VERIFY_PIXEL(image, cx - 15, cy, kBlue, 0);
    VERIFY_PIXEL(image, cx, cy - 15, kBlue, 0);
    VERIFY_PIXEL(image, cx, cy + 15, kBlue, 0);
    VERIFY_PIXEL(image, cx + 12, cy, kRed, 0);
    VERIFY_PIXEL(image, cx + 25, cy, kWhite, 0);
    VERIFY_PIXEL(image, cx - 25, cy, kWhite, 0);
    VERIFY_PIXEL(image, cx, cy - 25, kWhite, 0);
    VERIFY_PIXEL(image, cx, cy + 25, kWhite, 0);
  }

  // Pixels along the +x axis from the centre (250, 250) of the circle plot:
  // pixel 250 + k has its centre k + 0.5 from it.
  void Fills_data() {
    QTest::addColumn<bool>("gradient");
    QTest::addColumn<bool>("withCurve");
    QTest::addColumn<int>("k");
    QTest::addColumn<Color>("expected");
    QTest::addColumn<int>("tolerance");
    const double extent = 200;
    auto at = [&](int k) { return std::hypot(k + 0.5, 0.5) / extent; };
    QTest::newRow("flat disc at the centre") << false << false << 0 << kBlue << 0;
    QTest::newRow("flat disc near the rim") << false << false << 190 << kBlue << 0;
    QTest::newRow("white past the disc") << false << false << 210 << kWhite << 0;
    QTest::newRow("disc gradient at the centre") << true << false << 0 << kBlue << 2;
    QTest::newRow("disc gradient halfway") << true << false << 100 << Mix(kBlue, kCyan, at(100)) << 2;
    QTest::newRow("disc gradient at the rim") << true << false << 198 << Mix(kBlue, kCyan, at(198)) << 2;
    QTest::newRow("flat curve interior") << false << true << 0 << kGreen << 0;
    QTest::newRow("flat curve interior near the line") << false << true << 190 << kGreen << 0;
    QTest::newRow("curve gradient at the centre") << true << true << 0 << kGreen << 2;
    QTest::newRow("curve gradient halfway") << true << true << 100 << Mix(kGreen, kYellow, at(100)) << 2;
    QTest::newRow("curve gradient near the line") << true << true << 195 << Mix(kGreen, kYellow, at(195)) << 2;
  }
  void Fills() {
    QFETCH(bool, gradient);
    QFETCH(bool, withCurve);
    QFETCH(int, k);
    QFETCH(Color, expected);
    QFETCH(int, tolerance);
    CurveParams params = CircleParams();
    params.gradientFill = gradient;
    params.fillBack2 = kCyan;
    params.fillMain2 = kYellow;
    PlotModel model = RebuiltModel(params);
    QCOMPARE(model.extent, 200.0);
    if (!withCurve) model.curves.clear();
    const ImageBuffer image = WholePicture(model, 500, 500);
    VERIFY_PIXEL(image, 250 + k, 250, expected, tolerance);
    VERIFY_PIXEL(image, 249 - k, 250, expected, tolerance);
    VERIFY_PIXEL(image, 250, 249 - k, expected, tolerance);
  }

  // A curve traced an even number of times encloses its inside an even
  // number of times: the even-odd fill leaves it to the back disc.
  void EvenOddHole_data() {
    QTest::addColumn<int>("p");
    QTest::addColumn<int>("q");
    QTest::addColumn<Color>("centre");
    QTest::newRow("P 1 Q 2 traced once is filled") << 1 << 2 << kGreen;
    QTest::newRow("P 2 Q 4 traced twice is empty") << 2 << 4 << kBlue;
    QTest::newRow("P 3 Q 6 traced three times is filled") << 3 << 6 << kGreen;
  }
  void EvenOddHole() {
    QFETCH(int, p);
    QFETCH(int, q);
    QFETCH(Color, centre);
    CurveParams params = CircleParams();
    params.valueP = p;
    params.valueQ = q;
    params.baseRadius = 145;
    params.drawRadius = 112;
    const ImageBuffer image = WholePicture(RebuiltModel(params), 700, 700);
    VERIFY_PIXEL(image, 350, 350, centre, 0);
    VERIFY_PIXEL(image, 300, 350, centre, 0);
    VERIFY_PIXEL(image, 350, 400, centre, 0);
  }

  // A curve that goes round itself is drawn as the same curve once round:
  // P = 3, Q = 9 as P = 1, Q = 3, its line no darker and its fill's edge
  // no more jagged, fills on or off. Their samples lie a little apart, so
  // the anti-aliased edges differ by a little; rounds drawn over one
  // another differ by most of the ink.
  void RoundsOnOneAnotherDrawOnce_data() {
    QTest::addColumn<bool>("fills");
    QTest::newRow("fills") << true;
    QTest::newRow("line alone") << false;
  }
  void RoundsOnOneAnotherDrawOnce() {
    QFETCH(bool, fills);
    CurveParams params = CircleParams();
    params.baseRadius = 145;
    params.drawRadius = 112;
    params.penWidth = 1;
    params.gradientFill = false;
    if (!fills) params.fillMain1 = params.fillBack1 = Color::Null();
    params.valueP = 1;
    params.valueQ = 3;
    const ImageBuffer once = WholePicture(RebuiltModel(params), 700, 700);
    params.valueP = 3;
    params.valueQ = 9;
    const ImageBuffer thrice = WholePicture(RebuiltModel(params), 700, 700);
    int differ = 0, most = 0;
    for (int y = 0; y < 700; ++y)
      for (int x = 0; x < 700; ++x) {
        const ImageBuffer::Rgba a = once.Pixel(x, y), b = thrice.Pixel(x, y);
        const int d = std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
        most = std::max(most, d);
        differ += d > 40;
      }
    QVERIFY2(differ == 0, qPrintable(QString("%1 pixels differ, by up to %2").arg(differ).arg(most)));
  }

  void NullColours_data() {
    QTest::addColumn<bool>("nullLine");
    QTest::addColumn<bool>("nullMain");
    QTest::addColumn<Color>("inside");
    QTest::addColumn<Color>("onLine");
    // Pixel 250 + 201 lies on the outer half of the line, past the disc.
    QTest::newRow("all colours") << false << false << kGreen << kRed;
    QTest::newRow("null line colour: filled, no line") << true << false << kGreen << kWhite;
    QTest::newRow("null main colour: line on the back disc") << false << true << kBlue << kRed;
    QTest::newRow("both null: the back disc alone") << true << true << kBlue << kWhite;
  }
  void NullColours() {
    QFETCH(bool, nullLine);
    QFETCH(bool, nullMain);
    QFETCH(Color, inside);
    QFETCH(Color, onLine);
    CurveParams params = CircleParams();
    if (nullLine) params.lineColor = Color::Null();
    if (nullMain) params.fillMain1 = Color::Null();
    const ImageBuffer image = WholePicture(RebuiltModel(params), 500, 500);
    VERIFY_PIXEL(image, 250, 250, inside, 0);
    VERIFY_PIXEL(image, 250 + 201, 250, onLine, 0);
    VERIFY_PIXEL(image, 250, 250 - 202, onLine, 0);
  }

  // The fill is painted over the stroke: of a 10-pixel line on the circle of
  // radius 200 only the outer 5 pixels show.
  void WidePenShowsOuterHalf_data() {
    QTest::addColumn<int>("k");
    QTest::addColumn<Color>("expected");
    QTest::newRow("inner half of the line is fill") << 195 << kGreen;
    QTest::newRow("just inside the curve is fill") << 198 << kGreen;
    QTest::newRow("just outside the curve is line") << 200 << kRed;
    QTest::newRow("outer half of the line") << 204 << kRed;
    QTest::newRow("past the line is white") << 205 << kWhite;
  }
  void WidePenShowsOuterHalf() {
    QFETCH(int, k);
    QFETCH(Color, expected);
    CurveParams params = CircleParams();
    params.penWidth = 10;
    const ImageBuffer image = WholePicture(RebuiltModel(params), 500, 500);
    // The circle is a polygon: its sides graze some of these pixels.
    VERIFY_PIXEL(image, 250 + k, 250, expected, 2);
    VERIFY_PIXEL(image, 249 - k, 250, expected, 2);
  }

  // A stroke wide enough to cover whole rows and parts of rows is drawn
  // with those pixels taken as covered, skipping the edges inside them; with
  // that shortcut off every edge is walked. Both ways must give the same
  // picture to the byte, whole and in bands of rows.
  void WideStrokeSameEitherWay_data() {
    QTest::addColumn<std::vector<Pointf>>("points");
    QTest::addColumn<int>("pen");
    QTest::addColumn<double>("scale");
    // The points of a curve zoomed to the test's view.
    auto curve = [](int family, int p, int q) {
      CurveParams c = DefaultParams();
      c.family = family;
      c.valueP = p;
      c.valueQ = q;
      c.zoomToFit = true;
      return RebuiltModel(c, kWideView, kWideView).curves.front().points;
    };
    // A square of side 120 about the centre, a point every pixel.
    std::vector<Pointf> square;
    for (int side = 0; side < 4; ++side) {
      for (int i = 0; i < 120; ++i) {
        const double t = i - 60.0;
        const Pointf corners[4] = {{t, -60}, {60, t}, {-t, 60}, {-60, -t}};
        square.push_back(corners[side]);
      }
    }
    square.push_back(square.front());
    QTest::newRow("dense ring, whole rows") << curve(Epitrochoid, 100, 101) << 600 << 1.0;
    QTest::newRow("dense ring, pen short of its hole") << curve(Epitrochoid, 100, 101) << 40 << 1.0;
    QTest::newRow("dense ring at scale 1.5") << curve(Epitrochoid, 100, 101) << 90 << 1.5;
    QTest::newRow("cusps, bevelled joins") << curve(Hypocycloid, 3, 12) << 60 << 1.0;
    QTest::newRow("cusps and loops") << curve(Epicycloid, 7, 3) << 50 << 1.0;
    QTest::newRow("loops without cusps") << curve(Hypotrochoid, 13, 29) << 40 << 1.0;
    QTest::newRow("square, mitred corners") << square << 60 << 1.0;
    // Cases found to catch one fault each: a cusp taken for a mitred join,
    // and rows of edges that start one pixel before their covered pixels.
    QTest::newRow("cusps past the miter limit") << curve(Epicycloid, 3, 35) << 49 << 1.0;
    QTest::newRow("edges just left of covered pixels") << curve(Hypotrochoid, 6, 19) << 46 << 1.0;
    QTest::newRow("full rows just left of covered pixels") << curve(Epitrochoid, 16, 33) << 20 << 1.5;
  }
  void WideStrokeSameEitherWay() {
    QFETCH(std::vector<Pointf>, points);
    QFETCH(int, pen);
    QFETCH(double, scale);
    // Bands of 37 rows: their edges cross the bands' borders.
    auto draw = [&](bool shortcut, int bandRows) {
      ImageBuffer image(int(kWideView * scale), int(kWideView * scale));
      for (int top = 0; top < image.Height(); top += bandRows) {
        BufferPainter painter(image, scale);
        painter.SetRows(top, top + bandRows);
        painter.UseCoveredRows(shortcut);
        painter.Clear(kWhite);
        painter.Polyline(points, kWideView / 2, kWideView / 2);
        painter.Stroke(pen, kNavy);
      }
      return image;
    };
    const ImageBuffer plain = draw(false, 1 << 20);
    for (const int bandRows : {1 << 20, 37}) {
      const ImageBuffer shortcut = draw(true, bandRows);
      const QString difference = FirstDifference(shortcut, plain, 0, plain.Height());
      QVERIFY2(difference.isEmpty(), qPrintable(QStringLiteral("bands of %1 rows: %2").arg(bandRows).arg(difference)));
    }
    // Most of the picture is the line's, fully covered.
    int covered = 0;
    for (int y = 0; y < plain.Height(); ++y) {
      for (int x = 0; x < plain.Width(); ++x) covered += plain.Pixel(x, y) == ImageBuffer::Rgba{0, 0, 128, 255};
    }
    QVERIFY(covered > plain.Width() * plain.Height() / 3);
  }

  void DefaultExportImage() {
    const PlotModel model = RebuiltModel(DefaultParams());
    QCOMPARE(ExportImageSide(model), 654);
    const std::optional<ImageBuffer> image = RenderPlotImage(model);
    QVERIFY(image);
    QCOMPARE(image->Width(), 654);
    QCOMPARE(image->Height(), 654);
    // The centre (327, 327) is inside all five loops: the fill's centre colour.
    VERIFY_PIXEL(*image, 327, 327, kGreen, 2);
    // The first point (327 + 317.42, 327) is on the line; the disc ends there.
    VERIFY_PIXEL(*image, 645, 327, kNavy, 0);
    VERIFY_PIXEL(*image, 648, 327, kWhite, 0);
    VERIFY_PIXEL(*image, 0, 0, kWhite, 0);
    VERIFY_PIXEL(*image, 653, 653, kWhite, 0);
    // The disc (and the top of the curve) ends 9.58 pixels from the edge,
    // the line 2.5 beyond.
    VERIFY_PIXEL(*image, 327, 6, kWhite, 0);
    VERIFY_PIXEL(*image, 327, 8, kNavy, 0);
    // Mirror-symmetric about the row between 326 and 327 (y -> -y).
    for (int x = 20; x < 640; x += 37) {
      for (int y = 0; y < 300; y += 23) {
        const ImageBuffer::Rgba a = image->Pixel(x, 327 + y);
        const ImageBuffer::Rgba b = image->Pixel(x, 326 - y);
        QVERIFY2(std::abs(a.r - b.r) <= 2 && std::abs(a.g - b.g) <= 2 && std::abs(a.b - b.b) <= 2,
                 qPrintable(QStringLiteral("(%1, %2) %3 vs %4").arg(x).arg(y)
                                .arg(Describe(a)).arg(Describe(b))));
      }
    }
  }

  // A device pixel ratio of 2 draws the same plot with twice the pixels.
  // A painter told to stop at any of its checks stops there and says so,
  // and a painter after it with the same workspace (whose memory it takes
  // over) paints the whole picture exactly.
  void CancelStopsAtEveryCheck() {
    CurveParams params = DefaultParams();
    params.valueP = 100;  // dense enough to be checked inside its shapes
    params.valueQ = 107;
    params.penWidth = 30;
    const PlotModel model = RebuiltModel(params, 300, 240);
    const ImageBuffer whole = WholePicture(model, 300, 240);

    int checks = 0;
    {
      ImageBuffer image(300, 240);
      BufferPainter painter(image);
      painter.SetCancel([&] { return ++checks < 0; });
      RenderPlot(painter, model, 300, 240);
      QVERIFY(!painter.Cut());
      QVERIFY(memcmp(image.Data(), whole.Data(), size_t(image.Stride()) * 240) == 0);
    }
    QVERIFY2(checks > 10, qPrintable(QString::number(checks)));
    for (const int stopAt : {1, 2, checks / 4, checks / 2, checks - 1, checks}) {
      ImageBuffer image(300, 240);
      PaintWorkspace workspace;
      {
        BufferPainter painter(image, 1.0, &workspace);
        int asked = 0;
        painter.SetCancel([&] { return ++asked >= stopAt; });
        RenderPlot(painter, model, 300, 240);
        QVERIFY(painter.Cut());
        QCOMPARE(asked, stopAt);
      }
      // Any cell left behind would flip the parity of an even-odd fill
      // over the whole buffer.
      {
        BufferPainter next(image, 1.0, &workspace);
        next.Clear(kWhite);
        AddRectangle(next, 0, 0, 300, 240);
        next.EvenOdd(true);
        next.Fill(kRed);
      }
      VERIFY_ALL_PIXELS(image, kRed, 0);
      BufferPainter next(image, 1.0, &workspace);
      RenderPlot(next, model, 300, 240);
      QVERIFY2(memcmp(image.Data(), whole.Data(), size_t(image.Stride()) * 240) == 0,
               qPrintable(QStringLiteral("after a stop at check %1").arg(stopAt)));
    }
  }

  void ScaleTwoIsTheSamePicture() {
    CurveParams params = DefaultParams();
    params.zoomToFit = true;
    const PlotModel model = RebuiltModel(params, 400, 360);
    const ImageBuffer small = WholePicture(model, 400, 360);
    const ImageBuffer large = WholePicture(model, 400, 360, 2.0);
    QCOMPARE(large.Width(), 800);
    QCOMPARE(large.Height(), 720);
    double total = 0;
    int far = 0;
    for (int y = 0; y < small.Height(); ++y) {
      for (int x = 0; x < small.Width(); ++x) {
        const ImageBuffer::Rgba s = small.Pixel(x, y);
        const uint8_t ss[3] = {s.r, s.g, s.b};
        for (int c = 0; c < 3; ++c) {
          int sum = 0;
          for (int dy = 0; dy < 2; ++dy) {
            for (int dx = 0; dx < 2; ++dx) {
              const ImageBuffer::Rgba l = large.Pixel(2 * x + dx, 2 * y + dy);
              sum += c == 0 ? l.r : c == 1 ? l.g : l.b;
            }
          }
          const int d = std::abs(sum / 4 - ss[c]);
          total += d;
          far += d > 48;
        }
      }
    }
    const double mean = total / (small.Width() * small.Height() * 3.0);
    QVERIFY2(mean < 2.0, qPrintable(QString::number(mean)));
    // Only anti-aliased edge pixels may differ much.
    QVERIFY2(far < small.Width() * small.Height() / 50, qPrintable(QString::number(far)));
  }

  // The largest curves the inputs allow, on a small view: they must draw the
  // right picture (not garbage, holes or nothing), clipped, in bounded time.
  void LargestInputs_data() {
    QTest::addColumn<int>("family");
    QTest::addColumn<int>("q");
    QTest::addColumn<double>("drawRadius");
    QTest::addColumn<bool>("zoom");
    QTest::addColumn<Color>("centre");
    QTest::addColumn<Color>("corner");
    // Far larger than the view: only the back disc, at its centre colour.
    QTest::newRow("epitrochoid Q 1 unzoomed") << int(Epitrochoid) << 1 << 1e6 << false << kBlue << kBlue;
    QTest::newRow("epitrochoid Q 1007 unzoomed")
        << int(Epitrochoid) << 1007 << 112.0 << false << kBlue << kBlue;
    // Q = 2P: a segment through the centre, stroked 1000 wide across the view.
    QTest::newRow("hypocycloid Q 2000 unzoomed") << int(Hypocycloid) << 2000 << 0.0 << false << kRed << kRed;
    // Zoomed, a 1000-pixel pen covers the whole view; the centre is enclosed
    // 1000 times, so the fill leaves the line colour there.
    QTest::newRow("epitrochoid Q 1007 zoomed") << int(Epitrochoid) << 1007 << 112.0 << true << kRed << kRed;
    QTest::newRow("hypotrochoid Q 1 zoomed") << int(Hypotrochoid) << 1 << 1e6 << true << kRed << kRed;
  }
  void LargestInputs() {
    QFETCH(int, family);
    QFETCH(int, q);
    QFETCH(double, drawRadius);
    QFETCH(bool, zoom);
    QFETCH(Color, centre);
    QFETCH(Color, corner);
    CurveParams params = CircleParams();
    params.family = family;
    params.valueP = kMaxValueP;
    params.valueQ = q;
    params.baseRadius = kMaxRadius;
    params.drawRadius = drawRadius;
    params.penWidth = kMaxPenWidth;
    params.zoomToFit = zoom;
    params.gradientFill = true;
    params.fillBack2 = kCyan;
    params.fillMain2 = kYellow;
    const int width = 240;
    const int height = 180;
    const PlotModel model = RebuiltModel(params, width, height);
    QVERIFY(std::isfinite(model.extent));
    const ImageBuffer image = WholePicture(model, width, height);
    VERIFY_PIXEL(image, width / 2, height / 2, centre, 1);
    VERIFY_PIXEL(image, 0, 0, corner, 1);
    VERIFY_PIXEL(image, width - 1, height - 1, corner, 1);
    VERIFY_PIXEL(image, width - 1, 0, corner, 1);
    if (!zoom) {
      // Nothing of the curve's fill or line reaches the view unless it passes
      // through it: the picture is one flat colour.
      VERIFY_ALL_PIXELS(image, centre, 1);
      QVERIFY(!RenderPlotImage(model));
    }
  }

  void ExportImageSize_data() {
    QTest::addColumn<double>("extent");
    QTest::addColumn<int>("side");  // 0: refused
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    QTest::newRow("extent 0 leaves the margin") << 0.0 << 20;
    QTest::newRow("zoomed to 495 x 450") << 220.0 << 460;
    QTest::newRow("fraction truncated") << 100.7 << 221;
    QTest::newRow("one pixel") << -9.4 << 1;
    QTest::newRow("no pixel") << -9.6 << 0;
    QTest::newRow("negative") << -100.0 << 0;
    QTest::newRow("one past the largest side") << (kMaxExportSide - 19) / 2.0 << 0;
    QTest::newRow("unzoomed largest radius") << 2.002e9 << 0;
    QTest::newRow("not a number") << nan << 0;
    QTest::newRow("infinite") << inf << 0;
    QTest::newRow("minus infinite") << -inf << 0;
  }
  void ExportImageSize() {
    QFETCH(double, extent);
    QFETCH(int, side);
    PlotModel model;
    model.extent = extent;
    model.fillBack1 = kBlue;
    const std::optional<ImageBuffer> image = RenderPlotImage(model);
    QCOMPARE(bool(image), side > 0);
    if (!std::isfinite(extent)) QCOMPARE(ExportImageSide(model), 0);
    if (!image) return;
    QCOMPARE(image->Width(), side);
    QCOMPARE(image->Height(), side);
    if (extent >= 0) VERIFY_PIXEL(*image, 0, 0, kWhite, 0);
  }
};

QTEST_APPLESS_MAIN(TestRender)
#include "test_render.moc"
