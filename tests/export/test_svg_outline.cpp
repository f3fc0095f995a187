// The closed outline read from an SVG: the shapes, the transforms, the
// element picked, the flattening's tolerance and the files refused.
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <fstream>
#include <numbers>
#include <string>

#include "close_enough.h"
#include "export/svg_outline.h"

namespace {

// (Single quotes in the markup: moc does not read raw strings.)
std::string Svg(const std::string& body) { return "<svg xmlns='http://www.w3.org/2000/svg'>" + body + "</svg>"; }

double Area(const SvgContour& c) {
  double sum = 0;
  for (size_t i = 0; i < c.size(); ++i) {
    const Pointf& p = c[i];
    const Pointf& q = c[(i + 1) % c.size()];
    sum += p.x * q.y - q.x * p.y;
  }
  return std::abs(sum) / 2;
}

struct Box {
  double xMin = HUGE_VAL, yMin = HUGE_VAL, xMax = -HUGE_VAL, yMax = -HUGE_VAL;
};

Box BoxOf(const std::vector<SvgContour>& contours) {
  Box b;
  for (const SvgContour& c : contours)
    for (const Pointf& p : c) {
      b.xMin = std::min(b.xMin, p.x);
      b.yMin = std::min(b.yMin, p.y);
      b.xMax = std::max(b.xMax, p.x);
      b.yMax = std::max(b.yMax, p.y);
    }
  return b;
}

std::string Nested(int depth) {
  std::string open, close;
  for (int i = 0; i < depth; ++i) {
    open += "<g>";
    close += "</g>";
  }
  return open + "<rect width='1' height='1'/>" + close;
}

}  // namespace

Q_DECLARE_METATYPE(std::string)

class TestSvgOutline : public QObject {
  Q_OBJECT

