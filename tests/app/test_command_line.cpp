#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <cmath>
#include <QTemporaryDir>
#include <QTest>
#include <numbers>
#include <QFileInfo>
#include <QImage>
#include <QXmlStreamReader>
#include <sched.h>
#include <sys/resource.h>
#include <numbers>
#include <tuple>
#include <unistd.h>

#include "close_enough.h"
#include "app/orbiloq.h"
#include "app/run_orbiloq.h"
#include "settings/settings_params.h"
#include "export/external_tool.h"
#include "export/image_decode.h"
#include "export/design_document.h"
#include "export/plotter_options.h"
#include "plot/animation.h"
#include "plot/design.h"
#include "plot/curve_facts.h"
#include "plot/curve_presets.h"
#include "settings/settings_file.h"
#include "settings/settings_record.h"
#include "run_tool.h"
#include "program_copy.h"
#include "test_files.h"
#include "whole_picture.h"

// Inputs of a settings file: which, and what it holds.
using Inputs = std::vector<std::pair<SettingsRecord::Input, Value>>;
// Rows of EachOption_data hold Inputs in a column, and Qt Test keeps column values through the
// metatype system. The macro takes one argument, so the type goes in under its alias, without the
// commas of the template, and it has to stand outside every namespace, which is why it comes
// before the unnamed one.
Q_DECLARE_METATYPE(Inputs)

namespace {

// The default settings with `inputs` changed, stored at path.
bool StoreInputs(const QString& path, const Inputs& inputs) {
  // Starting from the defaults keeps every input that is not listed at its default, so a file
  // stored here differs from the defaults by `inputs` alone. EachOption depends on that when it
  // compares the option with the settings file.
  SettingsRecord record = DefaultSettings();
  for (const auto& [input, value] : inputs) record.inputs[input] = value;
  // False when the file could not be stored; callers check it, since a missing file would
  // otherwise show up later as a fault of the program under test.
  return StoreSettings(path.toStdString(), [&record](SettingsStream& s) { SerializeSettingsRecord(s, record); });
}


}  // namespace

class TestCommandLine : public QObject {
  Q_OBJECT

 private slots:
  void Formats_data() {
    // The extension alone chooses the format, and Formats picks its checks by the same extension.
    // A row with an extension that none of its branches knows falls to the last one and is judged
    // as a script.
    QTest::addColumn<QString>("file");
    QTest::newRow("png") << "plot.png";
    QTest::newRow("jpg") << "plot.jpg";
    QTest::newRow("scr") << "plot.scr";
    QTest::newRow("svg") << "plot.svg";
    QTest::newRow("dxf") << "plot.dxf";
    QTest::newRow("gcode") << "plot.gcode";
    QTest::newRow("nc") << "plot.nc";
    QTest::newRow("hpgl") << "plot.hpgl";
    QTest::newRow("plt") << "plot.plt";
  }
  // The defaults, as the buttons write them.
  void Formats() {
    QFETCH(QString, file);
    Program program;
    const auto r = program.Run({"--export", file});
    // Compared before the exit code, here and in most tests, so that a failing run shows the
    // program's own message and not just a number.
    QCOMPARE(r.err, QString());
    QCOMPARE(r.code, 0);
    const QByteArray bytes = ReadAll(program.Path(file));
    if (file.endsWith(".png")) {
      const DecodedPng png = DecodePng(bytes);
      QVERIFY(png.ok);
      // The default curve reaches 145 + 145 * 5 / 12 + 112 = 317.42 units from its centre, from
      // Base Radius 145, P 5, Q 12 and Draw Radius 112. It is 634.83 across, so 654 leaves about
      // 10 pixels on each side. Other defaults change this number here and in several tests below.
      QCOMPARE(png.width, 654);
      // Type 6 in the PNG standard is RGB with an alpha channel.
      QCOMPARE(png.colorType, 6);
    } else if (file.endsWith(".jpg")) {
      const DecodedJpeg jpeg = DecodeJpeg(bytes);
      QVERIFY(jpeg.ok);
      QCOMPARE(jpeg.width, 654);
    } else if (file.endsWith(".svg")) {
      QXmlStreamReader xml(bytes);
      // Steps over the XML declaration and whatever else stands before the root element; on text
      // that is not XML the reader reaches its end and the name compared next is empty.
      while (!xml.atEnd() && xml.readNext() != QXmlStreamReader::StartElement) {
      }
      QCOMPARE(xml.name(), QStringLiteral("svg"));
      QCOMPARE(xml.attributes().value("width"), QStringLiteral("654"));
      // The view box is as large as the width, so one unit of the drawing is one pixel.
      QCOMPARE(xml.attributes().value("viewBox"), QStringLiteral("0 0 654 654"));
    } else if (file.endsWith(".dxf")) {
      // Read and audited by ezdxf: one closed polyline through the points.
      const QString report =
          RunTool(SystemPython(),
                  {"-c",
                   "import ezdxf, sys\n"
                   "d = ezdxf.readfile(sys.argv[1])\n"
                   "p = [e for e in d.modelspace()]\n"
                   "v = list(p[0].vertices)\n"
                   "print(len(d.audit().errors), len(p), p[0].is_closed, len(v), v[0].dxf.location.x)",
                   program.Path(file)});
      // In order: no audit errors, one entity, closed, 1801 points, and the first point's x. The
      // points are 360 for each of the 5 turns of P and one more; the first lies at 145 + 60.4167
      // + 112 on the x axis.
      QCOMPARE(report.trimmed(), QString("0 1 True 1801 317.416666666667"));
    } else if (file.endsWith(".gcode") || file.endsWith(".nc")) {
      // At the printed size, from the curve's point nearest to the origin.
      QVERIFY(bytes.startsWith("; Orbiloq plot, 177.8 x 177.8 mm, origin at the lower-left corner, Y up\n"));
      // The pen is lifted before the first travel and lowered only at the curve, so the way from
      // the origin leaves no line. The point is the one the HP-GL rows below start at, in other
      // units.
      QVERIFY(bytes.contains("\nG21\nG90\nM5\nG0 X30.118 Y26.994\nM3 S1000\nG1 "));
      QVERIFY(bytes.endsWith("M5\nG0 X0 Y0\nM2\n"));
    } else if (file.endsWith(".hpgl") || file.endsWith(".plt")) {
      // HP-GL counts 40 units to the millimetre: 30.118 mm is 1204.7 and 26.994 mm is 1079.8,
      // rounded to 1205 and 1080, the start of the G-code file.
      QVERIFY(bytes.startsWith("IN;SP1;\nPU1205,1080;\nPD"));
      QVERIFY(bytes.endsWith("PU;\nSP0;\n"));
    } else {
      QVERIFY(bytes.startsWith("PLINE\n317.416666666667,0\n317.188494970258,10.2216548300164\n"));
      // A script has 360 lines for each turn and 4 besides: 360 * 5 + 4 = 1804. Later tests use
      // the same sum to read P back from a script's length.
      QCOMPARE(bytes.count('\n'), 1804);
    }
    // The command line never stores settings.
    QVERIFY(!QFile::exists(program.Path("bin/orbiloq.cfg")));
    // The program could keep settings beside itself or in the XDG folder, so both places are
    // checked.
    QVERIFY(!QDir(program.Path("xdg")).exists());
  }

  void OptionsChangeThePlot() {
    Program program;
    auto r = program.Run({"--export", "fit.png", "--fit", "1000"});
    QCOMPARE(r.code, 0);
    const DecodedPng png = DecodePng(ReadAll(program.Path("fit.png")));
    QCOMPARE(png.width, 1000);

    r = program.Run({"--export", "star.scr", "--family", "hypocycloid", "-p", "2", "-q", "5", "--fit", "2000"});
    QCOMPARE(r.code, 0);
    const QList<QByteArray> lines = ReadAll(program.Path("star.scr")).split('\n');
    QCOMPARE(lines.size(), 360 * 2 + 4 + 1);
    // A five-pointed star touching the picture's edge less the margin.
    QCOMPARE(lines[1], QByteArray("990,0"));

    r = program.Run({"--export", "plain.png", "--no-gradient", "--fill-main", "#ff0000", "--fill-back",
                     "none,#00ff00", "--line-color", "none"});
    QCOMPARE(r.code, 0);
    const DecodedPng plain = DecodePng(ReadAll(program.Path("plain.png")));
    const uint8_t* centre = &plain.rgba[(size_t(327) * 654 + 327) * 4];
    QCOMPARE((QList<int>{centre[0], centre[1], centre[2]}), (QList<int>{255, 0, 0}));
  }

  // Every option that sets one input: the file it writes is the one the
  // same input in a settings file gives, and not the defaults' file.
  void EachOption_data() {
    using In = SettingsRecord;
    // Each row pairs an option with the inputs it should change. A value has to differ from the
    // default, or EachOption's last comparison fails.
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<Inputs>("inputs");
    QTest::newRow("--family") << QStringList{"--family", "hypotrochoid"}
                              << Inputs{{In::kFamily, Value::FromInt(Hypotrochoid)}};
    QTest::newRow("--base-radius") << QStringList{"--base-radius", "100.5"}
                                   << Inputs{{In::kBaseRadius, Value::FromDouble(100.5)}};
    QTest::newRow("--draw-radius") << QStringList{"--draw-radius", "40"}
                                   << Inputs{{In::kDrawRadius, Value::FromDouble(40)}};
    QTest::newRow("-p") << QStringList{"-p", "7"} << Inputs{{In::kValueP, Value::FromInt(7)}};
    QTest::newRow("-q") << QStringList{"-q", "7"} << Inputs{{In::kValueQ, Value::FromInt(7)}};
    QTest::newRow("--width") << QStringList{"--width", "9"} << Inputs{{In::kPenWidth, Value::FromInt(9)}};
    // FF, 80 and 01 are 255, 128 and 1: three different channels, so that a swapped order would
    // show.
    QTest::newRow("--line-color") << QStringList{"--line-color", "#FF8001"}
                                  << Inputs{{In::kLineColor, Value::FromColor(Color(255, 128, 1))}};
    QTest::newRow("--fill-main pair") << QStringList{"--fill-main", "#102030,#405060"}
                                      << Inputs{{In::kFillMain1, Value::FromColor(Color(16, 32, 48))},
                                                {In::kFillMain2, Value::FromColor(Color(64, 80, 96))}};
    // One colour is taken for both ends of the fill, not for the first with the second left at its
    // default.
    QTest::newRow("--fill-main one") << QStringList{"--fill-main", "#102030"}
                                     << Inputs{{In::kFillMain1, Value::FromColor(Color(16, 32, 48))},
                                               {In::kFillMain2, Value::FromColor(Color(16, 32, 48))}};
    // The word none stands for the Null colour, and either place of the pair takes it.
    QTest::newRow("--fill-back") << QStringList{"--fill-back", "none,#405060"}
                                 << Inputs{{In::kFillBack1, Value::FromColor(Color::Null())},
                                           {In::kFillBack2, Value::FromColor(Color(64, 80, 96))}};
    // Blanks around a colour and the case of letters do not matter: A0, b0 and C0 are 160, 176 and
    // 192.
    QTest::newRow("--fill-back with blanks and capitals")
        << QStringList{"--fill-back", " #A0b0C0 , None"}
        << Inputs{{In::kFillBack1, Value::FromColor(Color(160, 176, 192))},
                  {In::kFillBack2, Value::FromColor(Color::Null())}};
    QTest::newRow("--no-gradient") << QStringList{"--no-gradient"} << Inputs{{In::kGradient, Value::FromInt(0)}};
  }
  void EachOption() {
    QFETCH(QStringList, options);
    QFETCH(Inputs, inputs);
    Program program;
    // The test has the program draw the same picture in two ways, from the option and from a
    // settings file, and a third time from the defaults. No expected drawing is kept, so a change
    // of the SVG format does not touch this test.
    QVERIFY(StoreInputs(program.Path("same.cfg"), inputs));
    auto r = program.Run(QStringList{"--export", "option.svg"} + options);
    QCOMPARE(r.err, QString());
    QCOMPARE(r.code, 0);
    r = program.Run({"--export", "settings.svg", "--settings", program.Path("same.cfg")});
    QCOMPARE(r.code, 0);
    r = program.Run({"--export", "defaults.svg"});
    QCOMPARE(r.code, 0);
    const QByteArray written = ReadAll(program.Path("option.svg"));
    // Two files broken off at the same place would compare equal, so the closing tag is asked for
    // first.
    QVERIFY(written.contains("</svg>"));
    QCOMPARE(written, ReadAll(program.Path("settings.svg")));
    // An option that the program accepts and ignores would be caught here if the settings input
    // had no effect either.
    QVERIFY(written != ReadAll(program.Path("defaults.svg")));
  }

  // --fit N makes a picture of N pixels, scaled as Zoom to Fit does: the
  // curve reaches N / 2 less the picture's 10-pixel margin.
  void FitOption_data() {
    QTest::addColumn<QString>("fit");
    QTest::addColumn<QByteArray>("firstPoint");
    QTest::newRow("1000") << "1000" << QByteArray("490,0");
    QTest::newRow("110") << "110" << QByteArray("45,0");
  }
  void FitOption() {
    QFETCH(QString, fit);
    QFETCH(QByteArray, firstPoint);
    Program program;
    const auto r = program.Run({"--export", "fit.scr", "--fit", fit});
    QCOMPARE(r.code, 0);
    QCOMPARE(ReadAll(program.Path("fit.scr")).split('\n').value(1), firstPoint);
  }

