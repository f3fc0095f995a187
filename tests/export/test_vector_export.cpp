// The SVG and DXF files, read back by parsers and renderers someone else
// wrote: Qt's XML reader, rsvg-convert and ezdxf.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>
#include <algorithm>
#include <cmath>

#include "close_enough.h"
#include "export/png_encoder.h"
#include "export/script_text.h"
#include "export/vector_text.h"
#include "external_tool.h"
#include "image_decode.h"
#include "paint/svg_painter.h"
#include "plot/render_plot.h"
#include "plot_models.h"
#include "test_files.h"

namespace {

// The cases of the vector files: the defaults, flat colours, Null colours
// flat and in gradients, Zoom to Fit, a wide pen on a curve traced twice.
struct PlotRow {
  const char* name;
  CurveParams params;
  int viewW = 0;
  int viewH = 0;
};
std::vector<PlotRow> PlotRows() {
  std::vector<PlotRow> rows;
  CurveParams defaults;
  rows.push_back({"defaults", defaults});
  CurveParams flat;
  flat.gradientFill = false;
  rows.push_back({"gradient off", flat});
  CurveParams nullFlat = flat;
  nullFlat.lineColor = Color::Null();
  nullFlat.fillMain1 = Color::Null();
  rows.push_back({"null line and fill, flat", nullFlat});
  CurveParams nullGradient;
  nullGradient.fillBack1 = Color::Null();
  nullGradient.fillMain1 = Color::Null();
  rows.push_back({"null centre colours, gradient", nullGradient});
  CurveParams nullBack = flat;
  nullBack.fillBack1 = Color::Null();
  nullBack.lineColor = Color(200, 0, 0);
  rows.push_back({"null back, flat", nullBack});
  rows.push_back({"zoom to fit", defaults, 495, 450});
  CurveParams hypo;
  hypo.family = Hypotrochoid;
  hypo.valueP = 2;
  hypo.valueQ = 4;
  hypo.penWidth = 12;
  hypo.drawRadius = 60;
  rows.push_back({"hypotrochoid, traced twice, wide pen", hypo, 600, 500});
  return rows;
}

void AddPlotRows() {
  QTest::addColumn<CurveParams>("params");
  QTest::addColumn<int>("viewW");
  QTest::addColumn<int>("viewH");
  for (const PlotRow& row : PlotRows()) QTest::newRow(row.name) << row.params << row.viewW << row.viewH;
}

QString HexOf(Color c) {
  return QString::asprintf("#%02x%02x%02x", c.Red(), c.Green(), c.Blue());
}

// The script's coordinates as text, in order: what the files must repeat.
QStringList ScriptNumbers(const PlotModel& model) {
  QStringList numbers;
  const QString text = QString::fromStdString(*BuildScript(model));
  for (const QString& line : text.split('\n')) {
    const QStringList xy = line.split(',');
    if (xy.size() == 2) numbers << xy[0] << xy[1];
  }
  return numbers;
}

struct SvgGradient {
  QString spread, cx, cy, fx, fy, r;
  QStringList stopColors, stopOpacities, offsets;
};

struct SvgPath {
  QXmlStreamAttributes attrs;
  QStringList numbers;  // every number of "d", commands dropped
  int commands = 0;     // command letters other than M and L
  // Drawn by <use> elements of a path in <defs>: their paints in order,
  // "stroke" for one that strokes without filling, "fill" for one that fills.
  QStringList uses;
};

struct ParsedSvg {
  QString width, height, viewBox;
  bool hasBackground = false;
  QMap<QString, SvgGradient> gradients;
  QList<SvgPath> paths;
  QString error;
};

ParsedSvg ParseSvg(const QByteArray& bytes) {
  ParsedSvg svg;
  QXmlStreamReader xml(bytes);
  QString gradient;
  QMap<QString, SvgPath> defined;  // paths in <defs>, by id
  QString lastUse;
  while (!xml.atEnd()) {
    if (xml.readNext() != QXmlStreamReader::StartElement) continue;
    const QXmlStreamAttributes a = xml.attributes();
    const QStringView name = xml.name();
    if (name == u"svg") {
      svg.width = a.value("width").toString();
      svg.height = a.value("height").toString();
      svg.viewBox = a.value("viewBox").toString();
    } else if (name == u"rect") {
      svg.hasBackground = a.value("fill") == u"#ffffff";
    } else if (name == u"radialGradient") {
      gradient = a.value("id").toString();
      SvgGradient& g = svg.gradients[gradient];
      g.spread = a.value("spreadMethod").toString();
      g.cx = a.value("cx").toString();
      g.cy = a.value("cy").toString();
      g.fx = a.value("fx").toString();
      g.fy = a.value("fy").toString();
      g.r = a.value("r").toString();
      if (a.value("gradientUnits") != u"userSpaceOnUse") svg.error = "gradient not in user space";
    } else if (name == u"stop") {
      SvgGradient& g = svg.gradients[gradient];
      g.offsets << a.value("offset").toString();
      g.stopColors << a.value("stop-color").toString();
      g.stopOpacities << (a.hasAttribute("stop-opacity") ? a.value("stop-opacity").toString() : "1");
    } else if (name == u"path") {
      SvgPath p;
      p.attrs = a;
      const QString d = a.value("d").toString();
      static const QRegularExpression number(R"([-+]?(\d+\.?\d*|\.\d+)([eE][-+]?\d+)?)");
      static const QRegularExpression other("[AaCcQqSsTtHhVvZz]");
      for (auto m = number.globalMatch(d); m.hasNext();) p.numbers << m.next().captured();
      p.commands = int(d.count(other));
      if (a.hasAttribute("id"))
        defined[a.value("id").toString()] = p;
      else
        svg.paths << p;
    } else if (name == u"use") {
      // SVG 1.1 links through the xlink namespace; "href" alone is SVG 2.
      const QString href = a.value("http://www.w3.org/1999/xlink", "href").toString();
      if (!href.startsWith('#') || !defined.contains(href.mid(1))) {
        svg.error = "<use> of an unknown path: " + href;
        continue;
      }
      // The uses of one path after another make one drawn path.
      if (svg.paths.isEmpty() || lastUse != href) svg.paths << defined[href.mid(1)];
      lastUse = href;
      SvgPath& p = svg.paths.last();
      for (const QXmlStreamAttribute& attr : a) {
        if (attr.qualifiedName() == u"xlink:href") continue;
        if (attr.name() == u"fill" && attr.value() == u"none" && p.attrs.hasAttribute("fill")) continue;
        QXmlStreamAttributes kept;
        for (const QXmlStreamAttribute& old : p.attrs)
          if (old.name() != attr.name()) kept << old;
        kept << attr;
        p.attrs = kept;
      }
      p.uses << (a.value("fill") == u"none" ? "stroke" : "fill");
    }
  }
  if (xml.hasError()) svg.error = xml.errorString();
  return svg;
}

struct Raster {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
  const uint8_t* At(int x, int y) const { return rgba.data() + (size_t(y) * width + x) * 4; }
};

// Straight RGB of `over` painted with alpha `a` (0..1) onto `under`.
struct Rgb {
  double r, g, b;
};
Rgb Over(Rgb under, Color over, double a) {
  if (over.IsNull()) return under;
  return {under.r + (over.Red() - under.r) * a, under.g + (over.Green() - under.g) * a,
          under.b + (over.Blue() - under.b) * a};
}
// A gradient stop mix as the painter does it: Null is transparent, mixed
// premultiplied, then put over `under`.
Rgb MixOver(Rgb under, Color c0, Color c1, double t) {
  const double a0 = c0.IsNull() ? 0 : 1, a1 = c1.IsNull() ? 0 : 1;
  const double a = a0 * (1 - t) + a1 * t;
  Rgb r = {under.r * (1 - a), under.g * (1 - a), under.b * (1 - a)};
  if (!c0.IsNull()) r = {r.r + c0.Red() * (1 - t), r.g + c0.Green() * (1 - t), r.b + c0.Blue() * (1 - t)};
  if (!c1.IsNull()) r = {r.r + c1.Red() * t, r.g + c1.Green() * t, r.b + c1.Blue() * t};
  return r;
}
double Distance(const uint8_t* p, Rgb c) {
  return std::max({std::abs(p[0] - c.r), std::abs(p[1] - c.g), std::abs(p[2] - c.b)});
}

// What a pixel at distance `d` from the centre shows: 0 white margin, 1 the
// back disc, 2 the curve's fill over it.
std::array<Rgb, 3> Classes(const PlotModel& m, double d) {
  const Rgb white{255, 255, 255};
  const double t = std::min(d / m.extent, 1.0);
  const double u = std::fmod(d / m.extent, 2.0);
  const double tr = u <= 1 ? u : 2 - u;
  const PlotCurve& c = m.curves[0];
  const Rgb back = m.gradientFill ? MixOver(white, m.fillBack1, m.fillBack2, t) : Over(white, m.fillBack1, 1);
  const Rgb main = m.gradientFill ? MixOver(back, c.fillMain1, c.fillMain2, tr) : Over(back, c.fillMain1, 1);
  return {white, back, main};
}

int NearestClass(const uint8_t* p, const std::array<Rgb, 3>& classes) {
  int best = 0;
  for (int i = 1; i < 3; ++i)
    if (Distance(p, classes[i]) < Distance(p, classes[best])) best = i;
  return best;
}

// A pixel inside a smooth region of `image`: its 7 x 7 neighbourhood stays
// within a few levels, so it is away from every edge and line.
bool Smooth(const Raster& image, int x, int y) {
  if (x < 3 || y < 3 || x >= image.width - 3 || y >= image.height - 3) return false;
  const uint8_t* c = image.At(x, y);
  for (int j = -3; j <= 3; ++j)
    for (int i = -3; i <= 3; ++i) {
      const uint8_t* p = image.At(x + i, y + j);
      for (int k = 0; k < 3; ++k)
        if (std::abs(p[k] - c[k]) > 8) return false;
    }
  return true;
}

// ezdxf reads each file named, audits it and reports what it found: a JSON
// list with one report for each file, in order. One Python for many files:
// starting it and loading ezdxf costs more than reading a file.
const char kEzdxfReport[] = R"(
import ezdxf, json, sys
reports = []
for path in sys.argv[1:]:
    doc = ezdxf.readfile(path)
    auditor = doc.audit()
    out = {"version": doc.dxfversion,
           "errors": [str(e.message) for e in auditor.errors],
           "extmin": list(doc.header.get("$EXTMIN", (0, 0, 0))),
           "extmax": list(doc.header.get("$EXTMAX", (0, 0, 0))),
           "entities": []}
    for e in doc.modelspace():
        item = {"type": e.dxftype(), "layer": e.dxf.layer}
        if e.dxftype() == "POLYLINE":
            item["closed"] = e.is_closed
            item["points"] = [[repr(v.dxf.location.x), repr(v.dxf.location.y), repr(v.dxf.location.z)]
                              for v in e.vertices]
        out["entities"].append(item)
    reports.append(out)
print(json.dumps(reports))
)";

}  // namespace

