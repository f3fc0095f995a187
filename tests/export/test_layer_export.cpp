// A design of several layers through every output, read back by programs
// someone else wrote: rsvg-convert and Qt's XML reader for the SVG, ezdxf
// for the DXF, libpng for the PNG.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>
#include <cmath>
#include <optional>

#include "close_enough.h"
#include "export/design_document.h"
#include "export/output_formats.h"
#include "export/plotter_drawing.h"
#include "export/plotter_text.h"
#include "export/png_encoder.h"
#include "export/script_text.h"
#include "export/vector_text.h"
#include "external_tool.h"
#include "image_decode.h"
#include "plot/animation.h"
#include "plot/design.h"
#include "plot/render_plot.h"
#include "print/report_layout.h"
#include "test_files.h"

namespace {

constexpr Color kHiddenColor{255, 0, 255};
const QStringList kShownNames = {"Base disc", "Star <5>", "Ring"};

// Three shown layers of their own shapes and colours, and a wide magenta
// one hidden between them.
Design ThreeLayers(bool showHidden = false) {
  Design d;
  d.Rename(0, "Base disc");
  CurveParams star;
  star.family = Hypocycloid;
  star.valueP = 2;
  star.valueQ = 5;
  star.baseRadius = 100;
  star.penWidth = 8;
  star.lineColor = Color(200, 0, 0);
  star.fillMain1 = star.fillMain2 = star.fillBack1 = star.fillBack2 = Color::Null();
  CurveParams hidden = star;
  hidden.family = Epicycloid;
  hidden.penWidth = 30;
  hidden.lineColor = hidden.fillMain1 = hidden.fillMain2 = kHiddenColor;
  CurveParams ring;
  ring.family = Epicycloid;
  ring.valueP = 1;
  ring.valueQ = 6;
  ring.baseRadius = 60;
  // A pale colour of the palette: its nearest index is one of the pale ones.
  ring.lineColor = Color(165, 103, 82);
  ring.fillBack1 = ring.fillBack2 = Color::Null();
  ring.gradientFill = false;
  ring.fillMain1 = Color(255, 255, 255);
  d.Add();
  d.SetParams(1, star);
  d.Rename(1, kShownNames[1].toStdString());
  d.Add();
  d.SetParams(2, hidden);
  d.Rename(2, "Hidden");
  d.SetVisible(2, showHidden);
  d.Add();
  d.SetParams(3, ring);
  d.Rename(3, "Ring");
  return d;
}

// The RGBA pixels that are (nearly) this colour.
int CountColor(const std::vector<uint8_t>& rgba, Color c) {
  int n = 0;
  for (size_t i = 0; i + 3 < rgba.size(); i += 4)
    n += std::abs(rgba[i] - c.Red()) < 24 && std::abs(rgba[i + 1] - c.Green()) < 24 &&
         std::abs(rgba[i + 2] - c.Blue()) < 24;
  return n;
}

std::vector<uint8_t> Pixels(const ImageBuffer& image) {
  std::vector<uint8_t> out;
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x) {
      const ImageBuffer::Rgba p = image.Pixel(x, y);
      out.insert(out.end(), {p.r, p.g, p.b, p.a});
    }
  return out;
}

// ezdxf reads and audits the file and reports its layers and polylines,
// and for each layer whether its colour is a nearest one in ezdxf's own
// palette to the colour given.
const char kEzdxfReport[] = R"(
import ezdxf, json, sys
from ezdxf.colors import aci2rgb
doc = ezdxf.readfile(sys.argv[1])
wanted = json.loads(sys.argv[2])
auditor = doc.audit()
def dist(a, b): return sum((x - y) ** 2 for x, y in zip(a, b))
layers = {}
for layer in doc.layers:
    name = layer.dxf.name
    if name in wanted:
        best = min(dist(aci2rgb(i), wanted[name]) for i in range(1, 256))
        layers[name] = dist(aci2rgb(layer.dxf.color), wanted[name]) == best
out = {"errors": [str(e.message) for e in auditor.errors], "layers": layers, "polylines": []}
for e in doc.modelspace():
    if e.dxftype() == "POLYLINE":
        out["polylines"].append({"layer": e.dxf.layer, "closed": e.is_closed, "vertices": len(e.vertices)})
print(json.dumps(out))
)";

