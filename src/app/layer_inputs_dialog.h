#pragma once

#include <QDialog>
#include <QPushButton>
#include <functional>
#include <span>
#include <vector>

#include "plot/layer_inputs.h"
#include "toolkit/color_pusher.h"
#include "toolkit/spin_field.h"
#include "toolkit/switch_field.h"

// A dialog beside the window, not modal, over some of the selected layer's
// inputs (rows of kLayerInputs), one control a row made from the table: a
// number field with its unit, a colour button, or the track's choices. The
// window wires every such dialog alike: each change rebuilds and is a step
// named after its input, the window's Undo and Redo keys and its Copy work
// inside it, and the window shows the selected layer in it.
class LayerInputsDialog : public QDialog {
  Q_OBJECT

 public:
  // How a row looks beyond what the table says.
  struct Row {
    LayerInputId id;
    QString toolTip{};
    QString unit{};   // shown after the field ("°", "%"); none for a count
    double step = 1;  // of a real number's spin buttons
  };

  // `title` is the dialog's name ("Repeat"), followed by the layer's.
  LayerInputsDialog(QWidget* parent, const QString& objectName, const QString& title, std::span<const Row> rows);

  // `layer` with the inputs as the controls hold them, before correction.
  CurveParams ReadInputs(const CurveParams& layer) const;
  // Shows a layer's inputs and its name in the title; fires no change.
  void ShowInputs(const CurveParams& params, const QString& layerName);
  // The corrected numbers written back into their fields, as the panel does.
  void ShowCorrections(const ParamCorrections& corrections, int32_t family);

  // The label of the input `control` shows; empty for none of them.
  QString InputLabel(const QObject* control) const;

  // Calls `changed` with the control the user changed, and `typingEnded`
  // with a number field whose typing ended.
  void ConnectInputs(QObject* context, const std::function<void(const QObject*)>& changed,
                     const std::function<void(const QObject*)>& typingEnded);
  // No more calls from the controls (the window is being torn down).
  void DisconnectInputs(QObject* context);

  // The number fields, in the order of the rows.
  const std::vector<SpinField*>& NumberFields() const { return fields_; }
  SpinField* Field(LayerInputId id) const;
  QWidget* Control(LayerInputId id) const { return controls_[size_t(id)]; }

  QPushButton* btnClose;

 protected:
  // After the inputs are shown or a choice is clicked: fields that mean
  // nothing for the choices made can be disabled here.
  virtual void EnableFields() {}

 private:
  QString title_;
  std::vector<LayerInputId> ids_;
  std::array<QWidget*, kLayerInputCount> controls_{};
  std::vector<SpinField*> fields_;
};
