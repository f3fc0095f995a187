#include "toolkit/swatch_grid.h"

#include <algorithm>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {

constexpr int kMargin = 4;
constexpr int kCell = 20;
constexpr int kSpacing = 2;
constexpr int kInset = 3;  // between a cell's edge and its swatch: room for the focus mark

}  // namespace

SwatchGrid::SwatchGrid(std::vector<Color> colors, int columns, QWidget* parent)
    : QWidget(parent), colors_(std::move(colors)), columns_(std::max(1, columns)) {
  setFocusPolicy(Qt::StrongFocus);
  setMouseTracking(true);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void SwatchGrid::SetCurrent(int index) {
  if (index < -1 || index >= int(colors_.size()) || index == current_) return;
  if (current_ >= 0) update(CellRect(current_));
  current_ = index;
  if (current_ >= 0) update(CellRect(current_));
}

QRect SwatchGrid::CellRect(int index) const {
  return QRect(kMargin + index % columns_ * (kCell + kSpacing), kMargin + index / columns_ * (kCell + kSpacing),
               kCell, kCell);
}

int SwatchGrid::IndexAt(QPoint pos) const {
  for (int i = 0; i < int(colors_.size()); ++i)
    if (CellRect(i).contains(pos)) return i;
  return -1;
}

QSize SwatchGrid::sizeHint() const {
  const int rows = (int(colors_.size()) + columns_ - 1) / columns_;
  const int columns = std::min(columns_, int(colors_.size()));
  return QSize(2 * kMargin + columns * kCell + std::max(0, columns - 1) * kSpacing,
               2 * kMargin + rows * kCell + std::max(0, rows - 1) * kSpacing);
}

void SwatchGrid::paintEvent(QPaintEvent*) {
  QPainter p(this);
  for (int i = 0; i < int(colors_.size()); ++i) {
    const QRect swatch = CellRect(i).adjusted(kInset, kInset, -kInset, -kInset);
    const Color c = colors_[std::size_t(i)];
    p.fillRect(swatch, QColor(c.Red(), c.Green(), c.Blue()));
    // A dark edge keeps white visible on a light menu.
    p.setPen(QColor(Qt::black));
    p.drawRect(swatch.adjusted(0, 0, -1, -1));
  }
  if (hasFocus() && current_ >= 0) {
    p.setPen(QPen(palette().color(QPalette::Highlight), 2));
    p.drawRect(CellRect(current_).adjusted(1, 1, -1, -1));
  }
}

void SwatchGrid::keyPressEvent(QKeyEvent* event) {
  const int count = int(colors_.size());
  int next = current_;
  // With none current, the first arrow key starts on the first swatch.
  const bool arrow = event->key() == Qt::Key_Left || event->key() == Qt::Key_Right ||
                     event->key() == Qt::Key_Up || event->key() == Qt::Key_Down;
  if (current_ < 0 && arrow && count > 0) return SetCurrent(0);
  switch (event->key()) {
    // Left and right run on into the row above or below, and stop at the
    // first and the last swatch.
    case Qt::Key_Left:
      next = current_ - 1;
      break;
    case Qt::Key_Right:
      next = current_ + 1;
      break;
    // Up and down keep the column; past the top or bottom row the key is
    // the parent's (the menu's entries lie there).
    case Qt::Key_Up:
      if (current_ < columns_) return event->ignore();
      next = current_ - columns_;
      break;
    case Qt::Key_Down:
      if (current_ + columns_ >= count) {
        // A shorter last row: down from above its end lands on its last swatch.
        if (current_ / columns_ == (count - 1) / columns_) return event->ignore();
        next = count - 1;
      } else {
        next = current_ + columns_;
      }
      break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
      if (current_ < 0) return event->ignore();
      emit Chosen(colors_[std::size_t(current_)]);
      return;
    default:
      return QWidget::keyPressEvent(event);
  }
  SetCurrent(std::clamp(next, 0, std::max(0, count - 1)));
}

void SwatchGrid::mouseMoveEvent(QMouseEvent* event) {
  const int index = IndexAt(event->position().toPoint());
  if (index >= 0) {
    SetCurrent(index);
    setFocus(Qt::MouseFocusReason);
  }
  // The menu around follows the mouse too.
  event->ignore();
}

void SwatchGrid::mouseReleaseEvent(QMouseEvent* event) {
  const int index = IndexAt(event->position().toPoint());
  // A release between swatches chooses nothing and keeps the pop-up open.
  if (event->button() != Qt::LeftButton || index < 0) return;
  SetCurrent(index);
  emit Chosen(colors_[std::size_t(index)]);
}

void SwatchGrid::focusInEvent(QFocusEvent* event) {
  update();
  QWidget::focusInEvent(event);
}

void SwatchGrid::focusOutEvent(QFocusEvent* event) {
  update();
  QWidget::focusOutEvent(event);
}
