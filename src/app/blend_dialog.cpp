#include "app/blend_dialog.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <algorithm>

#include "plot/blend.h"
#include "toolkit/color_pusher.h"
#include "toolkit/option_field.h"
#include "toolkit/spin_field.h"
#include "toolkit/switch_field.h"

namespace {

QString Label(const BlendInput& row) { return QCoreApplication::translate("Curves", row.label); }

QString ToolTip(BlendInputId id) {
  switch (id) {
    case kBlendFrom: return BlendDialog::tr("The layer the first line lies on (its first line, for a blend).");
    case kBlendTo: return BlendDialog::tr("The layer the lines go towards (its first line, for a blend).");
    case kBlendBy:
      return BlendDialog::tr("Where the guides' points are paired: at the same share of their samples, or of "
                             "their length.");
    case kBlendKind:
      return BlendDialog::tr("Steps: each line a constant share of the way from one guide to the other. Waves: "
                             "each line swings from one guide to the other and back.");
    case kBlendSteps: return BlendDialog::tr("How many lines step from one guide to the other.");
    case kBlendEnds:
      return BlendDialog::tr("The first and the last step lie on the guides; off, the steps lie between them.");
    case kBlendWaves: return BlendDialog::tr("How many times each line swings between the guides in a round.");
    case kBlendLines: return BlendDialog::tr("How many waves, each shifted along by a share of a wave.");
    case kBlendShape: return BlendDialog::tr("A wave's shape: round (sine) or pointed (triangle).");
    case kBlendLoop:
      return BlendDialog::tr("Above 0 each point also slides along the guides; above 1 each wave swings back in a "
                             "loop.");
    case kBlendTurnStep:
      return BlendDialog::tr("Degrees each line is turned further than the one before, counter-clockwise.");
    case kBlendLastLineColor:
      return BlendDialog::tr("The last line's colour; the lines between shade evenly to it from the layer's. No "
                             "Color: every line in the layer's line colour.");
    case kBlendInputCount: break;
  }
  return {};
}

QString RangeText(const BlendInput& row) {
  return QCoreApplication::translate("InputPanel", "From %1 to %2.")
      .arg(QString::number(row.low, 'g', 15), QString::number(row.high, 'g', 15));
}

constexpr int kMostListWidth = 360;

SettingsControl* Data(QWidget* control) { return dynamic_cast<SettingsControl*>(control); }

}  // namespace

BlendDialog::BlendDialog(QWidget* parent) : LiveDialog(parent) {
  setObjectName(QStringLiteral("BlendDialog"));
  setModal(false);
  auto* grid = new QGridLayout;
  grid->setColumnStretch(3, 1);
  int line = 0;
  for (const BlendInput& row : kBlendInputs) {
    QWidget* control = nullptr;
    switch (row.kind) {
      case BlendInputKind::kLayer: {
        auto* list = new QComboBox;
        // Its width follows the names, renamed or not (Show).
        list->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        connect(list, &QComboBox::activated, this, [this, list] { emit UserChanged(list); });
        control = list;
        break;
      }
      case BlendInputKind::kChoice: {
        auto* choice = new SwitchField(QCoreApplication::translate("Curves", row.choices[0]) + QLatin1Char('\n') +
                                       QCoreApplication::translate("Curves", row.choices[1]));
        choice->setMinimumSize(150, 44);
        connect(choice, &SwitchField::UserChanged, this, [this, choice] {
          EnableFields();
          emit UserChanged(choice);
        });
        control = choice;
        break;
      }
      case BlendInputKind::kWhole:
      case BlendInputKind::kReal: {
        SpinField* field = nullptr;
        if (row.kind == BlendInputKind::kWhole) {
          field = new IntSpinField;
        } else {
          auto* real = new DoubleSpinField;
          real->SetStep(row.id == kBlendLoop ? 0.1 : 1.0);
          field = real;
        }
        field->setFixedWidth(90);
        field->AlignRightWhenIdle();
        connect(field, &SpinField::UserChanged, this, [this, field] { emit UserChanged(field); });
        connect(field, &QAbstractSpinBox::editingFinished, this, [this, field] { emit TypingEnded(field); });
        control = field;
        break;
      }
      case BlendInputKind::kFlag: {
        auto* option = new OptionField(Label(row));
        connect(option, &OptionField::UserChanged, this, [this, option] { emit UserChanged(option); });
        control = option;
        break;
      }
      case BlendInputKind::kColor: {
        auto* color = new ColorPusher;
        color->setAutoDefault(true);
        color->setFixedWidth(45);
        connect(color, &ColorPusher::UserChanged, this, [this, color] { emit UserChanged(color); });
        control = color;
        break;
      }
    }
    control->setObjectName(QString::fromLatin1(row.key.data(), qsizetype(row.key.size())));
    const bool number = row.kind == BlendInputKind::kWhole || row.kind == BlendInputKind::kReal;
    control->setToolTip(number ? ToolTip(row.id) + QLatin1Char(' ') + RangeText(row) : ToolTip(row.id));
    controls_[size_t(row.id)] = control;
    auto* label = new QLabel(row.kind == BlendInputKind::kFlag ? QString() : Label(row));
    label->setBuddy(control);
    labels_[size_t(row.id)] = label;
    const Qt::Alignment top = row.kind == BlendInputKind::kChoice ? Qt::AlignTop : Qt::AlignVCenter;
    grid->addWidget(label, line, 0, Qt::AlignRight | top);
    if (row.id == kBlendTurnStep) {
      // Its unit right after it.
      auto* holder = new QWidget;
      auto* beside = new QHBoxLayout(holder);
      beside->setContentsMargins(0, 0, 0, 0);
      beside->addWidget(control);
      turnUnit_ = new QLabel(tr("°"));
      turnUnit_->setObjectName(QStringLiteral("turnStepUnit"));
      beside->addWidget(turnUnit_);
      beside->addStretch();
      grid->addWidget(holder, line, 1, Qt::AlignLeft | top);
    } else {
      grid->addWidget(control, line, 1, Qt::AlignLeft | top);
    }
    ++line;
  }
  note = new QLabel;
  note->setObjectName(QStringLiteral("BlendNote"));
  note->setWordWrap(true);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
  btnClose = buttons->button(QDialogButtonBox::Close);
  btnHideGuides = buttons->addButton(tr("Hide Guides"), QDialogButtonBox::ActionRole);
  btnHideGuides->setObjectName(QStringLiteral("HideGuides"));
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(note);
  layout->addLayout(grid);
  layout->addWidget(buttons);
  // Tab as the buttons stand, Hide Guides left of Close.
  QWidget::setTabOrder(btnHideGuides, btnClose);
  Show(Design());
}

