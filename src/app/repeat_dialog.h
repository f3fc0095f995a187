#pragma once

#include <QDialog>
#include <QPushButton>
#include <array>

#include "plot/layer_inputs.h"
#include "settings/settings_control.h"
#include "toolkit/color_pusher.h"
#include "toolkit/spin_field.h"

// Layer > Repeat: the selected layer's repeat inputs (the rows of
// kLayerInputs in the group "repeat"), beside the window and not modal.
// The window wires its fields as the panel's: every change rebuilds and is
// a step, and the window shows the selected layer in it.
class RepeatDialog : public QDialog {
  Q_OBJECT

 public:
  static constexpr std::array<LayerInputId, 5> kInputs{kInputCopies, kInputTurnStep, kInputDrawRadiusStep,
                                                       kInputScaleStep, kInputLastLineColor};

  explicit RepeatDialog(QWidget* parent = nullptr);

  // `layer` with the repeat as the fields hold it, before correction.
  CurveParams ReadInputs(const CurveParams& layer) const;
  // Shows a layer's repeat and its name in the title; fires no change.
  void ShowInputs(const CurveParams& params, const QString& layerName);
  // The corrected numbers written back into their fields, as the panel does.
  void ShowCorrections(const ParamCorrections& corrections, int32_t family);

  // The label of the input `control` shows; empty for none of them.
  QString InputLabel(const QObject* control) const;

  // The number fields, in the order of kInputs (none for the colour).
  const std::array<SpinField*, 4>& NumberFields() const { return fields_; }
  SpinField* Field(LayerInputId id) const;
  ColorPusher* LastLineColor;
  QPushButton* btnClose;

 private:
  std::array<SpinField*, 4> fields_{};
};
