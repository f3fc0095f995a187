#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QProgressDialog>
#include <QRegularExpression>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <cmath>

#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "file_size_limit.h"
#include "app/orbiloq.h"
#include "close_enough.h"
#include "app/save_commands.h"
#include "export/design_document.h"
#include "export/output_formats.h"
#include "toolkit/error_text.h"
#include "toolkit/fake_command_ui.h"
#include "toolkit/error_text.h"
#include "toolkit/message_box.h"
#include "toolkit/command_ui.h"
#include "app/design_session.h"
#include "app/recent_designs.h"
#include "settings/recent_file.h"
#include "image_decode.h"
#include "plot_models.h"
#include "run_tool.h"
#include "plot/render_plot.h"
#include "test_files.h"

namespace {

// Root writes into read-only folders; without CAP_DAC_OVERRIDE in the
// effective set it is refused like any user. Restored at the end.
class WithoutDacOverride {
 public:
  WithoutDacOverride() {
    header_.version = _LINUX_CAPABILITY_VERSION_3;
    if (syscall(SYS_capget, &header_, saved_) != 0) return;
    __user_cap_data_struct lowered[2] = {saved_[0], saved_[1]};
    lowered[0].effective &= ~(1u << CAP_DAC_OVERRIDE | 1u << CAP_DAC_READ_SEARCH);
    active_ = syscall(SYS_capset, &header_, lowered) == 0;
  }
  ~WithoutDacOverride() {
    if (active_) syscall(SYS_capset, &header_, saved_);
  }

 private:
  __user_cap_header_struct header_{};
  __user_cap_data_struct saved_[2]{};
  bool active_ = false;
};

enum class Command { Script, Image, Plotter };

void Run(Command c, FakeCommandUi& ui, const PlotModel& model, const QString& name = QString()) {
  if (c == Command::Script)
    SaveAsScript(nullptr, ui, model, name);
  else if (c == Command::Image)
    SaveAsImage(nullptr, ui, model, name);
  else
    ExportForPlotter(nullptr, ui, model, name);
}

// The x,y pairs of a script.
QList<QPointF> ScriptPoints(const QByteArray& text) {
  QList<QPointF> points;
  for (const QByteArray& line : text.split('\n')) {
    const QList<QByteArray> xy = line.split(',');
    if (xy.size() == 2) points.append(QPointF(xy[0].toDouble(), xy[1].toDouble()));
  }
  return points;
}

}  // namespace

Q_DECLARE_METATYPE(Command)

namespace {

void AddCommandRows() {
  QTest::addColumn<Command>("command");
  QTest::newRow("script") << Command::Script;
  QTest::newRow("image") << Command::Image;
}

}  // namespace

class TestSaveCommands : public QObject {
  Q_OBJECT

 private slots:
  // Names typed in the selector or given directly, through both commands.
  void Names_data() {
    QTest::addColumn<Command>("command");
    QTest::addColumn<QString>("typed");     // typed into the selector
    QTest::addColumn<int>("type");          // selected type
    QTest::addColumn<QString>("given");     // or passed to the command
    QTest::addColumn<QString>("written");   // file that must appear, if any
    QTest::addColumn<QString>("message");   // box that must appear, if any
    const Command S = Command::Script, I = Command::Image;
    QTest::newRow("script: plot") << S << "plot" << 0 << "" << "plot.scr" << "";
    QTest::newRow("script: plot.scr") << S << "plot.scr" << 0 << "" << "plot.scr" << "";
    QTest::newRow("script: plot.SCR") << S << "plot.SCR" << 0 << "" << "" << "File format \".SCR\" not found";
    QTest::newRow("script: plot.scr.bak") << S << "plot.scr.bak" << 0 << "" << ""
                                          << "File format \".bak\" not found";
    QTest::newRow("script: dotted folder") << S << "plots.old/plot" << 0 << "" << ""
                                           << "File format \"\" not found";
    QTest::newRow("script: given name") << S << "" << 0 << "given.scr" << "given.scr" << "";
    QTest::newRow("script: given txt") << S << "" << 0 << "given.txt" << "" << "File format \".txt\" not found";
    QTest::newRow("image: plot, PNG type") << I << "plot" << 0 << "" << "plot.png" << "";
    QTest::newRow("image: plot, JPEG type") << I << "plot" << 1 << "" << "plot.jpg" << "";
    QTest::newRow("image: plot.png, JPEG type") << I << "plot.png" << 1 << "" << "plot.png" << "";
    QTest::newRow("image: plot.jpeg") << I << "plot.jpeg" << 1 << "" << "" << "File format \".jpeg\" not found";
    QTest::newRow("image: plot.PNG") << I << "plot.PNG" << 0 << "" << "" << "File format \".PNG\" not found";
    QTest::newRow("image: plot.scr") << I << "plot.scr" << 0 << "" << "" << "File format \".scr\" not found";
    QTest::newRow("image: dotted folder") << I << "plots.old/plot" << 0 << "" << ""
                                          << "File format \"\" not found";
    QTest::newRow("image: given jpg") << I << "" << 0 << "given.jpg" << "given.jpg" << "";
    QTest::newRow("image: given, no extension") << I << "" << 0 << "given" << ""
                                                << "File format \"\" not found";
    QTest::newRow("script: plot, DXF type") << S << "plot" << 1 << "" << "plot.dxf" << "";
    QTest::newRow("script: plot.dxf") << S << "plot.dxf" << 0 << "" << "plot.dxf" << "";
    QTest::newRow("script: plot.scr, DXF type") << S << "plot.scr" << 1 << "" << "plot.scr" << "";
    QTest::newRow("script: plot.DXF") << S << "plot.DXF" << 1 << "" << "" << "File format \".DXF\" not found";
    QTest::newRow("script: plot.svg") << S << "plot.svg" << 0 << "" << "" << "File format \".svg\" not found";
    QTest::newRow("script: given dxf") << S << "" << 0 << "given.dxf" << "given.dxf" << "";
    QTest::newRow("image: plot, SVG type") << I << "plot" << 2 << "" << "plot.svg" << "";
    QTest::newRow("image: plot.svg, PNG type") << I << "plot.svg" << 0 << "" << "plot.svg" << "";
    QTest::newRow("image: plot.png, SVG type") << I << "plot.png" << 2 << "" << "plot.png" << "";
    QTest::newRow("image: plot.SVG") << I << "plot.SVG" << 2 << "" << "" << "File format \".SVG\" not found";
    QTest::newRow("image: plot.dxf") << I << "plot.dxf" << 0 << "" << "" << "File format \".dxf\" not found";
    QTest::newRow("image: given svg") << I << "" << 0 << "given.svg" << "given.svg" << "";
    QTest::newRow("script: plot, G-code type") << S << "plot" << 2 << "" << "plot.gcode" << "";
    QTest::newRow("script: plot.nc") << S << "plot.nc" << 0 << "" << "plot.nc" << "";
    QTest::newRow("script: plot, HPGL type") << S << "plot" << 3 << "" << "plot.hpgl" << "";
    QTest::newRow("script: plot.plt, DXF type") << S << "plot.plt" << 1 << "" << "plot.plt" << "";
    QTest::newRow("image: plot.gcode") << I << "plot.gcode" << 0 << "" << "" << "File format \".gcode\" not found";
    QTest::newRow("image: plot, WebP type") << I << "plot" << 3 << "" << "plot.webp" << "";
    QTest::newRow("image: plot.WEBP") << I << "plot.WEBP" << 3 << "" << "" << "File format \".WEBP\" not found";
    const Command P = Command::Plotter;
    QTest::newRow("plotter: plot, SVG type") << P << "plot" << 0 << "" << "plot.svg" << "";
    QTest::newRow("plotter: plot, DXF type") << P << "plot" << 1 << "" << "plot.dxf" << "";
    QTest::newRow("plotter: plot, G-code type") << P << "plot" << 2 << "" << "plot.gcode" << "";
    QTest::newRow("plotter: plot, HPGL type") << P << "plot" << 3 << "" << "plot.hpgl" << "";
    QTest::newRow("plotter: plot.nc, SVG type") << P << "plot.nc" << 0 << "" << "plot.nc" << "";
    QTest::newRow("plotter: plot.png") << P << "plot.png" << 0 << "" << "" << "File format \".png\" not found";
    QTest::newRow("plotter: plot.scr") << P << "plot.scr" << 1 << "" << "" << "File format \".scr\" not found";
    QTest::newRow("plotter: given plt") << P << "" << 0 << "given.plt" << "given.plt" << "";
  }
  void Names() {
    QFETCH(Command, command);
    QFETCH(QString, typed);
    QFETCH(int, type);
    QFETCH(QString, given);
    QFETCH(QString, written);
    QFETCH(QString, message);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir("plots.old"));
    FakeCommandUi ui;
    ui.Type(dir.path(), typed, type);
    Run(command, ui, BuiltModel(), given.isEmpty() ? QString() : dir.filePath(given));

