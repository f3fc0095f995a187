#pragma once

#include <QWidget>
#include <cstdint>
#include <memory>

#include "plot/render_worker.h"

// The plot view. A paint after the plot model was replaced, or at a new
// size, asks the render worker for a frame of a copy of the model; every
// paint shows the newest finished frame (the last one, centred, while a new
// size is being rendered), so the window never waits for the plot.
class DrawCanvas : public QWidget {
  Q_OBJECT

 public:
  explicit DrawCanvas(QWidget* parent = nullptr);
  // Abandons a render in progress.
  ~DrawCanvas() override;

  // The plot model was replaced: the next paint asks for a frame of it.
  void ModelReplaced();
  // Whether the frame shown is that of the newest model at the present size.
  bool IsSettled() const;
  // Null until the first frame arrives.
  std::shared_ptr<const RenderedFrame> ShownFrame() const { return frame_; }
  RenderWorker& Worker() { return *worker_; }
  // The serial of the newest frame asked for; 0 before the first paint.
  uint64_t RequestedFrame() const { return requested_; }

 signals:
  void FrameShown();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void Show(std::shared_ptr<RenderedFrame> frame);

  std::shared_ptr<const RenderedFrame> frame_;
  uint64_t requested_ = 0;  // serial of the newest request
  bool stale_ = true;       // the model changed since that request
  QSize requestedSize_;
  double requestedScale_ = 0;
  std::unique_ptr<RenderWorker> worker_;
};
