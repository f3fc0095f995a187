#include "app/draw_canvas.h"

#include <QImage>
#include <QPainter>
#include <cmath>

#include "paint/buffer_painter.h"
#include "plot/plot_model.h"
#include "plot/render_plot.h"

DrawCanvas::DrawCanvas(QWidget* parent) : QWidget(parent) {
  // The render covers every pixel: nothing needs erasing first.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void DrawCanvas::paintEvent(QPaintEvent*) {
  const double ratio = devicePixelRatioF();
  const int w = width(), h = height();
  buffer_.Resize(int(std::ceil(w * ratio)), int(std::ceil(h * ratio)));
  if (buffer_.IsEmpty()) return;
  {
    BufferPainter painter(buffer_, ratio);
    RenderPlot(painter, ThePlotModel(), w, h);
  }
  // Everything is opaque after the white clear, so straight and
  // premultiplied bytes are the same; the premultiplied form draws fastest.
  QImage image(buffer_.Data(), buffer_.Width(), buffer_.Height(), buffer_.Stride(),
               QImage::Format_RGBA8888_Premultiplied);
  image.setDevicePixelRatio(ratio);
  QPainter(this).drawImage(0, 0, image);
}