  // The picture of --fit N is N pixels wide and high, as other programs
  // read it, for a thin pen, a wide one, and one whose mitred joins grow
  // the picture two pixels at a time (a hypocycloid's cusps).
  void FitGivesThePixelsAskedFor_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("side");
    const QList<std::pair<const char*, QStringList>> cases{
        {"thin pen", {"--fit", "2000"}},
        {"wide pen", {"--fit", "500", "--width", "20"}},
        {"cusps", {"--fit", "1201", "--family", "hypocycloid", "-p", "3", "-q", "7"}},
        {"rosette", {"--fit", "333", "--copies", "5", "--turn-step", "7", "--width", "9"}}};
    for (const char* file : {"f.png", "f.jpg", "f.svg", "f.webp"})
      for (const auto& [name, options] : cases)
        QTest::newRow(qPrintable(QString("%1, %2").arg(file, name)))
            << QString(file) << (QString(file).endsWith(".webp") ? options + QStringList{"--frames", "2"} : options)
            << options[1].toInt();
  }
  void FitGivesThePixelsAskedFor() {
    QFETCH(QString, file);
    QFETCH(QStringList, options);
    QFETCH(int, side);
    Program program;
    const auto r = program.Run(QStringList{"--export", file} + options);
    QCOMPARE(r.err, QString());
    QCOMPARE(r.code, 0);
    const QString path = program.Path(file);
    const QString size = QString("%1 x %1").arg(side);
    if (file.endsWith(".png")) {
      const QString said = RunTool("pngcheck", {path});
      QVERIFY2(said.contains(QString("(%1x%1,").arg(side)), qPrintable(said));
    } else if (file.endsWith(".jpg")) {
      const QString said = RunTool("djpeg", {"-pnm", "-outfile", program.Path("f.pnm"), path});
      QCOMPARE(ReadAll(program.Path("f.pnm")).split('\n').value(1), QString("%1 %1").arg(side).toLatin1());
    } else if (file.endsWith(".svg")) {
      RunTool("rsvg-convert", {path, "-o", program.Path("f.png")});
      const QString said = RunTool("pngcheck", {program.Path("f.png")});
      QVERIFY2(said.contains(QString("(%1x%1,").arg(side)), qPrintable(said));
    } else {
      const QString said = RunTool("webpmux", {"-info", path});
      QVERIFY2(said.contains("Canvas size: " + size), qPrintable(said));
    }
  }

  // Without a display the window cannot open: one line that says so and
  // points to --export, instead of Qt's abort.
  void WindowWithoutDisplay() {
    Program program;
    const auto r = program.Run({});
    QCOMPARE(r.err, QString("orbiloq: no display was found to open the window on; --export FILE writes the "
                            "plot without one (see --help)\n"));
    // The command line itself is fine, so the code is 1 and not the 2 of a wrong option.
    QCOMPARE(r.code, 1);
    QVERIFY(!QFile::exists(program.Path("bin/orbiloq.cfg")));
  }

  // A settings file named by --settings that does not load is an error,
  // said with the file and what is wrong; nothing is written.
  void DamagedSettingsFile_data() {
    QTest::addColumn<bool>("cutShort");
    QTest::addColumn<QString>("reason");
    QTest::newRow("not a settings file") << false << "marker mismatch";
    QTest::newRow("cut short") << true << "unexpected end of data";
  }
  void DamagedSettingsFile() {
    QFETCH(bool, cutShort);
    QFETCH(QString, reason);
    Program program;
    const QString cfg = program.Path("bad.cfg");
    // Stored whole first, so that the row cut short damages a file that would otherwise load.
    QVERIFY(StoreInputs(cfg, {{SettingsRecord::kValueP, Value::FromInt(7)}}));
    // The first 40 bytes keep the marker at the file's start, so reading gets past it and then
    // runs out of data; the other row's text already fails at the marker. ReadAll has finished
    // before WriteAll replaces the file it reads.
    QVERIFY(WriteAll(cfg, cutShort ? ReadAll(cfg).left(40) : QByteArray("damaged")));
    const auto r = program.Run({"--settings", cfg, "--export", "x.png"});
    QCOMPARE(r.err, QString("orbiloq: --settings: \"%1\": The settings file is damaged (%2). Nothing was written.\n")
                        .arg(cfg, reason));
    QCOMPARE(r.code, 2);
    QVERIFY(!QFile::exists(program.Path("x.png")));
  }

  // An animated WebP of the frames and the pace asked for, at the size
  // --fit gives, read back by webpmux; the default is 120 frames at 30 fps.
  void AnimatedWebP_data() {
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QStringList>("durations");
    QTest::newRow("4 frames at 20 fps") << QStringList{"--frames", "4", "--fps", "20"}
                                        << QStringList{"50", "50", "50", "1000"};
    QStringList defaults;
    for (int i = 0; i < 119; ++i) defaults << (i % 3 == 1 ? "34" : "33");
    defaults << "1000";
    QTest::newRow("the defaults") << QStringList{} << defaults;
  }
  void AnimatedWebP() {
    QFETCH(QStringList, options);
    QFETCH(QStringList, durations);
    Program program;
    const auto r = program.Run(QStringList{"--export", "spin.webp", "--fit", "100"} + options);
    QCOMPARE(r.err, QString());
    QCOMPARE(r.code, 0);
    const QString info = RunTool("webpmux", {"-info", program.Path("spin.webp")});
    QVERIFY2(info.contains("Canvas size: 100 x 100"), qPrintable(info));
    QVERIFY2(info.contains(QStringLiteral("Number of frames: %1").arg(durations.size())), qPrintable(info));
    QStringList listed;
    for (const QString& line : info.split('\n')) {
      const QStringList cols = line.simplified().split(' ');
      if (cols.size() > 7 && cols[0].endsWith(':') && cols[0].chopped(1).toInt() > 0) listed << cols[6];
    }
    QCOMPARE(listed, durations);
  }

  // With a design, the selected layer is drawn by its rolling circle over
  // the others as they stand: the first frame, cut out by webpmux and
  // decoded by dwebp, is that frame of the picture to the pixel.
  void AnimatedDesignDrawsTheSelectedLayer() {
    Program program;
    // `selected` counts from 0, so it names Moon, the upper layer; what a layer leaves out takes
    // its default.
    QVERIFY(WriteAll(program.Path("two.orbiloq"),
                     "{\"format\": \"orbiloq-design\", \"selected\": 1, \"layers\": ["
                     "{\"name\": \"Sun\"}, {\"name\": \"Moon\", \"family\": \"hypocycloid\", \"p\": 3}]}"));
    const auto r = program.Run({"--export", "spin.webp", "--design", "two.orbiloq", "--frames", "3"});
    QCOMPARE(r.err, QString());
    QCOMPARE(r.code, 0);
    // webpmux counts frames from 1, while AnimationFrameDesign below takes the start of the
    // animation as 0.0: both mean the first frame.
    RunTool("webpmux", {"-get", "frame", "1", program.Path("spin.webp"), "-o", program.Path("first.webp")});
    RunTool("dwebp", {program.Path("first.webp"), "-ppm", "-o", program.Path("first.ppm")});
    // PPM has no alpha, so the conversion fills in opaque pixels, and the comparison with the
    // rendered picture covers its alpha as well.
    const QImage first = QImage(program.Path("first.ppm")).convertToFormat(QImage::Format_RGBA8888);

    const Design design = ReadDesignFile(program.Path("two.orbiloq").toStdString()).design;
    const DesignPlot layers = BuildDesignPlot(design, 0, 0);
    // The same measure the export uses for its image; the size is compared before the pixels, so a
    // wrong size is seen as such.
    const int side = ExportImageSide(layers);
    const ImageBuffer expected = WholePicture(AnimationFrameDesign(layers, 1, 0.0), side, side);
    QCOMPARE(first.size(), QSize(side, side));
    // This QImage only points into the buffer's memory, so `expected` has to live as long as it
    // does.
    const QImage drawn(expected.Data(), side, side, expected.Stride(), QImage::Format_RGBA8888);
    QCOMPARE(first, drawn);
    // The bottom layer's would be another picture.
    const ImageBuffer other = WholePicture(AnimationFrameDesign(layers, 0, 0.0), side, side);
    QVERIFY(first != QImage(other.Data(), side, side, other.Stride(), QImage::Format_RGBA8888));
  }

  // Out of address space the command says so and ends with 1, writing
  // nothing, wherever the memory ran out: the curve's points, an image.
  // The limit is found here, as the least a small export needs (the
  // program and Qt themselves take an amount that differs between
  // machines), plus a few MiB: short of what the dense curve needs. A text
  // file is written as it is made, so the curve's points and those few MiB
  // are enough for its script or DXF, which would not fit beside them whole.
  void OutOfAddressSpaceIsSaid_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("moreMiB");
    QTest::addColumn<QString>("says");  // empty: written whole
    QTest::newRow("the curve's points") << "m.scr" << 4 << "Not enough memory for this plot";
    QTest::newRow("the script, written as it is made") << "m.scr" << 16 << "";
    QTest::newRow("the DXF, written as it is made") << "m.dxf" << 16 << "";
    QTest::newRow("the image") << "m.png" << 16 << "not enough memory for an image of 3000 × 3000 pixels";
    QTest::newRow("the animation's frames") << "m.webp" << 20 << "not enough memory for the animation";
  }
  void OutOfAddressSpaceIsSaid() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    QSKIP("the sanitizers reserve terabytes of address space");
#else
    QFETCH(QString, file);
    QFETCH(int, moreMiB);
    QFETCH(QString, says);
    Program program;
    const auto run = [&](rlim_t limit, const QStringList& args) {
      QProcess p;
      QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
      env.remove("DISPLAY");
      env.insert("XDG_CONFIG_HOME", program.Path("xdg"));
      env.insert("MALLOC_ARENA_MAX", "1");  // one heap, whatever the cores
      p.setProcessEnvironment(env);
      p.setWorkingDirectory(program.dir.path());
      p.setChildProcessModifier([limit] {
        // On one core: the pool's threads and their stacks would otherwise
        // take a share of the limit that grows with the machine's cores.
        cpu_set_t mine, one;
        CPU_ZERO(&one);
        if (sched_getaffinity(0, sizeof mine, &mine) == 0)
          for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
            if (CPU_ISSET(cpu, &mine)) {
              CPU_SET(cpu, &one);
              sched_setaffinity(0, sizeof one, &one);
              break;
            }
        const rlimit rl{limit, limit};
        setrlimit(RLIMIT_AS, &rl);
      });
      p.start(program.exe, args);
      p.waitForFinished(60000);
      return std::tuple(p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                        QString::fromUtf8(p.readAllStandardError()));
    };
    const QStringList small{"--export", "small.scr", "-p", "1"};
    constexpr rlim_t kMiB = 1 << 20;
    rlim_t low = 16 * kMiB, high = 4096 * kMiB;
    QCOMPARE(std::get<0>(run(high, small)), 0);
    while (high - low > kMiB) {
      const rlim_t mid = (low + high) / 2;
      (std::get<0>(run(mid, small)) == 0 ? high : low) = mid;
    }
    QStringList args{"--export", file, "-p", "1000", "-q", "1007", "--width", "1000", "--fit", "3000"};
    if (file.endsWith(".webp")) args << "--frames" << "2";
    const auto [code, err] = run(high + rlim_t(moreMiB) * kMiB, args);
    if (says.isEmpty()) {
      QVERIFY2(code == 0 && err.isEmpty(), qPrintable(err));
      const QByteArray text = ReadAll(program.Path(file));
      QVERIFY(text.endsWith(file.endsWith(".dxf") ? "  0\nEOF\n" : "\n\n"));
      return;
    }
    QCOMPARE(code, 1);
    QVERIFY2(err.count('\n') == 1 && err.contains(says), qPrintable(err));
    QVERIFY(!QFile::exists(program.Path(file)));
