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
#include <cstring>
#include <type_traits>

#include "export/plotter_option_table.h"
#include "toolkit/error_text.h"

namespace {

using Id = PlotterOptionId;

// One line of printable ASCII: what a pen command may be.
QLineEdit* CommandEdit(QWidget* parent, const std::string& text) {
  auto* edit = new QLineEdit(QString::fromStdString(text), parent);
  edit->setMaxLength(int(kMaxPenCommand));
  // The pattern must match the whole text, and its star lets an empty command through. It screens
  // typing, not text set by code, so UpdateState checks the commands itself for the OK button.
  edit->setValidator(new QRegularExpressionValidator(
      QRegularExpression(QStringLiteral("[\\x20-\\x7e]*")), edit));
  return edit;
}

QDoubleSpinBox* NumberField(QWidget* parent, const PlotterOptionRow& row, double value) {
  auto* box = new QDoubleSpinBox(parent);
  box->setRange(row.fieldLo, row.fieldHi);
  box->setDecimals(row.decimals);
  switch (row.unit) {
    case FieldUnit::kNone: break;
    case FieldUnit::kMm: box->setSuffix(QStringLiteral(" mm")); break;
    case FieldUnit::kMmPerMin: box->setSuffix(PlotterOptionsDialog::tr(" mm/min")); break;
    case FieldUnit::kDegrees: box->setSuffix(QStringLiteral("°")); break;
    case FieldUnit::kPercent: box->setSuffix(QStringLiteral(" %")); break;
    case FieldUnit::kSeconds: box->setSuffix(PlotterOptionsDialog::tr(" s")); break;
  }
  box->setValue(value);
  // Millimetres span from hundredths to metres: held arrows speed up.
  box->setAccelerated(row.unit == FieldUnit::kMm);
  if (row.step > 0) box->setSingleStep(row.step);
  if (row.text) box->setSpecialValueText(PlotterOptionsDialog::tr(row.text));
  return box;
}

// The rows of one form label, from `first` on.
std::span<const PlotterOptionRow> LabelRows(std::span<const PlotterOptionRow> rows, size_t first) {
  size_t end = first;
  while (end < rows.size() && rows[end].label && std::strcmp(rows[end].label, rows[first].label) == 0) ++end;
  return rows.subspan(first, end - first);
}

// Whether the field gives its option: a ticked box, a number given.
bool IsOn(QWidget* widget, QCheckBox* toggle) {
  if (toggle) return toggle->isChecked();
  auto* box = qobject_cast<QCheckBox*>(widget);
  return !box || box->isChecked();
}

}  // namespace

