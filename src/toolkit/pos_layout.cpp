#include "toolkit/pos_layout.h"

#include <QApplication>
#include <QFontMetricsF>
#include <cmath>

namespace {

// Line height of the standard desktop font (9 point Sans at 96 dpi), the
// font the layouts were designed with.
constexpr double kDesignFontHeight = 14.0;

}  // namespace

double LayoutZoom() {
  const double h = QFontMetricsF(QApplication::font()).height();
  return h > 0 ? h / kDesignFontHeight : 1.0;
}

int Zoomed(int units, double zoom) { return int(std::lround(units * zoom)); }

QSize ZoomedSize(int width, int height, double zoom) {
  return QSize(Zoomed(width, zoom), Zoomed(height, zoom));
}

QRect PlaceRect(const HPos& h, const VPos& v, const QSize& parent, double zoom) {
  int x = 0, w = 0, y = 0, hh = 0;
  switch (h.kind) {
    case HPos::kLeftWidth:
      x = Zoomed(h.a, zoom);
      w = Zoomed(h.b, zoom);
      break;
    case HPos::kLeftRight:
      x = Zoomed(h.a, zoom);
      w = parent.width() - Zoomed(h.b, zoom) - x;
      break;
    case HPos::kRightWidth:
      w = Zoomed(h.b, zoom);
      x = parent.width() - Zoomed(h.a, zoom) - w;
      break;
  }
  switch (v.kind) {
    case VPos::kTopHeight:
      y = Zoomed(v.a, zoom);
      hh = Zoomed(v.b, zoom);
      break;
    case VPos::kTopBottom:
      y = Zoomed(v.a, zoom);
      hh = parent.height() - Zoomed(v.b, zoom) - y;
      break;
  }
  return QRect(x, y, std::max(w, 0), std::max(hh, 0));
}

PosPanel::PosPanel(QWidget* parent) : QWidget(parent), zoom_(LayoutZoom()) {}

void PosPanel::AddPos(QWidget* child, const HPos& h, const VPos& v) {
  child->setParent(this);
  rules_.push_back({child, h, v});
  child->setGeometry(PlaceRect(h, v, size(), zoom_));
}

void PosPanel::ApplyPositions() {
  for (const Rule& r : rules_) r.child->setGeometry(PlaceRect(r.h, r.v, size(), zoom_));
}

void PosPanel::resizeEvent(QResizeEvent*) { ApplyPositions(); }
