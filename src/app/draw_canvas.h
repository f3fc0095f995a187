#pragma once

#include <QWidget>

#include "paint/image_buffer.h"

// The plot view: every paint renders the current plot model afresh.
class DrawCanvas : public QWidget {
 public:
  explicit DrawCanvas(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  ImageBuffer buffer_;  // reused between paints only to spare the allocation
};