    QCOMPARE(ui.selectorRuns, given.isEmpty() ? 1 : 0);
    QCOMPARE(ui.messages, message.isEmpty() ? QStringList() : QStringList{message});
    QStringList expected{"plots.old"};
    if (!written.isEmpty()) expected << written;
    expected.sort();
    QCOMPARE(Entries(dir.path()), expected);
    QVERIFY(Entries(dir.filePath("plots.old")).isEmpty());
    if (written.isEmpty()) return;
    const QByteArray bytes = ReadAll(dir.filePath(written));
    if (written.endsWith(".scr")) QVERIFY(bytes.startsWith("PLINE\n317.416666666667,0\n"));
    if (written.endsWith(".png")) QVERIFY(bytes.startsWith("\x89PNG\r\n\x1a\n"));
    if (written.endsWith(".jpg")) QVERIFY(bytes.startsWith("\xFF\xD8\xFF"));
    if (written.endsWith(".svg")) QVERIFY(bytes.startsWith("<?xml") && bytes.contains("<svg ") && bytes.endsWith("</svg>\n"));
    if (written.endsWith(".dxf")) QVERIFY(bytes.startsWith("  0\nSECTION\n") && bytes.endsWith("  0\nEOF\n"));
    if (written.endsWith(".gcode") || written.endsWith(".nc")) QVERIFY(bytes.startsWith("; Orbiloq plot") && bytes.endsWith("M2\n"));
    if (written.endsWith(".hpgl") || written.endsWith(".plt")) QVERIFY(bytes.startsWith("IN;") && bytes.endsWith("SP0;\n"));
    // The size and pen are asked after a chosen vector file's name, for its format.
    const bool vector = written.endsWith(".svg") || written.endsWith(".dxf") || written.endsWith(".gcode") ||
                        written.endsWith(".nc") || written.endsWith(".hpgl") || written.endsWith(".plt");
    QCOMPARE(ui.plotterRuns, vector && given.isEmpty() ? 1 : 0);
    if (written.endsWith(".webp")) QVERIFY(bytes.startsWith("RIFF") && bytes.mid(8, 8) == "WEBPVP8X");
  }

  // Each command's selector: its title, and its types in order, each as
  // "name extension" and the further extensions its filter shows.
  void Selectors_data() {
    QTest::addColumn<Command>("command");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("types");
    QTest::newRow("script") << Command::Script << "Saving plot to Polyline -- AutoCAD Script "
                            << QStringList{"SCR file .scr", "DXF file .dxf", "G-code file .gcode .nc",
                                           "HPGL file .hpgl .plt", "Tajima DST file .dst",
                                           "Theta-rho file .thr"};
    QTest::newRow("image") << Command::Image << "Saving plot to PNG or JPEG file"
                           << QStringList{"PNG file .png", "JPEG file .jpg", "SVG file .svg", "Animated WebP .webp"};
    QTest::newRow("plotter") << Command::Plotter << "Export for Plotter or Laser"
                             << QStringList{"SVG file .svg", "DXF file .dxf", "G-code file .gcode .nc",
                                            "HPGL file .hpgl .plt", "Tajima DST file .dst",
                                           "Theta-rho file .thr"};
  }
  void Selectors() {
    QFETCH(Command, command);
    QFETCH(QString, title);
    QFETCH(QStringList, types);
    FakeCommandUi ui;
    Run(command, ui, BuiltModel());
    QCOMPARE(ui.title, title);
    QStringList offered;
    for (const SaveFileType& type : ui.types)
      offered << QStringList{type.name, type.extension, type.alsoAccepted.join(' ')}.join(' ').trimmed();
    QCOMPARE(offered, types);
  }

  // The size and pen dialog's answer shapes the file; cancelling it saves
  // nothing and says so.
  void PlotterOptionsShapeTheFile_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("format");
    QTest::newRow("svg") << "plot.svg" << int(PlotterFormat::kSvg);
    QTest::newRow("dxf") << "plot.dxf" << int(PlotterFormat::kDxf);
    QTest::newRow("gcode") << "plot.gcode" << int(PlotterFormat::kGcode);
    QTest::newRow("hpgl") << "plot.hpgl" << int(PlotterFormat::kHpgl);
    QTest::newRow("dst") << "plot.dst" << int(PlotterFormat::kDst);
  }
  void PlotterOptionsShapeTheFile() {
    QFETCH(QString, typed);
    QFETCH(int, format);
    const Command command = typed.endsWith(".svg") ? Command::Image : Command::Script;
    QTemporaryDir dir;
    FakeCommandUi ui;
    ui.Type(dir.path(), typed);
    PlotterOptions options;
    options.sizeMm = 100;
    options.linesOnly = typed.endsWith(".svg");
    options.penUp = "G0 Z3";
    ui.plotterAnswer = options;
    Run(command, ui, BuiltModel());
    QCOMPARE(ui.messages, QStringList());
    QCOMPARE(ui.plotterRuns, 1);
    QCOMPARE(int(*ui.plotterFormat), format);
    // A machine's file is timed in the dialog: the plot's one stroke; an
    // embroidery file's thread is measured, and its one colour named.
    QCOMPARE(ui.plotterMotion.has_value(), format != int(PlotterFormat::kDxf));
    if (ui.plotterMotion && format == int(PlotterFormat::kDst)) {
      QCOMPARE(ui.plotterMotion->pens, std::vector<Color>{BuiltModel().curves.front().lineColor});
      QVERIFY(ui.plotterMotion->penDownMm > 100 * 3);
    } else if (ui.plotterMotion) {
      QCOMPARE(ui.plotterMotion->penLifts, int64_t(1));
      QVERIFY(ui.plotterMotion->penDownMm > 100 * 3);  // the curve goes round more than the square's side
    }
    const QByteArray bytes = ReadAll(dir.filePath(typed));
    if (typed.endsWith(".svg")) QVERIFY(bytes.contains("width=\"100mm\"") && bytes.contains("fill=\"none\""));
    if (typed.endsWith(".dxf")) QVERIFY(bytes.contains("$INSUNITS\n 70\n4\n"));
    if (typed.endsWith(".gcode")) QVERIFY(bytes.startsWith("; Orbiloq plot, 100 x 100 mm") && bytes.contains("\nG0 Z3\n"));
    // The header's extents: the curve's half width each side of the centre, in 0.1 mm.
    if (typed.endsWith(".dst")) QVERIFY(bytes.startsWith("LA:Orbiloq") && bytes.contains("\r+X:  48"));
    if (typed.endsWith(".hpgl")) {
      // 100 mm at 40 units a millimetre: the curve spans nearly all of 4000 units.
      int most = 0;
      const QStringList numbers = QString::fromLatin1(bytes).split(QRegularExpression("[^0-9]+"), Qt::SkipEmptyParts);
      for (const QString& n : numbers) most = std::max(most, n.toInt());
      QVERIFY2(most > 3900 && most <= 4000, qPrintable(QString::number(most)));
    }

    ui.plotterAnswer.reset();
    QVERIFY(WriteAll(dir.filePath(typed), "kept"));
    Run(command, ui, BuiltModel());
    QCOMPARE(ui.messages, QStringList{"Plot has not been saved"});
    QCOMPARE(ReadAll(dir.filePath(typed)), QByteArray("kept"));
  }

  // A machine's file the command line refuses is refused in the window
  // too, with the window's hint: the Size and Pen dialog's plotting time
  // says why before the save, and the file is left as it was.
  void MachineFileRefused_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("sizeMm");
    QTest::addColumn<double>("hatchMm");  // 0: none
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("reason");
    // Some 30 million hatch lines at 100 m.
    QTest::newRow("hatch past its lines") << "plot.gcode" << 100000.0 << 0.05 << int(ErrorCode::kHatchTooLarge)
                                          << "The hatch would make ";
    QTest::newRow("HP-GL of one point") << "plot.hpgl" << 0.001 << 0.0 << int(ErrorCode::kPlotTooSmall)
                                        << "At this size the whole plot would be a single point in the HPGL file, "
                                           "which writes steps of 0.025 mm.\nMake the plot 0.027 mm wide or more.";
    QTest::newRow("DST past its header") << "plot.dst" << 30000.0 << 0.0 << int(ErrorCode::kDstTooLarge)
                                         << "The embroidery would be 30000 mm wide, more than a DST file can hold";
  }
  void MachineFileRefused() {
    QFETCH(QString, typed);
    QFETCH(double, sizeMm);
    QFETCH(double, hatchMm);
    QFETCH(int, code);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    FakeCommandUi ui;
    ui.Type(dir.path(), typed);
    PlotterOptions options;
    options.sizeMm = sizeMm;
    if (hatchMm > 0) options.hatchMm = hatchMm;
    ui.plotterAnswer = options;
    QVERIFY(WriteAll(dir.filePath(typed), "kept"));
    Run(Command::Script, ui, BuiltModel());
    QVERIFY(!ui.plotterMotion);
    QCOMPARE(int(ui.plotterMotionError.Code()), code);
    // The dialog says what the save then says, of this format's file.
    QVERIFY2(ui.messages.value(0).endsWith(ErrorReason(ui.plotterMotionError)),
             qPrintable(ErrorReason(ui.plotterMotionError)));
    QCOMPARE(ui.messages.size(), qsizetype(1));
    QVERIFY2(ui.messages[0].startsWith("Plot has not been saved\n" + reason), qPrintable(ui.messages[0]));
    if (code == int(ErrorCode::kHatchTooLarge))
      QVERIFY2(ui.messages[0].contains(QRegularExpression("\nHatch the fills with lines [0-9.]+ mm or more apart, "
                                                          "or make the plot [0-9.]+ mm wide or less.$")),
               qPrintable(ui.messages[0]));
    QCOMPARE(ReadAll(dir.filePath(typed)), QByteArray("kept"));
  }

  void CancelSaysNotSaved_data() {
    AddCommandRows();
    QTest::newRow("plotter") << Command::Plotter;
  }
  void CancelSaysNotSaved() {
    QFETCH(Command, command);
    FakeCommandUi ui;
    Run(command, ui, BuiltModel());
    QCOMPARE(ui.messages, QStringList{"Plot has not been saved"});
  }

  // The defaults' files, opened by tools someone else wrote.
  void FilesOpenElsewhere() {
    QTemporaryDir dir;
    FakeCommandUi ui;
    const PlotModel model = BuiltModel();
    Run(Command::Image, ui, model, dir.filePath("plot.png"));
    Run(Command::Image, ui, model, dir.filePath("plot.jpg"));
    QVERIFY(ui.messages.isEmpty());

    const DecodedPng png = DecodePng(ReadAll(dir.filePath("plot.png")));
    QVERIFY(png.ok);
    QCOMPARE(png.width, 654);
    QCOMPARE(png.colorType, 6);
    const DecodedJpeg jpeg = DecodeJpeg(ReadAll(dir.filePath("plot.jpg")));
    QVERIFY(jpeg.ok);
    QCOMPARE(jpeg.width, 654);
    QVERIFY(jpeg.baselineMarker);

    const QString report = RunTool("pngcheck", {"-v", dir.filePath("plot.png")});
    QVERIFY2(report.contains("654 x 654 image, 32-bit RGB+alpha, non-interlaced"), qPrintable(report));
    QVERIFY(report.contains("pHYs") && report.contains(": 0x0 pixels/meter"));

    RunTool("djpeg", {"-outfile", dir.filePath("plot.ppm"), dir.filePath("plot.jpg")});
    QVERIFY(ReadAll(dir.filePath("plot.ppm")).startsWith("P6\n654 654\n255\n"));
  }

  // Every save renders anew and gives the same bytes; an existing file is
  // replaced whole.
  void RepeatedSavesReplace() {
    QTemporaryDir dir;
    const QString path = dir.filePath("plot.scr");
    QVERIFY(WriteAll(path, QByteArray(200000, 'x')));
    FakeCommandUi ui;
    Run(Command::Script, ui, BuiltModel(), path);
    const QByteArray first = ReadAll(path);
    Run(Command::Script, ui, BuiltModel(), path);
    QCOMPARE(ReadAll(path), first);
    QVERIFY(!first.contains('x'));
    QCOMPARE(first.count('\n'), 1804);
  }

  void FailuresKeepTheOldFile_data() {
    QTest::addColumn<Command>("command");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("reason");
    for (const auto& [c, name] : {std::pair{Command::Script, "plot.scr"}, std::pair{Command::Image, "plot.png"},
                                  std::pair{Command::Script, "plot.dxf"}, std::pair{Command::Image, "plot.svg"}}) {
      QTest::addRow("%s, read-only folder", name) << c << name << "read-only" << "Permission denied";
      QTest::addRow("%s, full disk", name) << c << name << "full" << "File too large";
      QTest::addRow("%s, missing folder", name) << c << name << "missing" << "No such file or directory";
    }
  }
  void FailuresKeepTheOldFile() {
    QFETCH(Command, command);
    QFETCH(QString, name);
    QFETCH(QString, fault);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString path = fault == "missing" ? dir.filePath("gone/" + name) : dir.filePath(name);
    const QByteArray old("the old content");
    if (fault != "missing") QVERIFY(WriteAll(path, old));
    FakeCommandUi ui;
    {
      QVERIFY(chmod(QFile::encodeName(dir.path()).constData(), fault == "read-only" ? 0555 : 0755) == 0);
      WithoutDacOverride user;
      FileSizeLimit limit(fault == "full" ? 4096 : RLIM_INFINITY);
      Run(command, ui, BuiltModel(), path);
    }
    chmod(QFile::encodeName(dir.path()).constData(), 0755);
    QCOMPARE(ui.messages, QStringList{"Plot has not been saved\n\"" + path + "\" could not be written: " + reason + "."});
    if (fault != "missing") {
      QCOMPARE(ReadAll(path), old);
      QCOMPARE(Entries(dir.path()), QStringList{name});
    }
  }

  // Refused before anything is rendered or written, with the way out.
  void TooLargeImage() {
    QTemporaryDir dir;
    PlotModel model = BuiltModel();
    model.extent = 9000;  // a side of 18020 pixels
    FakeCommandUi ui;
    Run(Command::Image, ui, model, dir.filePath("big.png"));
    QCOMPARE(ui.messages.size(), 1);
    QVERIFY(ui.messages[0].startsWith("Plot has not been saved\n"));
    QVERIFY(ui.messages[0].contains("18020 × 18020"));
    QVERIFY(ui.messages[0].contains("16384 × 16384"));
    QVERIFY(ui.messages[0].contains("Zoom to Fit"));
    QVERIFY(Entries(dir.path()).isEmpty());
  }

  // An animation past 1 GiB of frames, or past WebP's largest side, is
  // refused with the way out before anything is rendered: a hundred
  // thousand frames of the defaults would need 160 GiB and hours.
  void TooLargeAnimation_data() {
    QTest::addColumn<double>("extent");
    QTest::addColumn<int>("frames");
    QTest::addColumn<QStringList>("says");
    QTest::newRow("one frame too many") << 0.0 << 628
        << QStringList{"628 frames of 654 × 654 pixels would take 1025 MiB of memory, more than the 1024 MiB allowed.",
                       "Use fewer frames"};
    QTest::newRow("160 GiB") << 0.0 << 100000 << QStringList{"163161 MiB"};
    QTest::newRow("side past WebP's") << 9000.0 << 2
        << QStringList{"18020 × 18020 pixels, more than a WebP file can hold, 16383 × 16383", "Zoom to Fit"};
  }
  void TooLargeAnimation() {
    QFETCH(double, extent);
    QFETCH(int, frames);
    QFETCH(QStringList, says);
    QTemporaryDir dir;
    PlotModel model = BuiltModel();
    if (extent > 0) model.extent = extent;
    FakeCommandUi ui;
    SaveAsImage(nullptr, ui, model, dir.filePath("spin.webp"), AnimationRequest{frames, 30});
    QCOMPARE(ui.messages.size(), 1);
    QVERIFY(ui.messages[0].startsWith("Plot has not been saved\n"));
    for (const QString& part : says) QVERIFY2(ui.messages[0].contains(part), qPrintable(ui.messages[0]));
    QVERIFY(Entries(dir.path()).isEmpty());
  }

  // An animation says how far it has come, frame by frame, and the user
  // may stop it: then nothing is written and the usual "not saved" is said.
  void AnimationProgress_data() {
    QTest::addColumn<int>("stopAt");  // -1: never
    QTest::addColumn<bool>("written");
    QTest::newRow("to the end") << -1 << true;
    QTest::newRow("stopped before the first frame") << 0 << false;
    QTest::newRow("stopped at the third frame") << 3 << false;
  }
  void AnimationProgress() {
    QFETCH(int, stopAt);
    QFETCH(bool, written);
    QTemporaryDir dir;
    FakeCommandUi ui;
    ui.stopAt = stopAt;
    SaveAsImage(nullptr, ui, BuiltModel(CurveParams(), 90, 90), dir.filePath("spin.webp"), AnimationRequest{6, 30});
    QCOMPARE(ui.progress.first(), QString("0/6"));
    QCOMPARE(ui.progressEnds, 1);
    if (written) {
      QCOMPARE(ui.progress.last(), QString("6/6"));
      QVERIFY(ui.messages.isEmpty());
      QCOMPARE(Entries(dir.path()), QStringList{"spin.webp"});
    } else {
      QCOMPARE(ui.progress.last(), QStringLiteral("%1/6").arg(stopAt));
      QCOMPARE(ui.messages, QStringList{"Plot has not been saved"});
      QVERIFY(Entries(dir.path()).isEmpty());
    }
    // Other formats take no time worth a report.
    FakeCommandUi png;
    SaveAsImage(nullptr, png, BuiltModel(), dir.filePath("p.png"));
    QVERIFY(png.progress.isEmpty());
  }

  void NonFiniteCurve_data() {
    QTest::addColumn<Command>("command");
    QTest::addColumn<QString>("name");
    QTest::newRow("script") << Command::Script << "c.scr";
    QTest::newRow("image") << Command::Image << "c.png";
    QTest::newRow("dxf") << Command::Script << "c.dxf";
    QTest::newRow("svg") << Command::Image << "c.svg";
    QTest::newRow("webp") << Command::Image << "c.webp";
  }
  void NonFiniteCurve() {
    QFETCH(Command, command);
    QFETCH(QString, name);
    QTemporaryDir dir;
    PlotModel model = BuiltModel();
    model.curves[0].points[3].y = std::nan("");
    FakeCommandUi ui;
    Run(command, ui, model, dir.filePath(name));
    QCOMPARE(ui.messages, QStringList{"Plot has not been saved\nThe curve has coordinates that are not finite numbers."});
    QVERIFY(Entries(dir.path()).isEmpty());
  }

  // The buttons run the commands on the model of the last rebuild; with
  // Zoom to Fit the script follows the window's size by one factor.
  void WindowCommands() {
    Orbiloq w;
    FakeCommandUi ui;
    w.SetCommandUi(&ui);
    w.Panel().btnAScript->click();
    w.Panel().btnImg->click();
    QCOMPARE(ui.selectorRuns, 2);
    QCOMPARE(ui.messages, QStringList({"Plot has not been saved", "Plot has not been saved"}));

    QTemporaryDir dir;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.Panel().optZoom->setChecked(true);
    w.resize(800, 600);
    w.BuildPlot();
    w.SaveAsScript(dir.filePath("a.scr"));
    w.SaveAsImage(dir.filePath("a.png"));
    w.resize(1000, 900);
    w.BuildPlot();
    w.SaveAsScript(dir.filePath("b.scr"));
    w.SaveAsImage(dir.filePath("b.png"));
    QCOMPARE(ui.messages.size(), 2);
    const QList<QPointF> a = ScriptPoints(ReadAll(dir.filePath("a.scr")));
    const QList<QPointF> b = ScriptPoints(ReadAll(dir.filePath("b.scr")));
    QCOMPARE(a.size(), 1802);
    QCOMPARE(b.size(), a.size());
    const double factor = b[0].x() / a[0].x();
    QVERIFY(factor > 1.1);
    for (qsizetype i = 0; i < a.size(); ++i) {
      QCOMPARE_NEAR(b[i].x(), a[i].x() * factor, 1e-9 * std::abs(b[0].x()));
      QCOMPARE_NEAR(b[i].y(), a[i].y() * factor, 1e-9 * std::abs(b[0].x()));
    }
    // The image's side follows the plot view's shorter side.
    const int m1 = std::min(w.Canvas().width(), w.Canvas().height());
    const DecodedPng pa = DecodePng(ReadAll(dir.filePath("a.png")));
    const DecodedPng pb = DecodePng(ReadAll(dir.filePath("b.png")));
    QVERIFY(pa.ok && pb.ok);
    QVERIFY(pb.width == m1 + 10 || pb.width == m1 + 9);
    QVERIFY(pa.width < pb.width);

    // The vector files of the same rebuild: the SVG at the PNG's size, the
    // DXF through the script's points.
    w.SaveAsImage(dir.filePath("b.svg"));
    w.SaveAsScript(dir.filePath("b.dxf"));
    QCOMPARE(ui.messages.size(), 2);
    QVERIFY(ReadAll(dir.filePath("b.svg")).contains(QString("width=\"%1\" height=\"%1\"").arg(pb.width).toUtf8()));
    // The window's SVG carries the window's design (as its document says it).
    const DesignReadResult carried = ReadDesignFile(dir.filePath("b.svg").toStdString());
    QVERIFY(carried.Ok());
    QCOMPARE(DesignDocumentText(carried.design), DesignDocumentText(w.GetDesign()));
    QVERIFY(carried.design.zoomToFit);
    const QByteArray dxf = ReadAll(dir.filePath("b.dxf"));
    QCOMPARE(dxf.count("\nVERTEX\n"), b.size() - 1);
    // On the DXF layer named after the window's one layer.
    QVERIFY(dxf.contains(QString("VERTEX\n  8\nCurve_1\n 10\n%1\n").arg(ReadAll(dir.filePath("b.scr")).split('\n')[1].split(',')[0]).toUtf8()));
  }

  // The selector opens in the folder of the last save, kept in the recent
  // designs' file beside the settings, and suggests the plot's name;
  // choosing another type changes the suggested extension.
  void SelectorRemembersTheFolderAndSuggestsAName() {
    QTemporaryDir dir;
    const std::string recent = RecentPathBeside(dir.filePath("cfg/orbiloq.cfg").toStdString());
    QCOMPARE(QString::fromStdString(recent), dir.filePath("cfg/orbiloq.recent"));
    QVERIFY(QDir(dir.path()).mkpath("pictures"));
    DesignSession session;
    session.SetRecentFile(recent);
    QCOMPARE(session.LastSaveFolder(), QString());
    // The recent designs and the save folder share the file; each write
    // keeps the other's.
    RecentDesigns designs;
    designs.Add("/d/star.orbiloq");
    QVERIFY(!WriteRecentDesigns(recent, designs).IsError());
    session.RememberSaveFolder(dir.filePath("pictures/star.png"));
    QCOMPARE(ReadRecentDesigns(recent).paths, designs.paths);
    designs.Add("/d/moon.orbiloq");
    QVERIFY(!WriteRecentDesigns(recent, designs).IsError());
    QCOMPARE(QDir(dir.filePath("cfg")).entryList(QDir::Files), QStringList{"orbiloq.recent"});
    // A folder read from an older build's file moves into this one at the
    // first save, even into the same folder.
    QVERIFY(QFile::remove(QString::fromStdString(recent)));
    QVERIFY(WriteAll(dir.filePath("cfg/orbiloq-recent.ini"), ("[save]\nfolder=" + dir.filePath("pictures")).toUtf8()));
    session.SetRecentFile(recent);
    QCOMPARE(session.LastSaveFolder(), dir.filePath("pictures"));
    session.RememberSaveFolder(dir.filePath("pictures/moon.png"));
    QVERIFY(QFile::remove(dir.filePath("cfg/orbiloq-recent.ini")));
    // A later run reads it back.
    session.SetRecentFile(std::string());
    QCOMPARE(session.LastSaveFolder(), QString());
    session.SetRecentFile(recent);
    QCOMPARE(session.LastSaveFolder(), dir.filePath("pictures"));
    // A folder that is gone is not offered.
    QVERIFY(QDir(dir.path()).mkpath("gone"));
    session.RememberSaveFolder(dir.filePath("gone/x.png"));
    QVERIFY(QDir(dir.path()).rmdir("gone"));
    QCOMPARE(session.LastSaveFolder(), QString());
    session.RememberSaveFolder(dir.filePath("pictures/star.png"));

    const QList<SaveFileType> types = {{"PNG file", ".png"}, {"JPEG file", ".jpg", {".jpeg"}}};
    SaveFileDialog dialog(nullptr, "Saving plot to PNG or JPEG file", types);
    dialog.Suggest(session.LastSaveFolder(), "epitrochoid-5-12");
    QCOMPARE(QDir(dialog.directory()).absolutePath(), dir.filePath("pictures"));
    dialog.open();
    QLineEdit* edit = dialog.findChild<QLineEdit*>("fileNameEdit");
    QVERIFY(edit);
    QCOMPARE(edit->text(), QString("epitrochoid-5-12.png"));
    // The type's own extension comes first, so it is the one put on the name.
    dialog.selectNameFilter("JPEG file (*.jpg *.jpeg)");
    QCOMPARE(edit->text(), QString("epitrochoid-5-12.jpg"));
    dialog.reject();
  }

  // Qt's dialog with our types, extension rule and overwrite question.
  void RealSelector() {
    QTemporaryDir dir;
    const QList<SaveFileType> types = {{"PNG file", ".png"}, {"JPEG file", ".jpg"}};
    QVERIFY(WriteAll(dir.filePath("taken.png"), "old"));

    SaveFileDialog dialog(nullptr, "Saving plot to PNG or JPEG file", types);
    dialog.setDirectory(dir.path());
    QCOMPARE(dialog.windowTitle(), QString("Saving plot to PNG or JPEG file"));
    QCOMPARE(dialog.nameFilters(), QStringList({"PNG file (*.png)", "JPEG file (*.jpg)"}));
    QCOMPARE(dialog.selectedNameFilter(), QString("PNG file (*.png)"));
    QCOMPARE(dialog.acceptMode(), QFileDialog::AcceptSave);
    dialog.open();
    QLineEdit* edit = dialog.findChild<QLineEdit*>("fileNameEdit");
    QVERIFY(edit);

    // "taken" becomes taken.png, which exists: Cancel keeps the dialog open.
    edit->setText("taken");
    QString question;
    const auto answer = [&question](QMessageBox::StandardButton button) {
      QTimer::singleShot(0, [&question, button] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        question = box->text();
        box->button(button)->click();
      });
    };
    answer(QMessageBox::Cancel);
    dialog.accept();
    QVERIFY(question.startsWith("taken.png already exists."));
    QVERIFY(dialog.isVisible());
    question.clear();
    answer(QMessageBox::Ok);
    dialog.accept();
    QVERIFY(!question.isEmpty());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(FinalSaveName(dialog.Answer(), types), QDir(dir.path()).filePath("taken.png"));

    // A new name asks nothing and takes the type selected at the end.
    SaveFileDialog second(nullptr, "t", types);
    second.setDirectory(dir.path());
    second.open();
    second.selectNameFilter("JPEG file (*.jpg)");
    second.findChild<QLineEdit*>("fileNameEdit")->setText("fresh");
    question.clear();
    second.accept();
    QVERIFY(question.isEmpty());
    QCOMPARE(second.result(), int(QDialog::Accepted));
    QCOMPARE(FinalSaveName(second.Answer(), types), QDir(dir.path()).filePath("fresh.jpg"));
  }

  // A box whose text holds a file name shows it as it is: a name that
  // looks like markup is never taken for rich text.
  void MessageBoxesArePlainText() {
    QTemporaryDir dir;
    const QString name = "<b>bold<i>&amp;.png";  // no slash: a name in the folder
    QVERIFY(WriteAll(dir.filePath(name), "old"));
    QList<Qt::TextFormat> formats;
    QStringList texts;
    const auto answer = [&] {
      QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        formats << box->textFormat();
        texts << box->text();
        box->button(QMessageBox::Ok) ? box->button(QMessageBox::Ok)->click() : box->reject();
      });
    };
    answer();
    Exclamation(nullptr, DesignErrorText(dir.filePath(name), Error(ErrorCode::kDesignForeignSvg)));
    SaveFileDialog dialog(nullptr, "t", {{"PNG file", ".png"}});
    dialog.setDirectory(dir.path());
    dialog.open();
    dialog.findChild<QLineEdit*>("fileNameEdit")->setText(name);
    answer();
    dialog.accept();
    QCOMPARE(formats, (QList<Qt::TextFormat>{Qt::PlainText, Qt::PlainText}));
    QVERIFY2(texts.size() == 2 && texts[0].contains(name) && texts[1].startsWith(name), qPrintable(texts.join('|')));
  }

  // File > Export for Plotter or Laser: the plotter formats, the size and
  // pen asked after the name, an SVG carrying the window's design.
  void WindowExportsForPlotters() {
    Orbiloq w;
    FakeCommandUi ui;
    w.SetCommandUi(&ui);
    QAction* entry = w.MenuBar().findChild<QMenu*>("FileMenu")->findChild<QAction*>("ExportPlotter");
    QVERIFY(entry);
    QCOMPARE(entry->text(), QString("&Export for Plotter or Laser..."));
    QTemporaryDir dir;
    ui.Type(dir.path(), "star", 0);
    PlotterOptions lines;
    lines.linesOnly = true;
    lines.sizeMm = 120;
    ui.plotterAnswer = lines;
    w.BuildPlot();
    entry->trigger();
    QCOMPARE(ui.title, QString("Export for Plotter or Laser"));
    QCOMPARE(ui.types.size(), 6);
    QCOMPARE(ui.messages, QStringList());
    QCOMPARE(ui.plotterRuns, 1);
    QVERIFY(ui.plotterFormat == PlotterFormat::kSvg);
    const QByteArray svg = ReadAll(dir.filePath("star.svg"));
    QVERIFY(svg.contains("width=\"120mm\"") && svg.contains("fill=\"none\""));
    const DesignReadResult carried = ReadDesignFile(dir.filePath("star.svg").toStdString());
    QVERIFY(carried.Ok());
    QCOMPARE(DesignDocumentText(carried.design), DesignDocumentText(w.GetDesign()));
    // The folder of the save is kept as the other saves keep it.
    QCOMPARE(w.Session().LastSaveFolder(), dir.path());
    // The size and pen answers are kept where the recent designs are.
    w.SetRecentFile(dir.filePath("orbiloq.recent").toStdString());
    QCOMPARE(QString::fromStdString(ui.RecentFile()), dir.filePath("orbiloq.recent"));
  }

  // An animated WebP chosen in the window is as long as the window plays
  // it at its speed field's pace; the frames, their pace and the size are
  // asked, and the file has what was answered.
  void WindowAnimationAsksFramesPaceAndSize() {
    Orbiloq w;
    FakeCommandUi ui;
    w.SetCommandUi(&ui);
    w.Panel().edSpeed->setValue(1.0);  // the defaults' 5 turns in 5 s
    w.BuildPlot();
    QTemporaryDir dir;
    ui.Type(dir.path(), "spin", 3);
    ui.animationAnswer = AnimationChoice{5, 10, 200};
    w.SaveAsImage(QString());
    QCOMPARE(ui.messages, QStringList());
    QVERIFY(ui.animationOffered);
    QCOMPARE(ui.animationOffered->frames, 5 * 30 + 1);
    QCOMPARE_NEAR(ui.animationOffered->fps, 30, 1e-9);
    QCOMPARE(ui.animationOffered->side, ExportImageSide(w.Plot()));
    QVERIFY(ui.animationSizeable);
    const QString info = RunTool("webpmux", {"-info", dir.filePath("spin.webp")});
    QVERIFY2(info.contains("Number of frames: 5\n"), qPrintable(info));
    const QRegularExpressionMatch canvas = QRegularExpression("Canvas size: (\\d+) x (\\d+)").match(info);
    QVERIFY2(canvas.hasMatch(), qPrintable(info));
    QVERIFY2(canvas.captured(1).toInt() <= 200 && canvas.captured(1).toInt() >= 198, qPrintable(info));
    QCOMPARE(canvas.captured(2), canvas.captured(1));
    // 10 frames a second: each frame but the held last one lasts 100 ms.
    QVERIFY2(QRegularExpression("\\n\\s*1:.*\\s100\\s").match(info).hasMatch(), qPrintable(info));

    // Half the speed: twice as long.
    w.Panel().edSpeed->setValue(0.5);
    ui.animationCancels = true;
    w.SaveAsImage(QString());
    QCOMPARE(ui.animationOffered->frames, 10 * 30 + 1);
    QCOMPARE(ui.messages, QStringList{"Plot has not been saved"});
  }

  // Edit > Copy (Ctrl+C): the picture as the PNG export draws it, and the
  // SVG export's text, which carries the design.
  void CopyPutsThePictureOnTheClipboard() {
    Orbiloq w;
    FakeCommandUi ui;
    w.SetCommandUi(&ui);
    w.BuildPlot();
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    QAction* copy = w.MenuBar().findChild<QMenu*>("EditMenu")->findChild<QAction*>("Copy");
    QVERIFY(copy);
    QCOMPARE(copy->shortcut(), QKeySequence(QKeySequence::Copy));
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.activateWindow();
    w.Panel().edValP->setFocus();
    QTRY_VERIFY(w.Panel().edValP->hasFocus());
    // Ctrl+C in a number field with nothing selected copies the picture;
    // with its text selected, the text.
    w.Panel().edValP->selectAll();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(clipboard->text(), QString("5"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::ControlModifier);
    // Once it is encoded.
    QTRY_VERIFY(clipboard->mimeData() && clipboard->mimeData()->hasFormat("image/png"));
    QCOMPARE(ui.messages, QStringList());
    const QMimeData* data = clipboard->mimeData();
    QVERIFY(data);
    QVERIFY2(data->hasFormat("image/svg+xml") && data->hasFormat("image/png") && data->hasImage(),
             qPrintable(data->formats().join(' ')));
    const QImage image = qvariant_cast<QImage>(data->imageData());
    const std::optional<ImageBuffer> want = RenderPlotImage(w.Plot());
    QVERIFY(want);
    QCOMPARE(image.width(), want->Width());
    QCOMPARE(image.height(), want->Height());
    for (int y = 0; y < image.height(); y += 7)
      for (int x = 0; x < image.width(); x += 7) {
        const ImageBuffer::Rgba p = want->Pixel(x, y);
        if (image.pixel(x, y) != qRgba(p.r, p.g, p.b, p.a))
          QFAIL(qPrintable(QString("differs at %1,%2").arg(x).arg(y)));
      }
    // Another program reads the SVG, and it opens as the window's design.
    QTemporaryDir dir;
    const QByteArray svg = data->data("image/svg+xml");
    QVERIFY(WriteAll(dir.filePath("copied.svg"), svg));
    RunTool("rsvg-convert", {"-o", dir.filePath("copied.png"), dir.filePath("copied.svg")});
    const DecodedPng drawn = DecodePng(ReadAll(dir.filePath("copied.png")));
    QVERIFY(drawn.ok);
    QCOMPARE(drawn.width, want->Width());
    const DesignReadResult carried = ParseDesignDocument(svg.toStdString());
    QVERIFY(carried.Ok());
    QCOMPARE(DesignDocumentText(carried.design), DesignDocumentText(w.GetDesign()));
  }

  // Copy leaves the window free while the picture is encoded: the
  // clipboard gets the picture as it was when Copy was chosen, once it is
  // done, and a later Copy wins over an earlier one that finishes after it.
  void CopyDoesNotWaitForThePicture() {
    Orbiloq w;
    FakeCommandUi ui;
    w.SetCommandUi(&ui);
    w.BuildPlot();
    std::vector<std::function<void()>> held;
    w.Copier().SetStart([&held](std::function<void()> body) {
      held.push_back(std::move(body));
      return std::thread();
    });
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    const auto png = [clipboard] {
      const QMimeData* data = clipboard->mimeData();
      return data ? data->data("image/png") : QByteArray();
    };
    Error error;
    const std::optional<EncodedPicture> first = EncodePicture(w.Plot(), &w.GetDesign(), error);
    QVERIFY(first);
    w.CopyPicture();
    QCOMPARE(held.size(), size_t(1));
    QCoreApplication::processEvents();
    QVERIFY(png().isEmpty());
    // Changed after Copy: the copy is of the picture before.
    w.Panel().edValP->SetData(Value::FromInt(3));
    w.BuildPlot();
    const std::optional<EncodedPicture> second = EncodePicture(w.Plot(), &w.GetDesign(), error);
    QVERIFY(second && second->png != first->png);
    held.front()();
    QTRY_COMPARE(png(), first->png);
    QCOMPARE(clipboard->mimeData()->data("image/svg+xml"), first->svg);

    clipboard->clear();
    w.CopyPicture();  // of P 3
    w.Panel().edValP->SetData(Value::FromInt(5));
    w.BuildPlot();
    w.CopyPicture();  // of P 5 again
    QCOMPARE(held.size(), size_t(3));
    held[2]();
    QTRY_COMPARE(png(), first->png);
    held[1]();  // the earlier one, finishing last
    QTest::qWait(50);
    QCoreApplication::processEvents();
    QCOMPARE(png(), first->png);
    QVERIFY(!w.Copier().Busy());
    QCOMPARE(ui.messages, QStringList());

    // On a thread of its own by default, and said when it fails.
    w.Copier().SetStart({});
    w.Panel().edBaseCircleRad->SetData(Value::FromDouble(9000));
    w.BuildPlot();
    w.CopyPicture();
    QTRY_COMPARE(ui.messages.size(), qsizetype(1));
    QVERIFY2(ui.messages[0].startsWith("Plot has not been copied\n"), qPrintable(ui.messages[0]));
    QCOMPARE(png(), first->png);
    QVERIFY(!w.Copier().Busy());
  }

  // A picture that cannot be made is said, and the clipboard keeps what
  // it held.
  void CopyFailureIsSaid() {
    PlotModel model = BuiltModel();
    model.extent = 9000;
    Error error;
    QVERIFY(!PictureMimeData(PlotLayers(model), nullptr, error));
    const QString text = CopyFailureText(error);
    QVERIFY2(text.startsWith("Plot has not been copied\n") && text.contains("18020 × 18020"), qPrintable(text));
  }

  // The progress report is titled with the program's name as its window
  // shows it, not the executable's.
  void ProgressIsTitledOrbiloq() {
    QCoreApplication::setApplicationName("orbiloq");
    QWidget parent;
    CommandUi& ui = DesktopUi();
    QVERIFY(ui.Progress(&parent, "Drawing", 0, 10));
    const QProgressDialog* progress = parent.findChild<QProgressDialog*>();
    QVERIFY(progress);
    QCOMPARE(progress->windowTitle(), QString("Orbiloq"));
    ui.EndProgress();
    QVERIFY(!parent.findChild<QProgressDialog*>());
  }

  void Extension_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("extension");
    QTest::newRow("plain") << "/a/plot.png" << ".png";
    QTest::newRow("two dots") << "/a/plot.scr.bak" << ".bak";
    QTest::newRow("dotted folder") << "/a/plots.old/plot" << "";
    QTest::newRow("backslash") << "a.b\\plot" << "";
    QTest::newRow("colon") << "c.d:plot" << "";
    QTest::newRow("trailing dot") << "plot." << ".";
    QTest::newRow("hidden") << "/a/.scr" << ".scr";
  }
  void Extension() {
    QFETCH(QString, path);
    QFETCH(QString, extension);
    QCOMPARE(QString::fromStdString(FileExtension(path.toStdString())), extension);
  }
};

QTEST_MAIN(TestSaveCommands)
#include "test_save_commands.moc"
