/*
 * Turns position rules in design units into pixel rectangles and keeps a panel's children at them.
 * A panel measures its zoom from the application font once, when it is made, and uses it for each
 * rule after that. AddPos records a rule and places the child at once; a resize or a new top inset
 * runs through the recorded rules again.
 */
#include "toolkit/pos_layout.h"

#include <QApplication>
#include <QFontMetricsF>
#include <algorithm>
#include <cmath>

namespace {

// The layouts were drawn for a font of this line height, whose alphabet is
// this wide: the height of 9 point Sans at 96 dpi, and a face narrower than
// its DejaVu Sans, whose labels would otherwise be cut off.
constexpr double kDesignLineHeight = 14.0;
constexpr double kDesignAlphabetWidth = 344.0;
constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";

}  // namespace

LayoutScale LayoutZoom() {
  const QFontMetricsF m(QApplication::font());
  const double w = m.horizontalAdvance(QString::fromLatin1(kAlphabet));
  const double h = m.height();
  // A font that measures zero falls back to 1; a line height of 21 gives 21 / 14 = 1.5.
  return {w > 0 ? w / kDesignAlphabetWidth : 1.0, h > 0 ? h / kDesignLineHeight : 1.0};
}

int Zoomed(int units, double zoom) { return int(std::lround(units * zoom)); }

QSize ZoomedSize(int width, int height, LayoutScale zoom) {
  return QSize(Zoomed(width, zoom.x), Zoomed(height, zoom.y));
}

QRect PlaceRect(const HPos& h, const VPos& v, const QSize& parent, LayoutScale zoom) {
  int x = 0, w = 0, y = 0, hh = 0;
  switch (h.kind) {
    case HPos::kLeftWidth:
      x = Zoomed(h.a, zoom.x);
      w = Zoomed(h.b, zoom.x);
      break;
    case HPos::kLeftRight:
      x = Zoomed(h.a, zoom.x);
      // Margins scale but the parent's width is already pixels: margins 10 and 20 at zoom 1.5 in
      // 200 pixels give x = 15 and w = 200 - 30 - 15 = 155.
      w = parent.width() - Zoomed(h.b, zoom.x) - x;
      break;
    case HPos::kRightWidth:
      w = Zoomed(h.b, zoom.x);
      x = parent.width() - Zoomed(h.a, zoom.x) - w;
      break;
  }
  switch (v.kind) {
    case VPos::kTopHeight:
      y = Zoomed(v.a, zoom.y);
      hh = Zoomed(v.b, zoom.y);
      break;
    case VPos::kTopBottom:
      y = Zoomed(v.a, zoom.y);
      hh = parent.height() - Zoomed(v.b, zoom.y) - y;
      break;
    case VPos::kBottomHeight:
      hh = Zoomed(v.b, zoom.y);
      y = parent.height() - Zoomed(v.a, zoom.y) - hh;
      break;
  }
  return QRect(x, y, std::max(w, 0), std::max(hh, 0));
}

PosPanel::PosPanel(QWidget* parent) : QWidget(parent), zoom_(LayoutZoom()) {}

void PosPanel::AddPos(QWidget* child, const HPos& h, const VPos& v) {
  child->setParent(this);
  // The rule keeps a bare pointer and is not removed later, so the child must live as long as the
  // panel places it.
  rules_.push_back({child, h, v});
  child->setGeometry(Place(rules_.back()));
}

QRect PosPanel::Place(const Rule& rule) const {
  const QSize below(width(), std::max(0, height() - topInset_));
  return PlaceRect(rule.h, rule.v, below, zoom_).translated(0, topInset_);
}

void PosPanel::SetTopInset(int pixels) {
  topInset_ = std::max(0, pixels);
  ApplyPositions();
}

void PosPanel::ApplyPositions() {
  for (const Rule& r : rules_) r.child->setGeometry(Place(r));
}

void PosPanel::resizeEvent(QResizeEvent*) { ApplyPositions(); }
