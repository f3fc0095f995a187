// The options asked after a vector file's name: what the fields give, what
// a pen command may hold.
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QSpinBox>
#include <QLabel>

#include "close_enough.h"
#include "export/output_formats.h"
#include "export/plotter_choices.h"
#include "settings/recent_file.h"
#include "toolkit/command_ui.h"
#include "export/plotter_drawing.h"
#include "toolkit/plotter_options_dialog.h"

// Checks the dialog that asks for plotter options, and the recent file that keeps the answers,
// from the fields on screen to the options a file is written with. The tests of the fields build a
// dialog for one format's row of the output table, set its widgets and read the result from
// Options(). The tests of the kept answers write and read the recent file in a temporary folder
// and compare whole option sets through Describe(). The last test joins the two halves through the
// desktop UI object, whose recent file has to be set before a dialog is asked for. The metatype
// lets a test table hold a format as a column.
Q_DECLARE_METATYPE(PlotterFormat)

namespace {

// What the format's row of the table says it takes.
const PlotterTakes& Takes(PlotterFormat format) {
  // The rows are searched in order and the first match is taken. A row without plotter options has
  // a null plotter, so that is tested before its format is read.
  for (const OutputFormat& row : OutputFormats())
    if (row.plotter && row.plotter->format == format) return *row.plotter;
  // qFatal ends the program, so no return is needed after it, and a format dropped from the table
  // stops the run with this message.
  qFatal("no row of the output formats takes plotter options of this format");
}

// Every field, for comparing what was kept with what is read.
QString Describe(const PlotterOptions& o) {
  return QStringList{o.sizeMm ? QString::number(*o.sizeMm) : "-", QString::number(o.linesOnly),
                     QString::number(o.penMm), o.toleranceMm ? QString::number(*o.toleranceMm) : "-",
                     QString::fromStdString(o.penUp), QString::fromStdString(o.penDown), QString::number(o.feed),
                     QString::number(int(o.origin)), QString::number(o.pauseForPens), QString::number(o.passes),
                     o.hatchMm ? QString::number(*o.hatchMm) : "-", QString::number(o.hatchAngle),
                     o.joinMm ? QString::number(*o.joinMm) : "-", QString::number(o.seeThrough),
                     QString::number(o.liftSeconds), QString::number(o.stitchMm), QString::number(o.sandTable), QString::number(o.sandMarginPercent),
                     QString::number(int(o.sandStart)), QString::number(o.sandTolerancePercent)}
      .join('|');
}

// The field of the form's row labelled `label`, where it is the row's only one.
template <typename W>
W* FieldOf(QDialog& dialog, const QString& label) {
  auto* form = qobject_cast<QFormLayout*>(dialog.layout());
  for (int row = 0; form && row < form->rowCount(); ++row) {
    QLayoutItem* item = form->itemAt(row, QFormLayout::LabelRole);
    auto* shown = item ? qobject_cast<QLabel*>(item->widget()) : nullptr;
    QLayoutItem* field = form->itemAt(row, QFormLayout::FieldRole);
    if (shown && shown->text() == label && field) return qobject_cast<W*>(field->widget());
  }
  return nullptr;
}

// Replaces what the file held. False when it cannot be opened or takes fewer bytes than given.
bool WriteBytes(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A file that cannot be opened reads as empty, the same as an empty one, so callers compare with
// contents that are not empty.
QByteArray ReadBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

class TestPlotterOptionsDialog : public QObject {
  Q_OBJECT

 private slots:
  // Left alone, the dialog gives today's SVG and DXF, and the plotter
  // formats their defaults at the printed size.
  void UntouchedGivesTheDefaults_data() {
    QTest::addColumn<PlotterFormat>("format");
    QTest::addColumn<bool>("millimetres");
    QTest::addColumn<double>("tolerance");
    QTest::newRow("svg") << PlotterFormat::kSvg << false << 0.0;
    QTest::newRow("dxf") << PlotterFormat::kDxf << false << 0.0;
    QTest::newRow("gcode") << PlotterFormat::kGcode << true << kPlotterToleranceMm;
    QTest::newRow("hpgl") << PlotterFormat::kHpgl << true << kPlotterToleranceMm;
    QTest::newRow("dst") << PlotterFormat::kDst << true << kPlotterToleranceMm;
  }
  void UntouchedGivesTheDefaults() {
    QFETCH(PlotterFormat, format);
    QFETCH(bool, millimetres);
    QFETCH(double, tolerance);
    PlotterOptionsDialog dialog(nullptr, Takes(format), PlotterOptions());
    const PlotterOptions o = dialog.Options();
    QCOMPARE(o.InMillimetres(), millimetres);
    QCOMPARE_NEAR(o.WidthMm(), kPrintedWidthMm, 1e-9);
    QCOMPARE_NEAR(o.ToleranceMm(true), tolerance, 1e-12);
    QCOMPARE(o.penUp, std::string(kDefaultPenUp));
    QCOMPARE(o.penDown, std::string(kDefaultPenDown));
    QCOMPARE(dialog.size->isEnabled(), millimetres);
  }

  // Each format's dialog shows the fields of what it takes, and no others.
  void FieldsOfEachFormat_data() {
    QTest::addColumn<PlotterFormat>("format");
    QTest::addColumn<bool>("sizeOptional");
    QTest::addColumn<bool>("linesOnly");
    QTest::addColumn<bool>("machine");
    QTest::newRow("svg") << PlotterFormat::kSvg << true << true << false;
    QTest::newRow("dxf") << PlotterFormat::kDxf << true << false << false;
    QTest::newRow("gcode") << PlotterFormat::kGcode << false << false << true;
    QTest::newRow("hpgl") << PlotterFormat::kHpgl << false << false << false;
    QTest::newRow("dst") << PlotterFormat::kDst << false << false << false;
  }
  void FieldsOfEachFormat() {
    QFETCH(PlotterFormat, format);
    QFETCH(bool, sizeOptional);
    QFETCH(bool, linesOnly);
    QFETCH(bool, machine);
    PlotterOptionsDialog dialog(nullptr, Takes(format), PlotterOptions());
    QVERIFY(dialog.size && dialog.tolerance);
    QCOMPARE(dialog.sizeOn != nullptr, sizeOptional);
    QCOMPARE(dialog.linesOnly != nullptr, linesOnly);
    // The pen's width, the joins, what is hidden and a lift's time: the files a machine draws.
    for (const QWidget* field : std::initializer_list<const QWidget*>{dialog.pen, dialog.join, dialog.seeThrough,
                                                                       dialog.liftSeconds})
      QCOMPARE(field != nullptr, Takes(format).Strokes());
    for (const QWidget* field : std::initializer_list<const QWidget*>{dialog.penUp, dialog.penDown, dialog.feed,
                                                                       dialog.origin, dialog.pause})
      QCOMPARE(field != nullptr, machine);
  }

  // Each format's form: its rows' labels (a row of options sharing a line
  // only where the format takes one of them) and the order the Tab key
  // walks its fields in, the size first.
  void FormOfEachFormat_data() {
    QTest::addColumn<PlotterFormat>("format");
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<QStringList>("tabOrder");
    QTest::newRow("svg") << PlotterFormat::kSvg
                         << QStringList{"Size:", "Pen:", "Tolerance:", "Passes:", "Hatch fills:", "Pens:", "Join:", "",
                                        "Pen lift:", "Plotting:", ""}
                         << QStringList{"size", "sizeOn", "linesOnly", "pen", "tolerance", "passes", "hatchOn",
                                        "hatch", "hatchAngle", "join", "seeThrough", "liftSeconds"};
    QTest::newRow("dxf") << PlotterFormat::kDxf << QStringList{"Size:", "Tolerance:", "Pens:", ""}
                         << QStringList{"size", "sizeOn", "tolerance"};
    QTest::newRow("gcode") << PlotterFormat::kGcode
                           << QStringList{"Size:", "Pen:", "Tolerance:", "Pen up:", "Pen down:", "Feed:", "Origin:",
                                          "", "Passes:", "Hatch fills:", "Pens:", "Join:", "", "Pen lift:", "", "Margin:",
                                          "Start at:", "Path tolerance:", "Plotting:", ""}
                           << QStringList{"size", "pen", "tolerance", "penUp", "penDown", "feed", "origin", "pause",
                                          "passes", "hatchOn", "hatch", "hatchAngle", "join", "seeThrough",
                                          "liftSeconds"};
    QTest::newRow("hpgl") << PlotterFormat::kHpgl
                          << QStringList{"Size:", "Pen:", "Tolerance:", "Passes:", "Hatch fills:", "Pens:", "Join:", "",
                                         "Pen lift:", "Plotting:", ""}
                          << QStringList{"size", "pen", "tolerance", "passes", "hatchOn", "hatch", "hatchAngle",
                                         "join", "seeThrough", "liftSeconds"};
    // Embroidery: no passes and no plotting time, the stitch's length last.
    QTest::newRow("dst") << PlotterFormat::kDst
                         << QStringList{"Size:", "Tolerance:", "Hatch fills:", "Pens:", "Stitch:", "Sewing:", ""}
                         << QStringList{"size", "tolerance", "hatchOn", "hatch", "hatchAngle", "stitch"};
    QTest::newRow("thr") << PlotterFormat::kThetaRho
                         << QStringList{"Hatch fills:", "Margin:", "Start at:", "Path tolerance:", ""}
                         << QStringList{"hatchOn", "hatch", "hatchAngle"};
  }
  void FormOfEachFormat() {
    QFETCH(PlotterFormat, format);
    QFETCH(QStringList, labels);
    QFETCH(QStringList, tabOrder);
    const PlotterOptionsDialog::Measure measure = [](const PlotterOptions&) -> Result<PlotMotion> {
      return PlotMotion{1000, 0, 1};
    };
    PlotterOptionsDialog dialog(nullptr, Takes(format), PlotterOptions(), measure);
    auto* form = qobject_cast<QFormLayout*>(dialog.layout());
    QVERIFY(form);
    QStringList shown;
    for (int row = 0; row < form->rowCount(); ++row) {
      QLayoutItem* item = form->itemAt(row, QFormLayout::LabelRole);
      auto* label = item ? qobject_cast<QLabel*>(item->widget()) : nullptr;
      shown << (label ? label->text() : QString());
    }
    QCOMPARE(shown, labels);
    const std::pair<const char*, QWidget*> named[] = {
        {"size", dialog.size},       {"sizeOn", dialog.sizeOn},   {"linesOnly", dialog.linesOnly},
        {"pen", dialog.pen},         {"tolerance", dialog.tolerance}, {"penUp", dialog.penUp},
        {"penDown", dialog.penDown}, {"feed", dialog.feed},       {"origin", dialog.origin},
        {"pause", dialog.pause},     {"passes", dialog.passes},   {"hatchOn", dialog.hatchOn},
        {"hatch", dialog.hatch},     {"hatchAngle", dialog.hatchAngle}, {"stitch", dialog.stitch},
        {"join", dialog.join},       {"seeThrough", dialog.seeThrough}, {"liftSeconds", dialog.liftSeconds}};
    QStringList walked;
    for (QWidget* w = dialog.nextInFocusChain(); w != &dialog; w = w->nextInFocusChain())
      for (const auto& [name, field] : named)
        if (field && w == field) walked << name;
    QCOMPARE(walked, tabOrder);
  }

  // A sand table's answers: its margin, start and tolerance for a
  // theta-rho file; for G-code once its box is ticked, which closes the
  // pen's fields.
  void SandTableFields() {
    PlotterOptionsDialog thr(nullptr, Takes(PlotterFormat::kThetaRho), PlotterOptions());
    auto* margin = FieldOf<QDoubleSpinBox>(thr, "Margin:");
    auto* start = FieldOf<QComboBox>(thr, "Start at:");
    auto* tolerance = FieldOf<QDoubleSpinBox>(thr, "Path tolerance:");
    QVERIFY(margin && start && tolerance);
    QVERIFY(margin->isEnabled() && start->isEnabled() && tolerance->isEnabled());
    QCOMPARE(margin->value(), kDefaultSandMarginPercent);
    QCOMPARE(margin->suffix(), QString(" %"));
    QCOMPARE(start->currentText(), QString("Centre"));
    margin->setValue(5);
    start->setCurrentIndex(1);
    tolerance->setValue(0.5);
    PlotterOptions o = thr.Options();
    QCOMPARE_NEAR(o.sandMarginPercent, 5, 1e-9);
    QVERIFY(o.sandStart == SandStart::kRim);
    QCOMPARE_NEAR(o.sandTolerancePercent, 0.5, 1e-9);
    QVERIFY(!o.sandTable);
    QVERIFY(PlotterOptionsValid(o));

    PlotterOptionsDialog gcode(nullptr, Takes(PlotterFormat::kGcode), PlotterOptions());
    QCheckBox* sand = nullptr;
    for (QCheckBox* box : gcode.findChildren<QCheckBox*>())
      if (box->text() == "For a sand table: one path that never lifts") sand = box;
    QVERIFY(sand);
    margin = FieldOf<QDoubleSpinBox>(gcode, "Margin:");
    QVERIFY(margin && !margin->isEnabled() && gcode.penUp->isEnabled() && gcode.origin->isEnabled());
    sand->click();
    QVERIFY(margin->isEnabled());
    for (QWidget* pen : std::initializer_list<QWidget*>{gcode.penUp, gcode.penDown, gcode.origin, gcode.pause,
                                                         gcode.passes, gcode.tolerance})
      QVERIFY(!pen->isEnabled());
    QVERIFY(gcode.size->isEnabled() && gcode.feed->isEnabled());
    QVERIFY(gcode.Options().sandTable);
  }

  // What the user sets is what the file gets.
  void FieldsGiveTheOptions() {
    PlotterOptionsDialog svg(nullptr, Takes(PlotterFormat::kSvg), PlotterOptions());
    QVERIFY(!svg.pen->isEnabled());
    // click() toggles the box and sends the signals a user's click would, which is what enables
    // the size and the pen.
    svg.linesOnly->click();
    QVERIFY(svg.size->isEnabled());  // lines only are in millimetres
    QVERIFY(svg.pen->isEnabled());
    svg.size->setValue(150);
    svg.pen->setValue(0.5);
    svg.tolerance->setValue(0.05);
    PlotterOptions o = svg.Options();
    QVERIFY(o.linesOnly);
    QCOMPARE_NEAR(*o.sizeMm, 150, 1e-9);
    QCOMPARE_NEAR(o.penMm, 0.5, 1e-9);
    QCOMPARE_NEAR(*o.toleranceMm, 0.05, 1e-9);

    PlotterOptionsDialog gcode(nullptr, Takes(PlotterFormat::kGcode), PlotterOptions());
    gcode.penUp->setText("G0 Z5");
    gcode.penDown->setText("G1 Z0");
    gcode.feed->setValue(1200);
    // Picks by position: the second entry of the list has to stay the centre.
    gcode.origin->setCurrentIndex(1);
    gcode.pause->setChecked(true);
    o = gcode.Options();
    QCOMPARE(o.penUp, std::string("G0 Z5"));
    QCOMPARE(o.penDown, std::string("G1 Z0"));
    QCOMPARE_NEAR(o.feed, 1200, 1e-9);
    QVERIFY(o.origin == PlotOrigin::Centre);
    QVERIFY(o.pauseForPens);
    QVERIFY(PlotterOptionsValid(o));
  }

  // A pen command holds one line: a line break cannot be typed or pasted
  // in, and an empty command leaves OK off.
  void PenCommandsStayOneLine() {
    PlotterOptionsDialog dialog(nullptr, Takes(PlotterFormat::kGcode), PlotterOptions());
    QPushButton* ok = dialog.buttons->button(QDialogButtonBox::Ok);
    QVERIFY(ok->isEnabled());
    // The field starts with the default command, so it is emptied for the text to hold just what
    // is typed.
    dialog.penUp->clear();
    QTest::keyClicks(dialog.penUp, "M5");
    QTest::keyClick(dialog.penUp, Qt::Key_Tab);  // moves the focus, adds nothing
    dialog.penUp->setFocus();
    dialog.penUp->insert("\nG28");  // as a paste would
    // The insertion is refused whole. Dropping the line break alone would leave "M5G28".
    QCOMPARE(dialog.penUp->text(), QString("M5"));
    dialog.penDown->clear();
    // The other command is still "M5", so one empty command is enough to turn OK off.
    QVERIFY(!ok->isEnabled());
    QTest::keyClicks(dialog.penDown, "M3 S500");
    QVERIFY(ok->isEnabled());
    QVERIFY(PlotterOptionsValid(dialog.Options()));
  }

  // The passes and the hatch where a machine draws the file (an SVG only as
  // lines); the plotting time follows the answers, as the window measures it.
  void PassesHatchAndTime() {
    PlotterOptions measured;
    int asked = 0;
    const PlotterOptionsDialog::Measure measure = [&](const PlotterOptions& o) -> Result<PlotMotion> {
      ++asked;
      measured = o;
      PlotMotion m;
      m.penDownMm = 2500 * o.passes;
      m.penUpMm = 600;
      m.penLifts = o.hatchMm ? 40 : 2;
      return m;
    };
    PlotterOptionsDialog gcode(nullptr, Takes(PlotterFormat::kGcode), PlotterOptions(), measure);
    QVERIFY(gcode.plotTime);
    // 2.5 m at 3000 mm/min and 0.6 m at 6000: 50 s + 6 s.
    QCOMPARE(gcode.plotTime->text(), QString("about 56 s, 2.50 m drawn, 2 pen lifts"));
    QVERIFY(!gcode.hatch->isEnabled());
    gcode.passes->setValue(3);
    QCOMPARE(gcode.plotTime->text(), QString("about 2 min 36 s, 7.50 m drawn, 2 pen lifts"));
    gcode.hatchOn->click();
    QVERIFY(gcode.hatch->isEnabled());
    gcode.hatch->setValue(0.8);
    gcode.hatchAngle->setValue(30);
    QCOMPARE(measured.passes, 3);
    QCOMPARE_NEAR(*measured.hatchMm, 0.8, 1e-12);
    // Each lift a fifth of a second: 8 s more.
    QCOMPARE(gcode.plotTime->text(), QString("about 2 min 44 s, 7.50 m drawn, 40 pen lifts"));
    QVERIFY(gcode.liftSeconds);
    gcode.liftSeconds->setValue(1);
    QCOMPARE(gcode.plotTime->text(), QString("about 3 min 16 s, 7.50 m drawn, 40 pen lifts"));
    gcode.liftSeconds->setValue(0);
    QCOMPARE(gcode.plotTime->text(), QString("about 2 min 36 s, 7.50 m drawn, 40 pen lifts"));
    // The join follows the pen's width until it is given one of its own.
    QVERIFY(gcode.pen && gcode.join);
    QCOMPARE_NEAR(gcode.join->value(), kDefaultPenMm, 1e-12);
    gcode.pen->setValue(0.5);
    QCOMPARE_NEAR(gcode.join->value(), 0.5, 1e-12);
    QCOMPARE_NEAR(measured.JoinMm(), 0.5, 1e-12);
    QVERIFY(!gcode.Options().joinMm);
    gcode.join->setValue(1);
    gcode.pen->setValue(0.7);
    QCOMPARE_NEAR(gcode.join->value(), 1.0, 1e-12);
    QCOMPARE_NEAR(*gcode.Options().joinMm, 1.0, 1e-12);
    gcode.join->setValue(0);
    QCOMPARE(*gcode.Options().joinMm, 0.0);
    const PlotterOptions o = gcode.Options();
    QCOMPARE(o.passes, 3);
    QCOMPARE_NEAR(*o.hatchMm, 0.8, 1e-12);
    QCOMPARE_NEAR(o.hatchAngle, 30, 1e-12);
    QVERIFY(asked > 3);

    // A file that would be refused says why in place of the time.
    PlotterOptionsDialog refused(nullptr, Takes(PlotterFormat::kGcode), PlotterOptions(),
                                 [](const PlotterOptions& o) -> Result<PlotMotion> {
                                   if (!o.hatchMm) return Error(ErrorCode::kNoPlotSize);
                                   return Error::WithDetail(ErrorCode::kHatchTooLarge, "2.5", "140")
                                       .AndNumber(300000000, kMaxHatchCrossings);
                                 });
    QCOMPARE(refused.plotTime->text(), QString("not known for these answers"));
    refused.hatchOn->click();
    QCOMPARE(refused.plotTime->text(),
             QString("The hatch lines would cross the curves 300000000 times, more than the 268435456 that can be "
                     "hatched.\nHatch the fills with lines 2.5 mm or more apart, or make the plot 140 mm wide or "
                     "less."));

    // A picture SVG has no passes or hatch; lines only has them.
    PlotterOptionsDialog svg(nullptr, Takes(PlotterFormat::kSvg), PlotterOptions());
    QVERIFY(!svg.plotTime);
    svg.hatchOn->setChecked(true);
    svg.passes->setValue(2);
    QVERIFY(!svg.passes->isEnabled() && !svg.hatch->isEnabled());
    QVERIFY(!svg.Options().hatchMm && svg.Options().passes == 1);
    svg.linesOnly->click();
    QVERIFY(svg.passes->isEnabled() && svg.hatch->isEnabled());
    QVERIFY(svg.Options().hatchMm && svg.Options().passes == 2);
    PlotterOptionsDialog dxf(nullptr, Takes(PlotterFormat::kDxf), PlotterOptions(), measure);
    QVERIFY(!dxf.passes && !dxf.hatchOn && !dxf.plotTime);
  }

  void TimeReadsAsAClock_data() {
    QTest::addColumn<double>("drawnMm");
    QTest::addColumn<QString>("time");
    // At 3000 mm/min: 50 mm a second.
    QTest::newRow("seconds") << 2500.0 << "about 50 s";
    QTest::newRow("minutes") << 50.0 * 83 << "about 1 min 23 s";
    QTest::newRow("over an hour") << 50.0 * (3600 + 23 * 60 + 10) << "about 1 h 23 min";
    QTest::newRow("hours") << 50.0 * (2 * 3600 + 20) << "about 2 h 0 min";
  }
  // The time as the user reads it, in G-code's dialog and HP-GL's; HP-GL has
  // no feed to answer, so its dialog says the speed it assumes.
  void TimeReadsAsAClock() {
    QFETCH(double, drawnMm);
    QFETCH(QString, time);
    const PlotterOptionsDialog::Measure measure = [&](const PlotterOptions&) -> Result<PlotMotion> {
      PlotMotion m;
      m.penDownMm = drawnMm;
      m.penLifts = 1;
      return m;
    };
    const QString drawn = QString(", %1 m drawn, 1 pen lift").arg(drawnMm / 1000, 0, 'f', 2);
    PlotterOptionsDialog gcode(nullptr, Takes(PlotterFormat::kGcode), PlotterOptions(), measure);
    QCOMPARE(gcode.plotTime->text(), time + drawn);
    PlotterOptionsDialog hpgl(nullptr, Takes(PlotterFormat::kHpgl), PlotterOptions(), measure);
    QVERIFY(!hpgl.feed);
    QCOMPARE(hpgl.plotTime->text(), time + drawn + "\nat 3000 mm/min drawing, 6000 mm/min moving");
  }

  // A drawing of several pens names them, each a swatch of its ink, in
  // the order the machine takes them; the pens field asks how many.
  void PensAreShown() {
    const PlotterOptionsDialog::Measure measure = [](const PlotterOptions& o) -> Result<PlotMotion> {
      PlotMotion m{1000, 0, 1};
      m.pens = {Color(255, 0, 0), Color(0, 0, 255)};
      if (o.pens != 2) m.pens.push_back(Color(0, 160, 0));
      return m;
    };
    PlotterOptionsDialog gcode(nullptr, Takes(PlotterFormat::kGcode), PlotterOptions(), measure);
    const QString text = gcode.plotTime->text();
    QVERIFY2(text.contains("3 pens:"), qPrintable(text));
    QVERIFY(text.indexOf("#ff0000") < text.indexOf("#0000ff") && text.indexOf("#0000ff") < text.indexOf("#00a000"));
    auto* pens = FieldOf<QSpinBox>(gcode, "Pens:");
    QVERIFY(pens);
    QCOMPARE(pens->value(), 0);
    QCOMPARE(pens->specialValueText(), QString("one a colour"));
    pens->setValue(2);
    QCOMPARE(gcode.Options().pens, 2);
    QVERIFY2(gcode.plotTime->text().contains("2 pens:"), qPrintable(gcode.plotTime->text()));
  }

  // An embroidery file names no colours: the dialog says the threads to
  // load, in the order the machine stops for them, and the thread sewn;
  // the pens field changes them, and a design too wide is said as the save
  // would say it.
  void ThreadsAreShown() {
    const PlotterOptionsDialog::Measure measure = [](const PlotterOptions& o) -> Result<PlotMotion> {
      if (o.sizeMm && *o.sizeMm > 1000) return Error::WithNumber(ErrorCode::kDstTooLarge, 2000, 1000);
      PlotMotion m{2500, 0, 0};
      m.pens = {Color(255, 0, 0), Color(0, 0, 255)};
      if (o.pens != 2) m.pens.push_back(Color(0, 160, 0));
      return m;
    };
    PlotterOptionsDialog dst(nullptr, Takes(PlotterFormat::kDst), PlotterOptions(), measure);
    QVERIFY(dst.plotTime);
    const QString text = dst.plotTime->text();
    QVERIFY2(text.startsWith("2.50 m of thread") && text.contains("3 threads:"), qPrintable(text));
    QVERIFY(text.indexOf("#ff0000") < text.indexOf("#0000ff") && text.indexOf("#0000ff") < text.indexOf("#00a000"));
    FieldOf<QSpinBox>(dst, "Pens:")->setValue(2);
    QVERIFY2(dst.plotTime->text().contains("2 threads:"), qPrintable(dst.plotTime->text()));
    dst.size->setValue(2000);
    QVERIFY2(dst.plotTime->text().contains("DST"), qPrintable(dst.plotTime->text()));
  }

  // A filled SVG is drawn by no machine: its time is shown only as lines.
  void FilledSvgHasNoTime() {
    const PlotterOptionsDialog::Measure measure = [](const PlotterOptions&) -> Result<PlotMotion> {
      return PlotMotion{1000, 0, 1};
    };
    PlotterOptionsDialog svg(nullptr, Takes(PlotterFormat::kSvg), PlotterOptions(), measure);
    svg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&svg));
    QVERIFY(svg.plotTime);
    QVERIFY(!svg.plotTime->isVisible());
    svg.linesOnly->click();
    QVERIFY(svg.plotTime->isVisible());
    QVERIFY2(svg.plotTime->text().contains("mm/min drawing"), qPrintable(svg.plotTime->text()));
    svg.linesOnly->click();
    QVERIFY(!svg.plotTime->isVisible());
  }