Q_DECLARE_METATYPE(CurveParams)

class TestVectorExport : public QObject {
  Q_OBJECT

  QTemporaryDir dxfDir_;
  QHash<QString, QJsonObject> dxfReports_;  // ezdxf's report of each row's file
  QString dxfError_;

 private slots:
  void SvgStructure_data() { AddPlotRows(); }
  void SvgStructure() {
    QFETCH(CurveParams, params);
    QFETCH(int, viewW);
    QFETCH(int, viewH);
    const PlotModel model = BuiltModel(params, viewW, viewH);
    const PlotCurve& curve = model.curves[0];
    const Result<std::string> text = BuildSvg(model);
    QVERIFY(text);
    const ParsedSvg svg = ParseSvg(QByteArray::fromStdString(*text));
    QVERIFY2(svg.error.isEmpty(), qPrintable(svg.error));

    const int a = ExportImageSide(model);
    QCOMPARE(svg.width, QString::number(a));
    QCOMPARE(svg.height, QString::number(a));
    QCOMPARE(svg.viewBox, QString("0 0 %1 %1").arg(a));
    QVERIFY(svg.hasBackground);

    // The back disc, then the curve; nothing else.
    QCOMPARE(svg.paths.size(), 2);
    {
      const SvgPath& disc = svg.paths[0];
      QVERIFY(!disc.attrs.hasAttribute("stroke"));
      QCOMPARE(disc.commands, 5);  // four quarter arcs and the close
      if (model.gradientFill) {
        const SvgGradient& g = svg.gradients[disc.attrs.value("fill").mid(5).chopped(1).toString()];
        QCOMPARE(g.spread, QString("pad"));
        QCOMPARE(g.cx, QString::number(a / 2));
        QCOMPARE(g.fy, QString::number(a / 2));
        QCOMPARE(g.r.toDouble(), model.extent);
        QCOMPARE(g.offsets, QStringList({"0", "1"}));
        QCOMPARE(g.stopColors[1], HexOf(model.fillBack2));
        QCOMPARE(g.stopOpacities, QStringList({model.fillBack1.IsNull() ? "0" : "1", "1"}));
        if (!model.fillBack1.IsNull()) QCOMPARE(g.stopColors[0], HexOf(model.fillBack1));
      } else {
        QCOMPARE(disc.attrs.value("fill").toString(),
                 model.fillBack1.IsNull() ? QString("none") : HexOf(model.fillBack1));
      }
    }

    const SvgPath& path = svg.paths.last();
    const auto attr = [&path](const char* n) { return path.attrs.value(n).toString(); };
    QCOMPARE(attr("transform"), QString("translate(%1 %1)").arg(a / 2));
    // The points of the script, in its text: 360 * P + 2 of them, or where
    // the line goes round itself g times, those of its first round (the
    // samples before 1/g of the sweep) and the first again.
    QStringList script = ScriptNumbers(model);
    const qsizetype samples = qsizetype(curve.points.size()) - 1, rounds = curve.rolling.tracings;
    if (rounds > 1) script = script.mid(0, 2 * ((samples + rounds - 1) / rounds)) + script.mid(0, 2);
    QCOMPARE(path.numbers, script);
    QCOMPARE(path.commands, 1);  // the Z that joins the last point to the first

    if (curve.lineColor.IsNull()) {
      QVERIFY(!path.attrs.hasAttribute("stroke"));
    } else {
      QCOMPARE(attr("stroke"), HexOf(curve.lineColor));
      QCOMPARE(attr("stroke-width"), QString::number(curve.penWidth));
      QCOMPARE(attr("stroke-linejoin"), QString("miter"));
      QCOMPARE(attr("stroke-miterlimit"), QString("4"));
      QCOMPARE(attr("stroke-linecap"), QString("butt"));
    }
    // An even number of rounds leaves the inside to the back disc.
    const bool fillVisible = (model.gradientFill ? !(curve.fillMain1.IsNull() && curve.fillMain2.IsNull())
                                                 : !curve.fillMain1.IsNull()) &&
                             curve.rolling.tracings % 2 == 1;
    if (!fillVisible) {
      QCOMPARE(attr("fill"), QString("none"));
      return;
    }
    QCOMPARE(attr("fill-rule"), QString("evenodd"));
    // The fill covers the inner half of the line, as in the image: the line
    // is drawn first, in SVG 1.1's terms (no paint-order).
    QVERIFY(!path.attrs.hasAttribute("paint-order"));
    if (!curve.lineColor.IsNull()) QCOMPARE(path.uses, QStringList({"stroke", "fill"}));
    if (!model.gradientFill) {
      QCOMPARE(attr("fill"), HexOf(curve.fillMain1));
      QVERIFY(svg.gradients.isEmpty());
      return;
    }
    const SvgGradient& g = svg.gradients[attr("fill").mid(5).chopped(1)];
    QCOMPARE(g.spread, QString("reflect"));
    // In the translated curve's own units the centre is the origin.
    QCOMPARE(g.cx, QString("0"));
    QCOMPARE(g.cy, QString("0"));
    QCOMPARE(g.fx, QString("0"));
    QCOMPARE(g.r.toDouble(), model.extent);
    QCOMPARE(g.stopColors[1], HexOf(curve.fillMain2));
    if (curve.fillMain1.IsNull()) {
      // Fading to transparent in the other stop's colour, not to black.
      QCOMPARE(g.stopColors[0], HexOf(curve.fillMain2));
      QCOMPARE(g.stopOpacities[0], QString("0"));
    } else {
      QCOMPARE(g.stopColors[0], HexOf(curve.fillMain1));
    }
  }

