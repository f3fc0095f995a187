#include "toolkit/color_pusher.h"

#include <QColorDialog>
#include <QMenu>
#include <QPainter>
#include <QStyleOptionButton>

ColorPusher::ColorPusher(QWidget* parent) : QPushButton(parent) {
  connect(this, &QPushButton::clicked, this, &ColorPusher::ShowPopup);
}

void ColorPusher::SetData(const Value& v) {
  color_ = v.ToColor();
  update();
}

void ColorPusher::PickByUser(Color c) {
  color_ = c;
  update();
  emit UserChanged();
}

void ColorPusher::ShowPopup() {
  QMenu menu(this);
  QAction* choose = menu.addAction(tr("Choose Color..."));
  QAction* none = menu.addAction(tr("No Color"));
  QAction* picked = menu.exec(mapToGlobal(QPoint(0, height())));
  if (picked == none) {
    PickByUser(Color::Null());
  } else if (picked == choose) {
    const QColor initial = color_.IsNull() ? QColor(Qt::white)
                                           : QColor(color_.Red(), color_.Green(), color_.Blue());
    const QColor c = QColorDialog::getColor(initial, this, tr("Color"));
    if (c.isValid()) PickByUser(Color(c.red(), c.green(), c.blue()));
  }
}

void ColorPusher::paintEvent(QPaintEvent* event) {
  QPushButton::paintEvent(event);
  QPainter p(this);
  const QRect swatch = rect().adjusted(5, 5, -5, -5);
  if (!swatch.isValid()) return;
  p.setPen(palette().color(QPalette::ButtonText));
  if (color_.IsNull()) {
    // No colour: an empty box crossed out.
    p.drawRect(swatch.adjusted(0, 0, -1, -1));
    p.drawLine(swatch.topLeft(), swatch.bottomRight());
  } else {
    p.fillRect(swatch, QColor(color_.Red(), color_.Green(), color_.Blue()));
    p.drawRect(swatch.adjusted(0, 0, -1, -1));
  }
}