PlotterOptionsDialog::PlotterOptionsDialog(QWidget* parent, const PlotterTakes& format,
                                           const PlotterOptions& initial, Measure measure)
    : QDialog(parent), initial_(initial), measure_(std::move(measure)) {
  setWindowTitle(tr("Size and Pen"));
  auto* form = new QFormLayout(this);
  AddFields(form, format, initial);
  NameFields();
  if (measure_ && format.Strokes()) {
    plotTime = new QLabel(this);
    plotTime->setObjectName(QStringLiteral("plotTime"));
    plotTime->setWordWrap(true);
    form->addRow(tr("Plotting:"), plotTime);
  } else if (measure_ && format.Takes(PlotterOptionId::kStitch)) {
    // An embroidery machine: the thread it sews and the threads to load,
    // which its file does not name.
    plotTime = new QLabel(this);
    plotTime->setObjectName(QStringLiteral("plotTime"));
    plotTime->setWordWrap(true);
    form->addRow(tr("Sewing:"), plotTime);
    sews_ = true;
  }
  buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  form->addRow(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  for (const Field& field : fields_) Follow(field);
  // The join goes with the pen's width while it is the pen's width.
  if (pen && join) {
    connect(pen, &QDoubleSpinBox::valueChanged, this, [this](double width) {
      if (std::abs(join->value() - penShown_) < 1e-9) join->setValue(width);
      penShown_ = width;
    });
    penShown_ = pen->value();
  }
  UpdateState();
  UpdateTime();
}

void PlotterOptionsDialog::AddFields(QFormLayout* form, const PlotterTakes& format,
                                     const PlotterOptions& initial) {
  const std::span<const PlotterOptionRow> rows = PlotterOptionRows();
  for (size_t i = 0; i < rows.size();) {
    if (!rows[i].label) {
      ++i;
      continue;
    }
    // Options of one label share its line where the table gives it more
    // than one, or a field comes with its check box.
    const std::span<const PlotterOptionRow> line = LabelRows(rows, i);
    i += line.size();
    auto* box = line.size() > 1 ? new QHBoxLayout : nullptr;
    QWidget* only = nullptr;  // the line's field when it is one
    for (const PlotterOptionRow& row : line) {
      if (!format.Takes(row.id)) continue;
      const Field field = MakeField(row, format, initial);
      fields_.push_back(field);
      only = field.widget;
      if (!box && field.toggle) box = new QHBoxLayout;
      if (!box) continue;
      if (field.toggle) box->addWidget(field.toggle);
      box->addWidget(field.widget, row.stretch ? 1 : 0);
    }
    if (!only) {
      delete box;
      continue;
    }
    const QString label = *line.front().label ? tr(line.front().label) : QString();
    if (box) form->addRow(label, box);
    else form->addRow(label, only);
  }
}

PlotterOptionsDialog::Field PlotterOptionsDialog::MakeField(const PlotterOptionRow& row, const PlotterTakes& format,
                                                            const PlotterOptions& initial) {
  Field field{&row, nullptr, nullptr};
  const auto toggle = [&](bool checked) {
    if (!(row.switchFormats & FormatBit(format.format))) return;
    field.toggle = new QCheckBox(tr(row.switchText), this);
    field.toggle->setChecked(checked);
    field.toggle->setToolTip(tr(row.switchTip));
  };
  std::visit(
      [&]<typename F>(const F& member) {
        if constexpr (std::is_same_v<F, std::optional<double> PlotterOptions::*>) {
          if (!row.fieldFirst) toggle((initial.*member).has_value());
          field.widget = NumberField(this, row, row.shown(format, initial));
          if (row.fieldFirst) toggle((initial.*member).has_value());
        } else if constexpr (std::is_same_v<F, double PlotterOptions::*>) {
          field.widget = NumberField(this, row, initial.*member);
        } else if constexpr (std::is_same_v<F, int PlotterOptions::*>) {
          auto* box = new QSpinBox(this);
          box->setRange(int(row.fieldLo), int(row.fieldHi));
          box->setValue(initial.*member);
          if (row.text) box->setSpecialValueText(tr(row.text));
          field.widget = box;
        } else if constexpr (std::is_same_v<F, bool PlotterOptions::*>) {
          auto* box = new QCheckBox(tr(row.text), this);
          box->setChecked(initial.*member);
          field.widget = box;
        } else if constexpr (std::is_same_v<F, std::string PlotterOptions::*>) {
          field.widget = CommandEdit(this, initial.*member);
        } else if constexpr (std::is_same_v<F, PlotOrigin PlotterOptions::*>) {
          auto* box = new QComboBox(this);
          box->addItem(tr("Lower-left corner"));  // in the order of PlotOrigin
          box->addItem(tr("Centre"));
          box->setCurrentIndex(int(initial.*member));
          field.widget = box;
        } else if constexpr (std::is_same_v<F, SandStart PlotterOptions::*>) {
          auto* box = new QComboBox(this);
          box->addItem(tr("Centre"));  // in the order of SandStart
          box->addItem(tr("Rim"));
          box->setCurrentIndex(int(initial.*member));
          field.widget = box;
        } else if constexpr (!std::is_same_v<F, PenHeights>) {
          static_assert(kUnhandledField<F>);
        }
      },
      row.field);
  if (row.tip) field.widget->setToolTip(tr(row.tip));
  return field;
}

const PlotterOptionsDialog::Field* PlotterOptionsDialog::FieldOf(PlotterOptionId id) const {
  for (const Field& field : fields_)
    if (field.row->id == id) return &field;
  return nullptr;
}

template <typename W>
W* PlotterOptionsDialog::WidgetOf(PlotterOptionId id) const {
  const Field* field = FieldOf(id);
  return field ? qobject_cast<W*>(field->widget) : nullptr;
}

void PlotterOptionsDialog::NameFields() {
  size = WidgetOf<QDoubleSpinBox>(Id::kSize);
  sizeOn = FieldOf(Id::kSize) ? FieldOf(Id::kSize)->toggle : nullptr;
  linesOnly = WidgetOf<QCheckBox>(Id::kLinesOnly);
  pen = WidgetOf<QDoubleSpinBox>(Id::kPen);
  tolerance = WidgetOf<QDoubleSpinBox>(Id::kTolerance);
  penUp = WidgetOf<QLineEdit>(Id::kPenUp);
  penDown = WidgetOf<QLineEdit>(Id::kPenDown);
  feed = WidgetOf<QDoubleSpinBox>(Id::kFeed);
  origin = WidgetOf<QComboBox>(Id::kOrigin);
  pause = WidgetOf<QCheckBox>(Id::kPause);
  passes = WidgetOf<QSpinBox>(Id::kPasses);
  join = WidgetOf<QDoubleSpinBox>(Id::kJoin);
  seeThrough = WidgetOf<QCheckBox>(Id::kSeeThrough);
  liftSeconds = WidgetOf<QDoubleSpinBox>(Id::kLiftSeconds);
  hatchOn = FieldOf(Id::kHatch) ? FieldOf(Id::kHatch)->toggle : nullptr;
  hatch = WidgetOf<QDoubleSpinBox>(Id::kHatch);
  hatchAngle = WidgetOf<QDoubleSpinBox>(Id::kHatchAngle);
  stitch = WidgetOf<QDoubleSpinBox>(Id::kStitch);
}

// The field's changes reach the state, and the time where they change what the machine does.
void PlotterOptionsDialog::Follow(const Field& field) {
  const bool timed = plotTime && field.row->movesMachine;
  const auto follow = [&](auto* widget, auto signal) {
    connect(widget, signal, this, &PlotterOptionsDialog::UpdateState);
    if (timed) connect(widget, signal, this, &PlotterOptionsDialog::UpdateTime);
  };
  if (field.toggle) follow(field.toggle, &QCheckBox::toggled);
  if (auto* w = qobject_cast<QDoubleSpinBox*>(field.widget)) follow(w, &QDoubleSpinBox::valueChanged);
  if (auto* w = qobject_cast<QSpinBox*>(field.widget)) follow(w, &QSpinBox::valueChanged);
  if (auto* w = qobject_cast<QCheckBox*>(field.widget)) follow(w, &QCheckBox::toggled);
  if (auto* w = qobject_cast<QLineEdit*>(field.widget)) follow(w, &QLineEdit::textChanged);
  if (auto* w = qobject_cast<QComboBox*>(field.widget)) follow(w, &QComboBox::currentIndexChanged);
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
                      error.Code() == ErrorCode::kMachinePoints || error.Code() == ErrorCode::kDstTooLarge ||
                      error.Code() == ErrorCode::kDstTooManyStitches;
    plotTime->setText(said ? ErrorReason(error) : tr("not known for these answers"));
    return;
  }
  if (sews_) {
    QString text = tr("%1 m of thread").arg(m->penDownMm / 1000.0, 0, 'f', 2) + QStringLiteral("<br>") +
                   (m->pens.size() == 1 ? tr("1 thread:") : tr("%1 threads:").arg(m->pens.size()));
    for (const Color c : m->pens)
      text += QStringLiteral(" <span style=\"color:%1\">&#9632;</span>")
                  .arg(QString::fromStdString(ColorHex(c.IsNull() ? Color(0, 0, 0) : c)));
    plotTime->setText(text);
    return;
  }
  const long long seconds = std::llround(m->Seconds(o.feed, o.travelFeed, o.liftSeconds));
  const QString time = seconds >= 3600 ? tr("%1 h %2 min").arg(seconds / 3600).arg(seconds / 60 % 60)
                       : seconds >= 60 ? tr("%1 min %2 s").arg(seconds / 60).arg(seconds % 60)
                                       : tr("%1 s").arg(seconds);
  const QString lifts = m->penLifts == 1 ? tr("1 pen lift") : tr("%1 pen lifts").arg(m->penLifts);
  QString text = tr("about %1, %2 m drawn, %3").arg(time).arg(m->penDownMm / 1000.0, 0, 'f', 2).arg(lifts);
  // Without a feed to answer, the speed the time assumes is said.
  if (!feed)
    text += QLatin1Char('\n') + tr("at %1 mm/min drawing, %2 mm/min moving").arg(o.feed, 0, 'f', 0).arg(o.travelFeed, 0, 'f', 0);
  // The inks, in the order they are asked for, each a swatch of its colour.
  if (!m->pens.empty()) {
    text = text.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    text += QStringLiteral("<br>") + tr("%1 pens:").arg(m->pens.size());
    for (const Color c : m->pens)
      text += QStringLiteral(" <span style=\"color:%1\">&#9632;</span>")
                  .arg(QString::fromStdString(ColorHex(c.IsNull() ? Color(0, 0, 0) : c)));
  }
  plotTime->setText(text);
}