  // rsvg-convert draws the SVG; it must be our PNG's picture.
  void SvgRendersLikeThePng_data() { AddPlotRows(); }
  void SvgRendersLikeThePng() {
    QFETCH(CurveParams, params);
    QFETCH(int, viewW);
    QFETCH(int, viewH);
    const PlotModel model = BuiltModel(params, viewW, viewH);
    QString err;
    const DecodedPng theirs = DrawnByRsvg(*BuildSvg(model), &err);
    QVERIFY2(theirs.ok, qPrintable(err));
    const std::optional<ImageBuffer> ours = RenderPlotImage(model);
    QVERIFY(ours);
    QCOMPARE(theirs.width, ours->Width());
    QCOMPARE(theirs.height, ours->Height());

    Raster a{ours->Width(), ours->Height(), std::vector<uint8_t>(ours->Data(), ours->Data() + ours->Height() * ours->Stride())};
    Raster b{theirs.width, theirs.height, theirs.rgba};
    double sum[3] = {0, 0, 0};
    int wrongClass = 0, interior = 0;
    QString firstWrong;
    const double c = double(a.width / 2);
    for (int y = 0; y < a.height; ++y)
      for (int x = 0; x < a.width; ++x) {
        const uint8_t* p = a.At(x, y);
        const uint8_t* q = b.At(x, y);
        QCOMPARE(int(q[3]), 255);
        for (int k = 0; k < 3; ++k) sum[k] += std::abs(p[k] - q[k]);
        if (!Smooth(a, x, y)) continue;
        const double d = std::hypot(x + 0.5 - c, y + 0.5 - c);
        const std::array<Rgb, 3> classes = Classes(model, d);
        const int ca = NearestClass(p, classes), cb = NearestClass(q, classes);
        // Classes closer than this are the same colour to the eye.
        if (ca != cb && Distance(p, classes[cb]) > 3 && [&] {
              const uint8_t o[3] = {uint8_t(classes[ca].r), uint8_t(classes[ca].g), uint8_t(classes[ca].b)};
              return Distance(o, classes[cb]) > 40;
            }()) {
          if (wrongClass++ == 0) firstWrong = QString("(%1, %2): ours class %3, rsvg's %4").arg(x).arg(y).arg(ca).arg(cb);
        }
        ++interior;
      }
    const double n = double(a.width) * a.height;
    for (int k = 0; k < 3; ++k) QVERIFY2(sum[k] / n < 2.0, qPrintable(QString("channel %1: mean difference %2").arg(k).arg(sum[k] / n)));
    QVERIFY(interior > n / 4);
    QVERIFY2(wrongClass == 0, qPrintable(QString("%1 pixels, first %2").arg(wrongClass).arg(firstWrong)));
  }

