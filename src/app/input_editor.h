#pragma once

#include <QObject>
#include <QString>
#include <QWidget>
#include <array>
#include <functional>
#include <optional>
#include <vector>

#include "plot/layer_inputs.h"
#include "toolkit/spin_field.h"

class SettingsControl;

// Shows what a rebuild made of a number field's input: the corrected number
// when there is one, else (for an input the family uses) its number as read.
void ShowCorrection(SpinField& field, const LayerInput& input, const std::optional<double>& corrected,
                    int32_t family);

// "From low to high.": a number input's range as the table gives it.
QString InputRangeText(const LayerInput& row);

// The controls of some of a layer's inputs (rows of kLayerInputs), each
// made from its row's kind: a choice's selector, a number field, a colour
// button (a pair's two), a flag's option. Whoever holds it places them;
// the editor reads them, shows a layer in them, writes the corrections back
// and names the input a control shows. The window wires every editor
// alike: the panel's fields, the Repeat dialog and the Track dialog.
class InputEditor {
 public:
  // `host` holds the controls; one that is a window of its own is given
  // the window's Undo, Redo and Copy.
  explicit InputEditor(QWidget* host) : host_(host) {}

  // Makes the control of `id`, named `name`; a colour pair's second is
  // named `secondName`. Inputs are read and shown in the order made.
  QWidget* Make(LayerInputId id, const QString& name, const QString& secondName = QString());
  // Its tooltip; a number's range follows the text.
  void SetToolTip(LayerInputId id, const QString& text);

  QWidget* Host() const { return host_; }
  QWidget* Control(LayerInputId id) const { return controls_[size_t(id)]; }
  QWidget* Second(LayerInputId id) const { return seconds_[size_t(id)]; }
  SpinField* Field(LayerInputId id) const;
  // The number fields, in the order made.
  const std::vector<SpinField*>& NumberFields() const { return fields_; }
  const std::vector<LayerInputId>& Ids() const { return ids_; }

  // `layer` with the inputs as the controls hold them, before correction;
  // an input the family does not use keeps `layer`'s value when its field
  // holds none in range, so that it is there when the family changes back.
  CurveParams Read(const CurveParams& layer) const;
  // Shows a layer's inputs, and tells the host the layer's name; fires no
  // change.
  void Show(const CurveParams& p, const QString& layerName);
  // Only the layer's name, after a rename.
  void ShowLayerName(const QString& layerName) const {
    if (shown_) shown_(layerName);
  }
  // What the host shows besides the inputs (the layer's name, fields that
  // mean nothing for the choices made disabled).
  void SetShown(std::function<void(const QString& layerName)> shown) { shown_ = std::move(shown); }
  // The corrected numbers written back into their fields; the others show
  // their number as it was read ("1,500" as 1.5).
  void ShowCorrections(const ParamCorrections& corrections, int32_t family);
  // The label of the input `control` shows ("Value P"); empty for none.
  QString InputLabel(const QObject* control) const;

  // Calls `changed` with the control the user changed, and `typingEnded`
  // with a number field whose typing ended.
  void Connect(QObject* context, const std::function<void(const QObject*)>& changed,
               const std::function<void(const QObject*)>& typingEnded) const;
  // No more calls from the controls (the window is being torn down).
  void Disconnect(QObject* context) const;

 private:
  SettingsControl* Data(QWidget* control) const;

  QWidget* host_;
  std::function<void(const QString& layerName)> shown_;
  std::vector<LayerInputId> ids_;
  std::array<QWidget*, kLayerInputCount> controls_{};
  std::array<QWidget*, kLayerInputCount> seconds_{};
  std::vector<SpinField*> fields_;
};
