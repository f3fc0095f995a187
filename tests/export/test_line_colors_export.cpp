// A line whose colour runs along it in every file: the SVG as rsvg-convert
// draws it against the PNG, the machines' pens (G-code's pauses, HP-GL's
// pens, the lines-only SVG's layers, DXF's layers as ezdxf reads them),
// and the design document, which keeps the palette and refuses a bad one.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>
#include <cmath>

#include "export/design_document.h"
#include "export/output_formats.h"
#include "export/plotter_options.h"
#include "export/vector_text.h"
#include "external_tool.h"
#include "plot/design.h"
#include "plot/render_plot.h"
#include "plot_models.h"

namespace {

Design DesignOf(const LinePalette& palette, bool fills = true) {
  CurveParams params = Params(Epitrochoid, 3, 7, 140, 80);
  params.penWidth = 6;
  params.lineColors = palette;
  if (!fills) params.fillMain1 = params.fillMain2 = params.fillBack1 = params.fillBack2 = Color::Null();
  Design design;
  design.SetParams(0, params);
  return design;
}

std::string Encoded(const char* extension, PlotLayers plot, const PlotterOptions& options = {}) {
  const OutputFormat* format = FormatOfFile(std::string("plot.") + extension);
  if (!format) return {};
  const Result<std::string> out = EncodeOutput(*format, plot, options);
  return out ? *out : std::string();
}

// ezdxf's layers (name, colour index) and each polyline's layer.
constexpr const char* kEzdxfLayers = R"(
import ezdxf, json, sys
doc = ezdxf.readfile(sys.argv[1])
layers = [[l.dxf.name, l.dxf.color] for l in doc.layers if l.dxf.name not in ("0", "Defpoints")]
on = [e.dxf.layer for e in doc.modelspace() if e.dxftype() == "POLYLINE"]
print(json.dumps({"layers": layers, "on": on}))
)";

}  // namespace

class TestLineColorsExport : public QObject {
  Q_OBJECT