// rsvg-convert's drawing of the SVG beside our PNG of the same plot: the
// pixels that differ clearly, and those our PNG inks (not near white).
struct Compared {
  bool ok = false;
  QString error;
  int differ = 0, inked = 0, pixels = 0;
  std::vector<uint8_t> theirs;
};
Compared CompareWithRsvg(const std::string& svg, PlotLayers plot) {
  Compared c;
  const DecodedPng theirs = DrawnByRsvg(svg, &c.error);
  const std::optional<ImageBuffer> ours = RenderPlotImage(plot);
  if (!theirs.ok || !ours) return c;
  if (theirs.width != ours->Width() || theirs.height != ours->Height()) {
    c.error = QString("rsvg drew %1 pixels wide, ours %2").arg(theirs.width).arg(ours->Width());
    return c;
  }
  const std::vector<uint8_t> mine = Pixels(*ours);
  for (size_t i = 0; i < mine.size(); i += 4) {
    c.differ += std::abs(mine[i] - theirs.rgba[i]) + std::abs(mine[i + 1] - theirs.rgba[i + 1]) +
                    std::abs(mine[i + 2] - theirs.rgba[i + 2]) > 96;
    c.inked += mine[i] + mine[i + 1] + mine[i + 2] < 600;
  }
  c.ok = true;

  c.pixels = int(mine.size() / 4);
  c.theirs = theirs.rgba;
  return c;
}

// A layer drawn as 6 copies, each turned 25 degrees further; its back disc
// off so that the copies show against white.
Design Rosette(bool fills, double drawRadiusStep) {
  Design d;
  CurveParams p;
  p.valueP = 3;
  p.valueQ = 7;
  p.penWidth = 3;
  p.copies = 6;
  p.turnStep = 25;
  p.drawRadiusStep = drawRadiusStep;
  p.lastLineColor = Color(0, 160, 0);
  p.fillBack1 = p.fillBack2 = Color::Null();
  if (!fills) p.fillMain1 = p.fillMain2 = Color::Null();
  d.SetParams(0, p);
  d.Rename(0, "Rosette");
  return d;
}

// The first vertex of each polyline, as ezdxf reads it.
const char kEzdxfFirstVertices[] = R"(
import ezdxf, json, sys
doc = ezdxf.readfile(sys.argv[1])
out = []
for e in doc.modelspace():
    if e.dxftype() == "POLYLINE":
        v = next(iter(e.vertices)).dxf.location
        out.append([e.dxf.layer, v.x, v.y])
print(json.dumps(out))
)";

}  // namespace

class TestLayerExport : public QObject {
  Q_OBJECT

 private slots:
  // One group per shown layer, in order, marked as a layer for vector
  // editors; rsvg-convert draws the PNG's picture from it.
  void Svg() {
    const DesignPlot plot = BuildDesignPlot(ThreeLayers(), 0, 0);
    const std::string text = *BuildSvg(plot);
    QXmlStreamReader xml(QByteArray::fromStdString(text));
    const QString inkscape = QStringLiteral("http://www.inkscape.org/namespaces/inkscape");
    QStringList labels, ids;
    int pathsInLayers = 0, depth = 0;
    while (!xml.atEnd()) {
      xml.readNext();
      if (xml.isStartElement() && xml.name() == QLatin1String("g")) {
        QCOMPARE(xml.attributes().value(inkscape, "groupmode").toString(), QString("layer"));
        labels << xml.attributes().value(inkscape, "label").toString();
        ids << xml.attributes().value("id").toString();
        ++depth;
      } else if (xml.isEndElement() && xml.name() == QLatin1String("g")) {
        --depth;
      } else if (xml.isStartElement() && xml.name() == QLatin1String("path")) {
        pathsInLayers += depth > 0;
      }
    }
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    QCOMPARE(labels, kShownNames);
    QCOMPARE(ids, (QStringList{"Base_disc", "Star__5_", "Ring"}));
    // Back disc and curve of each layer.
    QCOMPARE(pathsInLayers, 6);

    const Compared drawn = CompareWithRsvg(text, plot);
    QVERIFY2(drawn.ok, qPrintable(drawn.error));
    QVERIFY2(drawn.differ < drawn.pixels / 100, qPrintable(QString::number(drawn.differ)));
    for (const Color c : {Color(200, 0, 0), Color(165, 103, 82)})
      QVERIFY(CountColor(drawn.theirs, c) > 100);
    QCOMPARE(CountColor(drawn.theirs, kHiddenColor), 0);
  }