  // ezdxf reads and audits the DXF: one closed polyline through the
  // script's points, at their size, and the extents in the header. The
  // files of all rows are read back by one ezdxf, here.
  void DxfReadsBack_data() {
    AddPlotRows();
    dxfReports_.clear();
    dxfError_.clear();
    QStringList files;
    for (const PlotRow& row : PlotRows()) {
      files << dxfDir_.filePath(QString("%1.dxf").arg(files.size()));
      const PlotModel model = BuiltModel(row.params, row.viewW, row.viewH);
      if (!WriteAll(files.back(), QByteArray::fromStdString(*BuildDxf(model)))) {
        dxfError_ = files.back() + " could not be written";
        return;
      }
    }
    const std::optional<QByteArray> out = ToolOutput(SystemPython(), QStringList{"-c", kEzdxfReport} + files, &dxfError_);
    if (!out) return;
    const QJsonArray reports = QJsonDocument::fromJson(*out).array();
    const std::vector<PlotRow> rows = PlotRows();
    for (size_t i = 0; i < rows.size() && i < size_t(reports.size()); ++i) {
      dxfReports_.insert(rows[i].name, reports[qsizetype(i)].toObject());
    }
  }
  void DxfReadsBack() {
    QFETCH(CurveParams, params);
    QFETCH(int, viewW);
    QFETCH(int, viewH);
    const PlotModel model = BuiltModel(params, viewW, viewH);
    QVERIFY2(dxfReports_.contains(QTest::currentDataTag()),
             qPrintable(dxfError_ + " (python3-ezdxf is installed by tools/install-deps.sh)"));
    const QJsonObject report = dxfReports_.value(QTest::currentDataTag());
    QCOMPARE(report["version"].toString(), QString("AC1009"));
    QCOMPARE(report["errors"].toArray().size(), 0);
    const QJsonArray entities = report["entities"].toArray();
    QCOMPARE(entities.size(), 1);
    const QJsonObject polyline = entities[0].toObject();
    QCOMPARE(polyline["type"].toString(), QString("POLYLINE"));
    QCOMPARE(polyline["layer"].toString(), QString("0"));
    QVERIFY(polyline["closed"].toBool());

    const std::vector<Pointf>& points = model.curves[0].points;
    const QJsonArray vertices = polyline["points"].toArray();
    QCOMPARE(vertices.size(), qsizetype(points.size()) - 1);  // 360 * P + 1
    const QStringList script = ScriptNumbers(model);
    double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
    for (qsizetype i = 0; i < vertices.size(); ++i) {
      const QJsonArray v = vertices[i].toArray();
      // The same doubles as the script's text reads back as.
      QCOMPARE(v[0].toString().toDouble(), script[2 * i].toDouble());
      QCOMPARE(v[1].toString().toDouble(), script[2 * i + 1].toDouble());
      QCOMPARE(v[2].toString().toDouble(), 0.0);
      minX = std::min(minX, script[2 * i].toDouble());
      maxX = std::max(maxX, script[2 * i].toDouble());
      minY = std::min(minY, script[2 * i + 1].toDouble());
      maxY = std::max(maxY, script[2 * i + 1].toDouble());
    }
    // At true size: the points reach the extent of the plot.
    QCOMPARE_NEAR(std::max({-minX, maxX, -minY, maxY}), model.extent, model.extent * 1e-3);
    const QJsonArray extmin = report["extmin"].toArray(), extmax = report["extmax"].toArray();
    QCOMPARE(extmin[0].toDouble(), minX);
    QCOMPARE(extmin[1].toDouble(), minY);
    QCOMPARE(extmax[0].toDouble(), maxX);
    QCOMPARE(extmax[1].toDouble(), maxY);
  }

