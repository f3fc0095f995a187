#include "app/layer_inputs_dialog.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "app/input_panel.h"

namespace {

QString Label(LayerInputId id) { return QCoreApplication::translate("Curves", InputRow(id).label); }

QString TrackChoices() {
  QStringList labels;
  for (const TrackRow& row : kTracks) labels << QCoreApplication::translate("Curves", row.label);
  return labels.join(QLatin1Char('\n'));
}

// Every number field as wide as the others, so that they line up.
constexpr int kFieldWidth = 90;

}  // namespace

LayerInputsDialog::LayerInputsDialog(QWidget* parent, const QString& objectName, const QString& title,
                                     std::span<const Row> rows)
    : QDialog(parent), title_(title) {
  setObjectName(objectName);
  setModal(false);
  // Labels right-aligned in one column, the controls left-aligned in the
  // next, their units after them.
  auto* grid = new QGridLayout;
  grid->setColumnStretch(3, 1);
  int line = 0;
  for (const Row& r : rows) {
    const LayerInput& row = InputRow(r.id);
    QWidget* control = nullptr;
    QString tip = r.toolTip;
    switch (row.kind) {
      case InputKind::kWhole:
      case InputKind::kReal: {
        SpinField* field = nullptr;
        if (row.kind == InputKind::kWhole) {
          field = new IntSpinField;
        } else {
          auto* real = new DoubleSpinField;
          real->SetStep(r.step);
          field = real;
        }
        field->setFixedWidth(kFieldWidth);
        // Whole numbers and real ones alike at the right.
        field->AlignRightWhenIdle();
        // The range as the table gives it; some are narrowed further by
        // the layer's other inputs, and corrected into it.
        tip += QLatin1Char(' ') + InputRangeText(row);
        fields_.push_back(field);
        control = field;
        break;
      }
      case InputKind::kColor: {
        auto* color = new ColorPusher;
        color->setAutoDefault(true);
        color->setFixedWidth(kFieldWidth / 2);
        control = color;
        break;
      }
      case InputKind::kTrack: {
        auto* choices = new SwitchField(TrackChoices());
        choices->setMinimumSize(kFieldWidth, kTrackCount * 22);
        connect(choices, &SwitchField::UserChanged, this, [this] { EnableFields(); });
        control = choices;
        break;
      }
      case InputKind::kFamily:
      case InputKind::kColorPair:
      case InputKind::kFlag: continue;  // the panel's
    }
    control->setObjectName(QString::fromLatin1(row.key.data(), qsizetype(row.key.size())));
    control->setToolTip(tip);
    auto* label = new QLabel(Label(r.id));
    label->setBuddy(control);
    const Qt::Alignment top = row.kind == InputKind::kTrack ? Qt::AlignTop : Qt::AlignVCenter;
    grid->addWidget(label, line, 0, Qt::AlignRight | top);
    grid->addWidget(control, line, 1, Qt::AlignLeft | top);
    if (!r.unit.isEmpty()) {
      auto* unit = new QLabel(r.unit);
      unit->setObjectName(control->objectName() + QStringLiteral("Unit"));
      grid->addWidget(unit, line, 2, Qt::AlignLeft | top);
    }
    controls_[size_t(r.id)] = control;
    ids_.push_back(r.id);
    ++line;
  }
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
  btnClose = buttons->button(QDialogButtonBox::Close);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addWidget(buttons);
  ShowInputs(CurveParams(), QString());
}

SpinField* LayerInputsDialog::Field(LayerInputId id) const {
  return InputRow(id).IsNumber() ? static_cast<SpinField*>(controls_[size_t(id)]) : nullptr;
}

QString LayerInputsDialog::InputLabel(const QObject* control) const {
  if (!control) return {};
  for (LayerInputId id : ids_)
    if (controls_[size_t(id)] == control) return Label(id);
  return {};
}

CurveParams LayerInputsDialog::ReadInputs(const CurveParams& layer) const {
  CurveParams p = layer;
  for (LayerInputId id : ids_) {
    const LayerInput& row = InputRow(id);
    QWidget* control = controls_[size_t(id)];
    switch (row.kind) {
      case InputKind::kWhole: p.*row.whole = Field(id)->GetData().ToInt(); break;
      case InputKind::kReal: p.*row.real = Field(id)->GetData().ToDouble(); break;
      case InputKind::kColor: p.*row.color = static_cast<ColorPusher*>(control)->GetColor(); break;
      case InputKind::kTrack: {
        const int32_t shape = static_cast<SwitchField*>(control)->Index();
        p.track = shape >= 0 && shape < kTrackCount ? shape : TrackCircle;
        break;
      }
      default: break;
    }
  }
  return KeptUnused(p, layer);
}

void LayerInputsDialog::ShowInputs(const CurveParams& p, const QString& layerName) {
  for (LayerInputId id : ids_) {
    const LayerInput& row = InputRow(id);
    QWidget* control = controls_[size_t(id)];
    switch (row.kind) {
      case InputKind::kWhole: Field(id)->SetData(Value::FromInt(p.*row.whole)); break;
      case InputKind::kReal: Field(id)->SetData(Value::FromDouble(p.*row.real)); break;
      case InputKind::kColor: static_cast<ColorPusher*>(control)->SetData(Value::FromColor(p.*row.color)); break;
      case InputKind::kTrack: static_cast<SwitchField*>(control)->SetData(Value::FromInt(p.track)); break;
      default: break;
    }
  }
  EnableFields();
  setWindowTitle(layerName.isEmpty() ? title_ : tr("%1: %2").arg(title_, layerName));
}

void LayerInputsDialog::ShowCorrections(const ParamCorrections& corrections, int32_t family) {
  // Each field its own input's correction, and no other's.
  for (LayerInputId id : ids_)
    if (SpinField* field = Field(id)) ShowCorrection(*field, InputRow(id), corrections[id], family);
}

void LayerInputsDialog::ConnectInputs(QObject* context, const std::function<void(const QObject*)>& changed,
                                      const std::function<void(const QObject*)>& typingEnded) {
  for (LayerInputId id : ids_) {
    QWidget* control = controls_[size_t(id)];
    const auto report = [changed, control] { changed(control); };
    switch (InputRow(id).kind) {
      case InputKind::kWhole:
      case InputKind::kReal: {
        auto* field = static_cast<SpinField*>(control);
        connect(field, &SpinField::UserChanged, context, report);
        // Typing into a field ends when it loses focus.
        connect(field, &QAbstractSpinBox::editingFinished, context, [typingEnded, field] { typingEnded(field); });
        break;
      }
      case InputKind::kColor: connect(static_cast<ColorPusher*>(control), &ColorPusher::UserChanged, context, report); break;
      case InputKind::kTrack: connect(static_cast<SwitchField*>(control), &SwitchField::UserChanged, context, report); break;
      default: break;
    }
  }
}

void LayerInputsDialog::DisconnectInputs(QObject* context) {
  for (LayerInputId id : ids_) controls_[size_t(id)]->disconnect(context);
}