 private slots:
  // What is read: the contours, their areas and where they lie.
  void Reads_data() {
    QTest::addColumn<std::string>("svg");
    QTest::addColumn<QString>("id");
    QTest::addColumn<int>("contours");
    QTest::addColumn<double>("area");  // the contours' areas added
    QTest::addColumn<QRectF>("box");
    QTest::addColumn<double>("within");  // of the area and the box
    const double pi = std::numbers::pi;
    QTest::newRow("rect") << Svg("<rect x='10' y='20' width='30' height='40'/>") << "" << 1 << 1200.0
                          << QRectF(10, 20, 30, 40) << 1e-9;
    QTest::newRow("rounded rect") << Svg("<rect x='0' y='0' width='30' height='40' rx='5'/>") << "" << 1
                                  << 1200 - (4 - pi) * 25 << QRectF(0, 0, 30, 40) << 0.05;
    QTest::newRow("circle") << Svg("<circle cx='0' cy='0' r='10'/>") << "" << 1 << pi * 100
                            << QRectF(-10, -10, 20, 20) << 0.1;
    QTest::newRow("ellipse in a scaled group")
        << Svg("<g transform='translate(100,0) scale(2)'><ellipse rx='10' ry='5'/></g>") << "" << 1
        << pi * 200 << QRectF(80, -10, 40, 20) << 0.1;
    QTest::newRow("transforms of two parents")
        << Svg("<g transform='translate(5 5)'><g transform='rotate(90)'><rect width='10' height='20'/></g></g>")
        << "" << 1 << 200.0 << QRectF(-15, 5, 20, 10) << 1e-9;
    QTest::newRow("arc") << Svg("<path d='M0 0 A10 10 0 0 1 20 0 Z'/>") << "" << 1 << pi * 50
                         << QRectF(0, -10, 20, 10) << 0.1;
    QTest::newRow("arc in compact flags") << Svg("<path d='M0 0a5 5 0 1010 0z'/>") << "" << 1 << pi * 12.5
                                          << QRectF(0, 0, 10, 5) << 0.05;
    QTest::newRow("quadratic") << Svg("<path d='M0 0 Q10 20 20 0 Z'/>") << "" << 1 << 400.0 / 3
                               << QRectF(0, 0, 20, 10) << 0.05;
    QTest::newRow("cubic") << Svg("<path d='M0 0 C0 10 20 10 20 0 Z'/>") << "" << 1 << 20 * 7.5 * 0.8
                           << QRectF(0, 0, 20, 7.5) << 0.05;
    QTest::newRow("relative and repeated") << Svg("<path d='m10 10 l10 0 0 10 -10 0z'/>") << "" << 1 << 100.0
                                           << QRectF(10, 10, 10, 10) << 1e-9;
    QTest::newRow("shorthands") << Svg("<path d='M0 0 H10 V10 H0 Z'/>") << "" << 1 << 100.0
                                << QRectF(0, 0, 10, 10) << 1e-9;
    QTest::newRow("polygon") << Svg("<polygon points='0,0 10,0 10,10'/>") << "" << 1 << 50.0
                             << QRectF(0, 0, 10, 10) << 1e-9;
    QTest::newRow("polyline back at its start") << Svg("<polyline points='0,0 10,0 10,10 0,0'/>") << "" << 1
                                                << 50.0 << QRectF(0, 0, 10, 10) << 1e-9;
    QTest::newRow("subpath back at its start") << Svg("<path d='M0 0 L10 0 L10 10 L0 0'/>") << "" << 1 << 50.0
                                               << QRectF(0, 0, 10, 10) << 1e-9;
    QTest::newRow("a hole") << Svg("<path d='M0 0 H10 V10 H0 Z M2 2 H8 V8 H2 Z'/>") << "" << 2 << 136.0
                            << QRectF(0, 0, 10, 10) << 1e-9;
    QTest::newRow("open paths passed over")
        << Svg("<path d='M0 0 L10 0 L10 10'/><line x2='5' y2='5'/><path d='M0 0 L5 0 Z'/><rect width='2' height='3'/>")
        << "" << 1 << 6.0 << QRectF(0, 0, 2, 3) << 1e-9;
    QTest::newRow("definitions passed over")
        << Svg("<defs><rect width='9' height='9'/></defs><clipPath><rect width='8' height='8'/></clipPath>"
               "<rect width='2' height='3'/>")
        << "" << 1 << 6.0 << QRectF(0, 0, 2, 3) << 1e-9;
    QTest::newRow("by id") << Svg("<rect width='1' height='1'/><rect id='b' width='2' height='3'/>") << "b" << 1
                           << 6.0 << QRectF(0, 0, 2, 3) << 1e-9;
    QTest::newRow("by a group's id")
        << Svg("<rect width='1' height='1'/><g id='g' transform='translate(1 1)'><rect width='2' height='3'/></g>")
        << "g" << 1 << 6.0 << QRectF(1, 1, 2, 3) << 1e-9;
    QTest::newRow("by id in definitions") << Svg("<defs><rect id='d' width='2' height='3'/></defs>") << "d" << 1
                                          << 6.0 << QRectF(0, 0, 2, 3) << 1e-9;
    QTest::newRow("prefixed elements")
        << std::string("<svg:svg xmlns:svg='http://www.w3.org/2000/svg'><svg:rect width='2' height='3'/></svg:svg>")
        << "" << 1 << 6.0 << QRectF(0, 0, 2, 3) << 1e-9;
    QTest::newRow("units") << Svg("<rect width='1in' height='25.4mm'/>") << "" << 1 << 96.0 * 96
                           << QRectF(0, 0, 96, 96) << 1e-6;
    QTest::newRow("comments and declarations")
        << std::string("<?xml version='1.0'?><!DOCTYPE svg><!-- <svg><rect width='9' height='9'/></svg> -->") +
               Svg("<![CDATA[<rect width='9' height='9'/>]]><rect width='2' height='3'/>")
        << "" << 1 << 6.0 << QRectF(0, 0, 2, 3) << 1e-9;
    QTest::newRow("nested viewport") << Svg("<svg x='5' y='6'><rect width='2' height='3'/></svg>") << "" << 1
                                     << 6.0 << QRectF(5, 6, 2, 3) << 1e-9;
  }
  void Reads() {
    QFETCH(std::string, svg);
    QFETCH(QString, id);
    QFETCH(int, contours);
    QFETCH(double, area);
    QFETCH(QRectF, box);
    QFETCH(double, within);
    const Result<std::vector<SvgContour>> read = ReadSvgOutline(svg, {.id = id.toStdString(), .tolerance = 0.001});
    QVERIFY2(read.HasValue(), std::to_string(int(read.GetError().Code())).c_str());
    QCOMPARE(int(read->size()), contours);
    double sum = 0;
    for (const SvgContour& c : *read) {
      QVERIFY(c.size() >= 3);
      QVERIFY(!(c.front() == c.back()));
      sum += Area(c);
    }
    QCOMPARE_NEAR(sum, area, within);
    const Box b = BoxOf(*read);
    QCOMPARE_NEAR(b.xMin, box.left(), within);
    QCOMPARE_NEAR(b.yMin, box.top(), within);
    QCOMPARE_NEAR(b.xMax, box.right(), within);
    QCOMPARE_NEAR(b.yMax, box.bottom(), within);
  }