  // Curves the window never makes still give files a reader takes: no curve,
  // and a curve whose last point is not its first (drawn open, every point).
  void DxfOfUnusualModels() {
    PlotModel empty;
    PlotModel open = BuiltModel(CurveParams());
    open.curves[0].points.pop_back();
    open.curves.push_back(open.curves[0]);
    QTemporaryDir dir;
    QVERIFY(WriteAll(dir.filePath("empty.dxf"), QByteArray::fromStdString(*BuildDxf(empty))));
    QVERIFY(WriteAll(dir.filePath("open.dxf"), QByteArray::fromStdString(*BuildDxf(open))));
    QString err;
    const std::optional<QByteArray> out = ToolOutput(
        SystemPython(), {"-c", kEzdxfReport, dir.filePath("empty.dxf"), dir.filePath("open.dxf")}, &err);
    QVERIFY2(out, qPrintable(err));
    const QJsonArray reports = QJsonDocument::fromJson(*out).array();
    QCOMPARE(reports.size(), 2);
    QJsonObject report = reports[0].toObject();
    QCOMPARE(report["errors"].toArray().size(), 0);
    QCOMPARE(report["entities"].toArray().size(), 0);

    report = reports[1].toObject();
    QCOMPARE(report["errors"].toArray().size(), 0);
    const QJsonArray entities = report["entities"].toArray();
    QCOMPARE(entities.size(), 2);
    for (const QJsonValue& v : entities) {
      QVERIFY(!v.toObject()["closed"].toBool());
      QCOMPARE(v.toObject()["points"].toArray().size(), qsizetype(open.curves[0].points.size()));
    }
  }

