#pragma once

#include <QFontComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

#include "app/layer_inputs_dialog.h"
#include "plot/track_outline.h"

// A small picture of a path track's outline, as the layer places it.
class OutlinePreview : public QWidget {
  Q_OBJECT

 public:
  explicit OutlinePreview(QWidget* parent = nullptr);
  void SetOutline(const TrackOutline& outline);
  const TrackOutline& Outline() const { return outline_; }
  QSize sizeHint() const override { return {140, 140}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  TrackOutline outline_;
};

// The track the selected layer's wheel rolls around (the rows of
// kLayerInputs in the group "track"), opened from beside the curve type;
// below them the path's outline, from an SVG file or from a text in a
// font, and a preview of it. The window reads the file or the letters: each
// is one step.
class TrackDialog : public LayerInputsDialog {
  Q_OBJECT

 public:
  explicit TrackDialog(QWidget* parent = nullptr);

  // The layer's outline in the preview.
  void ShowOutline(const TrackOutline& outline);

  SwitchField* Shape;
  DoubleSpinField* edStraight;
  IntSpinField* edSides;
  QPushButton* btnFromSvg;
  QPushButton* btnFromText;
  QLineEdit* edText;
  QFontComboBox* cbFont;
  OutlinePreview* preview;

 signals:
  // "From SVG File..." clicked.
  void SvgAsked();
  // The text or its font changed by the user, or "From Text..." clicked:
  // the path from them, live.
  void TextAsked(const QObject* from);

 protected:
  // The straight length means nothing on the circle, the sides only on
  // the polygon.
  void EnableFields() override;
};