  // The last answer for each format is kept in the recent file beside the
  // settings, beside its other members; the settings file is not touched.
  void ChoicesKeptBesideTheSettings() {
    QTemporaryDir dir;
    const QString cfg = dir.filePath("orbiloq.cfg");
    // The length is given because the bytes hold a zero: 2 + 14 + 2 = 18. Without it the array
    // would end before the zero, at 16.
    const QByteArray settings("\x01\x02settings bytes\x00\xff", 18);
    QVERIFY(WriteBytes(cfg, settings));
    const std::string recent = RecentPathBeside(cfg.toStdString());
    // Written before the plotter choices, so that both writes below have to carry it over.
    QVERIFY(!WriteSaveFolder(recent, "/home/user/plots").IsError());

    // Between them, this answer and the SVG one set every field that Describe() lists, so one that
    // is not stored or read back shows up.
    PlotterOptions gcode;
    gcode.sizeMm = 150;
    gcode.toleranceMm = 0.05;
    gcode.penUp = "G0 Z5";
    gcode.penDown = "G1 Z0";
    gcode.feed = 1200;
    gcode.origin = PlotOrigin::Centre;
    gcode.pauseForPens = true;
    gcode.passes = 3;
    gcode.hatchMm = 0.4;
    gcode.hatchAngle = -30;
    PlotterOptions svg;
    svg.linesOnly = true;
    svg.penMm = 0.5;
    QVERIFY(!WritePlotterChoice(recent, PlotterFormat::kGcode, gcode).IsError());
    QVERIFY(!WritePlotterChoice(recent, PlotterFormat::kSvg, svg).IsError());

    QCOMPARE(Describe(ReadPlotterChoice(recent, PlotterFormat::kGcode)), Describe(gcode));
    QCOMPARE(Describe(ReadPlotterChoice(recent, PlotterFormat::kSvg)), Describe(svg));
    // No answer was written for DXF, so it reads as the defaults and not as another format's
    // answer.
    QCOMPARE(Describe(ReadPlotterChoice(recent, PlotterFormat::kDxf)), Describe(PlotterOptions()));
    QCOMPARE(ReadSaveFolder(recent), std::string("/home/user/plots"));
    QCOMPARE(ReadBytes(cfg), settings);
    // Hidden files are listed as well, so a temporary file left behind by a write would fail here.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"orbiloq.cfg", "orbiloq.recent"}));
  }