  // What is refused, and what the error names.
  void Refuses_data() {
    QTest::addColumn<std::string>("svg");
    QTest::addColumn<QString>("id");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("detail");
    const int noPath = int(ErrorCode::kSvgNoClosedPath);
    const int bad = int(ErrorCode::kSvgBadData);
    QTest::newRow("no closed path") << Svg("<path d='M0 0 L10 0 L10 10'/><line x2='5'/>") << "" << noPath << "";
    QTest::newRow("only definitions") << Svg("<defs><rect width='9' height='9'/></defs>") << "" << noPath << "";
    QTest::newRow("no such id") << Svg("<rect width='1' height='1'/>") << "nope" << noPath << "nope";
    QTest::newRow("empty") << std::string() << "" << bad << "svg";
    QTest::newRow("no svg root") << std::string("<html><rect width='1' height='1'/></html>") << "" << bad << "svg";
    QTest::newRow("tags that do not match") << Svg("<g></a>") << "" << bad << "XML";
    QTest::newRow("cut off") << std::string("<svg><g><rect width='1'") << "" << bad << "XML";
    QTest::newRow("unclosed root") << std::string("<svg><g></g>") << "" << bad << "XML";
    QTest::newRow("path data") << Svg("<path id='p' d='M0 0 L10 0 L10 x Z'/>") << "" << bad << "<path id=\"p\"> \"d\"";
    QTest::newRow("transform") << Svg("<g transform='rotate(x)'><rect width='1' height='1'/></g>") << "" << bad
                               << "<g> \"transform\"";
    QTest::newRow("transform to infinity")
        << Svg("<g transform='scale(1e308)'><rect width='1e308' height='1e308'/></g>") << "" << bad
        << "<rect> \"transform\"";
    QTest::newRow("length in percent") << Svg("<rect width='10%' height='5'/>") << "" << bad << "<rect> \"width\"";
    QTest::newRow("negative radius") << Svg("<circle r='-1'/>") << "" << bad << "<circle> \"r\"";
    QTest::newRow("polygon points") << Svg("<polygon points='0,0 1,x'/>") << "" << bad << "<polygon> \"points\"";
    QTest::newRow("nested too deep") << Svg(Nested(kMaxSvgOutlineDepth - 1)) << "" << int(ErrorCode::kSvgTooDeep) << "";
    std::string huge = "<path d='M0 0";
    for (int i = 0; i < 11; ++i) huge += " C0 1e6 1e6 1e6 1e6 0";
    QTest::newRow("too many points") << Svg(huge + " Z'/>") << "" << int(ErrorCode::kSvgOutlineTooLarge) << "";
  }
  void Refuses() {
    QFETCH(std::string, svg);
    QFETCH(QString, id);
    QFETCH(int, code);
    QFETCH(QString, detail);
    const Result<std::vector<SvgContour>> read =
        ReadSvgOutline(svg, {.id = id.toStdString(), .tolerance = 1e-9});
    QVERIFY(!read.HasValue());
    QCOMPARE(int(read.GetError().Code()), code);
    QCOMPARE(QString::fromStdString(read.GetError().Detail()), detail);
  }