  void DxfText() {
    const PlotModel model = BuiltModel(CurveParams());
    const QByteArray dxf = QByteArray::fromStdString(*BuildDxf(model));
    QVERIFY(dxf.startsWith("  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1009\n"));
    QVERIFY(dxf.endsWith("  0\nENDSEC\n  0\nEOF\n"));
    QVERIFY(!dxf.contains('\r'));
    QCOMPARE(dxf.count("\nVERTEX\n"), 1801);
    // The first vertex in the script's text.
    QVERIFY(dxf.contains("VERTEX\n  8\n0\n 10\n317.416666666667\n 20\n0\n 30\n0\n"));
    QVERIFY(dxf.contains("$EXTMAX\n 10\n317.416666666667\n"));

    PlotModel broken = model;
    broken.curves[0].points[7].x = INFINITY;
    QCOMPARE(BuildDxf(broken).GetError().Code(), ErrorCode::kNotFinite);
    QCOMPARE(BuildSvg(broken).GetError().Code(), ErrorCode::kNotFinite);
    broken = model;
    broken.extent = NAN;
    QCOMPARE(BuildSvg(broken).GetError().Code(), ErrorCode::kNotFinite);
  }

  // The largest curves the inputs allow make SVG files that XML parsers and
  // renderers read without lifting their limits: every attribute stays
  // below libxml2's 10,000,000 bytes, and the compact path still traces
  // the curve's points to within its grid.
  void LargestSvgsOpen_data() {
    QTest::addColumn<CurveParams>("params");
    QTest::addColumn<double>("tolerance");  // of a traced point, in plot units
    QTest::addColumn<bool>("render");       // rsvg-convert takes its time over one
    CurveParams most;
    most.valueP = 1000;
    most.valueQ = 1007;
    QTest::newRow("most points, P 1000, Q 1007") << most << 0.0005 << false;
    // The longest moves as well: every coordinate in the billions.
    CurveParams far;
    far.valueP = 1000;
    far.valueQ = 1;
    far.baseRadius = kMaxRadius;
    far.drawRadius = kMaxRadius;
    QTest::newRow("largest curve, P 1000, Q 1, largest radii") << far << 0.005 << true;
  }
  void LargestSvgsOpen() {
    QFETCH(CurveParams, params);
    QFETCH(double, tolerance);
    QFETCH(bool, render);
    const PlotModel model = BuiltModel(params);
    const Result<std::string> text = BuildSvg(model);
    QVERIFY(text);
    const QByteArray bytes = QByteArray::fromStdString(*text);
    static const QRegularExpression attribute(QStringLiteral("=\"([^\"]*)\""));
    qsizetype longest = 0;
    for (auto m = attribute.globalMatch(QString::fromLatin1(bytes)); m.hasNext();)
      longest = std::max(longest, m.next().capturedLength(1));
    QVERIFY2(longest < 10'000'000, qPrintable(QString("an attribute of %1 bytes").arg(longest)));

    // Relative moves summed up land on the script's points.
    const ParsedSvg svg = ParseSvg(bytes);
    QVERIFY2(svg.error.isEmpty(), qPrintable(svg.error));
    const SvgPath& path = svg.paths.last();
    const QStringList& n = path.numbers;
    const std::vector<Pointf>& points = model.curves[0].points;
    QCOMPARE(n.size(), 2 * qsizetype(points.size()));
    double x = 0, y = 0, worst = 0;
    for (qsizetype i = 0; i < n.size(); i += 2) {
      x += n[i].toDouble();
      y += n[i + 1].toDouble();
      worst = std::max({worst, std::abs(x - points[i / 2].x), std::abs(y - points[i / 2].y)});
    }
    QVERIFY2(worst <= tolerance * (1 + 1e-9), qPrintable(QString("a point %1 units off").arg(worst)));

    QTemporaryDir dir;
    const QString file = dir.filePath("large.svg");
    QVERIFY(WriteAll(file, bytes));
    QString err;
    QVERIFY2(ToolOutput("xmllint", {"--noout", file}, &err), qPrintable(err));
    if (render)
      QVERIFY2(ToolOutput("rsvg-convert", {"--width", "64", "--height", "64", "--format", "png", file}, &err),
               qPrintable(err));
  }