  // Every format's answer is kept with every member it has, in the same
  // bytes from one version to the next, and read back as it was given.
  void EveryFormatsAnswerKeptInTheSameBytes() {
    QTemporaryDir dir;
    const std::string recent = dir.filePath("orbiloq.recent").toStdString();
    std::vector<std::pair<PlotterFormat, PlotterOptions>> answers;
    for (const PlotterFormat format : {PlotterFormat::kSvg, PlotterFormat::kDxf, PlotterFormat::kGcode,
                                       PlotterFormat::kHpgl, PlotterFormat::kDst, PlotterFormat::kThetaRho}) {
      // Each format's values its own, so that none is read as another's.
      const int n = int(format) + 1;
      PlotterOptions o;
      if (format != PlotterFormat::kDxf) o.sizeMm = 100 + n;
      o.linesOnly = format == PlotterFormat::kSvg;
      o.penMm = 0.25 * n;
      if (format != PlotterFormat::kHpgl) o.toleranceMm = 0.005 * n;
      o.penUp = "G0 Z" + std::to_string(n);
      o.penDown = "M3 S" + std::to_string(100 * n);
      o.feed = 1000.5 * n;
      o.origin = n % 2 ? PlotOrigin::Centre : PlotOrigin::LowerLeft;
      o.pauseForPens = n % 2 == 0;
      o.passes = n;
      if (format != PlotterFormat::kSvg) o.hatchMm = 0.75 * n;
      o.hatchAngle = -15.5 * n;
      if (format != PlotterFormat::kDxf) o.joinMm = 0.125 * n;
      o.seeThrough = n % 2 == 0;
      o.liftSeconds = 0.5 * n;
      o.stitchMm = 1.5 * n;
      o.sandTable = format == PlotterFormat::kGcode;
      o.sandMarginPercent = 1.5 * n;
      o.sandStart = n % 2 ? SandStart::kRim : SandStart::kCentre;
      o.sandTolerancePercent = 0.25 * n;
      QVERIFY(!WritePlotterChoice(recent, format, o).IsError());
      answers.emplace_back(format, o);
    }
    for (const auto& [format, o] : answers) QCOMPARE(Describe(ReadPlotterChoice(recent, format)), Describe(o));
    QCOMPARE(ReadBytes(QString::fromStdString(recent)), QByteArray(R"({
  "sizeAndPen": {
    "svg": {
      "sizeMm": 101.0,
      "linesOnly": true,
      "penMm": 0.25,
      "toleranceMm": 0.005,
      "penUp": "G0 Z1",
      "penDown": "M3 S100",
      "feed": 1000.5,
      "origin": "centre",
      "pauseForPens": false,
      "passes": 1,
      "hatchMm": null,
      "hatchAngle": -15.5,
      "joinMm": 0.125,
      "seeThrough": false,
      "liftSeconds": 0.5,
      "stitchMm": 1.5,
      "sandTable": false,
      "sandMarginPercent": 1.5,
      "sandStart": "rim",
      "sandTolerancePercent": 0.25
    },
    "dxf": {
      "sizeMm": null,
      "linesOnly": false,
      "penMm": 0.5,
      "toleranceMm": 0.01,
      "penUp": "G0 Z2",
      "penDown": "M3 S200",
      "feed": 2001.0,
      "origin": "lower-left",
      "pauseForPens": true,
      "passes": 2,
      "hatchMm": 1.5,
      "hatchAngle": -31.0,
      "joinMm": null,
      "seeThrough": true,
      "liftSeconds": 1.0,
      "stitchMm": 3.0,
      "sandTable": false,
      "sandMarginPercent": 3.0,
      "sandStart": "centre",
      "sandTolerancePercent": 0.5
    },
    "gcode": {
      "sizeMm": 103.0,
      "linesOnly": false,
      "penMm": 0.75,
      "toleranceMm": 0.015,
      "penUp": "G0 Z3",
      "penDown": "M3 S300",
      "feed": 3001.5,
      "origin": "centre",
      "pauseForPens": false,
      "passes": 3,
      "hatchMm": 2.25,
      "hatchAngle": -46.5,
      "joinMm": 0.375,
      "seeThrough": false,
      "liftSeconds": 1.5,
      "stitchMm": 4.5,
      "sandTable": true,
      "sandMarginPercent": 4.5,
      "sandStart": "rim",
      "sandTolerancePercent": 0.75
    },
    "hpgl": {
      "sizeMm": 104.0,
      "linesOnly": false,
      "penMm": 1.0,
      "toleranceMm": null,
      "penUp": "G0 Z4",
      "penDown": "M3 S400",
      "feed": 4002.0,
      "origin": "lower-left",
      "pauseForPens": true,
      "passes": 4,
      "hatchMm": 3.0,
      "hatchAngle": -62.0,
      "joinMm": 0.5,
      "seeThrough": true,
      "liftSeconds": 2.0,
      "stitchMm": 6.0,
      "sandTable": false,
      "sandMarginPercent": 6.0,
      "sandStart": "centre",
      "sandTolerancePercent": 1.0
    },
    "dst": {
      "sizeMm": 105.0,
      "linesOnly": false,
      "penMm": 1.25,
      "toleranceMm": 0.025,
      "penUp": "G0 Z5",
      "penDown": "M3 S500",
      "feed": 5002.5,
      "origin": "centre",
      "pauseForPens": false,
      "passes": 5,
      "hatchMm": 3.75,
      "hatchAngle": -77.5,
      "joinMm": 0.625,
      "seeThrough": false,
      "liftSeconds": 2.5,
      "stitchMm": 7.5,
      "sandTable": false,
      "sandMarginPercent": 7.5,
      "sandStart": "rim",
      "sandTolerancePercent": 1.25
    },
    "thr": {
      "sizeMm": 106.0,
      "linesOnly": false,
      "penMm": 1.5,
      "toleranceMm": 0.03,
      "penUp": "G0 Z6",
      "penDown": "M3 S600",
      "feed": 6003.0,
      "origin": "lower-left",
      "pauseForPens": true,
      "passes": 6,
      "hatchMm": 4.5,
      "hatchAngle": -93.0,
      "joinMm": 0.75,
      "seeThrough": true,
      "liftSeconds": 3.0,
      "stitchMm": 9.0,
      "sandTable": false,
      "sandMarginPercent": 9.0,
      "sandStart": "centre",
      "sandTolerancePercent": 1.5
    }
  }
}
)"));
  }