#endif
  }

  void CorrectionsAreSaid() {
    Program program;
    const auto r = program.Run({"--export", "c.scr", "-p", "0", "--width", "5000", "--base-radius", "2"});
    // A number that can be read but lies out of range is no error: it is moved to the nearest
    // limit and the export goes on.
    QCOMPARE(r.code, 0);
    // The lines follow the program's order of the inputs, not the order on the command line, where
    // -p comes first and --base-radius last.
    QCOMPARE(r.err, QString("orbiloq: Base Radius is out of range; corrected to 10\n"
                            "orbiloq: Value P is out of range; corrected to 1\n"
                            "orbiloq: Width is out of range; corrected to 1000\n"));
    // With P corrected to 1 the script has 360 * 1 + 4 = 364 lines.
    QCOMPARE(ReadAll(program.Path("c.scr")).count('\n'), 364);
  }

  // The track's options reach the layer, the design file and the picture;
  // a wheel inside too large for the track is corrected and said.
  void TrackOptions_data() {
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("said");
    QTest::addColumn<int>("shape");
    QTest::addColumn<double>("straight");
    QTest::addColumn<int>("sides");
    QTest::newRow("oval") << QStringList{"--track", "oval", "--track-length", "80"} << "" << int(TrackOval) << 80.0
                          << 3;
    QTest::newRow("pentagon") << QStringList{"--track", " Polygon", "--track-sides", "5", "--track-length", "30"} << ""
                              << int(TrackPolygon) << 30.0 << 5;
    QTest::newRow("too many sides") << QStringList{"--track", "polygon", "--track-sides", "20"}
                                    << "orbiloq: Sides is out of range; corrected to 12\n" << int(TrackPolygon)
                                    << 100.0 << 12;
    QTest::newRow("wheel inside too large")
        << QStringList{"--family", "hypotrochoid", "-p", "5", "-q", "7", "--base-radius", "100", "--track", "oval",
                       "--track-length", "1000"}
        << "orbiloq: Straight Length is out of range; corrected to 125.663706143592\n" << int(TrackOval)
        << 40 * std::numbers::pi << 3;
    // Past the top of the whole range: a wheel inside with room for more is
    // put at the range's top, as the wheel outside is.
    QTest::newRow("wheel inside far past the top")
        << QStringList{"--family", "hypotrochoid", "-p", "5", "-q", "7", "--base-radius", "1000000", "--track",
                       "oval", "--track-length", "2000000"}
        << "orbiloq: Straight Length is out of range; corrected to 1000000\n" << int(TrackOval) << 1.0e6 << 3;
    QTest::newRow("wheel outside far past the top")
        << QStringList{"--track", "oval", "--track-length", "2000000"}
        << "orbiloq: Straight Length is out of range; corrected to 1000000\n" << int(TrackOval) << 1.0e6 << 3;
  }
  void TrackOptions() {
    QFETCH(QStringList, options);
    QFETCH(QString, said);
    QFETCH(int, shape);
    QFETCH(double, straight);
    QFETCH(int, sides);
    Program program;
    auto r = program.Run(QStringList{"--export", "d.orbiloq"} + options);
    QCOMPARE(r.code, 0);
    QCOMPARE(r.err, said);
    const DesignReadResult read = ReadDesignFile(program.Path("d.orbiloq").toStdString());
    QVERIFY(read.Ok());
    const CurveParams& p = read.design.SelectedLayer().params;
    QCOMPARE(p.track, shape);
    QVERIFY(std::abs(p.trackStraight - straight) < 1e-9);
    QCOMPARE(p.trackSides, sides);
    r = program.Run(QStringList{"--export", "track.svg"} + options);
    QCOMPARE(r.code, 0);
    QCOMPARE(program.Run({"--export", "circle.svg"}).code, 0);
    QVERIFY(ReadAll(program.Path("track.svg")).contains("</svg>"));
    QVERIFY(ReadAll(program.Path("track.svg")) != ReadAll(program.Path("circle.svg")));
  }

  // --line-colors sets the layer's palette as the design keeps it, and
  // --pens the machine's pens; a bad one is refused with what is wrong.
  void LineColorsOption_data() {
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("kept");  // the palette's text; empty: refused
    QTest::addColumn<QString>("said");
    QTest::newRow("along the length")
        << QStringList{"--line-colors", "length:#ff0000,#0000FF:3"} << "length:#ff0000,#0000ff:3" << "";
    QTest::newRow("by loop, named") << QStringList{"--line-colors", "loop:fire"}
                                    << "loop:#3c0000,#be1400,#ff8200,#ffdc3c" << "";
    QTest::newRow("no mode") << QStringList{"--line-colors", "speed:#ff0000"} << ""
                             << "orbiloq: --line-colors: no line colour mode \"speed\" (one, length, loop or copy)\n";
    QTest::newRow("repeat out of range") << QStringList{"--line-colors", "length:#ff0000:500"} << ""
                                         << "orbiloq: --line-colors: the repeat must be a whole number from 1 to "
                                            "100, not 500\n";
  }
  void LineColorsOption() {
    QFETCH(QStringList, options);
    QFETCH(QString, kept);
    QFETCH(QString, said);
    Program program;
    const auto r = program.Run(QStringList{"--export", "d.orbiloq"} + options);
    QCOMPARE(r.err, said);
    QCOMPARE(r.code == 0, !kept.isEmpty());
    if (kept.isEmpty()) {
      QVERIFY(!QFile::exists(program.Path("d.orbiloq")));
      return;
    }
    const DesignReadResult read = ReadDesignFile(program.Path("d.orbiloq").toStdString());
    QVERIFY(read.Ok());
    QCOMPARE(QString::fromStdString(LineColorsText(read.design.SelectedLayer().params.lineColors)), kept);
  }

  void PensOption() {
    Program program;
    auto r = program.Run({"--export", "p.gcode", "--line-colors", "length:rainbow", "--pens", "3", "--pause-for-pens"});
    QCOMPARE(r.err, QString());
    QCOMPARE(r.code, 0);
    QCOMPARE(ReadAll(program.Path("p.gcode")).count("M0 ; change the pen"), 2);
    // An embroidery file's threads: the machine stops once between two.
    r = program.Run({"--export", "s.dst", "--line-colors", "length:rainbow", "--pens", "2"});
    QCOMPARE(r.err, QString());
    QCOMPARE(ReadAll(program.Path("s.dst")).mid(31, 7), QByteArray("CO:  1\r"));
    r = program.Run({"--export", "q.gcode", "--pens", "9"});
    QVERIFY(r.code != 0);
    QVERIFY2(r.err.contains("--pens"), qPrintable(r.err));
  }

  // A number the family uses is corrected and said; one it does not use
  // keeps the layer's value, ready for when the family changes back.
  void DrawRadiusCorrectedWhereUsed_data() {
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("said");
    QTest::addColumn<double>("kept");
    QTest::newRow("trochoid") << QStringList{"--draw-radius", "-5"}
                              << "orbiloq: Draw Radius is out of range; corrected to 0\n" << 0.0;
    // An epicycloid draws with the rim of its wheel and does not use Draw Radius, so -5 is dropped
    // without a word and the layer keeps the default 112.
    QTest::newRow("cycloid") << QStringList{"--family", "epicycloid", "--draw-radius", "-5"} << "" << 112.0;
    QTest::newRow("too large") << QStringList{"--draw-radius", "1e300"}
                               << "orbiloq: Draw Radius is out of range; corrected to 1000000\n" << 1.0e6;
  }
  void DrawRadiusCorrectedWhereUsed() {
    QFETCH(QStringList, options);
    QFETCH(QString, said);
    QFETCH(double, kept);
    Program program;
    const auto r = program.Run(QStringList{"--export", "d.orbiloq"} + options);
    QCOMPARE(r.code, 0);
    QCOMPARE(r.err, said);
    const DesignReadResult read = ReadDesignFile(program.Path("d.orbiloq").toStdString());
    QVERIFY(read.Ok());
    QCOMPARE(read.design.SelectedLayer().params.drawRadius, kept);
  }

  // --arm, repeated, gives the layer its arms in order and --arms-alone
  // lets the roulette give way; the design keeps them, the facts name the
  // fold, and every format draws them.
  void ArmOptions() {
    Program program;
    const QStringList arms{"--arm", "60:1", "--arm", "40:6", "--arm", "30:-14:90", "--arms-alone"};
    auto r = program.Run(QStringList{"--export", "d.orbiloq"} + arms);
    QCOMPARE(r.err, QString());
    QCOMPARE(r.code, 0);
    const DesignReadResult read = ReadDesignFile(program.Path("d.orbiloq").toStdString());
    QVERIFY(read.Ok());
    const CurveParams& p = read.design.SelectedLayer().params;
    QVERIFY((p.arms == std::vector<Arm>{{60, 1, 0}, {40, 6, 0}, {30, -14, 90}}));
    QVERIFY(p.armsAlone);
    r = program.Run(QStringList{"--info"} + arms);
    QCOMPARE(r.code, 0);
    const QJsonObject info = QJsonDocument::fromJson(r.out.toUtf8()).object();
    QCOMPARE(info["symmetry"].toInt(), 5);
    QCOMPARE(info["name"].toString(), QString("curve of 3 arms"));
    QCOMPARE(info["arms"].toInt(), 3);
    // Every format, against the plain curve's.
    for (const char* file : {"a.png", "a.svg", "a.dxf", "a.scr", "a.gcode", "a.hpgl", "a.thr"}) {
      QCOMPARE(program.Run({"--export", QString("plain-") + file}).code, 0);
      QCOMPARE(program.Run(QStringList{"--export", file} + arms).code, 0);
      const QByteArray with = ReadAll(program.Path(file)), without = ReadAll(program.Path(QString("plain-") + file));
      QVERIFY2(!with.isEmpty() && with != without, file);
    }
    // Arms on the roulette, and again from the design: the same picture.
    const QStringList lace{"--arm", "25:11", "--family", "hypotrochoid", "-p", "3", "-q", "8"};
    QCOMPARE(program.Run(QStringList{"--export", "b.svg"} + lace).code, 0);
    QCOMPARE(program.Run(QStringList{"--export", "c.orbiloq"} + lace).code, 0);
    QCOMPARE(program.Run({"--export", "c.svg", "--design", program.Path("c.orbiloq")}).code, 0);
    QVERIFY(ReadAll(program.Path("b.svg")).contains("</svg>"));
    QCOMPARE(ReadAll(program.Path("c.svg")), ReadAll(program.Path("b.svg")));
  }

  // --arms-from-svg: the first closed shape, or the one of an id, drawn by
  // its Fourier arms alone, kept in the design as arms; the way up the
  // file shows it (the heart's tip at the bottom).
  void ArmsFromSvg() {
    Program program;
    QFile file(program.Path("heart.svg"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("<svg xmlns=\"http://www.w3.org/2000/svg\"><rect id=\"r\" width=\"10\" height=\"10\"/>"
               "<g transform=\"translate(10,0)\"><path id=\"h\" d=\"M100 180 L20 90 C-10 40 60 0 100 50 "
               "C140 0 210 40 180 90 Z\"/></g></svg>");
    file.close();
    auto r = program.Run({"--export", "d.orbiloq", "--arms-from-svg", program.Path("heart.svg") + "#h", "--arm-count", "50"});
    QCOMPARE(r.err, QString());
    QCOMPARE(r.code, 0);
    const DesignReadResult read = ReadDesignFile(program.Path("d.orbiloq").toStdString());
    QVERIFY(read.Ok());
    const CurveParams& p = read.design.SelectedLayer().params;
    QCOMPARE(p.arms.size(), size_t(50));
    QVERIFY(p.armsAlone);
    for (size_t k = 1; k < p.arms.size(); ++k) QVERIFY(p.arms[k].length <= p.arms[k - 1].length);
    const std::vector<Pointf> points = GenerateCurve(p, 0, 0).points;
    const auto tip = std::max_element(points.begin(), points.end(), [](Pointf a, Pointf b) { return a.y < b.y; });
    const auto top = std::min_element(points.begin(), points.end(), [](Pointf a, Pointf b) { return a.y < b.y; });
    QVERIFY(std::abs(tip->x) < 10);
    QVERIFY(std::abs(top->x) > 30);
    // Without an id, the first closed shape: the square, four-fold.
    r = program.Run({"--info", "--arms-from-svg", program.Path("heart.svg"), "--arm-count", "4"});
    QCOMPARE(r.code, 0);
    const QJsonObject facts = QJsonDocument::fromJson(r.out.toUtf8()).object();
    QCOMPARE(facts["symmetry"].toInt(), 4);
    // The roulette gave way: its inputs and ratio are not the line's facts.
    QVERIFY(facts["arms"].toInt() >= 1);
    for (const char* key : {"family", "P", "Q", "baseRadius", "drawRadius", "reducedRatio"})
      QVERIFY2(!facts.contains(key), key);
  }

  void Errors_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");
    QTest::newRow("unknown option") << QStringList{"--export", "x.png", "--bogus"} << 2
                                    << "orbiloq: Unknown option 'bogus'. (see --help)";
    QTest::newRow("unreadable P") << QStringList{"--export", "x.png", "-p", "five"} << 2
                                  << "orbiloq: -p: \"five\" is not a whole number";
    QTest::newRow("fraction for Q") << QStringList{"--export", "x.png", "-q", "2.5"} << 2
                                    << "orbiloq: -q: \"2.5\" is not a whole number";
    QTest::newRow("unreadable radius") << QStringList{"--export", "x.png", "--base-radius", "1,5"} << 2
                                       << "orbiloq: --base-radius: \"1,5\" is not a number";
    QTest::newRow("unknown track") << QStringList{"--export", "x.png", "--track", "star"} << 2
                                   << "orbiloq: --track: \"star\" is none of circle|oval|polygon|path";
    QTest::newRow("unreadable track length") << QStringList{"--export", "x.png", "--track-length", "long"} << 2
                                             << "orbiloq: --track-length: \"long\" is not a number";
    QTest::newRow("unknown family") << QStringList{"--export", "x.png", "--family", "rose"} << 2
                                    << "orbiloq: --family: \"rose\" is none of "
                                       "epicycloid|hypocycloid|epitrochoid|hypotrochoid";
    QTest::newRow("an arm without turns") << QStringList{"--export", "x.png", "--arm", "5"} << 2
                                          << "orbiloq: --arm: \"5\" is not LENGTH:TURNS or LENGTH:TURNS:ANGLE";
    QTest::newRow("an arm of part turns") << QStringList{"--export", "x.png", "--arm", "5:1.5"} << 2
                                          << "orbiloq: --arm: \"1.5\" is not a whole number";
    QTest::newRow("an arm of no length") << QStringList{"--export", "x.png", "--arm", "-1:2"} << 2
        << "orbiloq: --arm: \"-1:2\" is out of range; An arm's length takes numbers from 0 to 1000000";
    QTest::newRow("an arm too fast") << QStringList{"--export", "x.png", "--arm", "1:2000"} << 2
        << "orbiloq: --arm: \"1:2000\" is out of range; An arm's number of turns takes whole numbers from -1000 to 1000";
    QTest::newRow("an arm past a turn") << QStringList{"--export", "x.png", "--arm", "1:2:400"} << 2
        << "orbiloq: --arm: \"1:2:400\" is out of range; An arm's angle takes numbers from -360 to 360";
    QTest::newRow("arms alone without arms") << QStringList{"--export", "x.png", "--arms-alone"} << 2
        << "orbiloq: --arms-alone: the layer has no arms; give them with --arm";
    QTest::newRow("arms from no file") << QStringList{"--export", "x.png", "--arms-from-svg", "nope.svg"} << 2
        << "orbiloq: --arms-from-svg: \"nope.svg\": No such file or directory. Nothing was written.";
    QTest::newRow("an arm count alone") << QStringList{"--export", "x.png", "--arm-count", "5"} << 2
        << "orbiloq: --arm-count: only --arms-from-svg takes a count of arms";
    QTest::newRow("arms from a file and given") << QStringList{"--export", "x.png", "--arms-from-svg", "a.svg", "--arm", "1:1"} << 2
        << "orbiloq: --arm and --arms-from-svg both give the layer's arms; give one of them";
    QTest::newRow("no arms to count") << QStringList{"--export", "x.png", "--arms-from-svg", "a.svg", "--arm-count", "0"} << 2
        << "orbiloq: --arm-count: 0 is out of range; The arm count takes whole numbers from 1 to 500";
    QTest::newRow("too many points from the arms") << QStringList{"--export", "x.png", "--copies", "720", "--arm", "1:1000"} << 1
        << "orbiloq: This plot has 259 200 720 points, more than the 67 108 864 one plot may hold. "
           "Lower the copies (720 on layer 1) or the fastest arm's turns (1000 on layer 1).";
    QTest::newRow("colour name") << QStringList{"--export", "x.png", "--line-color", "red"} << 2
                                 << "orbiloq: --line-color: \"red\" is no colour; use #rrggbb or none";
    QTest::newRow("three fills") << QStringList{"--export", "x.png", "--fill-main", "none,none,none"} << 2
                                 << "orbiloq: --fill-main: give one or two colours, \"C1,C2\"";
    // The picture's margins leave no room for the curve: it would be scaled
    // to nothing, its coordinates not numbers.
    QTest::newRow("tiny fit") << QStringList{"--export", "x.png", "--fit", "5"} << 2
                              << "orbiloq: --fit: 5 is too small for this plot and its pen; the smallest picture is 21 "
                                 "pixels";
    QTest::newRow("fit without room") << QStringList{"--export", "x.scr", "--fit", "20"} << 2
                                      << "orbiloq: --fit: 20 is too small for this plot and its pen; the smallest "
                                         "picture is 21 pixels";
    QTest::newRow("fit without room for the pen") << QStringList{"--export", "x.svg", "--fit", "100", "--width", "100"} << 2
                                      << "orbiloq: --fit: 100 is too small for this plot and its pen; the smallest "
                                         "picture is 104 pixels";
    QTest::newRow("fit too large") << QStringList{"--export", "x.png", "--fit", "16385"} << 1
                                   << "orbiloq: --fit: 16385 makes an image of 16385 × 16385 pixels, more than the "
                                      "largest that can be saved, 16384 × 16384; use --fit 16384 or less";
    QTest::newRow("Q beyond whole numbers") << QStringList{"--export", "x.png", "-q", "2147483648"} << 2
                                            << "orbiloq: -q: 2147483648 is out of range; Value Q takes whole "
                                               "numbers from 1 to 2147483647";
    QTest::newRow("width beyond whole numbers") << QStringList{"--export", "x.png", "--width", "-99999999999"} << 2
                                                << "orbiloq: --width: -99999999999 is out of range; Width takes "
                                                   "whole numbers from 1 to 1000";
    QTest::newRow("radius beyond numbers") << QStringList{"--export", "x.png", "--base-radius", "1e400"} << 2
                                           << "orbiloq: --base-radius: 1e400 is out of range; Base Radius takes "
                                              "numbers from 10 to 1000000";
    QTest::newRow("colour with a sign") << QStringList{"--export", "x.png", "--line-color", "#+12345"} << 2
                                        << "orbiloq: --line-color: \"#+12345\" is no colour; use #rrggbb or none";
    QTest::newRow("colour with a blank") << QStringList{"--export", "x.png", "--fill-main", "# 12345"} << 2
                                         << "orbiloq: --fill-main: \"# 12345\" is no colour; use #rrggbb or none";
    QTest::newRow("colour in C hex") << QStringList{"--export", "x.png", "--fill-back", "none,#0x1234"} << 2
                                     << "orbiloq: --fill-back: \"#0x1234\" is no colour; use #rrggbb or none";
    QTest::newRow("no export") << QStringList{"-p", "3"} << 2
                               << "orbiloq: nothing to do without --export FILE, --info or --list-layers (see --help)";
    QTest::newRow("seed alone") << QStringList{"--info", "--seed", "7"} << 2
                                << "orbiloq: --seed: only --surprise takes a seed (see --help)";
    QTest::newRow("negative seed") << QStringList{"--info", "--surprise", "--seed", "-1"} << 2
                                   << "orbiloq: --seed: \"-1\" is not a whole number from 0 up";
    QTest::newRow("stray argument") << QStringList{"--export", "x.png", "extra"} << 2
                                    << "orbiloq: unexpected argument \"extra\" (see --help)";
    QTest::newRow("missing settings") << QStringList{"--export", "x.png", "--settings", "none.cfg"} << 2
                                      << "orbiloq: --settings: \"none.cfg\" is no readable file";
    QTest::newRow("unknown extension") << QStringList{"--export", "x.bmp"} << 2
                                       << "orbiloq: --export: file format \".bmp\" not found; the formats are "
                                          ".png, .jpg, .svg, .webp, .scr, .dxf, .gcode, .nc, .hpgl, .plt, .dst, .thr or .orbiloq";
    QTest::newRow("no extension") << QStringList{"--export", "x"} << 2
                                  << "orbiloq: --export: \"x\" has no extension to choose the format by; use "
                                     ".png, .jpg, .svg, .webp, .scr, .dxf, .gcode, .nc, .hpgl, .plt, .dst, .thr or .orbiloq";
    QTest::newRow("failed write") << QStringList{"--export", "gone/x.png"} << 1
                                  << "orbiloq: Plot has not been saved: \"gone/x.png\" could not be written: No such "
                                     "file or directory.";
    QTest::newRow("size for a PNG") << QStringList{"--export", "x.png", "--size-mm", "150"} << 2
                                    << "orbiloq: --size-mm applies only to .svg, .dxf, .gcode, .nc, .hpgl, .plt and .dst files";
    QTest::newRow("sand table without its size") << QStringList{"--export", "x.gcode", "--sand-table"} << 2
                                                 << "orbiloq: --sand-table needs --size-mm";
    QTest::newRow("sand table with a pen") << QStringList{"--export", "x.gcode", "--sand-table", "--size-mm", "400",
                                                          "--pen-up", "M5"}
                                           << 2
                                           << "orbiloq: --sand-table replaces --pen-mm, --tolerance-mm, --pen-up, "
                                              "--pen-down, --pen-z, --origin, --pause-for-pens, --passes, --join-mm, "
                                              "--see-through and --lift-seconds; give one or the other";
    QTest::newRow("margin for a pen plotter") << QStringList{"--export", "x.gcode", "--margin", "5"} << 2
                                              << "orbiloq: --margin needs --sand-table";
    QTest::newRow("pen for a theta-rho file") << QStringList{"--export", "x.thr", "--pen-up", "M5"} << 2
                                              << "orbiloq: --pen-up does not apply to theta-rho files";
    QTest::newRow("size for a theta-rho file") << QStringList{"--export", "x.thr", "--size-mm", "300"} << 2
                                               << "orbiloq: --size-mm does not apply to theta-rho files";
    QTest::newRow("unknown start") << QStringList{"--export", "x.thr", "--thr-start", "edge"} << 2
                                   << "orbiloq: --thr-start: \"edge\" is none of centre|rim";
    QTest::newRow("margin past half") << QStringList{"--export", "x.thr", "--margin", "60"} << 2
                                      << "orbiloq: --margin: give at most 50";
    QTest::newRow("no tolerance") << QStringList{"--export", "x.thr", "--thr-tolerance", "0"} << 2
                                  << "orbiloq: --thr-tolerance: give 0.001 or more";
    QTest::newRow("lines only for G-code") << QStringList{"--export", "x.gcode", "--lines-only"} << 2
                                           << "orbiloq: --lines-only does not apply to G-code files";
    QTest::newRow("pen command for SVG") << QStringList{"--export", "x.svg", "--pen-up", "M5"} << 2
                                         << "orbiloq: --pen-up does not apply to SVG files";
    const QString oneLine = "give one line of printable ASCII text, up to 200 characters; it is written into "
                            "the file as it is";
    QTest::newRow("pen up of two lines") << QStringList{"--export", "x.gcode", "--pen-up", "M5\nG28"} << 2
                                         << "orbiloq: --pen-up: " + oneLine;
    QTest::newRow("pen down with a return") << QStringList{"--export", "x.gcode", "--pen-down", "M3\rM30"} << 2
                                            << "orbiloq: --pen-down: " + oneLine;
    QTest::newRow("empty pen up") << QStringList{"--export", "x.gcode", "--pen-up", ""} << 2
                                  << "orbiloq: --pen-up: " + oneLine;
    QTest::newRow("negative size") << QStringList{"--export", "x.svg", "--size-mm", "-3"} << 2
                                   << "orbiloq: --size-mm: give more than 0";
    QTest::newRow("size 0") << QStringList{"--export", "x.gcode", "--size-mm", "0"} << 2
                            << "orbiloq: --size-mm: give more than 0";
    QTest::newRow("feed 0") << QStringList{"--export", "x.gcode", "--feed", "0"} << 2
                            << "orbiloq: --feed: give more than 0";
    QTest::newRow("pen 0") << QStringList{"--export", "x.svg", "--lines-only", "--pen-mm", "0"} << 2
                           << "orbiloq: --pen-mm: give more than 0";
    // Requests that cannot both be done.
    QTest::newRow("two exports") << QStringList{"--export", "a.svg", "--export", "x.png"} << 2
                                 << "orbiloq: --export: give one file; \"a.svg\" and \"x.png\" were both asked for";
    QTest::newRow("layers and facts") << QStringList{"--list-layers", "--info"} << 2
                                      << "orbiloq: --list-layers and --info both print on standard output; give "
                                         "one of them";
    // What the user typed, escaped on the terminal.
    QTest::newRow("escapes in a family") << QStringList{"--export", "x.png", "--family", "\x1b]0;owned\x07\u202e"}
                                         << 2
                                         << "orbiloq: --family: \"\\x1b]0;owned\\x07\\u202e\" is none of "
                                            "epicycloid|hypocycloid|epitrochoid|hypotrochoid";
    QTest::newRow("unreadable size") << QStringList{"--export", "x.hpgl", "--size-mm", "15cm"} << 2
                                     << "orbiloq: --size-mm: \"15cm\" is not a number";
    QTest::newRow("huge feed") << QStringList{"--export", "x.gcode", "--feed", "1e9"} << 2
                               << "orbiloq: --feed: give at most 1000000";
    // Read as every number of the command line is: past a double is too large.
    QTest::newRow("size past any number") << QStringList{"--export", "x.svg", "--size-mm", "1e400"} << 2
                                          << "orbiloq: --size-mm: give at most 100000";
    QTest::newRow("infinite feed") << QStringList{"--export", "x.gcode", "--feed", "inf"} << 2
                                   << "orbiloq: --feed: \"inf\" is not a number";
    QTest::newRow("pen without lines only") << QStringList{"--export", "x.svg", "--pen-mm", "0.5"} << 2
                                            << "orbiloq: --pen-mm needs --lines-only";
    QTest::newRow("pen z upside down") << QStringList{"--export", "x.gcode", "--pen-z", "0,5"} << 2
                                       << "orbiloq: --pen-z: the pen's up height must be above its down height";
    // Judged as the file writes numbers: 3 decimals, no exponents.
    const QString alike = "orbiloq: --pen-z: the pen's up height must be above its down height as the file "
                          "writes them, with 3 decimals: ";
    QTest::newRow("pen z below a micrometre") << QStringList{"--export", "x.gcode", "--pen-z", "0.00001,0"} << 2
                                              << alike + "0 and 0";
    QTest::newRow("pen z alike as written") << QStringList{"--export", "x.gcode", "--pen-z", "5.00000000001,5"}
                                            << 2 << alike + "5 and 5";
    QTest::newRow("feed written as 0") << QStringList{"--export", "x.gcode", "--feed", "0.0004"} << 2
                                       << "orbiloq: --feed: give 0.0005 or more; the file writes 3 decimals";
    QTest::newRow("size written as 0") << QStringList{"--export", "x.gcode", "--size-mm", "1e-300"} << 2
                                       << "orbiloq: --size-mm: give 0.0005 or more; the file writes 3 decimals";
    QTest::newRow("pen written as 0") << QStringList{"--export", "x.svg", "--lines-only", "--pen-mm", "0.0001"} << 2
                                      << "orbiloq: --pen-mm: give 0.0005 or more; the file writes 3 decimals";
    QTest::newRow("blank pen down") << QStringList{"--export", "x.gcode", "--pen-down", " "} << 2
                                    << "orbiloq: --pen-down: give a command, not only blanks; it is written into "
                                       "the file as it is";
    QTest::newRow("hatch finer than a pen") << QStringList{"--export", "x.gcode", "--hatch-mm", "0.01"} << 2
        << "orbiloq: --hatch-mm: give 0.05 or more; closer lines only draw over each other";
    QTest::newRow("hatch of a picture SVG") << QStringList{"--export", "x.svg", "--hatch-mm", "1"} << 2
                                            << "orbiloq: --hatch-mm needs --lines-only";
    QTest::newRow("hatch of a DXF") << QStringList{"--export", "x.dxf", "--passes", "2"} << 2
                                    << "orbiloq: --passes does not apply to DXF files";
    QTest::newRow("angle without hatch") << QStringList{"--export", "x.gcode", "--hatch-angle", "30"} << 2
                                         << "orbiloq: --hatch-angle needs --hatch-mm";
    QTest::newRow("no passes") << QStringList{"--export", "x.gcode", "--passes", "0"} << 2
                               << "orbiloq: --passes: give 1 or more";
    QTest::newRow("too many passes") << QStringList{"--export", "x.hpgl", "--passes", "21"} << 2
                                     << "orbiloq: --passes: give at most 20";
    QTest::newRow("half a pass") << QStringList{"--export", "x.gcode", "--passes", "2.5"} << 2
                                 << "orbiloq: --passes: give a whole number from 1 to 20";
    QTest::newRow("unknown origin") << QStringList{"--export", "x.gcode", "--origin", "top"} << 2
                                    << "orbiloq: --origin: \"top\" is none of lower-left|centre";
    QTest::newRow("pen z with a pen command") << QStringList{"--export", "x.gcode", "--pen-up", "M5", "--pen-z", "5,0"}
                                              << 2
                                              << "orbiloq: --pen-z replaces --pen-up and --pen-down; give one or "
                                                 "the other";
    QTest::newRow("tolerance below 0") << QStringList{"--export", "x.hpgl", "--tolerance-mm", "-0.1"} << 2
                                       << "orbiloq: --tolerance-mm: give 0 or more";
    QTest::newRow("angle past a turn") << QStringList{"--export", "x.gcode", "--hatch-mm", "1", "--hatch-angle", "-400"}
                                       << 2 << "orbiloq: --hatch-angle: give -360 or more";
    QTest::newRow("passes of a picture SVG") << QStringList{"--export", "x.svg", "--passes", "2"} << 2
                                             << "orbiloq: --passes needs --lines-only";
    QTest::newRow("travel feed for HPGL") << QStringList{"--export", "x.hpgl", "--travel-feed", "3000"} << 2
                                          << "orbiloq: --travel-feed does not apply to HPGL files";
    QTest::newRow("frames for a PNG") << QStringList{"--export", "x.png", "--frames", "9"} << 2
                                      << "orbiloq: --frames and --fps are for an animated WebP (.webp) only";
    QTest::newRow("no frames") << QStringList{"--export", "x.webp", "--frames", "0"} << 2
                               << "orbiloq: --frames: 0 is out of range; An animation takes whole numbers from 1 to 100000";
    QTest::newRow("fps of 0") << QStringList{"--export", "x.webp", "--fps", "0"} << 2
                              << "orbiloq: --fps: 0 is out of range; An animation takes numbers from 0.1 to 1000";
    QTest::newRow("animation past 1 GiB") << QStringList{"--export", "x.webp", "--frames", "628"} << 1
        << "orbiloq: Plot has not been saved: 628 frames of 654 × 654 pixels would take 1025 MiB of "
           "memory, more than the 1024 MiB allowed. Use fewer --frames, add --fit N or use smaller radii.";
    QTest::newRow("animation past 1 GiB, fitted") << QStringList{"--export", "x.webp", "--frames", "628", "--fit", "654"} << 1
        << "orbiloq: Plot has not been saved: 628 frames of 654 × 654 pixels would take 1025 MiB of "
           "memory, more than the 1024 MiB allowed. Use fewer --frames, a smaller --fit or smaller radii.";
    // The least int is a number like any other, far out of every range.
    for (const auto& [option, range] : std::initializer_list<std::pair<const char*, const char*>>{
             {"-p", "Value P takes whole numbers from 1 to 1000"},
             {"-q", "Value Q takes whole numbers from 1 to 2147483647"},
             {"--width", "Width takes whole numbers from 1 to 1000"},
             {"--copies", "Copies takes whole numbers from 1 to 720"},
             {"--track-sides", "Sides takes whole numbers from 3 to 12"}})
      QTest::newRow(qPrintable(QString("least int for %1").arg(option)))
          << QStringList{"--export", "x.png", option, "-2147483648"} << 2
          << QString("orbiloq: %1: -2147483648 is out of range; %2").arg(option, range);
    // Past the cap it is the count that is said, and what to lower, not memory.
    QTest::newRow("points past the cap") << QStringList{"--export", "x.png", "--copies", "720", "-p", "259"} << 1
        << "orbiloq: This plot has 67 134 240 points, more than the 67 108 864 one plot may hold. "
           "Lower the copies (720 on layer 1) or P.";
    QTest::newRow("no such folder for a design") << QStringList{"--export", "nope/x.orbiloq"} << 1
        << "orbiloq: Design has not been saved: \"nope/x.orbiloq\" could not be written: No such file or directory.";
    QTest::newRow("too large") << QStringList{"--export", "x.png", "--base-radius", "9000"} << 1
                               << "orbiloq: the image would be 25744 × 25744 pixels, more than the largest that "
                                  "can be saved, 16384 × 16384; add --fit 16384 (or less) or use smaller radii";
  }
  void Errors() {
    QFETCH(QStringList, args);
    QFETCH(int, code);
    QFETCH(QString, message);
    Program program;
    const auto r = program.Run(args);
    QCOMPARE(r.err, message + "\n");
    QCOMPARE(r.code, code);
    QVERIFY(!QFile::exists(program.Path("x.png")));
    QVERIFY(!QFile::exists(program.Path("x.gcode")));
    QCOMPARE(QDir(program.dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
  }

  // --track-svg FILE[#id] and --track-text with --track-font: the path in
  // the design written, the right element, and what cannot be used said
  // with nothing written.
  void TrackFromAnSvgAndAText() {
    Program program;
    {
      QFile svg(program.Path("shapes.svg"));
      QVERIFY(svg.open(QIODevice::WriteOnly));
      svg.write("<svg xmlns='http://www.w3.org/2000/svg'><path d='M0 0 L5 5'/><rect width='10' height='20'/>"
                "<g transform='translate(100 0)'><circle id='c' r='8'/></g></svg>");
    }
    auto r = program.Run({"--export", "rect.orbiloq", "--track-svg", "shapes.svg", "-p", "2", "-q", "9"});
    QCOMPARE(r.code, 0);
    DesignReadResult read = ReadDesignFile(program.Path("rect.orbiloq").toStdString());
    QVERIFY(read.Ok());
    const CurveParams& rect = read.design.SelectedLayer().params;
    QCOMPARE(rect.track, int32_t(TrackClosedPath));
    QCOMPARE(rect.trackOutline.Count(), size_t(1));
    QCOMPARE(rect.trackOutline.Contours()[0].size(), size_t(4));
    r = program.Run({"--export", "circle.orbiloq", "--track-svg", "shapes.svg#c"});
    QCOMPARE(r.code, 0);
    read = ReadDesignFile(program.Path("circle.orbiloq").toStdString());
    QVERIFY(read.design.SelectedLayer().params.trackOutline.Contours().at(0).size() > 100);
    // Placed about the layer's centre, the group's move undone.
    double far = 0;
    for (const Pointf& q : read.design.SelectedLayer().params.trackOutline.Contours()[0]) far = std::max(far, std::hypot(q.x, q.y));
    QVERIFY(std::abs(far - 145) < 1e-6);
    r = program.Run({"--list-layers", "--track-text", "io", "--track-font", "DejaVu Sans"});
    QCOMPARE(r.code, 0);
    QVERIFY2(r.out.contains("path track, 4 outlines"), qPrintable(r.out));
    r = program.Run({"--export", "x.png", "--track-svg", "shapes.svg#nope"});
    QCOMPARE(r.code, 2);
    QCOMPARE(r.err, QStringLiteral("orbiloq: --track-svg: \"shapes.svg\" gives no track: It has no closed path with "
                                   "the id \"nope\".\n"));
    r = program.Run({"--export", "x.png", "--track-svg", "missing.svg"});
    QCOMPARE(r.code, 2);
    QVERIFY(r.err.contains("missing.svg"));
    r = program.Run({"--export", "x.png", "--track-font", "DejaVu Sans"});
    QCOMPARE(r.err, QStringLiteral("orbiloq: --track-font: only --track-text takes a font (see --help)\n"));
    r = program.Run({"--export", "x.png", "--track-text", "a", "--track-svg", "shapes.svg"});
    QCOMPARE(r.code, 2);
    r = program.Run({"--export", "x.png", "--track-text", "   "});
    QCOMPARE(r.code, 2);
    QVERIFY(!QFile::exists(program.Path("x.png")));
  }

  // --info: the facts of the curve the options give, one JSON object on
  // standard output, no file written.
  void Info_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("features");
    QTest::addColumn<int>("tracings");
    // The length of the curve traced once; 0 means that it is not checked.
    QTest::addColumn<double>("length");
    QTest::addColumn<int>("copies");  // 1: no rosette members
    QTest::addColumn<double>("drawRadius");  // 0: not checked
    QTest::addColumn<double>("area");        // the area inside, unsigned; 0: not checked
    QTest::newRow("defaults") << QStringList{} << "epitrochoid with 12 loops" << 12 << 1 << 0.0 << 1 << 112.0 << 0.0;
    // The wheel's radius is 200 * 1 / 4 = 50, which the drawRadius column expects: in a cycloid
    // the pen is on the rim. The length is 6 * 200 = 1200.
    QTest::newRow("astroid") << QStringList{"--family", "hypocycloid", "-p", "1", "-q", "4", "--base-radius", "200"}
                             << "astroid" << 4 << 1 << 1200.0 << 1  // 6R
                             << 50.0 << 3 * std::numbers::pi * 50 * 50 * 2;  // 3/8 pi R^2 = 6 pi r^2
    // 2:4 is 1:2, a wheel half as large as the base, whose rim runs to and fro along a diameter.
    // Unreduced it does so twice, hence 2 tracings. The length is that of one, there and back: 4 *
    // 145 = 580, and the wheel's radius is 145 * 2 / 4 = 72.5.
    QTest::newRow("line, drawn twice") << QStringList{"--family", "hypocycloid", "-p", "2", "-q", "4"}
                                       << "straight line" << 2 << 2 << 580.0 << 1 << 72.5 << 0.0;  // 4R
    // The wheel's radius is 140 / 4 = 35, and its centre runs 140 - 35 = 105 from the middle. A
    // Draw Radius of the same 105 takes the curve through the centre, which makes it a rose.
    QTest::newRow("rose") << QStringList{"--family", "hypotrochoid", "-p", "1", "-q", "4", "--base-radius", "140",
                                         "--draw-radius", "105"}
                          << "rose with 4 petals" << 4 << 1 << 0.0 << 1 << 105.0 << 0.0;
    QTest::newRow("triangle") << QStringList{"--family", "hypotrochoid", "-p", "1", "-q", "3", "--draw-radius", "30",
                                             "--track", "polygon", "--track-length", "50"}
                              << "hypotrochoid with 3 lobes" << 3 << 1 << 0.0 << 1 << 30.0 << 0.0;
    QTest::newRow("ring of astroids") << QStringList{"--family", "hypocycloid", "-p", "1", "-q", "4", "--base-radius",
                                                     "200", "--copies", "6", "--turn-step", "15"}
                                      << "astroid" << 4 << 1 << 1200.0 << 6 << 50.0 << 0.0;
    // The rolling circle of a cycloid is R P / Q: half the base's here.
    // An epicycloid of R = k r has the area pi r^2 (k + 1)(k + 2).
    QTest::newRow("nephroid") << QStringList{"--family", "epicycloid", "-p", "1", "-q", "2", "--base-radius", "100"}
                              << "nephroid" << 2 << 1 << 1200.0 << 1  // 24r
                              << 50.0 << 12 * std::numbers::pi * 50 * 50;
  }

  void Info() {
    QFETCH(QStringList, args);
    QFETCH(QString, name);
    QFETCH(int, features);
    QFETCH(int, tracings);
    QFETCH(double, length);
    Program program;
    const auto r = program.Run(QStringList{"--info"} + args);
    QCOMPARE(r.err, QString());
    QCOMPARE(r.code, 0);
    QJsonParseError error;
    const QJsonObject o = QJsonDocument::fromJson(r.out.toUtf8(), &error).object();
    // fromJson refuses text after the first document, so this also shows that standard output
    // holds the one object and nothing more. The output is printed with the error, since its
    // offset is of little use alone.
    QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(error.errorString() + "\n" + r.out));
    QCOMPARE(o["name"].toString(), name);
    QCOMPARE(o["features"].toInt(), features);
    QCOMPARE(o["tracings"].toInt(), tracings);
    QFETCH(int, copies);
    if (length > 0) QCOMPARE(o["length"].toDouble(), length);
    // Lengths scale with this factor and areas with its square, which the check of signedAreaMm2
    // below relies on.
    const double mm = o["millimetresPerUnit"].toDouble();
    QVERIFY(mm > 0);
    QFETCH(double, drawRadius);
    if (drawRadius > 0) QCOMPARE(o["drawRadius"].toDouble(), drawRadius);
    QFETCH(double, area);
    if (area > 0) {
      // The sign tells which way round the curve is traced, and the rows give the size alone. One
      // part in a million is allowed, measured against the area itself, so that large and small
      // curves are held to the same precision.
      QVERIFY2(std::abs(std::abs(o["signedArea"].toDouble()) - area) < area * 1e-6, qPrintable(r.out));
      QVERIFY2(std::abs(std::abs(o["signedAreaMm2"].toDouble()) - area * mm * mm) < area * mm * mm * 1e-6,
               qPrintable(r.out));
    }
    // The rosette's facts are left out for a single curve, and their absence is checked too.
    QCOMPARE(o.contains("copies"), copies > 1);
    if (copies > 1) {
      QCOMPARE(o["copies"].toInt(), copies);
      QCOMPARE(o["totalLength"].toDouble(), length * copies);
      QCOMPARE(o["rosetteSymmetry"].toInt(), 24);  // 4-fold, 6 copies 15 degrees apart fill its 90
    }
    QCOMPARE(QDir(program.dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
  }

  // --info with a size: what a G-code file of the same options makes the
  // machine do, as the file itself says (its pen-down moves and lifts).
  void InfoPlottingTime() {
    Program program;
    const QStringList options = {"--size-mm", "150", "--copies", "3", "--turn-step", "40", "--passes", "2",
                                 "--travel-feed", "3000", "--feed", "1500", "--lift-seconds", "0.5"};
    const auto info = program.Run(QStringList{"--info"} + options);
    QCOMPARE(info.err, QString());
    const QJsonObject o = QJsonDocument::fromJson(info.out.toUtf8()).object();
    QVERIFY(program.Run(QStringList{"--export", "x.gcode"} + options).code == 0);
    QFile file(program.Path("x.gcode"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    double down = 0, up = 0, x = 0, y = 0;
    int lifts = 0;
    bool penDown = false;
    for (const QByteArray& raw : file.readAll().split('\n')) {
      const QString line = QString::fromLatin1(raw);
      if (line.startsWith("M3")) penDown = true;
      if (line.startsWith("M5")) lifts += penDown, penDown = false;
      static const QRegularExpression move("^G[01] X(-?[0-9.]+) Y(-?[0-9.]+)");
      const QRegularExpressionMatch m = move.match(line);
      if (!m.hasMatch()) continue;
      const double nx = m.captured(1).toDouble(), ny = m.captured(2).toDouble();
      (penDown ? down : up) += std::hypot(nx - x, ny - y);
      x = nx, y = ny;
    }
    QCOMPARE(lifts, 3);
    QCOMPARE(o["penLifts"].toInt(), 3);
    // The file's numbers are rounded to micrometres.
    QCOMPARE_NEAR(o["penDownMm"].toDouble() / down, 1.0, 1e-4);
    QCOMPARE_NEAR(o["penUpMm"].toDouble(), up, 0.01);
    QCOMPARE_NEAR(o["plotSeconds"].toDouble(), 60 * (down / 1500 + up / 3000) + 0.5 * lifts, 0.1);
    // Without a size, no plotting time.
    QVERIFY(!QJsonDocument::fromJson(program.Run({"--info"}).out.toUtf8()).object().contains("penLifts"));
  }

  // By default the plotter files leave out what an upper layer's fill
  // covers, as the window shows it; --see-through keeps every line, and a
  // hidden upper layer covers nothing. --info's lifts, length and time are
  // the file's, hatched, joined and hidden alike.
  void UpperFillsHideLines_data() {
    QTest::addColumn<bool>("upperVisible");
    QTest::addColumn<QStringList>("options");
    QTest::newRow("upper layer shown") << true << QStringList{};
    QTest::newRow("upper layer shown, hatched") << true << QStringList{"--hatch-mm", "0.8"};
    QTest::newRow("upper layer hidden") << false << QStringList{"--hatch-mm", "0.8"};
  }
  void UpperFillsHideLines() {
    QFETCH(bool, upperVisible);
    QFETCH(QStringList, options);
    Program program;
    QVERIFY(WriteAll(program.Path("two.orbiloq"),
                     QString("{\"format\": \"orbiloq-design\", \"layers\": [{}, {\"family\": \"epicycloid\", "
                             "\"baseRadius\": 100, \"drawRadius\": 50, \"p\": 1, \"q\": 6, \"fillMain\": [\"#ffffff\", "
                             "\"#ffffff\"], \"fillBack\": [null, null], \"visible\": %1}]}")
                         .arg(upperVisible ? "true" : "false")
                         .toUtf8()));
    const QStringList common = QStringList{"--design", "two.orbiloq", "--size-mm", "150"} + options;
    QCOMPARE(program.Run(QStringList{"--export", "hidden.gcode"} + common).code, 0);
    QCOMPARE(program.Run(QStringList{"--export", "all.gcode", "--see-through"} + common).code, 0);
    const QByteArray hidden = ReadAll(program.Path("hidden.gcode")), all = ReadAll(program.Path("all.gcode"));
    // The pen's moves in the file: the length drawn and the lifts.
    auto drawn = [](const QByteArray& text, int& lifts) {
      double down = 0, x = 0, y = 0;
      bool penDown = false;
      lifts = 0;
      for (const QByteArray& raw : text.split('\n')) {
        const QString line = QString::fromLatin1(raw);
        if (line.startsWith("M3")) penDown = true;
        if (line.startsWith("M5")) lifts += penDown, penDown = false;
        static const QRegularExpression move("^G[01] X(-?[0-9.]+) Y(-?[0-9.]+)");
        const QRegularExpressionMatch m = move.match(line);
        if (!m.hasMatch()) continue;
        const double nx = m.captured(1).toDouble(), ny = m.captured(2).toDouble();
        if (penDown) down += std::hypot(nx - x, ny - y);
        x = nx, y = ny;
      }
      return down;
    };
    int hiddenLifts = 0, allLifts = 0;
    const double hiddenDown = drawn(hidden, hiddenLifts), allDown = drawn(all, allLifts);
    if (upperVisible) {
      // The white flower covers the lower curve's middle: less is drawn.
      QVERIFY2(hiddenDown < allDown * 0.98, qPrintable(QString("%1 of %2 mm").arg(hiddenDown).arg(allDown)));
    } else {
      QCOMPARE(hidden, all);
    }
    const auto info = program.Run(QStringList{"--info"} + common);
    QCOMPARE(info.err, QString());
    const QJsonObject o = QJsonDocument::fromJson(info.out.toUtf8()).object();
    QCOMPARE(o["penLifts"].toInt(), hiddenLifts);
    QCOMPARE_NEAR(o["penDownMm"].toDouble() / hiddenDown, 1.0, 1e-4);
  }

  // --info with a DST file: what the embroidery sews, as the file's header
  // and records say; a DST past its format's extent refused with the limit.
  void InfoStitches() {
    Program program;
    const QStringList options = {"--size-mm", "90", "--copies", "3", "--turn-step", "40", "--stitch-mm", "3"};
    const auto info = program.Run(QStringList{"--info", "--export", "x.dst"} + options);
    QCOMPARE(info.err, QString());
    QCOMPARE(info.code, 0);
    const QJsonObject o = QJsonDocument::fromJson(info.out.toUtf8()).object();
    QFile file(program.Path("x.dst"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray dst = file.readAll();
    // The header's stitch count holds every record before the end: the
    // stitches, the jumps (a trim is three) and the colour changes.
    const int records = dst.mid(23, 7).trimmed().toInt();
    QCOMPARE(records, int(dst.size() - 512 - 3) / 3);
    QCOMPARE(o["stitches"].toInt() + o["jumps"].toInt() + 3 * o["trims"].toInt() + o["colorChanges"].toInt(),
             records);
    QCOMPARE(o["colorChanges"].toInt(), dst.mid(34, 3).trimmed().toInt());
    QVERIFY(o["trims"].toInt() >= 1);
    // The thread laid is about the curves' length at this size.
    QCOMPARE_NEAR(o["sewnMm"].toDouble() / (o["totalLengthMm"].toDouble() * 90 / kPrintedWidthMm), 1.0, 0.05);
    QVERIFY(o["stitches"].toDouble() > o["sewnMm"].toDouble() / 3);

    const auto big = program.Run({"--info", "--export", "y.dst", "--size-mm", "30000"});
    QCOMPARE(big.code, 1);
    QVERIFY2(big.err.contains("more than a DST file can hold; the widest it takes is 20603 mm"), qPrintable(big.err));
    QVERIFY(!QFile::exists(program.Path("y.dst")));
    QCOMPARE(program.Run({"--export", "z.dst", "--stitch-mm", "0.5"}).err,
             QString("orbiloq: --stitch-mm: give 1 or more\n"));
    QCOMPARE(program.Run({"--export", "z.gcode", "--stitch-mm", "2"}).err,
             QString("orbiloq: --stitch-mm does not apply to G-code files\n"));
  }

  // --info with a sand table's file: the ball's travel as the file draws
  // it, and for a table of a size its millimetres and time at the feed.
  void InfoBallTravel() {
    Program program;
    const QStringList rosette = {"--copies", "3", "--turn-step", "40"};
    const auto thr = program.Run(QStringList{"--info", "--export", "x.thr"} + rosette);
    QCOMPARE(thr.err, QString());
    const QJsonObject t = QJsonDocument::fromJson(thr.out.toUtf8()).object();
    QVERIFY(!t.contains("penLifts") && !t.contains("ballTravelMm"));
    QFile file(program.Path("x.thr"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The ball's way along the file's polar moves, each in short chords.
    double travel = 0, theta = 0, rho = 0;
    int points = 0;
    for (const QByteArray& raw : file.readAll().split('\n')) {
      const QStringList parts = QString::fromLatin1(raw).split(' ');
      if (raw.isEmpty() || raw.startsWith('#') || parts.size() != 2) continue;
      const double nt = parts[0].toDouble(), nr = parts[1].toDouble();
      if (points++ > 0)
        for (int k = 0; k < 16; ++k) {
          const double a = theta + (nt - theta) * k / 16, b = theta + (nt - theta) * (k + 1) / 16;
          const double ra = rho + (nr - rho) * k / 16, rb = rho + (nr - rho) * (k + 1) / 16;
          travel += std::hypot(rb * std::cos(b) - ra * std::cos(a), rb * std::sin(b) - ra * std::sin(a));
        }
      theta = nt, rho = nr;
    }
    QCOMPARE_NEAR(t["ballTravelRadii"].toDouble() / travel, 1.0, 1e-3);
    QVERIFY(std::abs(t["pathPoints"].toInt() - points) <= 2);
    QVERIFY(t["rimHops"].toInt() + t["centreHops"].toInt() <= 2);

    const auto gcode = program.Run(QStringList{"--info", "--export", "x.gcode", "--sand-table", "--size-mm", "400",
                                               "--feed", "1000"} + rosette);
    QCOMPARE(gcode.err, QString());
    const QJsonObject g = QJsonDocument::fromJson(gcode.out.toUtf8()).object();
    // Drawn at the table's size, the curve is simplified a little differently.
    QCOMPARE_NEAR(g["ballTravelMm"].toDouble() / (t["ballTravelRadii"].toDouble() * 200), 1.0, 1e-3);
    QCOMPARE_NEAR(g["plotSeconds"].toDouble(), g["ballTravelMm"].toDouble() * 60 / 1000, 1e-6);
    QVERIFY(!g.contains("penLifts"));
  }

  // --surprise --seed N: the same curve every time, and the one Surprise Me
  // sets for that seed; --export writes it.
  void Surprise() {
    Program program;
    const auto first = program.Run({"--surprise", "--seed", "7", "--info", "--export", "x.png"});
    QCOMPARE(first.err, QString());
    QCOMPARE(first.code, 0);
    // Another file name but the same text: the facts depend on the seed and not on the export.
    const auto again = program.Run({"--surprise", "--seed", "7", "--info", "--export", "y.png"});
    QCOMPARE(again.out, first.out);
    QFile x(program.Path("x.png")), y(program.Path("y.png"));
    QVERIFY(x.open(QIODevice::ReadOnly) && y.open(QIODevice::ReadOnly));
    // Two empty files would be equal too, so the comparison after this only counts for files of
    // some size.
    QVERIFY(x.size() > 1000);
    QVERIFY(x.readAll() == y.readAll());

    // Calls the function itself in the test's process, so the seed is shown to mean the same there
    // as on the command line.
    const CurveParams c = SurpriseCurve(7);
    const QJsonObject o = QJsonDocument::fromJson(first.out.toUtf8()).object();
    QCOMPARE(o["P"].toInt(), c.valueP);
    QCOMPARE(o["Q"].toInt(), c.valueQ);
    QCOMPARE(o["baseRadius"].toDouble(), c.baseRadius);
    QCOMPARE(o["drawRadius"].toDouble(), c.drawRadius);
    QCOMPARE(o["name"].toString(), QString::fromStdString(ComputeCurveFacts(c).name));
    // Another seed, another curve; an option still changes it.
    const auto other = program.Run({"--surprise", "--seed", "8", "--info"});
    QVERIFY(other.out != first.out);
    // The options are laid over the surprise: with P and Q both given as 1, the ratio no longer
    // comes from the seed.
    const auto changed = program.Run({"--surprise", "--seed", "7", "--info", "-p", "1", "-q", "1"});
    QCOMPARE(QJsonDocument::fromJson(changed.out.toUtf8()).object()["reducedRatio"].toString(), QString("1:1"));
  }

  // A pen plotter's or laser's files as a new user asks for them: the SVG
  // is 150 mm wide with strokes only, and G-code and HP-GL draw the same
  // curve, with the pen up between curves.
  void PlotterFiles() {
    Program program;
    auto r = program.Run({"--export", "rosette.svg", "--size-mm", "150", "--lines-only"});
    QCOMPARE(r.err, QString());
    QCOMPARE(r.code, 0);
    const QByteArray svg = ReadAll(program.Path("rosette.svg"));
    // The view box has the same 150 as the width in millimetres, so one unit of the drawing is one
    // millimetre.
    QVERIFY(svg.contains("width=\"150mm\" height=\"150mm\" viewBox=\"0 0 150 150\""));
    QCOMPARE(svg.count("<path "), 1);
    QCOMPARE(svg.count("fill=\"none\""), 1);
    QVERIFY(!svg.contains("<rect") && !svg.contains("Gradient"));
    // --pen-z replaces the pen commands by heights, which is why the file below starts with G0 Z5
    // where the default has M5.
    r = program.Run({"--export", "rosette.gcode", "--size-mm", "150", "--pen-z", "5,0", "--feed", "1200",
                     "--origin", "centre", "--tolerance-mm", "0.05"});
    QCOMPARE(r.code, 0);
    const QString gcode = QString::fromLatin1(ReadAll(program.Path("rosette.gcode")));
    QVERIFY(gcode.startsWith("; Orbiloq plot, 150 x 150 mm, origin at the centre, Y up\n"
                             "; Simplified: no point moved more than 0.05 mm\nG21\nG90\nG0 Z5\n"));
    QVERIFY(gcode.contains(" F1200\n"));
    r = program.Run({"--export", "rosette.hpgl", "--size-mm", "150", "--tolerance-mm", "0.05"});
    QCOMPARE(r.code, 0);
    const QString hpgl = QString::fromLatin1(ReadAll(program.Path("rosette.hpgl")));
    // The same points: G-code's millimetres from the centre, HP-GL's units from the corner.
    QList<QPoint> fromGcode, fromHpgl;
    static const QRegularExpression move("G1 X(\\S+) Y(\\S+)");
    for (auto m = move.globalMatch(gcode); m.hasNext();) {
      const auto match = m.next();
      // Adding 75, half of the 150 mm, moves the origin from the centre to the lower-left corner,
      // and 40 units make a millimetre. X0 becomes 3000, and X-75 becomes 0.
      fromGcode << QPoint(qRound((match.captured(1).toDouble() + 75) * 40), qRound((match.captured(2).toDouble() + 75) * 40));
    }
    // Takes the text from the first pen-down to the next pen-up, which is the whole of the one
    // curve. The point travelled to with the pen up is not in it, as the G0 line is not in the
    // G-code list.
    const QString drawn = hpgl.mid(hpgl.indexOf("PD")).section("PU;", 0, 0);
    // Coordinates counted from the corner are not negative, so splitting at everything but digits
    // loses no sign; the numbers then come in pairs of x and y.
    const QStringList numbers = drawn.split(QRegularExpression("[^0-9]+"), Qt::SkipEmptyParts);
    for (qsizetype i = 0; i + 1 < numbers.size(); i += 2) fromHpgl << QPoint(numbers[i].toInt(), numbers[i + 1].toInt());
    QVERIFY(fromGcode.size() > 500);
    // Each starts the closed curve at its point nearest to its own origin:
    // G-code's from where HP-GL's starts on.
    qsizetype start = 0;
    while (start < fromGcode.size() && (fromGcode[start] - fromHpgl.value(0)).manhattanLength() > 2) ++start;
    QVERIFY(start < fromGcode.size());
    // Turns the closed curve to begin where the HP-GL one does. With start at 2 the points 0 1 2 3
    // 4 become 2 3 4 0 1 2: the start is repeated at the end to close the curve again.
    fromGcode = fromGcode.mid(start) + fromGcode.mid(0, start + 1);
    // Each format leaves out a move its own precision cannot show; the rest match in order.
    QVERIFY2(fromHpgl.size() > fromGcode.size() * 99 / 100,
             qPrintable(QString("%1 and %2 points").arg(fromHpgl.size()).arg(fromGcode.size())));
    // `j` only moves forward, so the points have to come in the same order. A G-code point without
    // a partner is skipped, and a distance of 2 units, 0.05 mm, still counts as the same point.
    // The count above keeps the number of skipped points small.
    qsizetype j = 0;
    for (qsizetype i = 0; i < fromHpgl.size(); ++i) {
      while (j < fromGcode.size() && (fromGcode[j] - fromHpgl[i]).manhattanLength() > 2) ++j;
      QVERIFY2(j < fromGcode.size(), qPrintable(QString("HP-GL point %1 (%2, %3) is not G-code's")
                                                    .arg(i).arg(fromHpgl[i].x()).arg(fromHpgl[i].y())));
    }
  }

  // The design file beside the settings: --list-layers reads it, --layer
  // picks the layer the options change, the export draws the shown layers.
  void Layers() {
    Program program;
    // The stored design lies beside the program, like the settings, and is found without an
    // option. `selected` counts layers from 0 here, while --layer and the list count from 1.
    QVERIFY(WriteAll(program.Path("bin/orbiloq.design"),
                     "{\"format\": \"orbiloq-design\", \"selected\": 0, \"layers\": ["
                     "{\"name\": \"Sun\"}, {\"name\": \"Moon\", \"visible\": false, \"family\": \"hypocycloid\"},"
                     "{\"name\": \"Star\", \"p\": 2, \"q\": 5}]}"));
    auto r = program.Run({"--list-layers"});
    QCOMPARE(r.err, QString());
    QCOMPARE(r.code, 0);
    // Separated by tabs: number, name, family, P, Q and whether the layer is shown. Sun gives
    // neither P nor Q and has the defaults 5 and 12.
    QCOMPARE(r.out, QString("1\tSun\tepitrochoid\t5\t12\tvisible\n"
                            "2\tMoon\thypocycloid\t5\t12\thidden\n"
                            "3\tStar\tepitrochoid\t2\t5\tvisible\n"));
    // The list shows the design with the options already applied, and only to the layer picked;
    // without --layer it would be Sun, the selected one.
    r = program.Run({"--list-layers", "--layer", "2", "-p", "7"});
    QCOMPARE(r.out.split('\n')[1], QString("2\tMoon\thypocycloid\t7\t12\thidden"));
    QCOMPARE(r.out.split('\n')[0], QString("1\tSun\tepitrochoid\t5\t12\tvisible"));

    r = program.Run({"--export", "x.scr", "--layer", "3", "-q", "8"});
    QCOMPARE(r.err, QString());
    const QString script = QString::fromLatin1(ReadAll(program.Path("x.scr")));
    const QStringList blocks = script.split("PLINE\n", Qt::SkipEmptyParts);
    QCOMPARE(blocks.size(), 2);  // the hidden one left out
    // The split removes the command's own line, so a block keeps 360 * P + 3 line ends: 1803 for
    // Sun with P 5, and 723 for Star with P 2. The Q of 8 does not change the count.
    QCOMPARE(blocks[0].count('\n') - 1, 360 * 5 + 2);
    QCOMPARE(blocks[1].count('\n') - 1, 360 * 2 + 2);
    // Nothing was stored.
    QCOMPARE(program.Run({"--list-layers"}).out.split('\n')[2], QString("3\tStar\tepitrochoid\t2\t5\tvisible"));

    r = program.Run({"--list-layers", "--layer", "4"});
    QCOMPARE(r.code, 2);
    QCOMPARE(r.err, QString("orbiloq: --layer: there is no layer 4; the design has 3, counted from 1\n"));

    // A damaged design file is said; the settings' one layer is drawn.
    QVERIFY(WriteAll(program.Path("bin/orbiloq.design"), "{\"format\": \"orbiloq-design\", \"version\": 3}"));
    // A stored design that cannot be read is only warned about and the export succeeds, unlike one
    // named by --design, which ends with code 2 in DesignOption.
    r = program.Run({"--export", "y.scr"});
    QCOMPARE(r.code, 0);
    QVERIFY2(r.err.contains("orbiloq.design") && r.err.contains("version 3"), qPrintable(r.err));
    QCOMPARE(QString::fromLatin1(ReadAll(program.Path("y.scr"))).count("PLINE\n"), 1);
  }

  // A blend through the design file: --list-layers says what it joins,
  // every line reaches the file, the document keeps it and --info counts it.
  void Blends() {
    Program program;
    QVERIFY(WriteAll(program.Path("band.orbiloq"),
                     "{\"format\": \"orbiloq-design\", \"selected\": 2, \"layers\": ["
                     "{\"name\": \"In\", \"visible\": false, \"p\": 1, \"q\": 20, \"baseRadius\": 80, \"drawRadius\": 2},"
                     "{\"name\": \"Out\", \"visible\": false, \"p\": 1, \"q\": 30, \"baseRadius\": 120, \"drawRadius\": 2},"
                     "{\"name\": \"Band\", \"blend\": {\"from\": 0, \"to\": 1, \"waves\": 30, \"lines\": 7}}]}"));
    auto r = program.Run({"--list-layers", "--design", "band.orbiloq"});
    QCOMPARE(r.err, QString());
    QCOMPARE(r.out.split('\n')[2], QString("3\tBand\tblend\t7\t30\tvisible\tblend of 1 and 2, 30 waves, 7 lines"));
    r = program.Run({"--export", "x.scr", "--design", "band.orbiloq"});
    QCOMPARE(r.err, QString());
    QCOMPARE(QString::fromLatin1(ReadAll(program.Path("x.scr"))).count("PLINE\n"), 7);
    r = program.Run({"--export", "copy.orbiloq", "--design", "band.orbiloq"});
    QCOMPARE(r.code, 0);
    const DesignReadResult copy = ReadDesignFile(program.Path("copy.orbiloq").toStdString());
    QVERIFY(copy.Ok());
    QCOMPARE(copy.design.At(2).blend->lines, 7);
    r = program.Run({"--info", "--design", "band.orbiloq"});
    QCOMPARE(r.code, 0);
    QVERIFY2(r.out.contains("\"blendLines\": 7") && r.out.contains("\"blendLinesCoincide\": 0"), qPrintable(r.out));
  }

  // A blend draws no family, P, Q, track nor copies of its own, whatever
  // its layer's inputs hold: --list-layers puts "blend", its lines and its
  // waves in their columns, and --info gives the blend's facts and none of
  // a curve's. The guides' lines stay as they were.
  void BlendFacts_data() {
    QTest::addColumn<QString>("blend");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("facts");
    QTest::newRow("waves") << "\"waves\": 30, \"lines\": 7, \"shape\": \"triangle\", \"loop\": 1.5"
                           << "3\tBand\tblend\t7\t30\thidden\tblend of 1 and 2, 30 waves, 7 lines"
                           << QStringList{"\"name\": \"Blend of In and Out\"", "\"family\": \"blend\"",
                                          "\"from\": 1", "\"to\": 2", "\"waves\": 30", "\"lines\": 7",
                                          "\"shape\": \"triangle\"", "\"loop\": 1.5", "\"blendLines\": 7",
                                          "\"extent\": 126"};
    QTest::newRow("steps") << "\"steps\": 5, \"ends\": false, \"by\": \"length\", \"turnStep\": 2"
                           << "3\tBand\tblend\t5\t0\thidden\tblend of 1 and 2, 5 steps"
                           << QStringList{"\"family\": \"blend\"", "\"by\": \"length\"", "\"steps\": 5",
                                          "\"ends\": false", "\"turnStep\": 2", "\"blendLines\": 5"};
  }
  void BlendFacts() {
    QFETCH(QString, blend);
    QFETCH(QString, line);
    QFETCH(QStringList, facts);
    Program program;
    QVERIFY(WriteAll(program.Path("band.orbiloq"),
                     ("{\"format\": \"orbiloq-design\", \"selected\": 2, \"layers\": ["
                      "{\"name\": \"In\", \"p\": 1, \"q\": 20, \"baseRadius\": 80, \"drawRadius\": 2},"
                      "{\"name\": \"Out\", \"p\": 1, \"q\": 30, \"baseRadius\": 120, \"drawRadius\": 2},"
                      "{\"name\": \"Band\", \"visible\": false, \"p\": 3, \"q\": 11, \"copies\": 4,"
                      " \"track\": {\"shape\": \"oval\"}, \"blend\": {\"from\": 0, \"to\": 1, " +
                      blend + "}}]}")
                         .toUtf8()));
    auto r = program.Run({"--list-layers", "--design", "band.orbiloq"});
    QCOMPARE(r.err, QString());
    QCOMPARE(r.out, "1\tIn\tepitrochoid\t1\t20\tvisible\n2\tOut\tepitrochoid\t1\t30\tvisible\n" + line + "\n");
    r = program.Run({"--info", "--design", "band.orbiloq"});
    QCOMPARE(r.code, 0);
    for (const QString& fact : facts) QVERIFY2(r.out.contains(fact), qPrintable(fact + " in " + r.out));
    // Keys the curve inputs would give, all false for a blend.
    for (const char* key : {"\"P\"", "\"Q\"", "\"baseRadius\"", "\"reducedRatio\"", "\"copies\"", "\"track\"",
                            "\"symmetry\"", "\"featureKind\""})
      QVERIFY2(!r.out.contains(QLatin1String(key)), qPrintable(QLatin1String(key) + " in " + r.out));
    QVERIFY(r.out.startsWith("{\n  \"name\": \"Blend of In and Out\",\n  \"family\": \"blend\",\n"));
    // Its guide gives its curve's facts as ever.
    r = program.Run({"--info", "--design", "band.orbiloq", "--layer", "1"});
    QVERIFY(r.out.contains("\"P\": 1,\n  \"Q\": 20,\n"));
  }

  // --list-layers adds a layer's track and copies where they are not the
  // circle and one copy, after the fields it always had.
  void ListLayersShowsTrackAndCopies_data() {
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("line");
    QTest::newRow("neither") << QStringList{"--track-length", "40"} << "1\tCurve 1\tepitrochoid\t5\t12\tvisible\n";
    QTest::newRow("oval") << QStringList{"--track", "oval", "--track-length", "40"}
                          << "1\tCurve 1\tepitrochoid\t5\t12\tvisible\toval track, straight 40\n";
    QTest::newRow("copies") << QStringList{"--copies", "12"}
                            << "1\tCurve 1\tepitrochoid\t5\t12\tvisible\t12 copies\n";
    QTest::newRow("both") << QStringList{"--track", "polygon", "--track-sides", "5", "--copies", "3"}
                          << "1\tCurve 1\tepitrochoid\t5\t12\tvisible\tpolygon track, 5 sides, straight 100\t3 copies\n";
    QTest::newRow("arms") << QStringList{"--arm", "5:3", "--arm", "2:-1"}
                          << "1\tCurve 1\tepitrochoid\t5\t12\tvisible\t2 arms\n";
    QTest::newRow("an arm alone") << QStringList{"--arm", "5:3", "--arms-alone", "--copies", "2"}
                                  << "1\tCurve 1\tepitrochoid\t5\t12\tvisible\t2 copies\t1 arm alone\n";
  }
  void ListLayersShowsTrackAndCopies() {
    QFETCH(QStringList, options);
    QFETCH(QString, line);
    Program program;
    const auto r = program.Run(QStringList{"--list-layers"} + options);
    QCOMPARE(r.err, QString());
    QCOMPARE(r.out, line);
  }

  // Text from a file or the user never reaches the terminal raw: control
  // characters and bidirectional controls are shown escaped, in the list
  // of layers and in what is said on standard error.
  void FileTextIsEscaped() {
    Program program;
    // The JSON escapes become real control characters when the file is read, in a name, a colour
    // and a family, so both the list and the warnings have to show them escaped.
    QVERIFY(WriteAll(program.Path("odd.orbiloq"),
                     "{\"format\": \"orbiloq-design\", \"layers\": ["
                     "{\"name\": \"a\\u001b]0;t\\u0007\\tb\\u009b2J\\u202ec\\u2066d\\u007f\"},"
                     "{\"name\": \"plain \u00e4\", \"lineColor\": \"\\u001b[2J\", \"family\": \"x\\u200fy\"}]}"));
    const auto r = program.Run({"--list-layers", "--design", "odd.orbiloq"});
    QCOMPARE(r.code, 0);
    QCOMPARE(r.out, QString::fromUtf8("1\ta\\x1b]0;t\\x07\\x09b\\x9b2J\\u202ec\\u2066d\\x7f\tepitrochoid\t5\t12\tvisible\n"
                                      "2\tplain \u00e4\tepitrochoid\t5\t12\tvisible\n"));
    QVERIFY2(r.err.contains("\"\\x1b[2J\" is no colour") && r.err.contains("family \"x\\u200fy\""), qPrintable(r.err));
    // Goes through both streams character by character, so a raw control character fails anywhere
    // in them. Line ends and tabs are let through, as they part the lines and columns.
    for (const QChar c : r.err + r.out)
      QVERIFY2(c == '\n' || c == '\t' || (c >= ' ' && c != QChar(0x7f) && !(c >= QChar(0x80) && c <= QChar(0x9f)) &&
                                         c != QChar(0x200f) && c != QChar(0x202e) && c != QChar(0x2066)),
               qPrintable(QString::number(c.unicode(), 16)));
  }

  // --list-layers with --export does both: the list, then the file.
  void ListLayersAndExport() {
    Program program;
    const auto r = program.Run({"--list-layers", "--export", "x.png", "-p", "7"});
    QCOMPARE(r.err, QString());
    QCOMPARE(r.code, 0);
    // Without a stored design there is one layer, made from the settings and called Curve 1; the
    // -p of the same command already shows in the list.
    QCOMPARE(r.out, QString("1\tCurve 1\tepitrochoid\t7\t12\tvisible\n"));
    QVERIFY(DecodePng(ReadAll(program.Path("x.png"))).ok);
  }

  // With every layer hidden each picture says so, the same words for all;
  // the design itself is still written.
  void EveryLayerHidden_data() {
    QTest::addColumn<QStringList>("args");
    // The row's file name comes second in `args`, and EveryLayerHidden looks for it there, so
    // --export and the file have to stay in front in every row.
    for (const char* file : {"x.png", "x.jpg", "x.svg", "x.webp", "x.scr", "x.dxf", "x.gcode", "x.hpgl"})
      QTest::newRow(file) << QStringList{"--export", file};
    QTest::newRow("lines only") << QStringList{"--export", "x.svg", "--lines-only"};
    QTest::newRow("in millimetres") << QStringList{"--export", "x.dxf", "--size-mm", "100"};
    QTest::newRow("fitted") << QStringList{"--export", "x.png", "--fit", "500"};
  }
  void EveryLayerHidden() {
    QFETCH(QStringList, args);
    Program program;
    QVERIFY(WriteAll(program.Path("hidden.orbiloq"),
                     "{\"format\": \"orbiloq-design\", \"layers\": [{\"visible\": false}, {\"visible\": false}]}"));
    auto r = program.Run(args + QStringList{"--design", "hidden.orbiloq"});
    QCOMPARE(r.err, QString("orbiloq: Plot has not been saved: Every layer is hidden: there is nothing to draw.\n"));
    QCOMPARE(r.code, 1);
    QVERIFY(!QFile::exists(program.Path(args[1])));
    // Nothing has to be drawn for a design file, so hidden layers do not stop it.
    r = program.Run({"--export", "copy.orbiloq", "--design", "hidden.orbiloq"});
    QCOMPARE(r.code, 0);
    QVERIFY(ReadDesignFile(program.Path("copy.orbiloq").toStdString()).Ok());
  }

  // --pause-for-pens: M0 before each layer after the first.
  void PauseForPens_data() {
    QTest::addColumn<bool>("pause");
    QTest::newRow("asked") << true;
    QTest::newRow("not asked") << false;
  }
  void PauseForPens() {
    QFETCH(bool, pause);
    Program program;
    QVERIFY(WriteAll(program.Path("three.orbiloq"),
                     "{\"format\": \"orbiloq-design\", \"layers\": [{}, {\"p\": 2, \"q\": 5}, {\"p\": 1}]}"));
    QStringList args{"--export", "x.gcode", "--design", "three.orbiloq"};
    if (pause) args << "--pause-for-pens";
    const auto r = program.Run(args);
    QCOMPARE(r.err, QString());
    QCOMPARE(r.code, 0);
    const QByteArray gcode = ReadAll(program.Path("x.gcode"));
    // Three shown layers have two changes between them, so two pauses; the line end in front keeps
    // the count to commands at the start of a line.
    QCOMPARE(gcode.count("\nM0 "), pause ? 2 : 0);
  }

  // --design starts from a document (or an SVG that carries one); the
  // options change its selected layer; --export x.orbiloq writes the design.
  void DesignOption() {
    Program program;
    QVERIFY(WriteAll(program.Path("three.orbiloq"),
                     "{\"format\": \"orbiloq-design\", \"selected\": 1, \"layers\": ["
                     "{\"name\": \"Sun\"}, {\"name\": \"Moon\", \"family\": \"hypocycloid\"},"
                     "{\"name\": \"Star\", \"visible\": false, \"p\": 2, \"q\": 5}]}"));
    // The stored design is not the one used, nor do the stored settings
    // change the named design's selected layer.
    QVERIFY(WriteAll(program.Path("bin/orbiloq.design"), "{\"format\": \"orbiloq-design\"}"));
    QVERIFY(StoreInputs(program.Path("bin/orbiloq.cfg"), {{SettingsRecord::kValueQ, Value::FromInt(7)}}));
    auto r = program.Run({"--export", "out.orbiloq", "--design", "three.orbiloq", "-p", "9"});
    QCOMPARE(r.err, QString());
    QCOMPARE(r.code, 0);
    DesignReadResult out = ReadDesignFile(program.Path("out.orbiloq").toStdString());
    QVERIFY(out.Ok());
    // Built from the same document with P changed on the second layer alone, so the comparison
    // also covers what must not change: names, order, hidden layers and the selection.
    Design expected = ReadDesignFile(program.Path("three.orbiloq").toStdString()).design;
    CurveParams moon = expected.At(1).params;
    moon.valueP = 9;
    expected.SetParams(1, moon);
    QVERIFY(out.design == expected);

    // An SVG of it carries it: read back through --design, the same document.
    r = program.Run({"--export", "pic.svg", "--design", "out.orbiloq"});
    QCOMPARE(r.code, 0);
    r = program.Run({"--export", "again.orbiloq", "--design", "pic.svg"});
    QCOMPARE(r.err, QString());
    // Equal byte for byte, as no option changes the design on the way through the SVG, so nothing
    // of it is lost or rewritten there.
    QCOMPARE(ReadAll(program.Path("again.orbiloq")), ReadAll(program.Path("out.orbiloq")));
    r = program.Run({"--list-layers", "--design", "pic.svg"});
    QCOMPARE(r.out, QString("1\tSun\tepitrochoid\t5\t12\tvisible\n"
                            "2\tMoon\thypocycloid\t9\t12\tvisible\n"
                            "3\tStar\tepitrochoid\t2\t5\thidden\n"));

    // A damaged design, or a picture from elsewhere, is said and nothing written.
    QVERIFY(WriteAll(program.Path("bad.orbiloq"), "{\"format\": \"orbiloq-design\", \"layers\": 5}"));
    // A well-formed SVG that has no design in it.
    QVERIFY(WriteAll(program.Path("other.svg"), "<svg xmlns=\"http://www.w3.org/2000/svg\"/>"));
    // Three ways to fail: a document with a wrong value, a picture without a design, and a file
    // that does not exist. Each is named in a single line of the message.
    for (const char* name : {"bad.orbiloq", "other.svg", "missing.orbiloq"}) {
      r = program.Run({"--export", "no.png", "--design", name});
      QCOMPARE(r.code, 2);
      QVERIFY2(r.err.contains(name) && r.err.endsWith("Nothing was written.\n") && r.err.count('\n') == 1,
               qPrintable(r.err));
      QVERIFY(!QFile::exists(program.Path("no.png")));
    }
  }

  // What a design file makes the command say, each thing once and plainly:
  // a refusal as one sentence then "Nothing was written.", corrections one
  // a line after the line that brings them in.
  void DesignFileMessages_data() {
    QTest::addColumn<QByteArray>("design");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("said");
    const QByteArray head = "{\"format\": \"orbiloq-design\", \"layers\": [";
    QTest::newRow("not JSON") << head << 2
        << "orbiloq: The design file \"d.orbiloq\" was not read. It is no JSON document: "
           "[json.exception.parse_error.101] parse error at line 1, column 41: syntax error while parsing value - "
           "unexpected end of input; expected '[', '{', or a literal. Nothing was written.\n";
    QTest::newRow("track shape as number") << head + "{\"track\": {\"shape\": 1}}]}" << 2
        << "orbiloq: The design file \"d.orbiloq\" was not read. \"layers[0].track.shape\" must be a track's shape. "
           "Nothing was written.\n";
    QTest::newRow("copies as text") << head + "{}, {\"repeat\": {\"copies\": \"x\"}}]}" << 2
        << "orbiloq: The design file \"d.orbiloq\" was not read. \"layers[1].repeat.copies\" must be a whole "
           "number. Nothing was written.\n";
    QTest::newRow("blend in a circle")
        << head + "{}, {\"blend\": {\"from\": 0, \"to\": 2}}, {\"blend\": {\"from\": 1, \"to\": 0}}]}" << 2
        << "orbiloq: The design file \"d.orbiloq\" was not read. Its layer 2's blend comes back to itself through "
           "its guides: blends may not go round in a circle. Nothing was written.\n";
    QTest::newRow("blend of a missing layer") << head + "{}, {\"blend\": {\"from\": 0, \"to\": 5}}]}" << 2
        << "orbiloq: The design file \"d.orbiloq\" was not read. Its layer 2 blends the layer of index 5, which the "
           "design does not have (its indices run from 0 to 1). Nothing was written.\n";
    QTest::newRow("corrections") << head + "{\"name\": \" Sun \\n\", \"p\": 0, \"width\": 5000}]}" << 0
        << "orbiloq: The design file \"d.orbiloq\" held values out of range; they were corrected:\n"
           "orbiloq: layer 1: the blanks around the name taken off; \"Sun\" is used\n"
           "orbiloq: layer 1: Value P 0 corrected to 1\n"
           "orbiloq: layer 1: Width 5000 corrected to 1000\n";
    QTest::newRow("draw radius of an epicycloid")
        << head + "{\"family\": \"epicycloid\", \"drawRadius\": -5}]}" << 0
        << "orbiloq: The design file \"d.orbiloq\" held values out of range; they were corrected:\n"
           "orbiloq: layer 1: Draw Radius -5 corrected to 0\n";
  }
  void DesignFileMessages() {
    QFETCH(QByteArray, design);
    QFETCH(int, code);
    QFETCH(QString, said);
    Program program;
    QVERIFY(WriteAll(program.Path("d.orbiloq"), design));
    const auto r = program.Run({"--design", "d.orbiloq", "--export", "out.orbiloq"});
    QCOMPARE(r.err, said);
    QCOMPARE(r.code, code);
    QCOMPARE(QFile::exists(program.Path("out.orbiloq")), code == 0);
    if (code != 0) return;
    // Written back as corrected: read again, nothing to correct.
    const DesignReadResult back = ReadDesignFile(program.Path("out.orbiloq").toStdString());
    QVERIFY(back.Ok());
    QVERIFY(back.corrections.empty());
    QVERIFY(back.design == ReadDesignFile(program.Path("d.orbiloq").toStdString()).design);
    QCOMPARE(program.Run({"--design", "out.orbiloq", "--export", "again.orbiloq"}).err, QString());
  }

  // A design document is the design, not its plot: one past the point cap
  // is written (and read back whole), where its plot is refused with the
  // count and what to lower.
  void DesignPastThePointCap() {
    Program program;
    auto r = program.Run({"--copies", "720", "-p", "1000", "--export", "big.orbiloq"});
    QCOMPARE(r.err, QString());
    QCOMPARE(r.code, 0);
    DesignReadResult read = ReadDesignFile(program.Path("big.orbiloq").toStdString());
    QVERIFY(read.Ok());
    QCOMPARE(read.design.SelectedLayer().params.copies, 720);
    QCOMPARE(read.design.SelectedLayer().params.valueP, 1000);

    // A thousand layers of 720 copies at P = 1.
    QByteArray many = "{\"format\": \"orbiloq-design\", \"layers\": [";
    for (int i = 0; i < Design::kMaxLayers; ++i)
      many += QByteArray(i ? "," : "") + "{\"p\": 1, \"repeat\": {\"copies\": 720}}";
    QVERIFY(WriteAll(program.Path("many.orbiloq"), many + "]}"));
    r = program.Run({"--design", "many.orbiloq", "--export", "many.svg"});
    QCOMPARE(r.code, 1);
    QCOMPARE(r.err, QString("orbiloq: This plot has 260 640 000 points, more than the 67 108 864 one plot may hold. "
                            "Lower the copies (720 on layer 1) or the number of layers.\n"));
    QVERIFY(!QFile::exists(program.Path("many.svg")));
    r = program.Run({"--design", "many.orbiloq", "--export", "copy.orbiloq", "--layer", "3", "-q", "5"});
    QCOMPARE(r.err, QString());
    QCOMPARE(r.code, 0);
    read = ReadDesignFile(program.Path("copy.orbiloq").toStdString());
    QCOMPARE(read.design.Count(), Design::kMaxLayers);
    QCOMPARE(read.design.At(2).params.valueQ, 5);
    // --info needs the plot: the document is written, the facts refused.
    r = program.Run({"--design", "many.orbiloq", "--export", "info.orbiloq", "--info"});
    QCOMPARE(r.code, 1);
    QVERIFY(QFile::exists(program.Path("info.orbiloq")));
    QCOMPARE(r.out, QString());
  }

  // The main fill's second colour is the fill pen of a gradient; without the
  // gradient a main fill of "none" paints nothing and has no pen.
  void FillPenOfAGradient_data() {
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QStringList>("pens");
    QTest::newRow("gradient") << QStringList{} << QStringList{"1 Curve 1|#000080", "2 Curve 1 fill|#00ff00",
                                                              "3 Curve 1 back fill|#000080"};
    QTest::newRow("no gradient") << QStringList{"--no-gradient"}
                                 << QStringList{"1 Curve 1|#000080", "2 Curve 1 back fill|#000080"};
  }
  void FillPenOfAGradient() {
    QFETCH(QStringList, options);
    QFETCH(QStringList, pens);
    Program program;
    const auto r = program.Run(QStringList{"--export", "f.svg", "--lines-only", "--hatch-mm", "2", "--fill-main",
                                           "none,#00ff00"} + options);
    QCOMPARE(r.err, QString());
    QXmlStreamReader xml(ReadAll(program.Path("f.svg")));
    QStringList got;
    while (!xml.atEnd()) {
      xml.readNext();
      if (!xml.isStartElement() || xml.name() != QLatin1String("g")) continue;
      got << xml.attributes().value("http://www.inkscape.org/namespaces/inkscape", "label").toString() + "|" +
                 xml.attributes().value("https://github.com/abey79/vpype", "vp_color").toString();
    }
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    QCOMPARE(got, pens);
  }

  void HelpAndVersion() {
    Program program;
    auto r = program.Run({"--version"});
    QCOMPARE(r.code, 0);
    QVERIFY(r.out.startsWith("orbiloq "));
    r = program.Run({"--help"});
    QCOMPARE(r.code, 0);
    for (const char* option : {"--export", "--settings", "--family", "--fit", "--no-gradient", "-p <P>", "--info",
                               "--surprise", "--seed <N>", "--size-mm <W>",
                               "--lines-only", "--pen-mm", "--tolerance-mm", "--pen-up <CMD>", "--pen-down", "--pen-z",
                               "--feed", "--origin", "--pause-for-pens", ".gcode, .nc, .hpgl, .plt, .dst or .thr", "--stitch-mm <MM>",
                               "--track <SHAPE>", "circle, oval, polygon or path", "--track-length <L>", "--track-sides <N>"})
      QVERIFY2(r.out.contains(option), option);
    // Listed by --help, so it works too.
    QVERIFY(r.out.contains("--help-all"));
    const auto all = program.Run({"--help-all"});
    QCOMPARE(all.err, QString());
    QCOMPARE(all.code, 0);
    QVERIFY(all.out.contains("--export <FILE>"));
  }

  // Settings are read from --settings, or from where the program keeps
  // them, and never written.
  void ReadsSettings() {
    Program program;
    const QString cfg = program.Path("mine.cfg");
    {
      // A window in the test's own process stores the settings through the program's own code,
      // with P moved off its default of 5. The braces end it before the program is run.
      Orbiloq window;
      window.Panel().edValP->SetData(Value::FromInt(7));
      QVERIFY(StoreSettings(cfg.toStdString(), [&window](SettingsStream& s) { window.SerializeSettings(s); }));
    }
    const QByteArray stored = ReadAll(cfg);
    auto r = program.Run({"--settings", cfg, "--export", "a.scr"});
    QCOMPARE(r.code, 0);
    // P of 7 gives 360 * 7 + 4 = 2524 lines, where the defaults would give 1804: the file was
    // read.
    QCOMPARE(ReadAll(program.Path("a.scr")).count('\n'), 360 * 7 + 4);
    QCOMPARE(ReadAll(cfg), stored);

    // Beside the program (its folder is writable here).
    QVERIFY(QFile::copy(cfg, program.Path("bin/orbiloq.cfg")));
    // Q does not change the number of lines, so the count still shows the stored P of 7, while the
    // option makes sure that a changed plot does not lead to settings being stored.
    r = program.Run({"--export", "b.scr", "-q", "9"});
    QCOMPARE(r.code, 0);
    QCOMPARE(ReadAll(program.Path("b.scr")).count('\n'), 360 * 7 + 4);
    QCOMPARE(ReadAll(program.Path("bin/orbiloq.cfg")), stored);
  }

  // A stored session with a rosette on a triangle track: the command line
  // restores what the window restores (the settings' inputs on the design's
  // selected layer, its repeat and track kept), whatever else it is asked.
  void StoredSessionKeepsRepeatAndTrack_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("p");
    QTest::newRow("as stored") << QStringList{} << 3;
    QTest::newRow("with -p") << QStringList{"-p", "2"} << 2;
    QTest::newRow("with --fit") << QStringList{"--fit", "2000"} << 3;
  }
  void StoredSessionKeepsRepeatAndTrack() {
    QFETCH(QStringList, args);
    QFETCH(int, p);
    Program program;
    const QString config = program.Path("bin/orbiloq.cfg");
    {
      Orbiloq window;
      window.Panel().edValP->SetData(Value::FromInt(3));
      QVERIFY(StoreSettings(config.toStdString(), [&window](SettingsStream& s) { window.SerializeSettings(s); }));
    }
    QVERIFY(WriteAll(program.Path("bin/orbiloq.design"),
                     "{\"format\": \"orbiloq-design\", \"selected\": 0, \"layers\": [{\"name\": \"Rose\", \"p\": 5, "
                     "\"q\": 7, \"repeat\": {\"copies\": 36, \"turnStep\": 10}, "
                     "\"track\": {\"shape\": \"polygon\", \"sides\": 3, \"straight\": 50}}]}"));

    auto r = program.Run(QStringList{"--info"} + args);
    QCOMPARE(r.err, QString());
    const QJsonObject o = QJsonDocument::fromJson(r.out.toUtf8()).object();
    QCOMPARE(o["P"].toInt(), p);
    QCOMPARE(o["copies"].toInt(), 36);
    QCOMPARE(o["track"].toString(), QString("polygon"));
    QCOMPARE(o["trackSides"].toInt(), 3);

    r = program.Run(QStringList{"--list-layers"} + args);
    QCOMPARE(r.out, QString("1\tRose\tepitrochoid\t%1\t12\tvisible\tpolygon track, 3 sides, straight 50\t36 copies\n").arg(p));

    // The picture draws every copy: each after the first is the first turned.
    r = program.Run(QStringList{"--export", "out.svg"} + args);
    QCOMPARE(r.code, 0);
    QSet<QString> turns;
    static const QRegularExpression turned("<use [^>]*transform=\"(rotate\\([^)]*\\))\"");
    for (auto m = turned.globalMatch(QString::fromUtf8(ReadAll(program.Path("out.svg")))); m.hasNext();)
      turns << m.next().captured(1);
    QCOMPARE(turns.size(), 35);

    // The design written is the window's, restored from the same files.
    r = program.Run({"--export", "out.orbiloq"});
    QCOMPARE(r.code, 0);
    Orbiloq window;
    QStringList said;
    RestoreSession(window, config.toStdString(), [&said](const QString& text) { said << text; });
    QCOMPARE(said, QStringList());
    QCOMPARE(window.GetDesign().SelectedLayer().params.copies, 36);
    QCOMPARE(QString::fromUtf8(ReadAll(program.Path("out.orbiloq"))),
             QString::fromStdString(DesignDocumentText(window.GetDesign())));
  }

  // A user of an installed copy, who cannot write the program's folder,
  // has the settings in the XDG folder: run as "nobody" through setpriv.
  void UnprivilegedUserReadsXdgSettings() {
    // Both setpriv and the chown below need root; elsewhere the test is skipped and not failed.
    if (geteuid() != 0) QSKIP("needs root to run the program as another user");
    Program program;
    // An empty file at the path InstallMarkerPath gives for this copy makes it count as installed;
    // the folder for it has to be made first, as WriteAll is only given the file.
    const QString marker = QDir::cleanPath(QString::fromStdString(InstallMarkerPath(program.exe.toStdString())));
    QVERIFY(QDir().mkpath(QFileInfo(marker).path()));
    QVERIFY(WriteAll(marker, ""));
    // QTemporaryDir makes a folder that only its owner can enter. Others now get read and enter
    // rights, so nobody can start the copy, but no right to write there.
    QVERIFY(QFile::setPermissions(program.dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                          QFile::ReadOther | QFile::ExeOther));
    QVERIFY(QDir(program.dir.path()).mkpath("xdg/orbiloq"));
    QVERIFY(QDir(program.dir.path()).mkpath("out"));
    {
      Orbiloq window;
      window.Panel().edValP->SetData(Value::FromInt(3));
      QVERIFY(StoreSettings(program.Path("xdg/orbiloq/orbiloq.cfg").toStdString(),
                            [&window](SettingsStream& s) { window.SerializeSettings(s); }));
    }
    // A file beside the program that the user must not see.
    QVERIFY(WriteAll(program.Path("bin/orbiloq.cfg"), "damaged"));
    // Done after both folders are filled, so that the other user owns the settings file as well
    // and can write its export into out; everything else still belongs to root.
    RunTool("chown", {"-R", "nobody", program.Path("xdg"), program.Path("out")});
    // setpriv changes user and group and then starts the copy, which keeps the environment Run
    // prepared and so looks for its settings in the same XDG folder.
    const auto r = program.Run({"--reuid=nobody", "--regid=nogroup", "--clear-groups", program.exe, "--export",
                                program.Path("out/u.scr")},
                               "setpriv");
    QCOMPARE(r.err, QString());
    QCOMPARE(r.code, 0);
    // 360 * 3 + 4 = 1084 lines show the P of 3 from the XDG folder; the empty standard error shows
    // that the damaged file beside the program was not read.
    QCOMPARE(ReadAll(program.Path("out/u.scr")).count('\n'), 360 * 3 + 4);
  }
};

// Makes a full QApplication, as two of the tests build an Orbiloq window in this process. The test
// itself therefore needs a Qt platform, although the programs it starts through Run get no
// display.
QTEST_MAIN(TestCommandLine)
#include "test_command_line.moc"