  // Three closed polylines on three layers named after the shown layers,
  // each coloured nearest its line colour; ezdxf's audit finds nothing.
  void Dxf() {
    const DesignPlot plot = BuildDesignPlot(ThreeLayers(), 0, 0);
    QTemporaryDir dir;
    QVERIFY(WriteAll(dir.filePath("plot.dxf"), QByteArray::fromStdString(*BuildDxf(plot))));
    const QJsonObject wanted{{"Base_disc", QJsonArray{0, 0, 128}},
                             {"Star__5_", QJsonArray{200, 0, 0}},
                             {"Ring", QJsonArray{165, 103, 82}}};
    QString err;
    const std::optional<QByteArray> out = ToolOutput(
        SystemPython(),
        {"-c", kEzdxfReport, dir.filePath("plot.dxf"), QString::fromUtf8(QJsonDocument(wanted).toJson(QJsonDocument::Compact))},
        &err);
    QVERIFY2(out, qPrintable(err + " (python3-ezdxf is installed by tools/install-deps.sh)"));
    const QJsonObject report = QJsonDocument::fromJson(*out).object();
    QCOMPARE(report["errors"].toArray(), QJsonArray());
    const QJsonObject layers = report["layers"].toObject();
    QCOMPARE(layers.size(), 3);
    for (const QString& name : wanted.keys()) QVERIFY2(layers[name].toBool(), qPrintable(name));
    const QJsonArray polylines = report["polylines"].toArray();
    QCOMPARE(polylines.size(), 3);
    const QStringList order = {"Base_disc", "Star__5_", "Ring"};
    for (int i = 0; i < 3; ++i) {
      const QJsonObject p = polylines[i].toObject();
      QCOMPARE(p["layer"].toString(), order[i]);
      QVERIFY(p["closed"].toBool());
      QCOMPARE(p["vertices"].toInt(), int(plot[size_t(i)].curves[0].points.size()) - 1);
    }
  }

  // A layer of more arms (Farris's 5-fold, alone) and one with a wheel on
  // its roulette, as rsvg-convert draws the SVG and ezdxf reads the DXF:
  // the PNG's picture, and each line one closed polyline of every point.
  void ArmsInTheSvgAndDxf() {
    Design d;
    CurveParams p;
    p.arms = {{120, 1, 0}, {60, 6, 0}, {40, -14, 90}};
    p.armsAlone = true;
    p.penWidth = 2;
    d.SetParams(0, p);
    d.Rename(0, "Farris");
    d.Add();
    CurveParams lace;
    lace.family = Hypotrochoid;
    lace.valueP = 3;
    lace.valueQ = 8;
    lace.baseRadius = 120;
    lace.drawRadius = 70;
    lace.penWidth = 4;
    lace.fillBack1 = lace.fillBack2 = Color::Null();
    lace.lineColor = Color(200, 0, 0);
    lace.arms = {{25, 11, 0}};
    d.SetParams(1, lace);
    d.Rename(1, "Lace");
    const DesignPlot plot = BuildDesignPlot(d, 0, 0);
    const Compared drawn = CompareWithRsvg(*BuildSvg(plot), plot);
    QVERIFY2(drawn.ok, qPrintable(drawn.error));
    QVERIFY2(drawn.differ < drawn.pixels / 100, qPrintable(QString::number(drawn.differ)));
    QVERIFY(CountColor(drawn.theirs, Color(200, 0, 0)) > 100);
    QTemporaryDir dir;
    QVERIFY(WriteAll(dir.filePath("plot.dxf"), QByteArray::fromStdString(*BuildDxf(plot))));
    QString err;
    const std::optional<QByteArray> out = ToolOutput(SystemPython(), {"-c", kEzdxfReport, dir.filePath("plot.dxf"), "{}"}, &err);
    QVERIFY2(out, qPrintable(err));
    const QJsonObject report = QJsonDocument::fromJson(*out).object();
    QCOMPARE(report["errors"].toArray(), QJsonArray());
    const QJsonArray polylines = report["polylines"].toArray();
    QCOMPARE(polylines.size(), 2);
    for (int i = 0; i < 2; ++i) {
      QVERIFY(polylines[i].toObject()["closed"].toBool());
      QCOMPARE(polylines[i].toObject()["vertices"].toInt(), int(plot[size_t(i)].curves[0].points.size()) - 1);
    }
  }

