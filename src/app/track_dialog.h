#pragma once

#include <QDialog>
#include <QPushButton>
#include <array>

#include "plot/layer_inputs.h"
#include "toolkit/spin_field.h"
#include "toolkit/switch_field.h"

// The track the selected layer's wheel rolls around (the rows of
// kLayerInputs in the group "track"), opened from beside the curve type,
// not modal. The window wires it as the panel: every change rebuilds and is
// a step, and the window shows the selected layer in it.
class TrackDialog : public QDialog {
  Q_OBJECT

 public:
  explicit TrackDialog(QWidget* parent = nullptr);

  // `layer` with the track as the dialog holds it, before correction.
  CurveParams ReadInputs(const CurveParams& layer) const;
  // Shows a layer's track and its name in the title; fires no change.
  void ShowInputs(const CurveParams& params, const QString& layerName);
  // The corrected numbers written back into their fields, as the panel does.
  void ShowCorrections(const ParamCorrections& corrections, int32_t family);

  std::array<SpinField*, 2> NumberFields() const { return {edStraight, edSides}; }

  SwitchField* Shape;
  DoubleSpinField* edStraight;
  IntSpinField* edSides;
  QPushButton* btnClose;

 private:
  // The straight length means nothing on the circle, the sides only on
  // the polygon.
  void EnableFields();
};
