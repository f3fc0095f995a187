#pragma once

#include <QDialog>
#include <QPushButton>
#include <QVBoxLayout>
#include <span>
#include <vector>

#include "app/input_editor.h"
#include "toolkit/color_pusher.h"
#include "toolkit/live_dialog.h"
#include "toolkit/switch_field.h"

// A dialog beside the window, not modal, over some of the selected layer's
// inputs (rows of kLayerInputs), one control a row made from the table: a
// number field with its unit, a colour button, or the track's choices (an
// InputEditor). The window wires its editor as every other: each change
// rebuilds and is a step named after its input, the window's Undo and Redo
// keys and its Copy work inside it, and the window shows the selected layer
// in it.
class LayerInputsDialog : public LiveDialog {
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

  // The layer's inputs it edits; the window wires it as it wires the panel's.
  InputEditor& Editor() { return editor_; }
  const InputEditor& Editor() const { return editor_; }
  // Shown, it names the layer in its title.

  // The number fields, in the order of the rows.
  const std::vector<SpinField*>& NumberFields() const { return editor_.NumberFields(); }
  SpinField* Field(LayerInputId id) const { return editor_.Field(id); }
  QWidget* Control(LayerInputId id) const { return editor_.Control(id); }

  // Off, every input is disabled (a blend has no curve of its own to
  // repeat or roll on a track); on, each is as the choices make it.
  void SetEditable(bool on) { inputs_->setEnabled(on); }

  // Shows it beside the window and brings it to the front.
  void ShowBeside();

  QPushButton* btnClose;

 protected:
  // Below the rows: a subclass adds its own inputs here.
  QVBoxLayout& InputsLayout() { return *static_cast<QVBoxLayout*>(inputs_->layout()); }
  // After the inputs are shown or a choice is clicked: fields that mean
  // nothing for the choices made can be disabled here.
  virtual void EnableFields() {}

 private:
  QString title_;
  QWidget* inputs_;
  InputEditor editor_{this};
};
