#include "toolkit/color_pusher.h"

#include <optional>

#include <QColorDialog>
#include <QGridLayout>
#include <QMenu>
#include <QPainter>
#include <QToolButton>
#include <QWidgetAction>

namespace {

// The quick picks of the popup, in rows of eight.
constexpr Color kPalette[] = {
    {0, 0, 0},     {128, 128, 128}, {128, 0, 0},   {128, 128, 0},
    {0, 128, 0},   {0, 128, 128},   {0, 0, 128},   {128, 0, 128},
    {255, 255, 255}, {192, 192, 192}, {255, 0, 0}, {255, 255, 0},
    {0, 255, 0},   {0, 255, 255},   {0, 0, 255},   {255, 0, 255},
};

QColor ToQColor(Color c) { return QColor(c.Red(), c.Green(), c.Blue()); }

}  // namespace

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
  auto* grid = new QWidget;
  auto* layout = new QGridLayout(grid);
  layout->setSpacing(2);
  layout->setContentsMargins(4, 4, 4, 4);
  std::optional<Color> quickPick;
  for (int i = 0; i < int(std::size(kPalette)); ++i) {
    auto* swatch = new QToolButton;
    swatch->setAutoRaise(true);
    swatch->setFixedSize(20, 20);
    QPixmap pixmap(14, 14);
    pixmap.fill(ToQColor(kPalette[i]));
    QPainter(&pixmap).drawRect(0, 0, 13, 13);  // keeps white visible on the menu
    swatch->setIcon(QIcon(pixmap));
    connect(swatch, &QToolButton::clicked, &menu, [&menu, &quickPick, i] {
      quickPick = kPalette[i];
      menu.close();
    });
    layout->addWidget(swatch, i / 8, i % 8);
  }
  auto* palette = new QWidgetAction(&menu);
  palette->setDefaultWidget(grid);
  menu.addAction(palette);
  menu.addSeparator();
  QAction* none = menu.addAction(tr("No Color"));
  QAction* more = menu.addAction(tr("More Colors..."));
  QAction* picked = menu.exec(mapToGlobal(QPoint(0, height())));
  if (quickPick) {
    PickByUser(*quickPick);
  } else if (picked == none) {
    PickByUser(Color::Null());
  } else if (picked == more) {
    const QColor initial = color_.IsNull() ? QColor(Qt::white) : ToQColor(color_);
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
    p.fillRect(swatch, ToQColor(color_));
    p.drawRect(swatch.adjusted(0, 0, -1, -1));
  }
}
