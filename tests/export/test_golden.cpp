// The files of a one-layer picture, byte for byte as they were before
// designs had layers: golden copies of every output of a few settings.
// ORBILOQ_WRITE_GOLDEN=1 writes the copies instead of comparing.
#include <QDir>
#include <QTest>
#include <string>
#include <vector>

#include "export/jpg_encoder.h"
#include "export/png_encoder.h"
#include "export/script_text.h"
#include "export/vector_text.h"
#include "export/dxf_layers.h"
#include "plot/design.h"
#include "plot/render_plot.h"
#include "plot_models.h"
#include "test_files.h"

// Lets the test table store CurveParams in a QVariant. It has to stand at global scope, before the
// first column or fetch of that type.
Q_DECLARE_METATYPE(CurveParams)

namespace {

QString GoldenPath(const QString& name) {
  return QStringLiteral(ORBILOQ_GOLDEN_DIR "/") + name;
}

// The string carries binary data; its length comes from the vector, so zero bytes don't cut it
// short.
std::string Bytes(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

// Every output of one picture, by extension.
std::string Output(PlotLayers model, const QString& extension) {
  if (extension == QLatin1String("scr")) return *BuildScript(model);
  if (extension == QLatin1String("dxf")) return *BuildDxf(model);
  if (extension == QLatin1String("svg")) return *BuildSvg(model);
  const std::optional<ImageBuffer> image = RenderPlotImage(model);
  std::vector<uint8_t> out;
  // Whatever is not PNG by now becomes a JPEG, so a new extension needs a branch of its own above.
  if (extension == QLatin1String("png")) PNGEncoder().Encode(*image, out);
  else JPGEncoder(90).Encode(*image, out);
  return Bytes(out);
}

// Removes the first match only. A missing piece leaves the text as it was, and shows up later as a
// difference from the golden copy.
std::string Without(std::string text, const std::string& piece) {
  const size_t at = text.find(piece);
  if (at != std::string::npos) text.erase(at, piece.size());
  return text;
}

// Goes on searching after the inserted text, so a replacement that contains the searched text
// can't loop. The searched text must not be empty.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// A one-layer design's file as the same picture without layers has it:
// the SVG without its layer group, the DXF with its curve on layer 0.
std::string Unlayered(const std::string& file, const QString& extension, Color line) {
  if (extension == QLatin1String("svg")) {
    std::string out = Without(file, " xmlns:inkscape=\"http://www.inkscape.org/namespaces/inkscape\"");
    out = Without(out, "<g id=\"Curve_1\" inkscape:groupmode=\"layer\" inkscape:label=\"Curve 1\">\n");
    // Takes out the first closing tag, which is right only while no other group closes before the
    // layer's.
    return Without(out, "</g>\n");
  }
  if (extension == QLatin1String("dxf")) {
    // The layer's table entry holds the palette index nearest its line colour, so the caller must
    // pass the colour the picture was built with.
    std::string out = Without(file, "  0\nLAYER\n  2\nCurve_1\n 70\n0\n 62\n" +
                                        std::to_string(NearestAci(line)) + "\n  6\nCONTINUOUS\n");
    // With that entry gone, the table's count has to drop from 2 to 1.
    out = Replaced(out, "  2\nLAYER\n 70\n2\n", "  2\nLAYER\n 70\n1\n");
    // Group code 8 names the layer something lies on, and it can occur many times in a file, hence
    // Replaced and not Without.
    return Replaced(out, "\n  8\nCurve_1\n", "\n  8\n0\n");
  }
  return file;
}

}  // namespace

class TestGolden : public QObject {
  Q_OBJECT

 private slots:
  void outputs_data() {
    QTest::addColumn<CurveParams>("params");
    QTest::addColumn<int>("view");
    QTest::addColumn<QString>("extension");
    CurveParams defaults;
    CurveParams hypo;
    hypo.family = Hypocycloid;
    hypo.valueP = 3;
    hypo.valueQ = 7;
    hypo.penWidth = 9;
    hypo.gradientFill = false;
    hypo.fillMain1 = Color::Null();
    hypo.lineColor = Color(200, 30, 40);
    CurveParams epi;
    epi.family = Epicycloid;
    epi.valueP = 2;
    epi.valueQ = 9;
    epi.baseRadius = 90;
    epi.fillBack1 = Color::Null();
    const struct {
      const char* name;
      CurveParams params;
      int view;
    } cases[] = {{"defaults", defaults, 0}, {"hypocycloid-flat", hypo, 0}, {"epicycloid-fit", epi, 400}};
    // Three cases by five extensions give 15 rows. A row's name, such as "defaults.png", is also
    // the name of its golden file.
    for (const auto& c : cases)
      for (const char* ext : {"png", "jpg", "svg", "scr", "dxf"})
        QTest::addRow("%s.%s", c.name, ext) << c.params << c.view << QString::fromLatin1(ext);
  }

  void outputs() {
    QFETCH(CurveParams, params);
    QFETCH(int, view);
    QFETCH(QString, extension);
    const QString name = QString::fromLatin1(QTest::currentDataTag());
    const std::string actual = Output(BuiltModel(params, view, view), extension);
    // Writing returns before any comparison, so such a run passes whatever the output is; only a
    // run without the variable checks it.
    if (qEnvironmentVariableIsSet("ORBILOQ_WRITE_GOLDEN")) {
      QVERIFY(WriteAll(GoldenPath(name), QByteArray::fromStdString(actual)));
      return;
    }
    const QByteArray golden = ReadAll(GoldenPath(name));
    QVERIFY2(!golden.isEmpty(), qPrintable(name + " has no golden copy"));
    // Sizes first, for a short message when they differ. The contents go through QVERIFY, which
    // doesn't print them.
    QCOMPARE(actual.size(), size_t(golden.size()));
    QVERIFY(actual == golden.toStdString());

    // The same picture as the window's one-layer design makes it.
    Design design;
    design.SetParams(0, params);
    // Only the case with a 400 view is fitted; the others pass 0.
    design.zoomToFit = view > 0;
    const std::string layered = Output(BuildDesignPlot(design, view, view), extension);
    const std::string unlayered = Unlayered(layered, extension, params.lineColor);
    // Guards the removal itself: if the layer marks were never written, Unlayered would change
    // nothing and the comparison below could still pass. The other formats come back from it
    // unchanged.
    if (extension == QLatin1String("svg") || extension == QLatin1String("dxf"))
      QVERIFY2(layered != unlayered, "the one layer is kept apart");
    QCOMPARE(unlayered.size(), size_t(golden.size()));
    QVERIFY(unlayered == golden.toStdString());
  }
};

// Creates a core application without a GUI, so no display is needed.
QTEST_GUILESS_MAIN(TestGolden)
#include "test_golden.moc"
