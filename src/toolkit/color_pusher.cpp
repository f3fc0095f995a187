#include "toolkit/color_pusher.h"

#include <algorithm>

#include <QColorDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QWidgetAction>

#include "toolkit/swatch_grid.h"

namespace {

// The quick picks of the popup, in rows of eight.
constexpr Color kPalette[] = {
    {0, 0, 0},     {128, 128, 128}, {128, 0, 0},   {128, 128, 0},
    {0, 128, 0},   {0, 128, 128},   {0, 0, 128},   {128, 0, 128},
    {255, 255, 255}, {192, 192, 192}, {255, 0, 0}, {255, 255, 0},
    {0, 255, 0},   {0, 255, 255},   {0, 0, 255},   {255, 0, 255},
};

QColor ToQColor(Color c) { return QColor(c.Red(), c.Green(), c.Blue()); }

// The pop-up: the swatches on top, then the menu's own entries. A key the
// swatches leave to the menu (Up in their top row, Down in their bottom
// one) moves on from the swatches, even when the mouse has taken the
// menu's current entry away from them meanwhile.
class SwatchMenu : public QMenu {
 public:
  SwatchMenu(QWidget* parent, SwatchGrid* grid) : QMenu(parent), swatches_(new QWidgetAction(this)) {
    swatches_->setDefaultWidget(grid);
    addAction(swatches_);
  }
  QAction* Swatches() const { return swatches_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    if (focusWidget() == swatches_->defaultWidget()) setActiveAction(swatches_);
    QMenu::keyPressEvent(event);
  }

 private:
  QWidgetAction* swatches_;
};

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
  auto* grid = new SwatchGrid(std::vector<Color>(std::begin(kPalette), std::end(kPalette)), 8);
  grid->setObjectName(QStringLiteral("ColorSwatches"));
  const auto* own = std::find(std::begin(kPalette), std::end(kPalette), color_);
  // A colour that is no swatch (nor none) marks none.
  grid->SetCurrent(own == std::end(kPalette) ? -1 : int(own - std::begin(kPalette)));
  auto* menu = new SwatchMenu(this, grid);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  connect(grid, &SwatchGrid::Chosen, this, [this, menu](Color c) {
    menu->close();
    PickByUser(c);
  });
  menu->addSeparator();
  menu->addAction(tr("No Color"), this, [this] { PickByUser(Color::Null()); });
  // Queued: the dialog opens once the menu is gone.
  menu->addAction(tr("More Colors..."), this, &ColorPusher::AskMoreColors, Qt::QueuedConnection);
  // The mouse on an entry takes the keyboard there too.
  // The swatches' entry taken now: the menu also says hovered while it is
  // being destroyed, when it is no SwatchMenu any more.
  QAction* swatches = menu->Swatches();
  connect(menu, &QMenu::hovered, menu, [menu, swatches](QAction* a) {
    if (a != swatches) menu->setFocus(Qt::PopupFocusReason);
  });
  menu->popup(mapToGlobal(QPoint(0, height())));
  // The keyboard starts on the swatches, at the current colour.
  menu->setActiveAction(menu->Swatches());
  grid->setFocus(Qt::PopupFocusReason);
}

void ColorPusher::AskMoreColors() {
  const QColor initial = color_.IsNull() ? QColor(Qt::white) : ToQColor(color_);
  const QColor c = QColorDialog::getColor(initial, this, tr("Color"));
  if (c.isValid()) PickByUser(Color(c.red(), c.green(), c.blue()));
}

void ColorPusher::paintEvent(QPaintEvent* event) {
  QPushButton::paintEvent(event);
  QPainter p(this);
  const QRect swatch = rect().adjusted(5, 5, -5, -5);
  if (!swatch.isValid()) return;
  // Disabled: the colour faded, as a disabled button's text is, so that it
  // does not look like the colour drawn.
  if (!isEnabled()) p.setOpacity(0.3);
  p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
  if (color_.IsNull()) {
    // No colour: an empty box crossed out.
    p.drawRect(swatch.adjusted(0, 0, -1, -1));
    p.drawLine(swatch.topLeft(), swatch.bottomRight());
  } else {
    p.fillRect(swatch, ToQColor(color_));
    p.drawRect(swatch.adjusted(0, 0, -1, -1));
  }
}
