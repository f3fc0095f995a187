#pragma once

#include "app/layer_inputs_dialog.h"

// The track the selected layer's wheel rolls around (the rows of
// kLayerInputs in the group "track"), opened from beside the curve type.
class TrackDialog : public LayerInputsDialog {
  Q_OBJECT

 public:
  explicit TrackDialog(QWidget* parent = nullptr);

  SwitchField* Shape;
  DoubleSpinField* edStraight;
  IntSpinField* edSides;

 protected:
  // The straight length means nothing on the circle, the sides only on
  // the polygon.
  void EnableFields() override;
};