  // A damaged file or entry gives the defaults, a damaged value its own
  // default; nothing of it reaches a file.
  void DamagedChoicesGiveTheDefaults_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("read");  // Describe() of what is read for G-code
    const QString defaults = Describe(PlotterOptions());
    QTest::newRow("no JSON") << QByteArray("{\"sizeAndPen\": {\"gcode\": {\"feed\": 12") << defaults;
    QTest::newRow("not an object") << QByteArray("{\"sizeAndPen\": [1, 2]}") << defaults;
    QTest::newRow("entry not an object") << QByteArray("{\"sizeAndPen\": {\"gcode\": \"M5\"}}") << defaults;
    // The length is needed here too: the first byte is zero, and without it the file would be
    // empty.
    QTest::newRow("binary") << QByteArray("\x00\xff\xfe{", 4) << defaults;
    // The feed is the one value of the right kind. It is kept while its neighbours fall back, so
    // one bad value does not cost the whole entry.
    PlotterOptions feed;
    feed.feed = 900;
    QTest::newRow("values of the wrong kind")
        << QByteArray("{\"sizeAndPen\": {\"gcode\": {\"sizeMm\": \"150\", \"linesOnly\": 1, \"penUp\": 5,"
                      " \"feed\": 900, \"origin\": true, \"toleranceMm\": [0.1]}}}")
        << Describe(feed);
    // Here the size alone is usable. The C++ literal's "\\n" is an escape for the JSON reader,
    // which turns it into a real line break within the pen command, and the other command is
    // nothing but spaces.
    PlotterOptions size;
    size.sizeMm = 90;
    QTest::newRow("values out of range")
        << QByteArray("{\"sizeAndPen\": {\"gcode\": {\"sizeMm\": 90, \"penMm\": -1, \"feed\": 1e9,"
                      " \"toleranceMm\": -0.5, \"penUp\": \"M5\\nG28\", \"penDown\": \"   \","
                      " \"origin\": \"middle\"}}}")
        << Describe(size);
    // Passes have to be a whole number, so 2.5 is dropped and not rounded, and a 0.01 mm hatch is
    // too fine. The angle is kept although there is no hatch to use it.
    PlotterOptions hatch;
    hatch.hatchAngle = 10;
    QTest::newRow("passes and hatch out of range")
        << QByteArray("{\"sizeAndPen\": {\"gcode\": {\"passes\": 2.5, \"hatchMm\": 0.01, \"hatchAngle\": 10}}}")
        << Describe(hatch);
    // The size is above zero, so a test for positive numbers alone would let it through.
    QTest::newRow("a size the file writes as 0")
        << QByteArray("{\"sizeAndPen\": {\"gcode\": {\"sizeMm\": 0.0001}}}") << defaults;
  }
  void DamagedChoicesGiveTheDefaults() {
    QFETCH(QByteArray, text);
    QFETCH(QString, read);
    QTemporaryDir dir;
    const QString recent = dir.filePath("orbiloq.recent");
    QVERIFY(WriteBytes(recent, text));
    QCOMPARE(Describe(ReadPlotterChoice(recent.toStdString(), PlotterFormat::kGcode)), read);
    // Reading leaves a damaged file as it was and does not rewrite it with the defaults.
    QCOMPARE(ReadBytes(recent), text);
  }

  // Through the real dialog: an answer given before a restart is offered
  // again after it.
  void DialogOffersTheKeptAnswer() {
    QTemporaryDir dir;
    const std::string recent = dir.filePath("orbiloq.recent").toStdString();
    CommandUi& ui = DesktopUi();
    // The dialog is modal and holds up its caller until it closes, so the answer is queued before
    // the call and runs once the dialog's own event loop turns. The timer takes a copy of act,
    // since the argument is gone by then.
    const auto answer = [](const std::function<void(PlotterOptionsDialog&)>& act) {
      QTimer::singleShot(0, [act] {
        auto* dialog = qobject_cast<PlotterOptionsDialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        act(*dialog);
      });
    };
    ui.SetRecentFile(recent);
    answer([](PlotterOptionsDialog& d) {
      QCOMPARE(d.feed->value(), kDefaultFeed);
      d.size->setValue(123);
      d.feed->setValue(1500);
      d.penUp->setText("G0 Z4");
      d.accept();
    });
    const std::optional<PlotterOptions> first = ui.ChoosePlotterOptions(nullptr, Takes(PlotterFormat::kGcode));
    QVERIFY(first);
    QCOMPARE_NEAR(*first->sizeMm, 123, 1e-9);
    // The answer is in the file as soon as the call returns.
    QCOMPARE_NEAR(ReadPlotterChoice(recent, PlotterFormat::kGcode).feed, 1500, 1e-9);

    // A new start: nothing of the last run's memory, only the file.
    ui.SetRecentFile(std::string());
    ui.SetRecentFile(recent);
    // A rejected dialog returns no options, so what it offered is copied out here while it is
    // still open.
    PlotterOptions shown;
    answer([&shown](PlotterOptionsDialog& d) {
      shown = d.Options();
      d.reject();
    });
    // Cancelling gives an empty optional, which the caller can tell from an answer left at the
    // defaults.
    QVERIFY(!ui.ChoosePlotterOptions(nullptr, Takes(PlotterFormat::kGcode)));
    QCOMPARE_NEAR(*shown.sizeMm, 123, 1e-9);
    QCOMPARE_NEAR(shown.feed, 1500, 1e-9);
    QCOMPARE(shown.penUp, std::string("G0 Z4"));
    // Another format keeps its own.
    answer([&shown](PlotterOptionsDialog& d) {
      shown = d.Options();
      d.reject();
    });
    QVERIFY(!ui.ChoosePlotterOptions(nullptr, Takes(PlotterFormat::kHpgl)));
    // The 123 mm kept for G-code does not carry over: HPGL has no answer yet and offers the
    // printed width.
    QCOMPARE_NEAR(shown.WidthMm(), kPrintedWidthMm, 1e-9);
    // The UI object outlives this test, so it lets go of the path before the temporary folder is
    // removed.
    ui.SetRecentFile(std::string());
  }
};

// Makes the main function with a QApplication, which widgets need. The include after it brings in
// the meta-object code for the class, as Q_OBJECT is used in a source file and not in a header.
QTEST_MAIN(TestPlotterOptionsDialog)
#include "test_plotter_options_dialog.moc"
