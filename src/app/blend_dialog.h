#pragma once

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <array>

#include "plot/design.h"
#include "settings/settings_control.h"
#include "toolkit/live_dialog.h"

// Layer > Blend: the selected blend layer's inputs (the rows of
// kBlendInputs), one control a row made from its kind: a list of the
// design's layers for a guide, a choice, a number field, an option, a
// colour button. Not modal; every change is live and a step of its own,
// named after its row ("Change Waves"), as the window's other editors are.
class BlendDialog : public LiveDialog {
  Q_OBJECT

 public:
  explicit BlendDialog(QWidget* parent = nullptr);

  // Shows the design's selected layer: its blend, or (for a layer that is
  // none) nothing to change. Fires no change.
  void Show(const Design& design);
  // The blend as the controls hold it, from `shown` (the layer's).
  Blend Read(const Blend& shown) const;
  QWidget* Control(BlendInputId id) const { return controls_[size_t(id)]; }
  // The label of the row whose control `control` is; empty for none.
  QString InputLabel(const QObject* control) const;

  void ShowBeside();

  QPushButton* btnClose;
  // Hides the blend's two guides, so that the band shows alone.
  QPushButton* btnHideGuides;
  QLabel* note;  // what the dialog shows for a layer that is no blend

 signals:
  // The user changed `control`; a number field says so again when its
  // typing ends.
  void UserChanged(const QObject* control);
  void TypingEnded(const QObject* control);

 private:
  void EnableFields();

  std::array<QWidget*, kBlendInputCount> controls_{};
  std::array<QLabel*, kBlendInputCount> labels_{};
  QLabel* turnUnit_ = nullptr;  // the turn step's "°", on and off with it
  Blend shown_;
  bool isBlend_ = false;
};
