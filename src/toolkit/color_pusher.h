#pragma once

#include <QPushButton>

#include "base/color.h"
#include "settings/settings_control.h"

// A button showing a colour swatch. A click pops up quick picks (walked
// with the arrow keys or the mouse), "no colour" (Null), which paints
// nothing, and a colour dialog.
class ColorPusher : public QPushButton, public SettingsControl {
  Q_OBJECT

 public:
  explicit ColorPusher(QWidget* parent = nullptr);

  Color GetColor() const { return color_; }
  Value GetData() const override { return Value::FromColor(color_); }
  void SetData(const Value& v) override;

  // What a pick in the popup does: set the colour and tell the listeners.
  void PickByUser(Color c);

 signals:
  void UserChanged();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void ShowPopup();
  void AskMoreColors();

  Color color_;
};