  // DXF layer names are unique without regard to case, never "0" (the
  // layer every drawing has) and at most 31 characters with a number added;
  // ezdxf reads each polyline on the layer named for it.
  void DxfLayerNamesStayApart_data() {
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("dxf");
    const QString longName(40, 'A');
    QTest::newRow("differ only in case") << QStringList{"Ring", "RING", "ring"}
                                         << QStringList{"Ring", "RING_2", "ring_3"};
    QTest::newRow("a layer named 0") << QStringList{"0", "Sun"} << QStringList{"0_2", "Sun"};
    QTest::newRow("a long name twice") << QStringList{longName, longName}
                                       << QStringList{QString(31, 'A'), QString(29, 'A') + "_2"};
  }
  void DxfLayerNamesStayApart() {
    QFETCH(QStringList, names);
    QFETCH(QStringList, dxf);
    Design design;
    for (qsizetype i = 0; i < names.size(); ++i) {
      if (i > 0) design.Add();
      design.Rename(int(i), names[i].toStdString());
    }
    const DesignPlot plot = BuildDesignPlot(design, 0, 0);
    QTemporaryDir dir;
    QVERIFY(WriteAll(dir.filePath("plot.dxf"), QByteArray::fromStdString(*BuildDxf(plot))));
    QString err;
    const std::optional<QByteArray> out =
        ToolOutput(SystemPython(), {"-c", kEzdxfReport, dir.filePath("plot.dxf"), "{}"}, &err);
    QVERIFY2(out, qPrintable(err));
    const QJsonObject report = QJsonDocument::fromJson(*out).object();
    QCOMPARE(report["errors"].toArray(), QJsonArray());
    QStringList on;
    for (const QJsonValue p : report["polylines"].toArray()) on << p.toObject()["layer"].toString();
    QCOMPARE(on, dxf);
  }

  // One PLINE block per shown layer, in order, each ended by a blank line.
  void Script() {
    const DesignPlot plot = BuildDesignPlot(ThreeLayers(), 0, 0);
    const QString text = QString::fromStdString(*BuildScript(plot));
    const QStringList blocks = text.split("PLINE\n", Qt::SkipEmptyParts);
    QCOMPARE(text.count("PLINE\n"), 3);
    QCOMPARE(blocks.size(), 3);
    for (int i = 0; i < 3; ++i) {
      QVERIFY(blocks[i].endsWith("\n\n"));
      QCOMPARE(blocks[i].count('\n') - 1, int(plot[size_t(i)].curves[0].points.size()));
    }
    QVERIFY(text.startsWith("PLINE\n"));
  }

  // A rosette in the SVG: where only the turn steps, the first copy's path
  // is defined once and every copy uses it turned; otherwise each copy is a
  // path of its own. Either way rsvg-convert draws the PNG's picture.
  void RosetteSvg_data() {
    QTest::addColumn<bool>("fills");
    QTest::addColumn<double>("drawRadiusStep");
    QTest::addColumn<int>("paths");  // path elements, the back disc's among them
    QTest::addColumn<int>("turnedUses");
    QTest::newRow("lines, turned") << false << 0.0 << 2 << 5;
    QTest::newRow("gradient fills, turned") << true << 0.0 << 2 << 10;
    QTest::newRow("lines, stepped Draw Radius") << false << 4.0 << 7 << 0;
  }
  void RosetteSvg() {
    QFETCH(bool, fills);
    QFETCH(double, drawRadiusStep);
    QFETCH(int, paths);
    QFETCH(int, turnedUses);
    const DesignPlot plot = BuildDesignPlot(Rosette(fills, drawRadiusStep), 0, 0);
    QCOMPARE(plot.at(0).curves.size(), size_t(6));
    const std::string text = *BuildSvg(plot);
    QXmlStreamReader xml(QByteArray::fromStdString(text));
    int pathCount = 0, turned = 0;
    QStringList angles;
    while (!xml.atEnd()) {
      xml.readNext();
      if (!xml.isStartElement()) continue;
      if (xml.name() == QLatin1String("path")) ++pathCount;
      const QString transform = xml.attributes().value("transform").toString();
      if (xml.name() == QLatin1String("use") && transform.startsWith("rotate(")) {
        ++turned;
        angles << transform.section('(', 1).section(' ', 0, 0);
      }
    }
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    QCOMPARE(pathCount, paths);
    QCOMPARE(turned, turnedUses);
    if (turned > 0) QCOMPARE(angles.first(), QString("-25"));

    const Compared drawn = CompareWithRsvg(text, plot);
    QVERIFY2(drawn.ok, qPrintable(drawn.error));
    QVERIFY(drawn.inked > drawn.pixels / 20);
    QVERIFY2(drawn.differ < drawn.inked / 50, qPrintable(QString("%1 of %2").arg(drawn.differ).arg(drawn.inked)));
    // The last copy's shade of green is there, as the copies go from the line colour to it.
    QVERIFY(CountColor(drawn.theirs, Color(0, 160, 0)) > 20);
  }