  // Nesting up to the limit is read: the limit is the depth, not one less.
  void ReadsAsDeepAsTheLimit() {
    QVERIFY(ReadSvgOutline(Svg(Nested(kMaxSvgOutlineDepth - 2)), {}).HasValue());
  }

  // Every chord of a flattened circle lies within the tolerance of it, in
  // plain units and as a fraction of the radius, and not needlessly finer.
  void FlattensToTheTolerance_data() {
    QTest::addColumn<double>("tolerance");
    QTest::addColumn<double>("ofRadius");
    QTest::addColumn<double>("transformScale");
    QTest::newRow("plain") << 0.01 << 0.0 << 1.0;
    QTest::newRow("plain, scaled up by the transform") << 0.01 << 0.0 << 7.0;
    QTest::newRow("of the radius") << 1e9 << 1e-5 << 1.0;
    QTest::newRow("of the radius, scaled up by the transform") << 1e9 << 1e-5 << 7.0;
  }
  void FlattensToTheTolerance() {
    QFETCH(double, tolerance);
    QFETCH(double, ofRadius);
    QFETCH(double, transformScale);
    const double r = 1000;
    const std::string svg = Svg("<g transform='scale(" + std::to_string(transformScale) +
                                ")'><path d='M-1000 0 A1000 1000 0 0 0 1000 0 C1000 -1333.33 -1000 -1333.33 -1000 0 Z'/></g>");
    const Result<std::vector<SvgContour>> read =
        ReadSvgOutline(svg, {.id = {}, .tolerance = tolerance, .toleranceOfRadius = ofRadius});
    QVERIFY(read.HasValue());
    const SvgContour& c = (*read)[0];
    const double allowed = ofRadius > 0 ? ofRadius * r * transformScale : tolerance;
    // The arc's half, below the x axis in the file: every chord's midpoint
    // within the tolerance of the circle.
    double worst = 0;
    int arcPoints = 0;
    for (size_t i = 0; i < c.size(); ++i) {
      const Pointf& p = c[i];
      const Pointf& q = c[(i + 1) % c.size()];
      if (p.y < 0 || q.y < 0) continue;
      ++arcPoints;
      const double mid = std::hypot((p.x + q.x) / 2, (p.y + q.y) / 2);
      worst = std::max(worst, r * transformScale - mid);
    }
    QVERIFY2(worst <= allowed, std::to_string(worst).c_str());
    QVERIFY2(worst >= allowed / 4, std::to_string(worst).c_str());
    QVERIFY(arcPoints > 10);
  }

  // A file: read whole, and a larger one than a design may be refused.
  void ReadsAFile() {
    QTemporaryDir dir;
    const std::string small = dir.filePath("small.svg").toStdString();
    std::ofstream(small) << Svg("<rect width='2' height='3'/>");
    const Result<std::vector<SvgContour>> read = ReadSvgOutlineFile(small, {});
    QVERIFY(read.HasValue());
    QCOMPARE(read->size(), size_t(1));
    const std::string large = dir.filePath("large.svg").toStdString();
    {
      std::ofstream out(large);
      out << Svg(std::string(kMaxSvgOutlineFileBytes, ' '));
    }
    QCOMPARE(ReadSvgOutlineFile(large, {}).GetError().Code(), ErrorCode::kFileTooLarge);
    QCOMPARE(ReadSvgOutlineFile(dir.filePath("missing.svg").toStdString(), {}).GetError().Code(), ErrorCode::kSystem);
  }
};

QTEST_GUILESS_MAIN(TestSvgOutline)
#include "test_svg_outline.moc"
