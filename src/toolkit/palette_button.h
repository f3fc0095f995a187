#pragma once

#include <QPushButton>
#include <array>

#include "plot/line_colors.h"
#include "settings/settings_control.h"

class QCheckBox;
class QComboBox;
class QDialog;
class QSpinBox;
class QToolButton;
class ColorPusher;

// A button showing how a layer's line is coloured: its palette as a strip
// (nothing for one colour). A click opens its editor beside it: the mode,
// a named palette to start from, the stops (1 to 8), the repeat and smooth
// or steps. Every change made there is the user's, one at a time. Its data
// is the palette's text (LineColorsText).
class PaletteButton : public QPushButton, public SettingsControl {
  Q_OBJECT

 public:
  explicit PaletteButton(QWidget* parent = nullptr);

  const LinePalette& Palette() const { return palette_; }
  Value GetData() const override { return Value::FromString(LineColorsText(palette_)); }
  void SetData(const Value& v) override;
  // What the editor does on a change: sets the palette and tells the listeners.
  void SetByUser(const LinePalette& palette);

  // The editor, made on the first click (null before).
  QDialog* Editor() const { return editor_; }
  void ShowEditor();

 signals:
  void UserChanged();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void MakeEditor();
  // The editor at its size, moved from `at` as far as it takes to be whole
  // on the button's screen.
  void KeepOnScreen(QPoint at);
  // The palette into the editor's controls, firing nothing.
  void ShowInEditor();
  // The editor's controls as a palette.
  LinePalette FromEditor() const;

  LinePalette palette_;
  QDialog* editor_ = nullptr;
  QComboBox* mode_ = nullptr;
  QComboBox* named_ = nullptr;
  std::array<ColorPusher*, kMaxLineStops> stops_{};
  QToolButton* add_ = nullptr;
  QToolButton* remove_ = nullptr;
  QSpinBox* repeat_ = nullptr;
  QCheckBox* steps_ = nullptr;
  int shownStops_ = 2;
  bool showing_ = false;
};