  // Two rosette layers of different curves in a design file, saved as an
  // SVG: each layer's turned copies use the path defined in that layer,
  // never the other's, and rsvg-convert draws the PNG's picture.
  void TwoRosettesKeepTheirPaths_data() {
    QTest::addColumn<QString>("fills");
    QTest::newRow("lines") << "\"fillMain\": [null, null], \"fillBack\": [null, null]";
    QTest::newRow("gradient fills") << "\"fillBack\": [null, null]";
  }
  void TwoRosettesKeepTheirPaths() {
    QFETCH(QString, fills);
    const std::string f = fills.toStdString();
    const std::string text =
        "{\"format\": \"orbiloq-design\", \"version\": 1, \"layers\": ["
        "{\"name\": \"Stars\", \"family\": \"hypocycloid\", \"p\": 2, \"q\": 5, \"baseRadius\": 120, "
        "\"width\": 3, \"lineColor\": \"#c00000\", " + f + ", \"repeat\": {\"copies\": 4, \"turnStep\": 20}},"
        "{\"name\": \"Loops\", \"family\": \"epitrochoid\", \"p\": 3, \"q\": 7, \"baseRadius\": 60, "
        "\"drawRadius\": 30, \"width\": 3, \"lineColor\": \"#0000c0\", " + f +
        ", \"repeat\": {\"copies\": 5, \"turnStep\": 15}}]}";
    const DesignReadResult read = ParseDesignDocument(text);
    QVERIFY2(read.Ok() && read.corrections.empty(),
             (read.error.Detail() + (read.corrections.empty() ? "" : read.corrections[0])).c_str());
    const DesignPlot plot = BuildDesignPlot(read.design, 0, 0);
    QTemporaryDir dir;
    const std::string path = dir.filePath("two.svg").toStdString();
    QVERIFY(!WriteOutput(plot, path, {}, {}, &read.design).IsError());
    const QByteArray svg = ReadAll(QString::fromStdString(path));

    QXmlStreamReader xml(svg);
    QString layer;  // the layer group being read
    QHash<QString, QString> layerOfPath;
    QList<QPair<QString, QString>> uses;  // the layer of each turned copy, and the path it uses
    while (!xml.atEnd()) {
      xml.readNext();
      if (xml.isEndElement() && xml.name() == QLatin1String("g")) layer.clear();
      if (!xml.isStartElement()) continue;
      const QXmlStreamAttributes a = xml.attributes();
      if (xml.name() == QLatin1String("g")) layer = a.value("id").toString();
      if (xml.name() == QLatin1String("path") && a.hasAttribute("id")) {
        QVERIFY2(!layerOfPath.contains(a.value("id").toString()), "an id used twice");
        layerOfPath.insert(a.value("id").toString(), layer);
      }
      if (xml.name() == QLatin1String("use") && a.value("transform").startsWith(QLatin1String("rotate(")))
        uses.append({layer, a.value("http://www.w3.org/1999/xlink", "href").toString()});
    }
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    int stars = 0, loops = 0;
    for (const auto& [useLayer, href] : uses) {
      QVERIFY(href.startsWith('#'));
      QCOMPARE(layerOfPath.value(href.mid(1), "(none)"), useLayer);
      (useLayer == "Stars" ? stars : loops) += 1;
    }
    // Every copy after the first is a turned use, once a paint.
    const int paints = fills.contains("fillMain") ? 1 : 2;  // line under fill: two uses
    QCOMPARE(stars, 3 * paints);
    QCOMPARE(loops, 4 * paints);

    const Compared drawn = CompareWithRsvg(svg.toStdString(), plot);
    QVERIFY2(drawn.ok, qPrintable(drawn.error));
    QVERIFY(drawn.inked > drawn.pixels / 50);
    QVERIFY2(drawn.differ < drawn.inked / 50, qPrintable(QString("%1 of %2").arg(drawn.differ).arg(drawn.inked)));
  }

