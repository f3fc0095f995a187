#include "app/layer_inputs_dialog.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>


namespace {

QString Label(LayerInputId id) { return QCoreApplication::translate("Curves", InputRow(id).label); }

// Every number field as wide as the others, so that they line up.
constexpr int kFieldWidth = 90;

}  // namespace

LayerInputsDialog::LayerInputsDialog(QWidget* parent, const QString& objectName, const QString& title,
                                     std::span<const Row> rows)
    : LiveDialog(parent), title_(title) {
  setObjectName(objectName);
  setModal(false);
  // Labels right-aligned in one column, the controls left-aligned in the
  // next, their units after them.
  auto* grid = new QGridLayout;
  grid->setColumnStretch(3, 1);
  int line = 0;
  for (const Row& r : rows) {
    const LayerInput& row = InputRow(r.id);
    QWidget* control = editor_.Make(r.id, QString::fromLatin1(row.key.data(), qsizetype(row.key.size())));
    const auto field = [&](auto* f) {
      f->setFixedWidth(kFieldWidth);
      // Whole numbers and real ones alike at the right.
      f->AlignRightWhenIdle();
      return Qt::AlignVCenter;
    };
    const Qt::Alignment top = row.Visit(Overloaded{
        [&](const ChoiceInput& c) {
          control->setMinimumSize(kFieldWidth, c.count * 22);
          connect(static_cast<SwitchField*>(control), &SwitchField::UserChanged, this, [this] { EnableFields(); });
          return Qt::AlignTop;
        },
        [&](const WholeInput&) { return field(static_cast<IntSpinField*>(control)); },
        [&](const RealInput&) {
          static_cast<DoubleSpinField*>(control)->SetStep(r.step);
          return field(static_cast<DoubleSpinField*>(control));
        },
        [&](const ColorInput&) {
          control->setFixedWidth(kFieldWidth / 2);
          return Qt::AlignVCenter;
        },
        // Not made in a dialog yet: side by side, as the panel has them.
        [&](const ColorPairInput&) {
          control->setFixedWidth(kFieldWidth / 2);
          editor_.Second(r.id)->setFixedWidth(kFieldWidth / 2);
          return Qt::AlignVCenter;
        },
        [&](const FlagInput&) { return Qt::AlignVCenter; },
        [&](const PaletteInput&) {
          control->setFixedWidth(kFieldWidth);
          return Qt::AlignVCenter;
        },
    });
    editor_.SetToolTip(r.id, r.toolTip);
    auto* label = new QLabel(Label(r.id));
    label->setBuddy(control);
    grid->addWidget(label, line, 0, Qt::AlignRight | top);
    grid->addWidget(control, line, 1, Qt::AlignLeft | top);
    if (QWidget* second = editor_.Second(r.id)) grid->addWidget(second, line, 2, Qt::AlignLeft | top);
    if (!r.unit.isEmpty()) {
      auto* unit = new QLabel(r.unit);
      unit->setObjectName(control->objectName() + QStringLiteral("Unit"));
      grid->addWidget(unit, line, 2, Qt::AlignLeft | top);
    }
    ++line;
  }
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
  btnClose = buttons->button(QDialogButtonBox::Close);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
  // The inputs in one widget, so that they can all be turned off at once
  // and come back in the states their choices give them.
  inputs_ = new QWidget;
  auto* inputs = new QVBoxLayout(inputs_);
  inputs->setContentsMargins(0, 0, 0, 0);
  inputs->addLayout(grid);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(inputs_);
  layout->addWidget(buttons);
  editor_.SetShown([this](const QString& layerName) {
    EnableFields();
    setWindowTitle(layerName.isEmpty() ? title_ : tr("%1: %2").arg(title_, layerName));
  });
  editor_.Show(CurveParams(), QString());
}


void LayerInputsDialog::ShowBeside() {
  show();
  raise();
  activateWindow();
}
