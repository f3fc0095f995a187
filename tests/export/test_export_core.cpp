#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <clocale>
#include <cmath>
#include <string>

#include "export/design_document.h"
#include "export/jpg_encoder.h"
#include "base/number_format.h"
#include "export/output_formats.h"
#include "export/png_encoder.h"
#include "export/script_text.h"
#include "export/vector_text.h"
#include "file_size_limit.h"
#include "image_decode.h"
#include "paint/svg_painter.h"
#include "plot/design.h"
#include "plot_models.h"
#include "test_files.h"
#include "plot/render_plot.h"

namespace {

// Copies the bytes, so the result does not depend on the vector staying alive.
QByteArray Bytes(const std::vector<uint8_t>& v) {
  return QByteArray(reinterpret_cast<const char*>(v.data()), qsizetype(v.size()));
}

// Two rosette layers, one of copies only turned (shared paths in an SVG),
// one of copies each larger (a path each): files of several MiB.
Design LargeDesign() {
  Design d;
  CurveParams p;
  p.valueP = 7;
  p.valueQ = 19;
  p.copies = 60;
  p.turnStep = 6;
  d.SetParams(0, p);
  d.Add();
  p.family = Hypotrochoid;
  p.copies = 120;
  p.turnStep = 3;
  p.scaleStep = 0.5;
  d.SetParams(1, p);
  return d;
}

void AddStreamedRows() {
  QTest::addColumn<QString>("extension");
  QTest::addColumn<PlotterOptions>("options");
  PlotterOptions mm;
  mm.sizeMm = 150;
  PlotterOptions lines = mm;
  lines.linesOnly = true;
  PlotterOptions simplified = mm;
  simplified.toleranceMm = 0.05;
  QTest::newRow("svg") << ".svg" << PlotterOptions();
  QTest::newRow("svg, simplified, in millimetres") << ".svg" << simplified;
  QTest::newRow("svg, lines only") << ".svg" << lines;
  QTest::newRow("dxf") << ".dxf" << PlotterOptions();
  QTest::newRow("dxf, simplified") << ".dxf" << simplified;
  QTest::newRow("script") << ".scr" << PlotterOptions();
  QTest::newRow("g-code") << ".gcode" << mm;
  // Twice over: the copies' strokes joined, once would not fill three chunks.
  PlotterOptions twice = mm;
  twice.passes = 2;
  QTest::newRow("hp-gl, two passes") << ".hpgl" << twice;
}

// Restores the C locale whatever the test does.
struct LocaleGuard {
  // A null locale only asks for the current one. The answer is copied because a later setlocale
  // may overwrite the string it points to.
  std::string saved = std::setlocale(LC_ALL, nullptr);
  // Runs on early returns too, which is how a failed QCOMPARE or a QSKIP leaves a test.
  ~LocaleGuard() { std::setlocale(LC_ALL, saved.c_str()); }
};

}  // namespace

Q_DECLARE_METATYPE(PlotterOptions)

class TestExportCore : public QObject {
  Q_OBJECT