  // Files with y up show the window's picture: there copy k is copy 0
  // turned +k·T. One polyline a copy on the layer's DXF layer, one PLINE a
  // copy in the script, one pen-down stroke a copy in G-code and HP-GL.
  void RosetteInEveryFile() {
    const DesignPlot plot = BuildDesignPlot(Rosette(true, 0), 0, 0);
    QTemporaryDir dir;
    QVERIFY(WriteAll(dir.filePath("plot.dxf"), QByteArray::fromStdString(*BuildDxf(plot))));
    QString err;
    const std::optional<QByteArray> out = ToolOutput(SystemPython(), {"-c", kEzdxfFirstVertices, dir.filePath("plot.dxf")}, &err);
    QVERIFY2(out, qPrintable(err));
    const QJsonArray firsts = QJsonDocument::fromJson(*out).array();
    QCOMPARE(firsts.size(), 6);
    const QJsonArray first = firsts[0].toArray();
    for (int k = 0; k < 6; ++k) {
      const QJsonArray v = firsts[k].toArray();
      QCOMPARE(v[0].toString(), QString("Rosette"));
      const double a = k * 25.0 * M_PI / 180.0;
      const double x = first[1].toDouble(), y = first[2].toDouble();
      QCOMPARE_NEAR(v[1].toDouble(), x * std::cos(a) - y * std::sin(a), 1e-6);
      QCOMPARE_NEAR(v[2].toDouble(), x * std::sin(a) + y * std::cos(a), 1e-6);
    }
    QCOMPARE(QString::fromStdString(*BuildScript(plot)).count("PLINE\n"), 6);
    DesignPlot named = {plot[0]};
    named[0].name = "Rosette";
    const auto drawing = MachineLines(named, 100, 0.01, true);
    QVERIFY(drawing);
    QCOMPARE(QString::fromStdString(*BuildGcode(*drawing, PlotterOptions())).count("M3 S1000\n"), 6);
    QCOMPARE(QString::fromStdString(BuildHpgl(*drawing)).count("PU;\n"), 6);
  }

  // A blend layer between two hidden guides: its lines, shaded, in every
  // file as a rosette's copies are, one pen for the layer; rsvg-convert
  // draws the PNG's picture from the SVG and ezdxf reads the DXF.
  void BlendInEveryFile() {
    const DesignReadResult read = ParseDesignDocument(
        "{\"format\": \"orbiloq-design\", \"version\": 1, \"layers\": ["
        "{\"name\": \"In\", \"visible\": false, \"p\": 1, \"q\": 20, \"baseRadius\": 60, \"drawRadius\": 2},"
        "{\"name\": \"Out\", \"visible\": false, \"p\": 1, \"q\": 30, \"baseRadius\": 90, \"drawRadius\": 2},"
        "{\"name\": \"Band\", \"width\": 2, \"lineColor\": \"#c00000\", \"fillMain\": [null, null], "
        "\"fillBack\": [null, null], \"blend\": {\"from\": 0, \"to\": 1, \"waves\": 12, \"lines\": 5, "
        "\"turnStep\": 10, \"lastLineColor\": \"#00a000\"}}]}");
    QVERIFY2(read.Ok() && read.corrections.empty(), read.error.Detail().c_str());
    const DesignPlot plot = BuildDesignPlot(read.design, 0, 0);
    QCOMPARE(plot.size(), size_t(1));
    QCOMPARE(plot[0].curves.size(), size_t(5));
    QTemporaryDir dir;
    const std::string svgPath = dir.filePath("band.svg").toStdString();
    QVERIFY(!WriteOutput(plot, svgPath, {}, {}, &read.design).IsError());
    const QByteArray svg = ReadAll(QString::fromStdString(svgPath));
    const Compared drawn = CompareWithRsvg(svg.toStdString(), plot);
    QVERIFY2(drawn.ok, qPrintable(drawn.error));
    QVERIFY(drawn.inked > drawn.pixels / 50);
    QVERIFY2(drawn.differ < drawn.inked / 50, qPrintable(QString("%1 of %2").arg(drawn.differ).arg(drawn.inked)));
    QVERIFY(CountColor(drawn.theirs, Color(0, 160, 0)) > 20);
    // The SVG carries the design, blend and all.
    QVERIFY(ParseDesignDocument(svg.toStdString()).design == read.design);

    QVERIFY(WriteAll(dir.filePath("band.dxf"), QByteArray::fromStdString(*BuildDxf(plot))));
    QString err;
    const std::optional<QByteArray> out =
        ToolOutput(SystemPython(), {"-c", kEzdxfReport, dir.filePath("band.dxf"), "{\"Band\": [192, 0, 0]}"}, &err);
    QVERIFY2(out, qPrintable(err));
    const QJsonObject report = QJsonDocument::fromJson(*out).object();
    QCOMPARE(report["errors"].toArray().size(), 0);
    const QJsonArray lines = report["polylines"].toArray();
    QCOMPARE(lines.size(), 5);
    for (const QJsonValue& l : lines) {
      QCOMPARE(l.toObject()["layer"].toString(), QString("Band"));
      QVERIFY(l.toObject()["vertices"].toInt() >= 12 * 24);
    }
    QCOMPARE(QString::fromStdString(*BuildScript(plot)).count("PLINE\n"), 5);
    const auto drawing = MachineLines(plot, 100, 0.01, true);
    QVERIFY(drawing);
    QCOMPARE(drawing->PenCount(), size_t(1));
    QCOMPARE(QString::fromStdString(*BuildGcode(*drawing, PlotterOptions())).count("M3 S1000\n"), 5);
    const QString hpgl = QString::fromStdString(BuildHpgl(*drawing));
    QCOMPARE(hpgl.count("PU;\n"), 5);
    QCOMPARE(hpgl.count("SP"), 2);  // the layer's pen, and the pen put back
  }

