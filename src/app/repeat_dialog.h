#pragma once

#include <array>

#include "app/layer_inputs_dialog.h"

// Layer > Repeat: the selected layer's repeat inputs (the rows of
// kLayerInputs in the group "repeat").
class RepeatDialog : public LayerInputsDialog {
  Q_OBJECT

 public:
  static constexpr std::array<LayerInputId, 5> kInputs{kInputCopies, kInputTurnStep, kInputDrawRadiusStep,
                                                       kInputScaleStep, kInputLastLineColor};

  explicit RepeatDialog(QWidget* parent = nullptr);

  // The last line colour disabled while a palette sets the copies' colours
  // (`palette`) or the layer draws no curve of its own, its tooltip saying
  // which.
  void ShowPaletteInUse(bool palette, bool ownCurve);

  ColorPusher* LastLineColor;

 private:
  QString lastLineTip_;
};
