#pragma once

#include <QWidget>
#include <cstdint>
#include <memory>

#include "plot/render_worker.h"

// The plot view. A paint after the window handed it a new picture, or at a
// new size, asks the render worker for a frame of the picture (shared,
// never copied); every paint shows the newest finished frame (the last one, centred, while a new
// size is being rendered), so the window never waits for the plot. While an
// animation runs it shows the animation's frames in place of the model.
// Space while it has the focus (a click gives it) is Play/Pause.
class DrawCanvas : public QWidget {
  Q_OBJECT

 public:
  explicit DrawCanvas(QWidget* parent = nullptr);
  // Abandons a render in progress.
  ~DrawCanvas() override;

  // The picture to show, replaced whole and never changed in place, so
  // that a render on another thread keeps it unchanged without a copy while
  // a newer one is built: the next paint asks for a frame of it.
  void SetPlot(std::shared_ptr<const DesignPlot> plot);
  const DesignPlot& Plot() const { return *plot_; }
  // Shows `frame` (a picture of its own) in place of the plot model, until
  // ShowPlot(): the next paint asks for a picture of it.
  void ShowFrameModel(std::shared_ptr<const DesignPlot> frame);
  void ShowPlot();
  bool ShowsFrameModel() const { return frameModel_ != nullptr; }
  // Whether a picture is asked for and not yet shown: a new frame now would
  // only stop the one being drawn.
  bool Pending() const;
  // Whether the frame shown is that of the newest model at the present size.
  bool IsSettled() const;
  // Null until the first frame arrives.
  std::shared_ptr<const RenderedFrame> ShownFrame() const { return frame_; }
  RenderWorker& Worker() { return *worker_; }
  // The serial of the newest frame asked for; 0 before the first paint.
  uint64_t RequestedFrame() const { return requested_; }

 signals:
  void FrameShown();
  void PlayPauseKey();
  // A frame of the newest plot could not be made for want of memory; the
  // frame shown before stays. Once per plot.
  void OutOfMemory();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void Show(std::shared_ptr<RenderedFrame> frame);

  std::shared_ptr<const RenderedFrame> frame_;
  std::shared_ptr<const DesignPlot> plot_ = std::make_shared<const DesignPlot>();
  std::shared_ptr<const DesignPlot> frameModel_;  // the animation's, shown instead of the plot
  uint64_t requested_ = 0;  // serial of the newest request
  bool stale_ = true;       // the model changed since that request
  QSize requestedSize_;
  double requestedScale_ = 0;
  bool memoryReported_ = false;  // OutOfMemory for the present model
  std::unique_ptr<RenderWorker> worker_;
};