  // A path of two outlines, each twice (a rosette): four curves in every
  // file, as other programs read them, the SVG drawn by rsvg-convert as
  // our picture is, and the animation's base the outline as given.
  void PathInEveryFile() {
    Design d;
    CurveParams p;
    p.valueP = 2;
    p.valueQ = 9;
    p.penWidth = 2;
    p.copies = 2;
    p.turnStep = 30;
    p.fillBack1 = p.fillBack2 = Color::Null();
    p.track = TrackClosedPath;
    p.trackOutline = TrackOutline({{{-3, -3}, {3, -3}, {3, 3}, {-3, 3}}, {{5, -1}, {7, -1}, {6, 2}}});
    d.SetParams(0, p);
    d.Rename(0, "Word");
    d.zoomToFit = true;
    const DesignPlot plot = BuildDesignPlot(d, 600, 600);
    QCOMPARE(plot.at(0).curves.size(), size_t(4));
    QTemporaryDir dir;
    QVERIFY(WriteAll(dir.filePath("plot.dxf"), QByteArray::fromStdString(*BuildDxf(plot))));
    QString err;
    const std::optional<QByteArray> out =
        ToolOutput(SystemPython(), {"-c", kEzdxfFirstVertices, dir.filePath("plot.dxf")}, &err);
    QVERIFY2(out, qPrintable(err));
    QCOMPARE(QJsonDocument::fromJson(*out).array().size(), 4);
    QCOMPARE(QString::fromStdString(*BuildScript(plot)).count("PLINE\n"), 4);
    DesignPlot named = {plot[0]};
    const auto drawing = MachineLines(named, 100, 0.01, true);
    QVERIFY(drawing);
    QCOMPARE(QString::fromStdString(*BuildGcode(*drawing, PlotterOptions())).count("M3 S1000\n"), 4);
    QCOMPARE(QString::fromStdString(BuildHpgl(*drawing)).count("PU;\n"), 4);
    const Compared drawn = CompareWithRsvg(*BuildSvg(plot), plot);
    QVERIFY2(drawn.ok, qPrintable(drawn.error));
    QVERIFY2(drawn.differ < drawn.pixels / 100, qPrintable(QString::number(drawn.differ)));
    QVERIFY(drawn.inked > 1000);
    // Halfway through, the third curve (the triangle's first) rolls: its
    // base is the triangle placed, not a circle.
    const DesignPlot frame = AnimationFrameDesign(plot, 0, 0.6);
    const std::vector<Pointf> outline = plot[0].curves[2].rolling.Outline();
    QCOMPARE(outline.size(), size_t(4));
    bool drawnBase = false;
    for (const PlotCurve& c : frame.back().curves) drawnBase = drawnBase || c.points == outline;
    QVERIFY(drawnBase);
  }

