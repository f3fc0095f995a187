#include "toolkit/plotter_options_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QLabel>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <cmath>

#include "toolkit/error_text.h"

namespace {

QDoubleSpinBox* Millimetres(QWidget* parent, double lo, double hi, int decimals, double value) {
  auto* box = new QDoubleSpinBox(parent);
  box->setRange(lo, hi);
  box->setDecimals(decimals);
  box->setSuffix(QStringLiteral(" mm"));
  box->setValue(value);
  box->setAccelerated(true);
  return box;
}

// One line of printable ASCII: what a pen command may be.
QLineEdit* CommandEdit(QWidget* parent, const std::string& text) {
  auto* edit = new QLineEdit(QString::fromStdString(text), parent);
  edit->setMaxLength(int(kMaxPenCommand));
  edit->setValidator(new QRegularExpressionValidator(
      QRegularExpression(QStringLiteral("[\\x20-\\x7e]*")), edit));
  return edit;
}

}  // namespace

PlotterOptionsDialog::PlotterOptionsDialog(QWidget* parent, const PlotterTakes& format,
                                           const PlotterOptions& initial, Measure measure)
    : QDialog(parent), initial_(initial), measure_(std::move(measure)) {
  setWindowTitle(tr("Size and Pen"));
  auto* form = new QFormLayout(this);

  size = Millimetres(this, 1, kMaxSizeMm, 1, initial.WidthMm());
  size->setToolTip(tr("The width of the plot's square; 177.8 mm (7 inches) is the printed size."));
  auto* sizeRow = new QHBoxLayout;
  if (format.plotUnits) {
    sizeOn = new QCheckBox(tr("In millimetres:"), this);
    sizeOn->setChecked(initial.sizeMm.has_value());
    sizeOn->setToolTip(tr("Off: one unit of the file is one pixel of the plot, as before."));
    sizeRow->addWidget(sizeOn);
  }
  sizeRow->addWidget(size, 1);
  if (format.linesOnly) {
    linesOnly = new QCheckBox(tr("Lines only"), this);
    linesOnly->setChecked(initial.linesOnly);
    linesOnly->setToolTip(tr("No fills and no background: each curve a stroke of its line colour,\n"
                             "for plotters and laser cutters."));
    sizeRow->addWidget(linesOnly);
  }
  form->addRow(tr("Size:"), sizeRow);
  if (format.linesOnly) {
    pen = Millimetres(this, 0.01, kMaxPenMm, 2, initial.penMm);
    form->addRow(tr("Pen:"), pen);
  }
  tolerance = Millimetres(this, 0, kMaxToleranceMm, 3, format.ToleranceMm(initial));
  tolerance->setSingleStep(0.01);
  tolerance->setSpecialValueText(tr("every point"));
  tolerance->setToolTip(tr("Leaves out points as long as the line moves no more than this."));
  form->addRow(tr("Tolerance:"), tolerance);
  if (format.machine) {
    penUp = CommandEdit(this, initial.penUp);
    penDown = CommandEdit(this, initial.penDown);
    form->addRow(tr("Pen up:"), penUp);
    form->addRow(tr("Pen down:"), penDown);
    feed = new QDoubleSpinBox(this);
    feed->setRange(1, kMaxFeed);
    feed->setDecimals(0);
    feed->setSuffix(tr(" mm/min"));
    feed->setValue(initial.feed);
    form->addRow(tr("Feed:"), feed);
    origin = new QComboBox(this);
    origin->addItem(tr("Lower-left corner"));
    origin->addItem(tr("Centre"));
    origin->setCurrentIndex(initial.origin == PlotOrigin::Centre ? 1 : 0);
    form->addRow(tr("Origin:"), origin);
    pause = new QCheckBox(tr("Pause (M0) to change the pen before each layer"), this);
    pause->setChecked(initial.pauseForPens);
    form->addRow(QString(), pause);
  }
  if (format.strokes) {
    passes = new QSpinBox(this);
    passes->setRange(1, kMaxPasses);
    passes->setValue(initial.passes);
    passes->setToolTip(tr("Every stroke drawn this many times, for lasers that cut in passes."));
    form->addRow(tr("Passes:"), passes);
    auto* hatchRow = new QHBoxLayout;
    hatchOn = new QCheckBox(tr("Lines apart:"), this);
    hatchOn->setChecked(initial.hatchMm.has_value());
    hatchOn->setToolTip(tr("The fills drawn as parallel lines, each fill in a pen of its own;\n"
                           "off: the fills are left out."));
    hatch = Millimetres(this, kMinHatchMm, kMaxSizeMm, 2, initial.hatchMm.value_or(1.0));
    hatch->setSingleStep(0.1);
    hatchAngle = new QDoubleSpinBox(this);
    hatchAngle->setRange(-360, 360);
    hatchAngle->setDecimals(1);
    hatchAngle->setSuffix(QStringLiteral("°"));
    hatchAngle->setValue(initial.hatchAngle);
    hatchAngle->setToolTip(tr("The lines' angle, counter-clockwise from the horizontal."));
    hatchRow->addWidget(hatchOn);
    hatchRow->addWidget(hatch, 1);
    hatchRow->addWidget(hatchAngle);
    form->addRow(tr("Hatch fills:"), hatchRow);
    if (measure_) {
      plotTime = new QLabel(this);
      plotTime->setObjectName(QStringLiteral("plotTime"));
      plotTime->setWordWrap(true);
      form->addRow(tr("Plotting:"), plotTime);
    }
  }
  buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  form->addRow(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  if (sizeOn) connect(sizeOn, &QCheckBox::toggled, this, &PlotterOptionsDialog::UpdateState);
  if (linesOnly) connect(linesOnly, &QCheckBox::toggled, this, &PlotterOptionsDialog::UpdateState);
  if (penUp) connect(penUp, &QLineEdit::textChanged, this, &PlotterOptionsDialog::UpdateState);
  if (penDown) connect(penDown, &QLineEdit::textChanged, this, &PlotterOptionsDialog::UpdateState);
  if (hatchOn) connect(hatchOn, &QCheckBox::toggled, this, &PlotterOptionsDialog::UpdateState);
  // The time follows every answer that changes what the machine does.
  if (plotTime) {
    for (QDoubleSpinBox* box : {size, tolerance, feed, hatch, hatchAngle})
      if (box) connect(box, &QDoubleSpinBox::valueChanged, this, &PlotterOptionsDialog::UpdateTime);
    connect(passes, &QSpinBox::valueChanged, this, &PlotterOptionsDialog::UpdateTime);
    for (QCheckBox* box : {sizeOn, linesOnly, hatchOn})
      if (box) connect(box, &QCheckBox::toggled, this, &PlotterOptionsDialog::UpdateTime);
    if (origin) connect(origin, &QComboBox::currentIndexChanged, this, &PlotterOptionsDialog::UpdateTime);
  }
  UpdateState();
  UpdateTime();
}

void PlotterOptionsDialog::UpdateTime() {
  if (!plotTime) return;
  const PlotterOptions o = Options();
  if (!PlotterOptionsValid(o)) {
    plotTime->setText(tr("not known for these answers"));
    return;
  }
  const Result<PlotMotion> m = measure_(o);
  if (!m) {
    // Why the file would be refused, where there is more to say than that.
    const Error error = m.GetError();
    const bool said = error.Code() == ErrorCode::kHatchTooLarge || error.Code() == ErrorCode::kPlotTooSmall ||
                      error.Code() == ErrorCode::kMachinePoints;
    plotTime->setText(said ? ErrorReason(error) : tr("not known for these answers"));
    return;
  }
  const long long seconds = std::llround(m->Seconds(o.feed, o.travelFeed));
  const QString time = seconds >= 3600 ? tr("%1 h %2 min").arg(seconds / 3600).arg(seconds / 60 % 60)
                       : seconds >= 60 ? tr("%1 min %2 s").arg(seconds / 60).arg(seconds % 60)
                                       : tr("%1 s").arg(seconds);
  const QString lifts = m->penLifts == 1 ? tr("1 pen lift") : tr("%1 pen lifts").arg(m->penLifts);
  QString text = tr("about %1, %2 m drawn, %3").arg(time).arg(m->penDownMm / 1000.0, 0, 'f', 2).arg(lifts);
  // Without a feed to answer, the speed the time assumes is said.
  if (!feed)
    text += QLatin1Char('\n') + tr("at %1 mm/min drawing, %2 mm/min moving").arg(o.feed, 0, 'f', 0).arg(o.travelFeed, 0, 'f', 0);
  plotTime->setText(text);
}

void PlotterOptionsDialog::UpdateState() {
  const bool lines = linesOnly && linesOnly->isChecked();
  // Lines only are in millimetres whatever the box says.
  if (sizeOn) {
    size->setEnabled(sizeOn->isChecked() || lines);
    sizeOn->setEnabled(!lines);
  }
  if (pen) pen->setEnabled(lines);
  // An SVG draws for a machine only as lines.
  const bool strokes = !linesOnly || lines;
  if (passes) passes->setEnabled(strokes);
  if (hatchOn) {
    hatchOn->setEnabled(strokes);
    hatch->setEnabled(strokes && hatchOn->isChecked());
    hatchAngle->setEnabled(strokes && hatchOn->isChecked());
  }
  // No machine draws a filled SVG: no time to say.
  if (plotTime) static_cast<QFormLayout*>(layout())->setRowVisible(plotTime, strokes);
  bool ok = true;
  if (penUp) ok = IsOneLineCommand(penUp->text().toStdString()) && IsOneLineCommand(penDown->text().toStdString());
  buttons->button(QDialogButtonBox::Ok)->setEnabled(ok);
}

PlotterOptions PlotterOptionsDialog::Options() const {
  PlotterOptions o = initial_;
  o.sizeMm.reset();
  if (!sizeOn || sizeOn->isChecked() || (linesOnly && linesOnly->isChecked())) o.sizeMm = size->value();
  if (linesOnly) o.linesOnly = linesOnly->isChecked();
  if (pen) o.penMm = pen->value();
  o.toleranceMm = tolerance->value();
  if (penUp) {
    o.penUp = penUp->text().toStdString();
    o.penDown = penDown->text().toStdString();
    o.feed = feed->value();
    o.origin = origin->currentIndex() == 1 ? PlotOrigin::Centre : PlotOrigin::LowerLeft;
    o.pauseForPens = pause->isChecked();
  }
  if (passes) {
    const bool strokes = !linesOnly || linesOnly->isChecked();
    o.passes = strokes ? passes->value() : 1;
    o.hatchMm.reset();
    if (strokes && hatchOn->isChecked()) o.hatchMm = hatch->value();
    o.hatchAngle = hatchAngle->value();
  }
  return o;
}