 private slots:
  // rsvg-convert draws the SVG's runs as the PNG draws them: along the
  // line the same colours, and over the whole picture little apart.
  void SvgDrawnAsThePng_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("fills");
    QTest::newRow("smooth, no fills") << "length:#e41a1c,#4daf4a,#377eb8:2" << false;
    QTest::newRow("steps, filled") << "length:#e41a1c,#4daf4a,#377eb8:3:steps" << true;
    QTest::newRow("by loop, filled") << "loop:rainbow" << true;
  }
  void SvgDrawnAsThePng() {
    QFETCH(QString, text);
    QFETCH(bool, fills);
    const Design design = DesignOf(*ParseLineColors(text.toStdString(), nullptr), fills);
    const DesignPlot plot = BuildDesignPlot(design, 0, 0);
    const Result<std::string> svg = BuildSvg(plot);
    QVERIFY(svg);
    QString err;
    const DecodedPng theirs = DrawnByRsvg(*svg, &err);
    QVERIFY2(theirs.ok, qPrintable(err));
    const std::optional<ImageBuffer> ours = RenderPlotImage(plot);
    QVERIFY(ours);
    QCOMPARE(theirs.width, ours->Width());
    const auto at = [](const uint8_t* data, int width, int x, int y) { return data + (size_t(y) * size_t(width) + size_t(x)) * 4; };
    double sum = 0;
    for (int y = 0; y < ours->Height(); ++y)
      for (int x = 0; x < ours->Width(); ++x)
        for (int k = 0; k < 3; ++k)
          sum += std::abs(at(ours->Data(), ours->Width(), x, y)[k] - at(theirs.rgba.data(), theirs.width, x, y)[k]);
    const double mean = sum / (3.0 * ours->Width() * ours->Height());
    QVERIFY2(mean < 1.0, qPrintable(QString("mean difference %1").arg(mean)));
    // On the line's middle, where the pen covers whole pixels.
    const std::vector<Pointf>& pts = plot[0].curves[0].points;
    const double c = double(ours->Width() / 2);
    int far = 0;
    for (size_t i = 0; i < pts.size(); i += 3) {
      const int x = int(std::floor(c + pts[i].x)), y = int(std::floor(c + pts[i].y));
      const uint8_t* p = at(ours->Data(), ours->Width(), x, y);
      const uint8_t* q = at(theirs.rgba.data(), theirs.width, x, y);
      int d = 0;
      for (int k = 0; k < 3; ++k) d = std::max(d, std::abs(p[k] - q[k]));
      far += d > 12;
    }
    // A handful where a run's boundary or a crossing falls in the pixel.
    QVERIFY2(far * 50 < int(pts.size() / 3), qPrintable(QString("%1 points apart").arg(far)));
  }

  // Each machine file draws the palette's pens in turn, each a layer of
  // its own in its colour; G-code pauses between them when asked.
  void MachinesDrawThePens() {
    const Design design = DesignOf(Palette(LineColorMode::Loop, {Color(255, 0, 0), Color(0, 160, 0), Color(0, 0, 255)}));
    const DesignPlot plot = BuildDesignPlot(design, 0, 0);
    PlotterOptions options;
    options.pauseForPens = true;
    const QString gcode = QString::fromStdString(Encoded("gcode", plot, options));
    QCOMPARE(gcode.count("M0 ; change the pen"), 2);
    QVERIFY(gcode.indexOf("; Layer: pen 1") < gcode.indexOf("; Layer: pen 2"));
    const qsizetype pause = gcode.indexOf("M0 ; change the pen");
    QVERIFY(gcode.indexOf("; Layer: pen 2") < pause && pause < gcode.indexOf("; Layer: pen 3"));
    const QString hpgl = QString::fromStdString(Encoded("hpgl", plot));
    QVERIFY(hpgl.contains("SP1;") && hpgl.contains("SP2;") && hpgl.contains("SP3;") && !hpgl.contains("SP4;"));
    options.pauseForPens = false;
    options.linesOnly = true;
    const QString lines = QString::fromStdString(Encoded("svg", plot, options));
    QRegularExpression layer("inkscape:label=\"(\\d) Curve 1 pen (\\d)\" vpype:vp_color=\"(#[0-9a-f]{6})\"");
    QStringList got;
    for (auto it = layer.globalMatch(lines); it.hasNext();) {
      const auto m = it.next();
      got << m.captured(1) + "|" + m.captured(2) + "|" + m.captured(3);
    }
    QCOMPARE(got, (QStringList{"1|1|#ff0000", "2|2|#00a000", "3|3|#0000ff"}));
    // Two pens asked for: the palette's ends.
    options.pens = 2;
    const QString two = QString::fromStdString(Encoded("svg", plot, options));
    QCOMPARE(two.count("inkscape:groupmode=\"layer\""), 2);
    QVERIFY(two.contains("vpype:vp_color=\"#0000ff\""));
  }

  // A palette's line partly under an upper layer's fill: what the fill
  // leaves of it still goes to the pens of its colours, as the picture
  // shows it.
  void PensSurviveAnUpperFill() {
    Design design = DesignOf(Palette(LineColorMode::Length, {Color(255, 0, 0), Color(0, 0, 255)}), false);
    design.Add();
    CurveParams upper = Params(Epitrochoid, 1, 2, 100, 60);
    upper.fillMain1 = upper.fillMain2 = Color(255, 255, 0);
    design.SetParams(1, upper);
    const DesignPlot plot = BuildDesignPlot(design, 0, 0);
    PlotterOptions options;
    options.linesOnly = true;
    const QString lines = QString::fromStdString(Encoded("svg", plot, options));
    QVERIFY2(lines.contains("Curve 1 pen 1\" vpype:vp_color=\"#ff0000\"") &&
                 lines.contains("Curve 1 pen 2\" vpype:vp_color=\"#0000ff\""),
             qPrintable(lines.left(3000)));
  }

  // DXF: a layer a pen, named after it and coloured as its ink, each run
  // of the line a polyline on its pen's layer.
  void DxfLayersAreThePens() {
    const Design design = DesignOf(Palette(LineColorMode::Length, {Color(255, 0, 0), Color(0, 0, 255)}, 2, true));
    const DesignPlot plot = BuildDesignPlot(design, 0, 0);
    const Result<std::string> dxf = BuildDxf(plot);
    QVERIFY(dxf);
    QTemporaryDir dir;
    QVERIFY(WriteAll(dir.filePath("plot.dxf"), QByteArray::fromStdString(*dxf)));
    QString err;
    const std::optional<QByteArray> out = ToolOutput(SystemPython(), {"-c", kEzdxfLayers, dir.filePath("plot.dxf")}, &err);
    QVERIFY2(out, qPrintable(err));
    const QJsonObject report = QJsonDocument::fromJson(*out).object();
    QCOMPARE(report["layers"].toArray(), (QJsonArray{QJsonArray{"Curve_1_pen_1", 1}, QJsonArray{"Curve_1_pen_2", 5}}));
    QStringList on;
    for (const QJsonValue v : report["on"].toArray()) on << v.toString();
    // Red, blue, red, blue along the line.
    QCOMPARE(on, (QStringList{"Curve_1_pen_1", "Curve_1_pen_1", "Curve_1_pen_2", "Curve_1_pen_2"}));
  }

  // The palette in the design document as written, read back the same;
  // one colour writes nothing of it, as before palettes.
  void DocumentKeepsThePalette() {
    const Design design = DesignOf(Palette(LineColorMode::Copy, {Color(1, 2, 3), Color(4, 5, 6), Color(7, 8, 9)}, 4, true));
    const std::string text = DesignDocumentText(design);
    QVERIFY(QString::fromStdString(text).contains(
        "\"lineColors\": {\n        \"mode\": \"copy\",\n        \"stops\": [\n          \"#010203\",\n"));
    const DesignReadResult read = ParseDesignDocument(text);
    QVERIFY(read.Ok());
    QVERIFY(read.design.At(0).params.lineColors == design.At(0).params.lineColors);
    QVERIFY(read.corrections.empty());
    QVERIFY(!QString::fromStdString(DesignDocumentText(Design())).contains("lineColors"));
    const DesignReadResult old = ParseDesignDocument(DesignDocumentText(Design()));
    QVERIFY(old.design.At(0).params.lineColors.IsOne());
  }

  void DocumentRefusesABadPalette_data() {
    QTest::addColumn<QString>("member");
    QTest::addColumn<QString>("where");
    QTest::addColumn<QString>("expected");
    QTest::newRow("not an object") << "\"rainbow\"" << "layers[0].lineColors" << "an object";
    QTest::newRow("no such mode") << "{\"mode\": \"speed\", \"stops\": [\"#ff0000\"]}" << "layers[0].lineColors.mode"
                                  << "\"length\", \"loop\" or \"copy\"";
    QTest::newRow("no stops") << "{\"mode\": \"length\", \"stops\": []}" << "layers[0].lineColors.stops"
                              << "a list of 1 to 8 colours \"#rrggbb\"";
    QTest::newRow("nine stops")
        << "{\"mode\": \"length\", \"stops\": [\"#000001\", \"#000002\", \"#000003\", \"#000004\", \"#000005\", "
           "\"#000006\", \"#000007\", \"#000008\", \"#000009\"]}"
        << "layers[0].lineColors.stops" << "a list of 1 to 8 colours \"#rrggbb\"";
    QTest::newRow("a stop no colour") << "{\"mode\": \"loop\", \"stops\": [\"#ff0000\", null]}"
                                      << "layers[0].lineColors.stops[1]" << "a colour \"#rrggbb\"";
    QTest::newRow("repeat 0") << "{\"mode\": \"length\", \"stops\": [\"#ff0000\"], \"repeat\": 0}"
                              << "layers[0].lineColors.repeat" << "a whole number from 1 to 100";
    QTest::newRow("repeat 2.5") << "{\"mode\": \"length\", \"stops\": [\"#ff0000\"], \"repeat\": 2.5}"
                                << "layers[0].lineColors.repeat" << "a whole number";
    QTest::newRow("steps no flag") << "{\"mode\": \"length\", \"stops\": [\"#ff0000\"], \"steps\": 1}"
                                   << "layers[0].lineColors.steps" << "true or false";
  }
  void DocumentRefusesABadPalette() {
    QFETCH(QString, member);
    QFETCH(QString, where);
    QFETCH(QString, expected);
    const QString text = "{\"format\": \"orbiloq-design\", \"layers\": [{\"lineColors\": " + member + "}]}";
    const DesignReadResult read = ParseDesignDocument(text.toStdString());
    QVERIFY(!read.Ok());
    QCOMPARE(read.error.Code(), ErrorCode::kDesignWrongType);
    QCOMPARE(QString::fromStdString(read.error.Detail()), where);
    QCOMPARE(QString::fromStdString(read.error.Expected()), expected);
  }
};

QTEST_GUILESS_MAIN(TestLineColorsExport)
#include "test_line_colors_export.moc"