 private slots:
  // The rows fix 15 significant digits, and fixed or exponent form by size: 2.4e-14 is still
  // fixed, while 1e-15 and 1e15 take an exponent.
  void NumberFormat_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << 0.0 << "0";
    // Negative zero equals zero in comparisons, so its sign has to be dropped on purpose.
    QTest::newRow("negative zero") << -0.0 << "0";
    QTest::newRow("hundred") << 100.0 << "100";
    QTest::newRow("minus two and a half") << -2.5 << "-2.5";
    QTest::newRow("one third") << 1.0 / 3.0 << "0.333333333333333";
    QTest::newRow("two thirds") << 2.0 / 3.0 << "0.666666666666667";
    QTest::newRow("small fixed") << 0.00001234 << "0.00001234";
    QTest::newRow("remainder fixed") << 2.449293598294706e-14 << "0.0000000000000244929359829471";
    QTest::newRow("remainder exponent") << -1.2246467991473532e-16 << "-1.22464679914735e-16";
    QTest::newRow("1e-15") << 1e-15 << "1e-15";
    QTest::newRow("1e15") << 1e15 << "1e15";
    QTest::newRow("large exponent") << 1.2345678901234568e17 << "1.23456789012346e17";
    // The value is below 1e15 and so stays in fixed form, although rounding carries it to sixteen
    // digits. The form follows the value before rounding, as 1e15 itself gets an exponent.
    QTest::newRow("carry adds a digit") << 999999999999999.9 << "1000000000000000";
    // Rounding 9.999999999999999 to 15 digits gives 10, so the mantissa becomes 1 and the exponent
    // rises from 20 to 21.
    QTest::newRow("carry in exponent form") << 9.999999999999999e20 << "1e21";
    // A double holds this .5 exactly, so it is a true tie. Rounding half to even would give ...344
    // instead.
    QTest::newRow("exact half rounds away") << 123456789012344.5 << "123456789012345";
    QTest::newRow("negative exact half") << -123456789012344.5 << "-123456789012345";
    QTest::newRow("below half") << 0.1234567890123449 << "0.123456789012345";
    QTest::newRow("whole with fraction") << 317.41666666666669 << "317.416666666667";
    QTest::newRow("integer below 1e15") << 123456789012345.0 << "123456789012345";
    // The nearest double to 5e-324 is about 4.94065645841247e-324, so more digits come out than
    // the literal has.
    QTest::newRow("smallest subnormal") << 5e-324 << "4.94065645841247e-324";
    // The rounded text is slightly above the largest double, so it can't be checked by reading it
    // back as a finite number.
    QTest::newRow("largest double") << 1.7976931348623157e308 << "1.79769313486232e308";
  }
  void NumberFormat() {
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(QString::fromStdString(FormatDouble(value)), text);
  }

  // Numbers and the script keep the full stop under a decimal-comma locale.
  void NumberFormatIgnoresLocale() {
    // Must be made before the locale changes, or it would save the changed one.
    LocaleGuard guard;
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8"))
      QSKIP("de_DE.UTF-8 is not installed (tools/install-deps.sh generates it)");
    // Proves the decimal comma is in force; without it the checks below would pass without testing
    // anything.
    QCOMPARE(std::localeconv()->decimal_point, ",");
    QCOMPARE(FormatDouble(-2.5), std::string("-2.5"));
    QCOMPARE(FormatDouble(1.2345678901234568e17), std::string("1.23456789012346e17"));
    const std::string script = *BuildScript(BuiltModel());
    QVERIFY(script.find("317.188494970258,10.2216548300164\n") != std::string::npos);
  }

  void DefaultScript() {
    const Result<std::string> script = BuildScript(BuiltModel());
    QVERIFY(script);
    const QByteArray text = QByteArray::fromStdString(*script);
    // Refuses tabs and carriage returns as well. A byte above 0x7F fails whether char is signed or
    // not.
    for (const char c : text) QVERIFY2(c == '\n' || (c >= 0x20 && c < 0x7F), "ASCII lines only");
    // The last point's y, its line feed, and the blank line that closes the PLINE block.
    QVERIFY(text.endsWith(",0\n\n"));
    const QList<QByteArray> lines = text.split('\n');
    // 1804 lines, each ended by a line feed: the split leaves one empty tail.
    QCOMPARE(lines.size(), 1805);
    QCOMPARE(lines[0], QByteArray("PLINE"));
    QCOMPARE(lines[1], QByteArray("317.416666666667,0"));
    QCOMPARE(lines[2], QByteArray("317.188494970258,10.2216548300164"));
    QCOMPARE(lines[1802], QByteArray("317.416666666667,0"));
    QCOMPARE(lines[1803], QByteArray());
    for (int i = 1; i <= 1802; ++i) QVERIFY(lines[i].count(',') == 1 && !lines[i].contains(' '));
  }

  void ScriptPerCurve() {
    PlotModel model;
    model.curves.push_back({{{1, 2}, {1, 2}}, {}, {}, {}, 1, {}, 0, {}, {}});
    model.curves.push_back({{{-0.5, 3}, {-0.5, 3}}, {}, {}, {}, 1, {}, 0, {}, {}});
    QCOMPARE(*BuildScript(model), std::string("PLINE\n1,2\n1,2\n\nPLINE\n-0.5,3\n-0.5,3\n\n"));
  }

  void ScriptRefusesNonFinite_data() {
    QTest::addColumn<double>("x");
    QTest::newRow("nan") << std::nan("");
    QTest::newRow("infinity") << HUGE_VAL;
  }
  void ScriptRefusesNonFinite() {
    QFETCH(double, x);
    PlotModel model = BuiltModel();
    // One bad coordinate inside the curve, not at its start, must be enough to refuse the whole
    // script.
    model.curves[0].points[7].x = x;
    QCOMPARE(BuildScript(model).GetError().Code(), ErrorCode::kNotFinite);
  }

  // The PNG holds exactly the rendered pixels, with the stated header.
  void PngReadsBack() {
    const std::optional<ImageBuffer> image = RenderPlotImage(BuiltModel());
    QVERIFY(image);
    std::vector<uint8_t> out;
    QVERIFY(!PNGEncoder().Encode(*image, out).IsError());
    const DecodedPng png = DecodePng(Bytes(out));
    QVERIFY(png.ok);
    QCOMPARE(png.width, 654);
    QCOMPARE(png.height, 654);
    QCOMPARE(png.bitDepth, 8);
    // Colour type 6 is RGB with alpha, four bytes a pixel at 8 bits.
    QCOMPARE(png.colorType, 6);
    QCOMPARE(png.interlace, 0);
    QVERIFY(png.hasPhys);
    QCOMPARE(png.physX, 0u);
    QCOMPARE(png.physY, 0u);
    // A plain byte comparison works because the image is opaque RGBA with no padding between rows:
    // 654 * 654 * 4 = 1710864 bytes.
    QVERIFY(png.rgba == std::vector<uint8_t>(image->Data(), image->Data() + png.rgba.size()));
    for (size_t i = 3; i < png.rgba.size(); i += 4) QCOMPARE(png.rgba[i], uint8_t(255));
    const auto at = [&](int x, int y) {
      // For (327, 327) the offset is (327 * 654 + 327) * 4 = 856740.
      const uint8_t* p = &png.rgba[(size_t(y) * 654 + size_t(x)) * 4];
      return QList<int>{p[0], p[1], p[2], p[3]};
    };
    const QList<int> white{255, 255, 255, 255};
    QCOMPARE(at(0, 0), white);
    QCOMPARE(at(653, 0), white);
    QCOMPARE(at(0, 653), white);
    QCOMPARE(at(653, 653), white);
    // The plot's centre is inside the curve: the main fill's centre colour.
    QCOMPARE(at(327, 327), (QList<int>{0, 255, 0, 255}));
  }

  // Translucent pixels (which a plot never has) are written straight, and
  // every buffer in RGBA order, whatever its own.
  void PngStraightRgba_data() {
    QTest::addColumn<bool>("bgra");
    QTest::addColumn<QList<int>>("pixels");
    QTest::addColumn<QList<int>>("written");
    // The buffer holds colours multiplied by alpha and the PNG holds them undone: 64 * 255 / 128 =
    // 127.5 is written as 128, and 32 gives 63.75, written as 64. With alpha 0 there is nothing to
    // divide by, and the pixel stays zero.
    QTest::newRow("translucent, RGBA") << false << QList<int>{64, 32, 0, 128, 0, 0, 0, 0}
                                       << QList<int>{128, 64, 0, 128, 0, 0, 0, 0};
    QTest::newRow("translucent, BGRA") << true << QList<int>{0, 32, 64, 128, 0, 0, 0, 0}
                                       << QList<int>{128, 64, 0, 128, 0, 0, 0, 0};
    // At full alpha the colours keep their values and only red and blue change places.
    QTest::newRow("opaque, BGRA") << true << QList<int>{10, 20, 30, 255, 40, 50, 60, 255}
                                  << QList<int>{30, 20, 10, 255, 60, 50, 40, 255};
  }
  void PngStraightRgba() {
    QFETCH(bool, bgra);
    QFETCH(QList<int>, pixels);
    QFETCH(QList<int>, written);
    ImageBuffer image(2, 1, bgra ? PixelOrder::Bgra : PixelOrder::Rgba);
    std::copy(pixels.begin(), pixels.end(), image.Data());
    std::vector<uint8_t> out;
    QVERIFY(!PNGEncoder().Encode(image, out).IsError());
    const DecodedPng png = DecodePng(Bytes(out));
    QVERIFY(png.ok);
    QCOMPARE(QList<int>(png.rgba.begin(), png.rgba.end()), written);
  }

  void JpegReadsBack() {
    const std::optional<ImageBuffer> image = RenderPlotImage(BuiltModel());
    QVERIFY(image);
    std::vector<uint8_t> out;
    QVERIFY(!JPGEncoder(90).Encode(*image, out).IsError());
    const DecodedJpeg jpeg = DecodeJpeg(Bytes(out));
    QVERIFY(jpeg.ok);
    QCOMPARE(jpeg.width, 654);
    QCOMPARE(jpeg.height, 654);
    QCOMPARE(jpeg.components, 3);
    QVERIFY(!jpeg.progressive);
    QVERIFY(jpeg.baselineMarker);
    // Quality 90 scales the standard luminance table's 16 to 3.
    QCOMPARE(jpeg.lumaQuant0, 3);
    double sum = 0;
    // JPEG has no alpha, so the decoded side steps by 3 bytes a pixel and the image by 4. The int
    // casts keep the differences signed.
    for (size_t i = 0, n = size_t(654) * 654; i < n; ++i)
      for (size_t c = 0; c < 3; ++c) sum += std::abs(int(jpeg.rgb[i * 3 + c]) - int(image->Data()[i * 4 + c]));
    const double mean = sum / (654.0 * 654.0 * 3.0);
    // Chroma subsampling blurs the sharp colour edges a little.
    QVERIFY2(mean < 6.0, qPrintable(QString::number(mean)));
  }

  // Every row of the format table is found by its extensions and writes
  // the file its writer encodes; a name no row has is refused by its
  // extension and leaves the file as it was.
  void FormatTable() {
    QTemporaryDir dir;
    const PlotModel model = BuiltModel();
    QCOMPARE(KnownExtensions(), std::string(".png, .jpg, .svg, .webp, .scr, .dxf, .gcode, .nc, .hpgl, .plt, .dst or .thr"));
    QCOMPARE(ExtensionList([](const OutputFormat&) { return true; }),
             std::string(".png, .jpg, .svg, .webp, .scr, .dxf, .gcode, .nc, .hpgl, .plt, .dst, .thr or .orbiloq"));
    const AnimationRequest animation{3, 10};  // an animation of a few frames
    const Design design;  // what the design document writes
    for (const OutputFormat& format : OutputFormats()) {
      for (const std::string& extension : format.extensions) {
        const std::string path = dir.filePath("plot").toStdString() + extension;
        QCOMPARE(FormatOfFile(path), &format);
        QVERIFY(!WriteOutput(model, path, {}, animation, &design).IsError());
        const Result<std::string> encoded = EncodeOutput(format, model, {}, animation, &design);
        QVERIFY(encoded);
        QVERIFY(!encoded->empty());
        QCOMPARE(ReadAll(QString::fromStdString(path)), QByteArray::fromStdString(*encoded));
      }
    }
    QVERIFY(WriteAll(dir.filePath("plot.PNG"), "kept"));
    const Error error = WriteOutput(model, dir.filePath("plot.PNG").toStdString());
    QCOMPARE(error.Code(), ErrorCode::kUnknownFormat);
    QCOMPARE(error.Detail(), std::string(".PNG"));
    QCOMPARE(ReadAll(dir.filePath("plot.PNG")), QByteArray("kept"));
    QCOMPARE(FormatOfFile("a.png/plot"), nullptr);
  }

  // A large file is written to its temporary a chunk at a time; it is
  // byte for byte the file made whole in memory, with the design it
  // carries, and the painted SVG is the painter's own document of the
  // picture: its root element declares what the body uses.
  void StreamedFileIsWhole_data() { AddStreamedRows(); }
  void StreamedFileIsWhole() {
    QFETCH(QString, extension);
    QFETCH(PlotterOptions, options);
    QTemporaryDir dir;
    const Design design = LargeDesign();
    const DesignPlot plot = BuildDesignPlot(design, 0, 0);
    const std::string path = dir.filePath("large").toStdString() + extension.toStdString();
    const Error error = WriteOutput(plot, path, options, {}, &design);
    QVERIFY2(!error.IsError(), qPrintable(QString::number(int(error.Code()))));
    const QByteArray file = ReadAll(QString::fromStdString(path));
    QVERIFY2(file.size() > qsizetype(3 * TextSink::kChunkBytes), qPrintable(QString::number(file.size())));
    const Result<std::string> whole = EncodeOutput(*FormatOfFile(path), plot, options, {}, &design);
    QVERIFY(whole);
    QVERIFY(file == QByteArray::fromStdString(*whole));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"large" + extension});
    if (extension != ".svg") return;
    // The design goes right inside the root element, as into a document made whole.
    QVERIFY(file == QByteArray::fromStdString(SvgWithDesign(*BuildSvg(plot, options), design)));
    if (options.InMillimetres()) return;
    const int side = ExportImageSide(plot);
    SvgPainter painter(side, side);
    RenderPlot(painter, plot, side, side);
    painter.SetPrologue(SvgDesignElement(design));
    QVERIFY(file == QByteArray::fromStdString(painter.Document()));
    QVERIFY(file.contains("xmlns:xlink") && file.contains("<use "));
  }

  // A disk that fills while a large file is written: the writer stops, the
  // failure is said with the system's reason, the old file stays as it was
  // and nothing half-written is left beside it.
  void FullDiskLeavesNothing_data() { AddStreamedRows(); }
  void FullDiskLeavesNothing() {
    QFETCH(QString, extension);
    QFETCH(PlotterOptions, options);
    QTemporaryDir dir;
    const DesignPlot plot = BuildDesignPlot(LargeDesign(), 0, 0);
    const QString name = "large" + extension;
    QVERIFY(WriteAll(dir.filePath(name), "kept"));
    Error error;
    {
      const FileSizeLimit limit(TextSink::kChunkBytes + 1000);
      error = WriteOutput(plot, dir.filePath(name).toStdString(), options);
    }
    QCOMPARE(error.Code(), ErrorCode::kSystem);
    QCOMPARE(error.SystemError(), EFBIG);
    QCOMPARE(ReadAll(dir.filePath(name)), QByteArray("kept"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{name});
  }

  void EmptyImageIsRefused() {
    ImageBuffer empty;
    std::vector<uint8_t> out;
    // Both encoders run before the first check, and the list keeps their errors alive through the
    // loop.
    for (const Error& error : {PNGEncoder().Encode(empty, out), JPGEncoder().Encode(empty, out)}) {
      QCOMPARE(error.Code(), ErrorCode::kEncoder);
      QCOMPARE(error.Detail(), std::string("The image is empty"));
    }
  }
};

// Makes no application object, so tests here can't rely on one or on its event loop.
QTEST_APPLESS_MAIN(TestExportCore)
#include "test_export_core.moc"
