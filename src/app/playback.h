#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <cstddef>
#include <memory>

#include "export/webp_animation.h"
#include "plot/plot_model.h"

class DrawCanvas;
class QAbstractButton;
class QAbstractSlider;
class QDoubleSpinBox;

// Plays a layer's curve being drawn by its rolling circle in the plot view
// (a rosette's copies one after another),
// over the other layers as they stand: Play/Pause, a speed in turns of the rolling circle's centre about
// the base circle per second, and a position to scrub. The frames are drawn
// by the view's render worker; a tick of the display's refresh asks for the
// frame of the moment only when the last one is shown, so a slow frame
// drops the ones it overlaps instead of falling behind. At the end the
// finished plot stays and Play starts again. Nothing of it is stored.
class Playback : public QObject {
  Q_OBJECT

 public:
  static constexpr double kDefaultSpeed = 0.5;  // the defaults' 5 turns in 10 s
  static constexpr double kMinSpeed = 0.05;
  static constexpr double kMaxSpeed = 5;
  static constexpr int kPositionSteps = 10000;  // of the position slider

  Playback(DrawCanvas& canvas, QAbstractButton& play, QDoubleSpinBox& speed,
           QAbstractSlider& position, QObject* parent = nullptr);

  bool IsPlaying() const { return playing_; }
  // 0: nothing drawn yet; 1: the finished plot.
  double Position() const { return position_; }

  // From the end, Play starts again.
  void Play();
  void Pause();
  void PlayPause();
  // Shows the frame at `position`; playing goes on from there.
  void Seek(double position);
  // An input changed: playing starts again with the new curve.
  void InputChanged();
  // The window's picture, which the frames are drawn over (the view's own
  // picture); it is not drawn again until PlotRebuilt.
  void SetPlot(std::shared_ptr<const DesignPlot> plot) { plot_ = std::move(plot); }
  // The picture was replaced (an input, or a new view size with Zoom to
  // Fit): the frame shown is redrawn for it.
  void PlotRebuilt();
  // The drawn layer that rolls, an index into the design's plot (0 at
  // first). Another one while playing starts the drawing again.
  void SetLayer(size_t layer);
  size_t Layer() const { return layer_; }
  // What saving the drawing of `layer` as an animation asks: as long as
  // it plays here, at the speed field's pace.
  AnimationRequest Request(size_t layer) const;

 signals:
  void Changed();  // started, paused, or the position moved

 private:
  void Tick();
  void SpeedChanged();
  // Position advanced per second at the present speed.
  double Rate() const;
  const PlotModel* Rolling() const;
  // Frame of the position, the slider and the button, as they stand.
  void Show();
  void ShowButton();

  DrawCanvas& canvas_;
  QAbstractButton& play_;
  QDoubleSpinBox& speed_;
  QAbstractSlider& slider_;
  std::shared_ptr<const DesignPlot> plot_ = std::make_shared<const DesignPlot>();
  QTimer timer_;
  QElapsedTimer clock_;  // since startPosition_
  double startPosition_ = 0;
  double position_ = 1;
  bool playing_ = false;
  bool frameWanted_ = false;  // the position moved since the last frame asked for
  size_t layer_ = 0;
};
