#include "app/input_editor.h"

#include <QCoreApplication>
#include <QStringList>

#include "toolkit/color_pusher.h"
#include "toolkit/option_field.h"
#include "toolkit/palette_button.h"
#include "toolkit/switch_field.h"

namespace {

QString Label(LayerInputId id) { return QCoreApplication::translate("Curves", InputRow(id).label); }

// A selector's choices, one a line.
QString Choices(const ChoiceInput& choice) {
  QStringList labels;
  for (int32_t i = 0; i < choice.count; ++i) labels << QCoreApplication::translate("Curves", choice.label(i));
  return labels.join(QLatin1Char('\n'));
}

bool IsOn(const Value& v) { return v.ToInt() != kIntNull && v.ToInt() != 0; }

}  // namespace

QString InputRangeText(const LayerInput& row) {
  return QCoreApplication::translate("InputPanel", "From %1 to %2.")
      .arg(QString::fromStdString(LayerInput::NumberText(row.low)),
           QString::fromStdString(LayerInput::NumberText(row.high)));
}

void ShowCorrection(SpinField& field, const LayerInput& input, const std::optional<double>& corrected,
                    int32_t family) {
  if (corrected)
    field.WriteBack(input.IsWhole() ? Value::FromInt(int32_t(*corrected)) : Value::FromDouble(*corrected));
  else if (input.UsedBy(family))
    field.ShowAsRead();
}

QWidget* InputEditor::Make(LayerInputId id, const QString& name, const QString& secondName) {
  const auto color = [] {
    auto* c = new ColorPusher;
    // Enter presses a focused button, as Space does.
    c->setAutoDefault(true);
    return c;
  };
  const auto number = [this](SpinField* f) -> QWidget* {
    fields_.push_back(f);
    return f;
  };
  QWidget* control = InputRow(id).Visit(Overloaded{
      [](const ChoiceInput& c) -> QWidget* { return new SwitchField(Choices(c)); },
      [&](const WholeInput&) { return number(new IntSpinField); },
      [&](const RealInput&) { return number(new DoubleSpinField); },
      [&](const ColorInput&) -> QWidget* { return color(); },
      [&](const ColorPairInput&) -> QWidget* {
        // The first made first: the focus goes from it to the second.
        QWidget* first = color();
        seconds_[size_t(id)] = color();
        seconds_[size_t(id)]->setObjectName(secondName);
        return first;
      },
      [id](const FlagInput&) -> QWidget* { return new OptionField(Label(id)); },
      [](const PaletteInput&) -> QWidget* {
        auto* b = new PaletteButton;
        b->setAutoDefault(true);
        return b;
      },
  });
  control->setObjectName(name);
  controls_[size_t(id)] = control;
  ids_.push_back(id);
  return control;
}

void InputEditor::SetToolTip(LayerInputId id, const QString& text) {
  const LayerInput& row = InputRow(id);
  // The range as the table gives it; some are narrowed further by the
  // layer's other inputs, and corrected into it.
  Control(id)->setToolTip(row.IsNumber() ? text + QLatin1Char(' ') + InputRangeText(row) : text);
}

SpinField* InputEditor::Field(LayerInputId id) const {
  return InputRow(id).IsNumber() ? static_cast<SpinField*>(controls_[size_t(id)]) : nullptr;
}

SettingsControl* InputEditor::Data(QWidget* control) const { return dynamic_cast<SettingsControl*>(control); }

CurveParams InputEditor::Read(const CurveParams& layer) const {
  CurveParams p = layer;
  for (LayerInputId id : ids_) {
    const Value v = Data(Control(id))->GetData();
    InputRow(id).Visit(Overloaded{
        [&](const ChoiceInput& c) { p.*c.member = c.Checked(v.ToInt()); },
        [&](const WholeInput& w) { p.*w.member = v.ToInt(); },
        [&](const RealInput& r) { p.*r.member = v.ToDouble(); },
        [&](const ColorInput& c) { p.*c.member = v.ToColor(); },
        [&](const ColorPairInput& c) {
          p.*c.first = v.ToColor();
          p.*c.second = Data(Second(id))->GetData().ToColor();
        },
        [&](const FlagInput& f) { p.*f.member = IsOn(v); },
        [&](const PaletteInput& c) { p.*c.member = static_cast<PaletteButton*>(Control(id))->Palette(); },
    });
  }
  return KeptUnused(p, layer);
}

void InputEditor::Show(const CurveParams& p, const QString& layerName) {
  for (LayerInputId id : ids_) {
    SettingsControl& control = *Data(Control(id));
    InputRow(id).Visit(Overloaded{
        [&](const ChoiceInput& c) { control.SetData(Value::FromInt(p.*c.member)); },
        [&](const WholeInput& w) { control.SetData(Value::FromInt(p.*w.member)); },
        [&](const RealInput& r) { control.SetData(Value::FromDouble(p.*r.member)); },
        [&](const ColorInput& c) { control.SetData(Value::FromColor(p.*c.member)); },
        [&](const ColorPairInput& c) {
          control.SetData(Value::FromColor(p.*c.first));
          Data(Second(id))->SetData(Value::FromColor(p.*c.second));
        },
        [&](const FlagInput& f) { control.SetData(Value::FromInt(p.*f.member ? 1 : 0)); },
        [&](const PaletteInput& c) { control.SetData(Value::FromString(LineColorsText(p.*c.member))); },
    });
  }
  if (shown_) shown_(layerName);
}

void InputEditor::ShowCorrections(const ParamCorrections& corrections, int32_t family) {
  // Each field its own input's correction, and no other's.
  for (LayerInputId id : ids_)
    if (SpinField* field = Field(id)) ShowCorrection(*field, InputRow(id), corrections[id], family);
}

QString InputEditor::InputLabel(const QObject* control) const {
  if (!control) return {};
  for (LayerInputId id : ids_)
    if (Control(id) == control || (Second(id) && Second(id) == control)) return Label(id);
  return {};
}

void InputEditor::Connect(QObject* context, const std::function<void(const QObject*)>& changed,
                          const std::function<void(const QObject*)>& typingEnded) const {
  const auto report = [&](auto* control) {
    QObject::connect(control, &std::remove_pointer_t<decltype(control)>::UserChanged, context,
                     [changed, control] { changed(control); });
  };
  const auto field = [&](QWidget* control) {
    auto* f = static_cast<SpinField*>(control);
    report(f);
    // Typing into a field ends when it loses focus.
    QObject::connect(f, &QAbstractSpinBox::editingFinished, context, [typingEnded, f] { typingEnded(f); });
  };
  for (LayerInputId id : ids_) {
    QWidget* control = Control(id);
    InputRow(id).Visit(Overloaded{
        [&](const ChoiceInput&) { report(static_cast<SwitchField*>(control)); },
        [&](const WholeInput&) { field(control); },
        [&](const RealInput&) { field(control); },
        [&](const ColorInput&) { report(static_cast<ColorPusher*>(control)); },
        [&](const ColorPairInput&) {
          report(static_cast<ColorPusher*>(control));
          report(static_cast<ColorPusher*>(Second(id)));
        },
        [&](const FlagInput&) { report(static_cast<OptionField*>(control)); },
        [&](const PaletteInput&) { report(static_cast<PaletteButton*>(control)); },
    });
  }
}

void InputEditor::Disconnect(QObject* context) const {
  for (LayerInputId id : ids_) {
    Control(id)->disconnect(context);
    if (Second(id)) Second(id)->disconnect(context);
  }
}
