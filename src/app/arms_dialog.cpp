#include "app/arms_dialog.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "plot/curve.h"

namespace {

constexpr int kFieldWidth = 90;

template <typename Field>
Field* Named(Field* f, const char* name) {
  f->setObjectName(QLatin1String(name));
  return f;
}

// A number as the fields show it.
QString Number(double v) { return DoubleSpinField::FormatDouble(v); }

// A number as the list shows it: to the hundredth, which is what a row
// needs to be told from another (an outline's arms come with every digit,
// which the fields keep), without trailing zeros.
QString Short(double v) {
  QString s = QString::number(std::round(v * 100) / 100, 'f', 2);
  while (s.endsWith(QLatin1Char('0'))) s.chop(1);
  if (s.endsWith(QLatin1Char('.'))) s.chop(1);
  return s == QLatin1String("-0") ? QStringLiteral("0") : s;
}

}  // namespace

ArmsDialog::ArmsDialog(QWidget* parent) : LiveDialog(parent), title_(tr("Arms")) {
  setObjectName(QStringLiteral("ArmsDialog"));
  setModal(false);
  list = Named(new QListWidget, "lstArms");
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  list->setMinimumSize(260, 140);
  list->setToolTip(tr("The arms after the pen's, in their order along the chain"));

  // A field a row of kArmFields, made from it.
  auto* grid = new QGridLayout;
  for (const ArmField& row : kArmFields) {
    SpinField* field = nullptr;
    if (row.whole) {
      auto* whole = new IntSpinField;
      whole->SetStep(int32_t(row.step));
      field = whole;
    } else {
      auto* real = new DoubleSpinField;
      real->SetStep(row.step);
      field = real;
    }
    const QString label = QCoreApplication::translate("Curves", row.label);
    field->setObjectName(QStringLiteral("edMoreArm") + label);
    field->setToolTip(QCoreApplication::translate("Curves", row.help) + QLatin1Char(' ') +
                      tr("From %1 to %2.").arg(Number(row.low), Number(row.high)));
    field->setFixedWidth(kFieldWidth);
    field->AlignRightWhenIdle();
    fields_[size_t(row.id)] = field;
    auto* l = new QLabel(label);
    l->setBuddy(field);
    grid->addWidget(l, row.id, 0, Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(field, row.id, 1, Qt::AlignLeft | Qt::AlignVCenter);
    if (*row.unit) grid->addWidget(new QLabel(QString::fromUtf8(row.unit)), row.id, 2, Qt::AlignLeft | Qt::AlignVCenter);
    connect(field, &SpinField::UserChanged, this, [this, field] { FieldEdited(field); });
    connect(field, &QAbstractSpinBox::editingFinished, this, [this, field] {
      emit TypingEnded(field);
      // A number put into its range shows as it was taken.
      ShowFields();
    });
  }
  edLength = static_cast<DoubleSpinField*>(fields_[kArmLength]);
  edTurns = static_cast<IntSpinField*>(fields_[kArmTurns]);
  edAngle = static_cast<DoubleSpinField*>(fields_[kArmAngle]);
  grid->setColumnStretch(3, 1);

  btnAdd = Named(new QPushButton(tr("Add Arm")), "btnAddArm");
  btnAdd->setToolTip(tr("One more arm at the end of the chain"));
  btnRemove = Named(new QPushButton(tr("Remove Arm")), "btnRemoveArm");
  btnRemove->setToolTip(tr("Takes the selected arm off the chain"));
  auto* listButtons = new QHBoxLayout;
  listButtons->addWidget(btnAdd);
  listButtons->addWidget(btnRemove);
  listButtons->addStretch(1);

  optAlone = Named(new QCheckBox(tr("Arms alone: the roulette gives way")), "optArmsAlone");
  optAlone->setToolTip(tr("The curve is drawn by the arms alone, about the centre"));

  edCount = Named(new IntSpinField, "edFourierArms");
  edCount->setFixedWidth(kFieldWidth / 2 + 10);
  edCount->SetData(Value::FromInt(kDefaultFourierArms));
  edCount->setToolTip(tr("How many Fourier arms to take, largest first: 1 to %1").arg(kMaxArms));
  btnFromCurve = Named(new QPushButton(tr("From Curve")), "btnArmsFromCurve");
  btnFromCurve->setToolTip(tr("The arms that draw the layer's own curve, largest first; they take the list's place"));
  btnFromSvg = Named(new QPushButton(tr("From SVG File...")), "btnArmsFromSvg");
  btnFromSvg->setToolTip(tr("The arms that draw a closed path of an SVG file, largest first, the way up the file "
                            "shows it"));
  btnFromSvg->hide();
  auto* fourier = new QHBoxLayout;
  auto* countLabel = new QLabel(tr("Fourier arms"));
  countLabel->setBuddy(edCount);
  fourier->addWidget(countLabel);
  fourier->addWidget(edCount);
  fourier->addWidget(btnFromCurve);
  fourier->addWidget(btnFromSvg);
  fourier->addStretch(1);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
  btnClose = buttons->button(QDialogButtonBox::Close);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
  // The inputs in one widget, so that they can all be turned off at once
  // and come back in the states the arms give them.
  inputs_ = new QWidget;
  auto* inputs = new QVBoxLayout(inputs_);
  inputs->setContentsMargins(0, 0, 0, 0);
  inputs->addWidget(list);
  inputs->addLayout(listButtons);
  inputs->addLayout(grid);
  inputs->addWidget(optAlone);
  inputs->addLayout(fourier);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(inputs_);
  layout->addWidget(buttons);

  connect(list, &QListWidget::currentRowChanged, this, [this] { ShowFields(); });
  connect(btnAdd, &QPushButton::clicked, this, [this] {
    if (arms_.size() >= size_t(kMaxArms)) return;
    // A third wheel that shows at once: a quarter of the way out, turning
    // the other way.
    arms_.push_back({arms_.empty() ? 30.0 : std::max(1.0, std::round(arms_.back().length / 2)),
                     arms_.empty() ? -3 : arms_.back().turns * 2, 0});
    ShowList();
    list->setCurrentRow(int(arms_.size()) - 1);
    emit ArmsChanged(nullptr, tr("Add Arm"));
  });
  connect(btnRemove, &QPushButton::clicked, this, [this] {
    const int at = Current();
    if (at < 0 || size_t(at) >= arms_.size()) return;
    arms_.erase(arms_.begin() + at);
    ShowList();
    list->setCurrentRow(std::min(at, int(arms_.size()) - 1));
    emit ArmsChanged(nullptr, tr("Remove Arm"));
  });
  connect(optAlone, &QCheckBox::clicked, this, [this](bool on) {
    alone_ = on;
    emit ArmsChanged(nullptr, tr("Change Arms Alone"));
  });
  connect(btnFromCurve, &QPushButton::clicked, this, [this] {
    // The layer as drawn without zoom: its own curve, arms and all.
    TakeFourier(GenerateScaledCurve(layer_, std::nullopt).points, tr("Arms from Curve"));
  });
  connect(btnFromSvg, &QPushButton::clicked, this, [this] {
    if (!askSvg_ || !readSvg_) return;
    const QString path = askSvg_();
    if (path.isEmpty()) return;
    QString error;
    const std::vector<Pointf> outline = readSvg_(path, error);
    if (!error.isEmpty()) {
      emit Message(error);
      return;
    }
    TakeFourier(outline, tr("Arms from SVG File"));
  });
  Show(CurveParams(), QString());
}

void ArmsDialog::SetSvgReader(SvgReader read) {
  readSvg_ = std::move(read);
  btnFromSvg->setVisible(bool(readSvg_));
}

void ArmsDialog::TakeFourier(const std::vector<Pointf>& path, const QString& step) {
  const Value count = edCount->GetData();
  int n = count.IsNull() || count.IsError() ? kDefaultFourierArms : count.ToInt();
  n = std::clamp(n, 1, kMaxArms);
  edCount->SetData(Value::FromInt(n));
  const std::optional<std::vector<Arm>> arms = FourierArms(path, n);
  if (!arms) {
    emit Message(tr("The path has no length: there are no arms to draw it."));
    return;
  }
  arms_ = *arms;
  alone_ = true;
  optAlone->setChecked(true);
  ShowList();
  list->setCurrentRow(arms_.empty() ? -1 : 0);
  emit ArmsChanged(nullptr, step);
}

void ArmsDialog::Show(const CurveParams& layer, const QString& layerName) {
  layer_ = layer;
  const int at = Current();
  arms_ = layer.arms;
  alone_ = layer.armsAlone;
  optAlone->setChecked(alone_);
  ShowList();
  list->blockSignals(true);
  list->setCurrentRow(arms_.empty() ? -1 : std::clamp(at, 0, int(arms_.size()) - 1));
  list->blockSignals(false);
  ShowFields();
  setWindowTitle(layerName.isEmpty() ? title_ : tr("%1: %2").arg(title_, layerName));
}

void ArmsDialog::ShowList() {
  const QSignalBlocker quiet(list);
  const int at = list->currentRow();
  // Rows are made once: 500 arms are shown without a rebuild of the list.
  while (list->count() > int(arms_.size())) delete list->takeItem(list->count() - 1);
  while (list->count() < int(arms_.size())) list->addItem(QString());
  for (size_t i = 0; i < arms_.size(); ++i) {
    const Arm& a = arms_[i];
    const QString text = std::abs(a.turns) == 1 ? tr("%1.  %2 px,  %3 turn,  %4°") : tr("%1.  %2 px,  %3 turns,  %4°");
    list->item(int(i))->setText(text.arg(i + 1).arg(Short(a.length), Number(double(a.turns)), Short(a.angle)));
  }
  list->setCurrentRow(std::min(at, int(arms_.size()) - 1));
  btnRemove->setEnabled(!arms_.empty());
  btnAdd->setEnabled(arms_.size() < size_t(kMaxArms));
  optAlone->setEnabled(!arms_.empty());
}

void ArmsDialog::ShowFields() {
  const int at = Current();
  const bool any = at >= 0 && size_t(at) < arms_.size();
  for (const ArmField& row : kArmFields) {
    SpinField* field = fields_[size_t(row.id)];
    field->setEnabled(any);
    if (!any) field->SetData(Value());
    else if (row.whole) field->SetData(Value::FromInt(int32_t(row.get(arms_[size_t(at)]))));
    else field->SetData(Value::FromDouble(row.get(arms_[size_t(at)])));
  }
}

void ArmsDialog::FieldEdited(SpinField* field) {
  const int at = Current();
  if (at < 0 || size_t(at) >= arms_.size()) return;
  const Value v = field->GetData();
  // Half-typed text ("-", "") changes nothing yet.
  if (v.IsNull() || v.IsError()) return;
  const auto it = std::find(fields_.begin(), fields_.end(), field);
  if (it == fields_.end()) return;
  const ArmField& row = kArmFields[size_t(it - fields_.begin())];
  row.set(arms_[size_t(at)], ClampArmField(row, v.ToDouble()));
  ShowList();
  emit ArmsChanged(field, tr("Change Arm %1").arg(QCoreApplication::translate("Curves", row.label)));
}

void ArmsDialog::ShowBeside() {
  show();
  raise();
  activateWindow();
}
