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

  ColorPusher* LastLineColor;
};