  // The painter on its own: paints that show nothing leave no element, the
  // order of stroke and fill is kept, and bad numbers never reach the text.
  void SvgPainterOperations() {
    const auto document = [](auto&& paint) {
      SvgPainter painter(40, 30);
      paint(painter);
      const std::string doc = painter.Document();
      const size_t body = doc.find("\">\n") + 3;
      return QString::fromStdString(doc.substr(body, doc.size() - body - 7)).trimmed();
    };
    const std::vector<Pointf> square = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};

    // Null paints keep the shape with "none"; a Null clear drops what was
    // painted.
    QCOMPARE(document([&](SvgPainter& p) {
               p.Polyline(square);
               p.Stroke(3, Color::Null());
               p.Fill(Color::Null());
               p.FillRadial(5, 5, 5, Color::Null(), Color::Null(), GradientStyle::Pad);
               p.Stroke(0, Color(1, 2, 3));
             }),
             QString("<path fill=\"none\" d=\"M0,0 L10,0 10,10 0,10\"/>\n"
                     "<path fill=\"none\" d=\"M0,0 L10,0 10,10 0,10\"/>"));
    QCOMPARE(document([&](SvgPainter& p) {
               p.Clear(Color(255, 255, 255));
               p.Polyline(square);
               p.Fill(Color(1, 2, 3));
               p.Clear(Color::Null());
             }),
             QString());

    // Fill first, then stroke: SVG's own order, no paint-order needed.
    QCOMPARE(document([&](SvgPainter& p) {
               p.Polyline(square, 5, 6);
               p.Fill(Color(255, 0, 0));
               p.Stroke(2, Color(0, 0, 255));
             }),
             QString("<path transform=\"translate(5 6)\" fill=\"#ff0000\" fill-rule=\"nonzero\" "
                     "stroke=\"#0000ff\" stroke-width=\"2\" stroke-linejoin=\"miter\" "
                     "stroke-miterlimit=\"4\" stroke-linecap=\"butt\" d=\"M0,0 L10,0 10,10 0,10\"/>"));

