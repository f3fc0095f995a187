#include "app/repeat_dialog.h"

namespace {

std::array<LayerInputsDialog::Row, RepeatDialog::kInputs.size()> Rows() {
  return {{
      {.id = kInputCopies,
       .toolTip = RepeatDialog::tr("How many times the layer is drawn, each copy stepped from the one before; "
                                   "1 draws the layer alone.")},
      {.id = kInputTurnStep,
       .toolTip = RepeatDialog::tr("Degrees each copy is turned further than the one before, counter-clockwise."),
       .unit = RepeatDialog::tr("°")},
      {.id = kInputDrawRadiusStep,
       .toolTip = RepeatDialog::tr("How much larger each copy's Draw Radius is than the one before (the "
                                   "trochoids), in pixels of the plot."),
       .unit = RepeatDialog::tr("px")},
      {.id = kInputScaleStep,
       .toolTip = RepeatDialog::tr("Percent of the layer's size each copy grows (or shrinks) over the one before."),
       .unit = RepeatDialog::tr("%")},
      {.id = kInputLastLineColor,
       .toolTip = RepeatDialog::tr("The last copy's line colour; the copies between shade evenly to it from the "
                                   "layer's. No Color: every copy in the layer's line colour.")},
  }};
}

}  // namespace

RepeatDialog::RepeatDialog(QWidget* parent)
    : LayerInputsDialog(parent, QStringLiteral("RepeatDialog"), tr("Repeat"), Rows()),
      LastLineColor(static_cast<ColorPusher*>(Control(kInputLastLineColor))),
      lastLineTip_(LastLineColor->toolTip()) {}

void RepeatDialog::ShowPaletteInUse(bool palette, bool ownCurve) {
  LastLineColor->setEnabled(ownCurve && !palette);
  LastLineColor->setToolTip(palette ? tr("The line's palette (beside Line Color) sets the copies' colours. This "
                                         "colour is the last copy's again when its mode is One Colour.")
                                    : lastLineTip_);
}
