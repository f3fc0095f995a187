#include "toolkit/plotter_options_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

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
                                           const PlotterOptions& initial)
    : QDialog(parent), initial_(initial) {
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
  buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  form->addRow(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  if (sizeOn) connect(sizeOn, &QCheckBox::toggled, this, &PlotterOptionsDialog::UpdateState);
  if (linesOnly) connect(linesOnly, &QCheckBox::toggled, this, &PlotterOptionsDialog::UpdateState);
  if (penUp) connect(penUp, &QLineEdit::textChanged, this, &PlotterOptionsDialog::UpdateState);
  if (penDown) connect(penDown, &QLineEdit::textChanged, this, &PlotterOptionsDialog::UpdateState);
  UpdateState();
}

void PlotterOptionsDialog::UpdateState() {
  const bool lines = linesOnly && linesOnly->isChecked();
  // Lines only are in millimetres whatever the box says.
  if (sizeOn) {
    size->setEnabled(sizeOn->isChecked() || lines);
    sizeOn->setEnabled(!lines);
  }
  if (pen) pen->setEnabled(lines);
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
  return o;
}