void PlotterOptionsDialog::UpdateState() {
  // A field is open while the options it needs are given (an SVG draws for
  // a machine only as lines; the hatch's angle needs the hatch) and its box is ticked.
  for (const Field& field : fields_) {
    bool open = true;
    for (const Field& needed : fields_) {
      if (field.row->needs & OptionBit(needed.row->id)) open = open && IsOn(needed.widget, needed.toggle);
      // Nor while a ticked box stands for it: a sand table's ball lifts no pen.
      if ((needed.row->replaces & OptionBit(field.row->id)) && qobject_cast<QCheckBox*>(needed.widget) &&
          IsOn(needed.widget, needed.toggle))
        open = false;
    }
    if (field.toggle) field.toggle->setEnabled(open);
    field.widget->setEnabled(open && (!field.toggle || field.toggle->isChecked()));
  }
  const bool lines = linesOnly && linesOnly->isChecked();
  // Lines only are in millimetres whatever the box says.
  if (sizeOn) {
    size->setEnabled(sizeOn->isChecked() || lines);
    sizeOn->setEnabled(!lines);
  }
  // No machine draws a filled SVG: no time to say.
  if (plotTime) static_cast<QFormLayout*>(layout())->setRowVisible(plotTime, !linesOnly || lines);
  bool ok = true;
  for (const Field& field : fields_)
    if (auto* edit = qobject_cast<QLineEdit*>(field.widget)) ok = ok && IsOneLineCommand(edit->text().toStdString());
  buttons->button(QDialogButtonBox::Ok)->setEnabled(ok);
}