  // A blend of one guide line with itself: each line is line 0 turned
  // exactly, so that the SVG defines one path and uses it turned, as a
  // rosette's copies; where the lines differ (two guides, a wave's loop
  // sliding its points along) each is a path of its own. rsvg-convert
  // draws the PNG's picture either way.
  void BlendOfOneLineSvg_data() {
    QTest::addColumn<QString>("blend");
    QTest::addColumn<int>("paths");  // path elements, the back disc's among them
    QTest::addColumn<int>("turnedUses");
    QTest::newRow("steps, one guide") << "\"from\": 0, \"to\": 0, \"steps\": 6, \"turnStep\": 15" << 2 << 5;
    QTest::newRow("steps, two equal guides")
        << "\"from\": 0, \"to\": 1, \"steps\": 6, \"turnStep\": 15, \"by\": \"length\"" << 2 << 5;
    QTest::newRow("waves, one guide") << "\"from\": 0, \"to\": 0, \"waves\": 4, \"lines\": 5, \"turnStep\": 9"
                                      << 2 << 4;
    QTest::newRow("waves with a loop") << "\"from\": 0, \"to\": 0, \"waves\": 4, \"lines\": 5, \"loop\": 0.5, "
                                          "\"turnStep\": 9"
                                       << 6 << 0;
    QTest::newRow("two guides") << "\"from\": 0, \"to\": 2, \"steps\": 6, \"turnStep\": 15" << 7 << 0;
  }
  void BlendOfOneLineSvg() {
    QFETCH(QString, blend);
    QFETCH(int, paths);
    QFETCH(int, turnedUses);
    const std::string guide = "\"p\": 2, \"q\": 7, \"baseRadius\": 70, \"drawRadius\": 20}";
    const DesignReadResult read = ParseDesignDocument(
        "{\"format\": \"orbiloq-design\", \"version\": 1, \"layers\": ["
        "{\"name\": \"A\", \"visible\": false, " + guide + ", {\"name\": \"B\", \"visible\": false, " + guide +
        ", {\"name\": \"C\", \"visible\": false, \"p\": 1, \"q\": 30, \"baseRadius\": 110, \"drawRadius\": 2},"
        "{\"name\": \"Band\", \"width\": 2, \"lineColor\": \"#c00000\", \"fillMain\": [null, null], "
        "\"fillBack\": [null, null], \"blend\": {" + blend.toStdString() + ", \"lastLineColor\": \"#00a000\"}}]}");
    QVERIFY2(read.Ok() && read.corrections.empty(), read.error.Detail().c_str());
    const DesignPlot plot = BuildDesignPlot(read.design, 0, 0);
    QCOMPARE(plot.size(), size_t(1));
    const std::string text = *BuildSvg(plot);
    QXmlStreamReader xml(QByteArray::fromStdString(text));
    int pathCount = 0, turned = 0;
    QStringList angles;
    while (!xml.atEnd()) {
      xml.readNext();
      if (!xml.isStartElement()) continue;
      if (xml.name() == QLatin1String("path")) ++pathCount;
      const QString transform = xml.attributes().value("transform").toString();
      if (xml.name() == QLatin1String("use") && transform.startsWith("rotate(")) {
        ++turned;
        angles << transform.section('(', 1).section(' ', 0, 0);
      }
    }
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    QCOMPARE(pathCount, paths);
    QCOMPARE(turned, turnedUses);
    if (turned > 0) QCOMPARE(angles.first(), blend.contains("waves") ? QString("-9") : QString("-15"));

    const Compared drawn = CompareWithRsvg(text, plot);
    QVERIFY2(drawn.ok, qPrintable(drawn.error));
    QVERIFY(drawn.inked > drawn.pixels / 50);
    QVERIFY2(drawn.differ < drawn.inked / 50, qPrintable(QString("%1 of %2").arg(drawn.differ).arg(drawn.inked)));
    // The last line's green is drawn, turned or not.
    QVERIFY(CountColor(drawn.theirs, Color(0, 160, 0)) > 20);
  }

  // The hidden layer leaves no pixel in the image or on the printed page,
  // and shown it covers many.
  void HiddenLayerLeavesNoPixel_data() {
    QTest::addColumn<bool>("print");
    QTest::newRow("image") << false;
    QTest::newRow("print") << true;
  }

  void HiddenLayerLeavesNoPixel() {
    QFETCH(bool, print);
    for (const bool shown : {false, true}) {
      const DesignPlot plot = BuildDesignPlot(ThreeLayers(shown), 0, 0);
      QCOMPARE(plot.size(), size_t(shown ? 4 : 3));
      std::vector<uint8_t> pixels;
      if (print) {
        const std::optional<ImageBuffer> page = RenderReportPlot(plot, 600);
        QVERIFY(page);
        pixels = Pixels(*page);
      } else {
        std::vector<uint8_t> png;
        QVERIFY(!PNGEncoder().Encode(*RenderPlotImage(plot), png).IsError());
        const DecodedPng decoded = DecodePng(QByteArray(reinterpret_cast<const char*>(png.data()), int(png.size())));
        QVERIFY(decoded.ok);
        pixels = decoded.rgba;
      }
      const int magenta = CountColor(pixels, kHiddenColor);
      if (shown) QVERIFY2(magenta > 1000, qPrintable(QString::number(magenta)));
      else QCOMPARE(magenta, 0);
      QVERIFY(CountColor(pixels, Color(165, 103, 82)) > 50);
    }
  }
};

QTEST_GUILESS_MAIN(TestLayerExport)
#include "test_layer_export.moc"
