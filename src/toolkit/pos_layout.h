#pragma once

#include <QRect>
#include <QWidget>
#include <vector>

// Position rules in layout units: design sizes converted by the layout zoom.
struct HPos {
  enum Kind { kLeftWidth, kLeftRight, kRightWidth };
  Kind kind;
  int a;  // left margin, or right margin for kRightWidth
  int b;  // width, or right margin for kLeftRight

  static HPos Left(int x, int width) { return {kLeftWidth, x, width}; }
  static HPos LeftRight(int left, int right) { return {kLeftRight, left, right}; }
  static HPos Right(int right, int width) { return {kRightWidth, right, width}; }
};

struct VPos {
  enum Kind { kTopHeight, kTopBottom, kBottomHeight };
  Kind kind;
  int a;  // top margin, or bottom margin for kBottomHeight
  int b;  // height, or bottom margin for kTopBottom

  static VPos Top(int y, int height) { return {kTopHeight, y, height}; }
  static VPos TopBottom(int top, int bottom) { return {kTopBottom, top, bottom}; }
  static VPos Bottom(int bottom, int height) { return {kBottomHeight, bottom, height}; }
};

// Layout units to pixels, for each axis.
struct LayoutScale {
  double x = 1;
  double y = 1;
};

// Layout zoom from the application font: horizontally from the width of its
// text, vertically from its line height, so that every label keeps fitting
// whatever font the desktop uses.
LayoutScale LayoutZoom();
int Zoomed(int units, double zoom);
QSize ZoomedSize(int width, int height, LayoutScale zoom);
QRect PlaceRect(const HPos& h, const VPos& v, const QSize& parent, LayoutScale zoom);

// `control`, given the object name `id` that tests find it by; for a
// child made in place as it is added.
template <typename T>
T* Named(T* control, const char* id) {
  control->setObjectName(QString::fromLatin1(id));
  return control;
}

// A container that places each child by its rules whenever it is resized.
class PosPanel : public QWidget {
 public:
  explicit PosPanel(QWidget* parent = nullptr);

  LayoutScale Zoom() const { return zoom_; }
  void AddPos(QWidget* child, const HPos& h, const VPos& v);
  void ApplyPositions();
  // Pixels at the top kept for a bar above the positioned children: their
  // rules then measure from below it.
  void SetTopInset(int pixels);
  int TopInset() const { return topInset_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  struct Rule {
    QWidget* child;
    HPos h;
    VPos v;
  };
  QRect Place(const Rule& rule) const;

  LayoutScale zoom_;
  int topInset_ = 0;
  std::vector<Rule> rules_;
};
