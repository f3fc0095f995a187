#pragma once

#include <QCheckBox>
#include <QDialog>
#include <QListWidget>
#include <QPushButton>
#include <array>
#include <functional>
#include <vector>

#include "plot/curve_params.h"
#include "toolkit/live_dialog.h"
#include "toolkit/spin_field.h"

// Layer > Arms: the selected layer's more arms, a list of them (each a
// length, whole turns while the curve is drawn once, and a start angle),
// added, removed and edited live; each change a step of its own (typing
// into a field one step until it ends). Fourier arms take the place of the
// list from the layer's own curve or from an SVG file's closed path; the
// roulette then gives way to them.
class ArmsDialog : public LiveDialog {
  Q_OBJECT

 public:
  explicit ArmsDialog(QWidget* parent = nullptr);

  // Shows a layer's arms and names it in the title; fires no change.
  void Show(const CurveParams& layer, const QString& layerName);
  const std::vector<Arm>& Arms() const { return arms_; }
  bool ArmsAlone() const { return alone_ && !arms_.empty(); }
  // Shows it beside the window and brings it to the front.
  void ShowBeside();
  // Off, every input is disabled (a blend draws no arms of its own); on,
  // each is as the arms make it.
  void SetEditable(bool on) { inputs_->setEnabled(on); }
  // The arm shown in the fields; -1 for none.
  int Current() const { return list->currentRow(); }
  // Where "From SVG File..." finds its file: a path, or empty when the
  // user cancels. The window's asks with a file dialog.
  void SetSvgAsker(std::function<QString()> ask) { askSvg_ = std::move(ask); }
  // Reads an SVG's closed path as a polyline, or says why not; unset, the
  // button is hidden.
  using SvgReader = std::function<std::vector<Pointf>(const QString& path, QString& error)>;
  void SetSvgReader(SvgReader read);

  QListWidget* list;
  DoubleSpinField* edLength;
  IntSpinField* edTurns;
  DoubleSpinField* edAngle;
  QPushButton* btnAdd;
  QPushButton* btnRemove;
  QCheckBox* optAlone;
  IntSpinField* edCount;
  QPushButton* btnFromCurve;
  QPushButton* btnFromSvg;
  QPushButton* btnClose;

 signals:
  // The user changed the arms: `field` is the one typed into, if any.
  void ArmsChanged(const QObject* field, const QString& step);
  void TypingEnded(const QObject* field);
  // A failure the user is to be told of.
  void Message(const QString& text);

 private:
  void ShowList();
  void ShowFields();
  void FieldEdited(SpinField* field);
  void TakeFourier(const std::vector<Pointf>& path, const QString& step);

  std::array<SpinField*, kArmFieldCount> fields_{};
  QWidget* inputs_;
  std::vector<Arm> arms_;
  bool alone_ = false;
  CurveParams layer_;
  QString title_;
  std::function<QString()> askSvg_;
  SvgReader readSvg_;
};
