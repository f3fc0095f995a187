#pragma once

#include <QWidget>
#include <vector>

#include "base/color.h"

// The quick picks of the colour pop-up: swatches in rows, one of them
// current, or none (-1) until an arrow key or the mouse makes one so. The arrow keys and the mouse move the current swatch; Enter,
// Return, Space or a click choose it. Keys it does not use (Escape, Up in
// the top row, Down in the bottom row) go on to the parent, so a menu
// around it closes or moves to its own entries.
class SwatchGrid : public QWidget {
  Q_OBJECT

 public:
  SwatchGrid(std::vector<Color> colors, int columns, QWidget* parent = nullptr);

  int Current() const { return current_; }
  void SetCurrent(int index);
  // The swatch whose rectangle holds `pos`, or -1.
  int IndexAt(QPoint pos) const;
  QRect CellRect(int index) const;

  QSize sizeHint() const override;

 signals:
  void Chosen(Color color);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  std::vector<Color> colors_;
  int columns_;
  int current_ = -1;
};