    // A new Move after a paint starts a new path; non-finite points are
    // skipped; a gradient without a radius paints its edge colour.
    QCOMPARE(document([&](SvgPainter& p) {
               p.Move(1, 2);
               p.Line(NAN, 4);
               p.Line(3, 4);
               p.Stroke(1, Color(0, 0, 0));
               p.Move(INFINITY, 0);
               p.Move(1e-20, -2.5);
               p.Line(7, 8);
               p.EvenOdd(true);
               p.FillRadial(0, 0, 0, Color(0, 0, 0), Color(0, 255, 0), GradientStyle::Reflect);
             }),
             QString("<path fill=\"none\" stroke=\"#000000\" stroke-width=\"1\" stroke-linejoin=\"miter\" "
                     "stroke-miterlimit=\"4\" stroke-linecap=\"butt\" d=\"M1,2 L3,4\"/>\n"
                     "<path fill=\"#00ff00\" fill-rule=\"evenodd\" d=\"M1e-20,-2.5 L7,8\"/>"));

    // A half arc backwards, joined to the current point, then closed.
    QCOMPARE(document([&](SvgPainter& p) {
               p.Move(0, 0);
               p.Arc(20, 10, 5, 5, 0, -std::numbers::pi);
               p.Close();
               p.Fill(Color(0, 0, 0));
             }),
             QString("<path fill=\"#000000\" fill-rule=\"nonzero\" d=\"M0,0 L25,10 A5,5 0 0 0 20,5 A5,5 0 0 0 15,10Z\"/>"));
    // Turned copies of a polyline drawn alone use its path, defined once,
    // turned about its offset (counter-clockwise on screen: a negative SVG
    // angle); a turn of 0 needs no transform.
    const QString stroke = "stroke=\"#000000\" stroke-width=\"1\" stroke-linejoin=\"miter\" "
                           "stroke-miterlimit=\"4\" stroke-linecap=\"butt\"";
    QCOMPARE(document([&](SvgPainter& p) {
               p.Polyline(square, 5, 6);
               p.Stroke(1, Color(0, 0, 0));
               p.Fill(Color::Null());
               p.TurnedPolyline(square, 90, 5, 6);
               p.Stroke(1, Color(0, 0, 0));
               p.Fill(Color::Null());
               p.TurnedPolyline(square, 0, 5, 6);
               p.Stroke(1, Color(0, 0, 0));
               p.Fill(Color(1, 2, 3));
             }),
             "<defs><path id=\"p1\" transform=\"translate(5 6)\" d=\"M0,0 L10,0 10,10 0,10\"/></defs>\n"
             "<use xlink:href=\"#p1\" fill=\"none\" " + stroke + "/>\n"
             "<use xlink:href=\"#p1\" transform=\"rotate(-90 5 6)\" fill=\"none\" " + stroke + "/>\n"
             "<use xlink:href=\"#p1\" fill=\"none\" " + stroke + "/>\n"
             "<use xlink:href=\"#p1\" fill=\"#010203\" fill-rule=\"nonzero\"/>");
    // Without a polyline alone before it, or at another offset, a turned
    // polyline is a path of its own; one left unpainted leaves nothing.
    const std::vector<Pointf> turned = {{0, 0}, {0, -10}, {10, -10}, {10, 0}};
    QCOMPARE(document([&](SvgPainter& p) {
               p.Move(0, 0);
               p.Line(1, 1);
               p.Polyline(square);
               p.Stroke(1, Color(0, 0, 0));
               p.TurnedPolyline(turned, 90, 0, 0);
               p.Stroke(1, Color(0, 0, 0));
               p.TurnedPolyline(turned, 90, 1, 0);
               p.Stroke(1, Color(0, 0, 0));
               p.TurnedPolyline(turned, 90, 1, 0);
               p.Move(3, 3);
               p.Line(4, 4);
               p.Stroke(1, Color(0, 0, 0));
             }),
             "<path fill=\"none\" " + stroke + " d=\"M0,0 L1,1 M0,0 L10,0 10,10 0,10\"/>\n"
             "<path fill=\"none\" " + stroke + " d=\"M0,0 L0,-10 10,-10 10,0\"/>\n"
             "<defs><path id=\"p1\" transform=\"translate(1 0)\" d=\"M0,0 L0,-10 10,-10 10,0\"/></defs>\n"
             "<use xlink:href=\"#p1\" fill=\"none\" " + stroke + "/>\n"
             "<path fill=\"none\" " + stroke + " d=\"M3,3 L4,4\"/>");
  }
};

QTEST_MAIN(TestVectorExport)
#include "test_vector_export.moc"
