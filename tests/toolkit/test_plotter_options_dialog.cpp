// The options asked after a vector file's name: what the fields give, what
// a pen command may hold.
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "close_enough.h"
#include "export/output_formats.h"
#include "toolkit/plotter_options_dialog.h"

Q_DECLARE_METATYPE(PlotterFormat)

namespace {

// What the format's row of the table says it takes.
const PlotterTakes& Takes(PlotterFormat format) {
  for (const OutputFormat& row : OutputFormats())
    if (row.plotter && row.plotter->format == format) return *row.plotter;
  qFatal("no row of the output formats takes plotter options of this format");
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
    QCOMPARE(dialog.pen != nullptr, linesOnly);
    for (const QWidget* field : std::initializer_list<const QWidget*>{dialog.penUp, dialog.penDown, dialog.feed,
                                                                       dialog.origin, dialog.pause})
      QCOMPARE(field != nullptr, machine);
  }

  // What the user sets is what the file gets.
  void FieldsGiveTheOptions() {
    PlotterOptionsDialog svg(nullptr, Takes(PlotterFormat::kSvg), PlotterOptions());
    QVERIFY(!svg.pen->isEnabled());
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
    dialog.penUp->clear();
    QTest::keyClicks(dialog.penUp, "M5");
    QTest::keyClick(dialog.penUp, Qt::Key_Tab);  // moves the focus, adds nothing
    dialog.penUp->setFocus();
    dialog.penUp->insert("\nG28");  // as a paste would
    QCOMPARE(dialog.penUp->text(), QString("M5"));
    dialog.penDown->clear();
    QVERIFY(!ok->isEnabled());
    QTest::keyClicks(dialog.penDown, "M3 S500");
    QVERIFY(ok->isEnabled());
    QVERIFY(PlotterOptionsValid(dialog.Options()));
  }
};

QTEST_MAIN(TestPlotterOptionsDialog)
#include "test_plotter_options_dialog.moc"
