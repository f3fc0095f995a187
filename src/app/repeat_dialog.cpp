/*
 * Builds the dialog's controls from the input table and carries a layer's repeat inputs between
 * them and CurveParams. The constructor makes one control for each id in kInputs, a spin field for
 * a number and a colour button otherwise. ShowInputs fills them from a layer, ReadInputs copies
 * them back over one, and ShowCorrections passes corrected numbers to their fields. The row's kind
 * picks the member and the conversion in both directions, so the two must treat each kind alike.
 */
#include "app/repeat_dialog.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QVBoxLayout>

#include "app/input_panel.h"

namespace {

QString Label(LayerInputId id) { return QCoreApplication::translate("Curves", InputRow(id).label); }

QString ToolTip(LayerInputId id) {
  switch (id) {
    case kInputCopies:
      return RepeatDialog::tr("How many times the layer is drawn, each copy stepped from the one before; "
                              "1 draws the layer alone.");
    case kInputTurnStep:
      return RepeatDialog::tr("Degrees each copy is turned further than the one before, counter-clockwise.");
    case kInputDrawRadiusStep:
      return RepeatDialog::tr("How much larger each copy's Draw Radius is than the one before (the trochoids).");
    case kInputScaleStep:
      return RepeatDialog::tr("Percent of the layer's size each copy grows (or shrinks) over the one before.");
    case kInputLastLineColor:
      return RepeatDialog::tr("The last copy's line colour; the copies between shade evenly to it from the "
                              "layer's. No Color: every copy in the layer's line colour.");
    default: return {};
  }
}

}  // namespace

RepeatDialog::RepeatDialog(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("RepeatDialog"));
  setModal(false);
  auto* form = new QFormLayout;
  // Counts the number rows only, so the colour leaves no gap in fields_. Copies, turn step, radius
  // step and scale step take slots 0 to 3; a fifth number row in kInputs would be written past the
  // array unless fields_ grew with it.
  size_t n = 0;
  for (LayerInputId id : kInputs) {
    const LayerInput& row = InputRow(id);
    QWidget* control = nullptr;
    if (row.IsNumber()) {
      SpinField* field = nullptr;
      if (row.kind == InputKind::kWhole) {
        field = new IntSpinField;
      } else {
        auto* real = new DoubleSpinField;
        real->SetStep(1);
        field = real;
      }
      field->setObjectName(QString::fromLatin1(row.key.data(), qsizetype(row.key.size())));
      // The range as the table gives it; the steps are narrowed further by the
      // copies and the layer's own inputs, and corrected into it.
      field->setToolTip(ToolTip(id) + QLatin1Char(' ') + InputRangeText(row));
      field->setMinimumWidth(90);
      fields_[n++] = field;
      control = field;
    } else {
      LastLineColor = new ColorPusher;
      LastLineColor->setObjectName(QStringLiteral("lastLineColor"));
      LastLineColor->setToolTip(ToolTip(id));
      LastLineColor->setAutoDefault(true);
      LastLineColor->setMinimumWidth(40);
      control = LastLineColor;
    }
    form->addRow(Label(id), control);
  }
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
  btnClose = buttons->button(QDialogButtonBox::Close);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(buttons);
  // Must come after the loop, as ShowInputs uses every control. It gives them the default
  // parameters and the plain title until a layer is shown.
  ShowInputs(CurveParams(), QString());
}

// Counts through kInputs as the constructor does, so the slot found is the one filled there: for
// kInputScaleStep three number rows come first, which gives fields_[3]. The colour input and ids
// outside kInputs give null.
SpinField* RepeatDialog::Field(LayerInputId id) const {
  size_t n = 0;
  for (LayerInputId input : kInputs) {
    if (!InputRow(input).IsNumber()) continue;
    if (input == id) return fields_[n];
    ++n;
  }
  return nullptr;
}

QString RepeatDialog::InputLabel(const QObject* control) const {
  if (!control) return {};
  if (control == LastLineColor) return Label(kInputLastLineColor);
  for (LayerInputId id : kInputs)
    if (Field(id) && Field(id) == control) return Label(id);
  return {};
}

CurveParams RepeatDialog::ReadInputs(const CurveParams& layer) const {
  // Starts from the layer so that inputs without a control here carry over; the loop overwrites
  // only the members kInputs names.
  CurveParams p = layer;
  for (LayerInputId id : kInputs) {
    const LayerInput& row = InputRow(id);
    if (row.kind == InputKind::kWhole)
      p.*row.whole = Field(id)->GetData().ToInt();
    else if (row.kind == InputKind::kReal)
      p.*row.real = Field(id)->GetData().ToDouble();
    else
      p.*row.color = LastLineColor->GetColor();
  }
  return KeptUnused(p, layer);
}

void RepeatDialog::ShowInputs(const CurveParams& p, const QString& layerName) {
  for (LayerInputId id : kInputs) {
    const LayerInput& row = InputRow(id);
    if (row.kind == InputKind::kWhole)
      Field(id)->SetData(Value::FromInt(p.*row.whole));
    else if (row.kind == InputKind::kReal)
      Field(id)->SetData(Value::FromDouble(p.*row.real));
    else
      LastLineColor->SetData(Value::FromColor(p.*row.color));
  }
  setWindowTitle(layerName.isEmpty() ? tr("Repeat") : tr("Repeat: %1").arg(layerName));
}

void RepeatDialog::ShowCorrections(const ParamCorrections& corrections, int32_t family) {
  // Field gives null for the colour, which is skipped: only number fields take corrections.
  for (LayerInputId id : kInputs)
    if (SpinField* field = Field(id)) ShowCorrection(*field, InputRow(id), corrections[id], family);
}
