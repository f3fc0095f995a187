#include "app/draw_canvas.h"

#include <QImage>
#include <QKeyEvent>
#include <QPainter>

#include "plot/plot_model.h"

DrawCanvas::DrawCanvas(QWidget* parent) : QWidget(parent) {
  // Every paint covers every pixel: nothing needs erasing first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // A click gives it the focus for Space; Tab passes it by.
  setFocusPolicy(Qt::ClickFocus);
  // Frames in Qt's own byte order (ARGB32 on this little-endian machine),
  // which the window draws without a conversion on every paint.
  worker_ = std::make_unique<RenderWorker>(
      [this](std::shared_ptr<RenderedFrame> frame) {
        // On the worker thread: hand the frame to the UI thread. Events still
        // queued when the canvas is gone are dropped with it.
        QMetaObject::invokeMethod(
            this, [this, frame = std::move(frame)]() mutable { Show(std::move(frame)); },
            Qt::QueuedConnection);
      },
      PixelOrder::Bgra);
}

// The worker goes first: no frame can be posted once the canvas starts
// going away.
DrawCanvas::~DrawCanvas() { worker_.reset(); }

void DrawCanvas::SetPlot(std::shared_ptr<const DesignPlot> plot) {
  plot_ = std::move(plot);
  stale_ = true;
  memoryReported_ = false;
}

void DrawCanvas::ShowFrameModel(std::shared_ptr<const DesignPlot> frame) {
  frameModel_ = std::move(frame);
  stale_ = true;
  update();
}

void DrawCanvas::ShowPlot() {
  if (!frameModel_) return;
  frameModel_.reset();
  stale_ = true;
  update();
}

bool DrawCanvas::Pending() const { return stale_ || worker_->Busy(); }

void DrawCanvas::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Space && !event->isAutoRepeat()) {
    emit PlayPauseKey();
    return;
  }
  QWidget::keyPressEvent(event);
}

bool DrawCanvas::IsSettled() const {
  return !stale_ && frame_ && frame_->serial == requested_ && requestedSize_ == size() &&
         requestedScale_ == devicePixelRatioF();
}

void DrawCanvas::Show(std::shared_ptr<RenderedFrame> frame) {
  // Frames come in request order; an older one would undo a newer one.
  if (frame_ && frame->serial <= frame_->serial) return;
  if (frame->outOfMemory) {
    if (frame->serial == requested_ && !memoryReported_) {
      memoryReported_ = true;
      emit OutOfMemory();
    }
    return;
  }
  frame_ = std::move(frame);
  update();
  emit FrameShown();
}

void DrawCanvas::paintEvent(QPaintEvent*) {
  const double ratio = devicePixelRatioF();
  if (stale_ || requestedSize_ != size() || requestedScale_ != ratio) {
    // Both are the worker's to keep as they are: nothing is copied.
    std::shared_ptr<const DesignPlot> plot = frameModel_ ? frameModel_ : plot_;
    requested_ = worker_->Request(std::move(plot), width(), height(), ratio);
    requestedSize_ = size();
    requestedScale_ = ratio;
    stale_ = false;
  }

  QPainter painter(this);
  if (!frame_ || frame_->image.IsEmpty()) {
    painter.fillRect(rect(), Qt::white);
    return;
  }
  // The plot is centred at (w / 2, h / 2): a frame of another size is placed
  // with its centre there.
  const QPoint at(width() / 2 - frame_->width / 2, height() / 2 - frame_->height / 2);
  const QRect placed(at, QSize(frame_->width, frame_->height));
  if (!placed.contains(rect())) {
    painter.fillRect(rect(), Qt::white);
  }
  // Everything is opaque after the white clear, so straight and
  // premultiplied bytes are the same; the premultiplied form draws fastest.
  const ImageBuffer& buffer = frame_->image;
  QImage image(buffer.Data(), buffer.Width(), buffer.Height(), buffer.Stride(),
               buffer.Order() == PixelOrder::Bgra ? QImage::Format_ARGB32_Premultiplied
                                                  : QImage::Format_RGBA8888_Premultiplied);
  image.setDevicePixelRatio(frame_->scale);
  painter.drawImage(at, image);
}
