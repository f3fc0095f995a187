#include "app/playback.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QDoubleSpinBox>
#include <QGuiApplication>
#include <QScreen>
#include <QSignalBlocker>
#include <QStyle>
#include <algorithm>
#include <cmath>
#include <memory>

#include "app/draw_canvas.h"
#include "plot/animation.h"

Playback::Playback(DrawCanvas& canvas, QAbstractButton& play, QDoubleSpinBox& speed,
                   QAbstractSlider& position, QObject* parent)
    : QObject(parent), canvas_(canvas), play_(play), speed_(speed), slider_(position) {
  speed_.setRange(kMinSpeed, kMaxSpeed);
  speed_.setDecimals(2);
  speed_.setSingleStep(0.05);
  speed_.setValue(kDefaultSpeed);
  slider_.setRange(0, kPositionSteps);
  slider_.setSingleStep(kPositionSteps / 200);
  slider_.setPageStep(kPositionSteps / 20);
  timer_.setTimerType(Qt::PreciseTimer);

  connect(&play_, &QAbstractButton::clicked, this, &Playback::PlayPause);
  connect(&speed_, &QDoubleSpinBox::valueChanged, this, &Playback::SpeedChanged);
  // Set from code only under a blocker: every change that comes is the user's.
  connect(&slider_, &QAbstractSlider::valueChanged, this,
          [this](int v) { Seek(double(v) / kPositionSteps); });
  connect(&timer_, &QTimer::timeout, this, &Playback::Tick);
  connect(&canvas_, &DrawCanvas::PlayPauseKey, this, &Playback::PlayPause);
  // A frame shown makes room for the next at once, not a tick later.
  connect(&canvas_, &DrawCanvas::FrameShown, this, [this] {
    if (playing_) Tick();
  });
  ShowButton();
  {
    const QSignalBlocker block(slider_);
    slider_.setValue(kPositionSteps);
  }
}

const PlotModel* Playback::Rolling() const {
  return layer_ < plot_->size() ? &(*plot_)[layer_] : nullptr;
}

double Playback::Rate() const {
  const PlotModel* model = Rolling();
  if (!model || model->curves.empty()) return 0;
  const double turns = RollingTurns(*model);
  return turns > 0 ? speed_.value() / turns : 1.0;
}

void Playback::Play() {
  if (playing_) return;
  if (position_ >= 1) position_ = 0;
  playing_ = true;
  startPosition_ = position_;
  clock_.start();
  // One tick a refresh of the display, where the frames can keep up.
  const QScreen* screen = canvas_.screen() ? canvas_.screen() : QGuiApplication::primaryScreen();
  const double hz = screen && screen->refreshRate() >= 10 ? screen->refreshRate() : 60.0;
  timer_.start(std::max(1, int(1000.0 / hz)));
  frameWanted_ = true;
  Show();
  emit Changed();
}

void Playback::Pause() {
  if (!playing_) return;
  Tick();
  playing_ = false;
  timer_.stop();
  // The frame of the held position, also when the tick had to drop it.
  Show();
  emit Changed();
}

void Playback::PlayPause() { playing_ ? Pause() : Play(); }

void Playback::Seek(double position) {
  position_ = ClampPosition(position);
  startPosition_ = position_;
  clock_.restart();
  frameWanted_ = true;
  if (playing_ && position_ >= 1) {
    playing_ = false;
    timer_.stop();
  }
  Show();
  emit Changed();
}

void Playback::InputChanged() {
  if (playing_) Seek(0);
}

void Playback::PlotRebuilt() {
  frameWanted_ = true;
  Show();
}

void Playback::SetLayer(size_t layer) {
  if (layer == layer_) return;
  layer_ = layer;
  if (playing_) {
    Seek(0);
  } else {
    PlotRebuilt();
  }
}

void Playback::SpeedChanged() {
  // Go on from where it stands at the new pace.
  if (!playing_) return;
  Tick();
  startPosition_ = position_;
  clock_.restart();
}

void Playback::Tick() {
  if (!playing_) return;
  const double now = startPosition_ + double(clock_.nsecsElapsed()) * 1e-9 * Rate();
  if (now != position_) frameWanted_ = true;
  position_ = std::min(now, 1.0);
  if (position_ >= 1) {
    playing_ = false;
    timer_.stop();
  }
  Show();
  emit Changed();
}

void Playback::Show() {
  {
    const QSignalBlocker block(slider_);
    slider_.setValue(int(std::lround(position_ * kPositionSteps)));
  }
  ShowButton();
  if (position_ >= 1) {
    canvas_.ShowPlot();
    frameWanted_ = false;
    return;
  }
  // While the view is still drawing the last frame, this one is dropped:
  // the next tick asks for the frame of its own moment.
  if (!frameWanted_ || (playing_ && canvas_.Pending())) return;
  frameWanted_ = false;
  canvas_.ShowFrameModel(
      std::make_shared<const DesignPlot>(AnimationFrameDesign(*plot_, layer_, position_)));
}

void Playback::ShowButton() {
  const QStyle* style = play_.style();
  play_.setIcon(style->standardIcon(playing_ ? QStyle::SP_MediaPause : QStyle::SP_MediaPlay));
  const QString text = playing_ ? tr("Pause") : tr("Play");
  play_.setToolTip(text + tr(" (Space on the plot)"));
  play_.setAccessibleName(text);
}

AnimationRequest Playback::Request(size_t layer) const {
  AnimationRequest animation;
  animation.layer = layer;
  if (!plot_->empty()) {
    const double turns = RollingTurns((*plot_)[std::min(layer, plot_->size() - 1)]);
    const double speed = speed_.value();
    if (turns > 0 && speed > 0) animation.frames = AnimationFramesFor(turns / speed, animation.fps);
  }
  return animation;
}