void BlendDialog::Show(const Design& design) {
  const Layer& layer = design.SelectedLayer();
  isBlend_ = layer.blend.has_value();
  shown_ = layer.blend.value_or(Blend());
  setWindowTitle(tr("Blend: %1").arg(QString::fromStdString(layer.name)));
  note->setText(isBlend_ ? tr("A band of lines between two layers, its guides; hide them to show the band alone.")
                         : tr("The selected layer is no blend: Layer > Blend... makes one of it and the layer "
                              "below."));
  btnHideGuides->setEnabled(isBlend_ && (design.At(shown_.from).visible || design.At(shown_.to).visible));
  for (const BlendInput& row : kBlendInputs) {
    QWidget* control = Control(row.id);
    if (row.kind == BlendInputKind::kLayer) {
      auto* list = static_cast<QComboBox*>(control);
      list->clear();
      for (int i = 0; i < design.Count(); ++i)
        list->addItem(QStringLiteral("%1  %2").arg(i + 1).arg(QString::fromStdString(design.At(i).name)), i);
      list->setCurrentIndex(isBlend_ ? int(row.get(shown_)) : -1);
      // As wide as the longest name, to a bound: the dialog grows with it.
      list->setMinimumWidth(std::min(list->sizeHint().width(), kMostListWidth));
      continue;
    }
    switch (row.kind) {
      case BlendInputKind::kChoice:
      case BlendInputKind::kWhole:
      case BlendInputKind::kFlag: Data(control)->SetData(Value::FromInt(int32_t(row.get(shown_)))); break;
      case BlendInputKind::kReal: Data(control)->SetData(Value::FromDouble(row.get(shown_))); break;
      case BlendInputKind::kColor: Data(control)->SetData(Value::FromColor(shown_.*row.color)); break;
      case BlendInputKind::kLayer: break;
    }
  }
  EnableFields();
}

Blend BlendDialog::Read(const Blend& shown) const {
  Blend b = shown;
  // The kind first: the rows it leaves unused keep what they hold.
  for (const BlendInput& row : kBlendInputs) {
    QWidget* control = Control(row.id);
    switch (row.kind) {
      case BlendInputKind::kLayer: {
        const auto* list = static_cast<const QComboBox*>(control);
        if (list->currentIndex() >= 0) row.set(b, list->currentData().toInt());
        break;
      }
      case BlendInputKind::kChoice:
      case BlendInputKind::kFlag: {
        const int32_t v = Data(control)->GetData().ToInt();
        if (v != kIntNull) row.set(b, v);
        break;
      }
      case BlendInputKind::kWhole:
      case BlendInputKind::kReal: {
        // An empty field or text that is no number: the row's least value.
        const Value v = Data(control)->GetData();
        const double d = row.kind == BlendInputKind::kWhole ? (v.ToInt() == kIntNull ? row.low : double(v.ToInt()))
                                                             : v.ToDouble();
        row.set(b, std::isfinite(d) ? d : row.low);
        break;
      }
      case BlendInputKind::kColor: b.*row.color = Data(control)->GetData().ToColor(); break;
    }
  }
  return b;
}

QString BlendDialog::InputLabel(const QObject* control) const {
  for (const BlendInput& row : kBlendInputs)
    if (control && Control(row.id) == control) return Label(row);
  return {};
}

void BlendDialog::EnableFields() {
  Blend kind = shown_;
  kind.wave = Data(Control(kBlendKind))->GetData().ToInt() == 1;
  for (const BlendInput& row : kBlendInputs) {
    const bool on = isBlend_ && row.UsedFor(kind);
    Control(row.id)->setEnabled(on);
    labels_[size_t(row.id)]->setEnabled(on);
    if (row.id == kBlendTurnStep) turnUnit_->setEnabled(on);
  }
}

void BlendDialog::ShowBeside() {
  show();
  raise();
  activateWindow();
}
