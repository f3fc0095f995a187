#pragma once

#include <QDialog>

class QDialogButtonBox;
class QDoubleSpinBox;
class QSpinBox;

// What an animated WebP is made of: its frames, their pace and the
// picture's side in pixels.
struct AnimationChoice {
  int frames;
  double fps;
  int side;
};

// Asked after an animated WebP's name: frames per second, the drawing's
// length in seconds or in frames (each follows the other), and the size.
// The ranges are the command line's (--fps, --frames, --fit).
class AnimationDialog : public QDialog {
  Q_OBJECT

 public:
  // Without `sizeable` the size stays the picture's.
  AnimationDialog(QWidget* parent, const AnimationChoice& initial, bool sizeable);
  // What the fields hold.
  AnimationChoice Choice() const;

  QDoubleSpinBox* fps = nullptr;
  QDoubleSpinBox* seconds = nullptr;
  QSpinBox* frames = nullptr;
  QSpinBox* size = nullptr;
  QDialogButtonBox* buttons = nullptr;

 private:
  void SecondsChanged();
  void FramesChanged();
};