PlotterOptions PlotterOptionsDialog::Options() const {
  PlotterOptions o = initial_;
  for (const Field& field : fields_) {
    std::visit(
        [&]<typename F>(const F& member) {
          if constexpr (std::is_same_v<F, std::optional<double> PlotterOptions::*>) {
            (o.*member).reset();
            if (!field.toggle || field.toggle->isChecked())
              o.*member = static_cast<QDoubleSpinBox*>(field.widget)->value();
          } else if constexpr (std::is_same_v<F, double PlotterOptions::*>) {
            o.*member = static_cast<QDoubleSpinBox*>(field.widget)->value();
          } else if constexpr (std::is_same_v<F, int PlotterOptions::*>) {
            o.*member = static_cast<QSpinBox*>(field.widget)->value();
          } else if constexpr (std::is_same_v<F, bool PlotterOptions::*>) {
            o.*member = static_cast<QCheckBox*>(field.widget)->isChecked();
          } else if constexpr (std::is_same_v<F, std::string PlotterOptions::*>) {
            o.*member = static_cast<QLineEdit*>(field.widget)->text().toStdString();
          } else if constexpr (std::is_same_v<F, PlotOrigin PlotterOptions::*>) {
            o.*member = PlotOrigin(static_cast<QComboBox*>(field.widget)->currentIndex());
          } else if constexpr (std::is_same_v<F, SandStart PlotterOptions::*>) {
            o.*member = SandStart(static_cast<QComboBox*>(field.widget)->currentIndex());
          } else if constexpr (!std::is_same_v<F, PenHeights>) {
            static_assert(kUnhandledField<F>);
          }
        },
        field.row->field);
  }
  // A join of the pen's width is kept as that: it follows the pen next time.
  if (pen && join && std::abs(join->value() - pen->value()) < 1e-9) o.joinMm.reset();
  const bool lines = linesOnly && linesOnly->isChecked();
  if (lines) o.sizeMm = size->value();
  // A filled SVG is drawn once and without hatching.
  if (linesOnly && !lines) {
    o.passes = 1;
    o.hatchMm.reset();
  }
  return o;
}
