/*
 * Asks for the pace, length, frame count and size of an animation. Length and frames are two views
 * of one quantity tied by the pace: changing the length or the pace recomputes the frames, and
 * changing the frames recomputes the length. Choice reports frames, pace and size, so the length
 * serves only as a way to set the frames.
 */
#include "toolkit/animation_dialog.h"

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QSignalBlocker>
#include <QSpinBox>

#include "export/webp_animation.h"
#include "plot/design.h"

AnimationDialog::AnimationDialog(QWidget* parent, const AnimationChoice& initial, bool sizeable)
    : QDialog(parent) {
  setWindowTitle(tr("Animation"));
  auto* form = new QFormLayout(this);
  fps = new QDoubleSpinBox(this);
  // Each range is set before its value, because a spin box clamps a value to the range it has at
  // that moment.
  fps->setRange(kMinAnimationFps, kMaxAnimationFps);
  fps->setDecimals(2);
  fps->setValue(initial.fps);
  fps->setToolTip(tr("Frames per second of the file."));
  form->addRow(tr("Frames per second:"), fps);
  seconds = new QDoubleSpinBox(this);
  // The longest length is the most frames at the slowest pace.
  seconds->setRange(0, AnimationSeconds(kMaxAnimationFrames, kMinAnimationFps));
  seconds->setDecimals(2);
  seconds->setSuffix(tr(" s"));
  seconds->setToolTip(tr("How long the curve takes to be drawn; the finished plot then shows for %1 s.")
                          .arg(kAnimationHoldMs / 1000.0));
  form->addRow(tr("Length:"), seconds);
  frames = new QSpinBox(this);
  frames->setRange(kMinAnimationFrames, kMaxAnimationFrames);
  frames->setValue(initial.frames);
  frames->setToolTip(tr("The frames of the drawing, the last the finished plot."));
  form->addRow(tr("Frames:"), frames);
  size = new QSpinBox(this);
  // Widened to include the initial side, so that a picture outside the usual limits is shown with
  // its real size and not clamped.
  size->setRange(std::min(kMinFitView, initial.side), std::max(kMaxWebPSide, initial.side));
  size->setValue(initial.side);
  size->setSuffix(tr(" × %1 pixels").arg(initial.side));
  size->setEnabled(sizeable);
  size->setToolTip(tr("The picture's width and height: the plot scaled to fit, as Zoom to Fit does."));
  form->addRow(tr("Size:"), size);
  buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  form->addRow(buttons);
  // Fills the length from the initial frames and pace; it runs before the connections, so no
  // handler answers the setup.
  FramesChanged();
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // The length stays when the pace changes: the frames follow.
  connect(fps, &QDoubleSpinBox::valueChanged, this, &AnimationDialog::SecondsChanged);
  connect(seconds, &QDoubleSpinBox::valueChanged, this, &AnimationDialog::SecondsChanged);
  connect(frames, &QSpinBox::valueChanged, this, &AnimationDialog::FramesChanged);
  connect(size, &QSpinBox::valueChanged, this,
          [this](int side) { size->setSuffix(tr(" × %1 pixels").arg(side)); });
}

void AnimationDialog::SecondsChanged() {
  // Without the block, the new frame count would call FramesChanged and overwrite the length the
  // user is typing.
  const QSignalBlocker block(frames);
  frames->setValue(AnimationFramesFor(seconds->value(), fps->value()));
}

void AnimationDialog::FramesChanged() {
  const QSignalBlocker block(seconds);
  seconds->setValue(AnimationSeconds(frames->value(), fps->value()));
}

AnimationChoice AnimationDialog::Choice() const { return {frames->value(), fps->value(), size->value()}; }
