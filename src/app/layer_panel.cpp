#include "app/layer_panel.h"

#include <QPainter>
#include <QPixmap>

#include "plot/rosette.h"

namespace {

QIcon Swatch(Color c) {
  QPixmap pixmap(14, 14);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setPen(QColor(96, 96, 96));
  if (c.IsNull()) {
    // Nothing is painted: an empty box crossed out.
    painter.setBrush(Qt::white);
    // A one-pixel outline adds a pixel to each dimension, so 13 by 13 fills the 14 by 14 pixmap
    // exactly.
    painter.drawRect(0, 0, 13, 13);
    painter.setPen(QColor(200, 0, 0));
    painter.drawLine(1, 12, 12, 1);
  } else {
    painter.setBrush(QColor(c.Red(), c.Green(), c.Blue()));
    painter.drawRect(0, 0, 13, 13);
  }
  // Painting ends before the pixmap is copied into the icon, so both copies are of the finished
  // picture.
  painter.end();
  // The same in the selected row: the style's selection tint would change
  // the colour the swatch stands for.
  QIcon icon(pixmap);
  icon.addPixmap(pixmap, QIcon::Selected);
  return icon;
}

}  // namespace

LayerPanel::LayerPanel(QWidget* parent) : PosPanel(parent) {
  setObjectName(QStringLiteral("LayerLayout"));
  AddPos(lstLayers = Named(new QListWidget, "lstLayers"), HPos::LeftRight(8, 6), VPos::TopBottom(26, 172));
  AddPos(btnArms = Named(new QPushButton(tr("Arms...")), "btnArms"), HPos::LeftRight(4, 2), VPos::Bottom(140, 24));
  AddPos(btnRepeat = Named(new QPushButton(tr("Repeat...")), "btnRepeat"), HPos::LeftRight(4, 2),
         VPos::Bottom(112, 24));
  AddPos(btnAdd = Named(new QPushButton(tr("Add")), "btnAdd"), HPos::LeftRight(4, 2), VPos::Bottom(84, 24));
  AddPos(btnRemove = Named(new QPushButton(tr("Remove")), "btnRemove"), HPos::LeftRight(4, 2),
         VPos::Bottom(56, 24));
  AddPos(btnUp = Named(new QPushButton(tr("Move Up")), "btnUp"), HPos::LeftRight(4, 2), VPos::Bottom(28, 24));
  AddPos(btnDown = Named(new QPushButton(tr("Move Down")), "btnDown"), HPos::LeftRight(4, 2),
         VPos::Bottom(0, 24));
  AddPos(Layers = Named(new QGroupBox(tr("Layers")), "Layers"), HPos::LeftRight(0, 0), VPos::TopBottom(8, 168));
  Layers->lower();
  btnAdd->setToolTip(tr("Add a copy of the selected layer above it"));
  btnRemove->setToolTip(tr("Remove the selected layer"));
  btnUp->setToolTip(tr("Draw the selected layer over the one above it"));
  btnDown->setToolTip(tr("Draw the selected layer under the one below it"));
  btnRepeat->setToolTip(tr("Draw the selected layer as a ring of stepped copies: a rosette"));
  btnArms->setToolTip(tr("More arms turning on the selected layer's pen: wheels on wheels"));
  lstLayers->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
  lstLayers->setSelectionMode(QAbstractItemView::SingleSelection);
  lstLayers->setIconSize(QSize(14, 14));

  connect(lstLayers, &QListWidget::currentRowChanged, this, [this](int row) {
    if (!showing_ && row >= 0) emit SelectedByUser(IndexOf(row));
  });
  connect(lstLayers, &QListWidget::itemChanged, this, &LayerPanel::ItemChanged);
}

// The list says only that an item changed, not what about it, so the box and the text are each
// compared with what was last shown. With three layers, unticking the first row gives index 2 and
// fires VisibilityByUser(2, false) alone, since the text still agrees.
void LayerPanel::ItemChanged(QListWidgetItem* item) {
  if (showing_) return;
  const int row = lstLayers->row(item);
  if (row < 0 || row >= count_) return;
  const int index = IndexOf(row);
  const bool visible = item->checkState() == Qt::Checked;
  if (visible != shownVisible_[size_t(index)]) {
    shownVisible_[size_t(index)] = visible;
    emit VisibilityByUser(index, visible);
  }
  // The copy is updated before the signal goes out, because the slot may call ShowLayers, which
  // clears and refills it.
  if (item->text() != shownNames_[size_t(index)]) {
    shownNames_[size_t(index)] = item->text();
    emit RenamedByUser(index, item->text());
  }
}

// An index without a row gives no item and is ignored. Signals are not blocked here, so naming a
// layer that is not current also selects it through SelectedByUser.
void LayerPanel::EditName(int index) {
  QListWidgetItem* item = lstLayers->item(RowOf(index));
  if (!item) return;
  lstLayers->setFocus(Qt::ShortcutFocusReason);
  lstLayers->setCurrentItem(item);
  lstLayers->editItem(item);
}

void LayerPanel::ShowSwatch(int index, Color lineColor) {
  QListWidgetItem* item = lstLayers->item(RowOf(index));
  if (!item) return;
  const QSignalBlocker blocker(lstLayers);
  item->setIcon(Swatch(lineColor));
}

void LayerPanel::ShowLayers(const Design& design) {
  showing_ = true;
  const QSignalBlocker blocker(lstLayers);
  count_ = design.Count();
  shownVisible_.clear();
  shownNames_.clear();
  // Rows are reused, so that an edit or the scroll position is not lost
  // for nothing.
  while (lstLayers->count() > count_) delete lstLayers->takeItem(lstLayers->count() - 1);
  while (lstLayers->count() < count_) {
    auto* item = new QListWidgetItem;
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable | Qt::ItemIsUserCheckable);
    lstLayers->addItem(item);
  }
  for (int index = 0; index < count_; ++index) {
    const Layer& layer = design.At(index);
    QListWidgetItem* item = lstLayers->item(RowOf(index));
    const QString name = QString::fromStdString(layer.name);
    item->setText(name);
    item->setCheckState(layer.visible ? Qt::Checked : Qt::Unchecked);
    // A palette's layer in its line's first colour.
    item->setIcon(Swatch(CopyLineColor(layer.params, 0)));
    shownVisible_.push_back(layer.visible);
    shownNames_.push_back(name);
  }
  lstLayers->setCurrentRow(RowOf(design.Selected()));
  btnRemove->setEnabled(count_ > 1);
  btnUp->setEnabled(design.Selected() + 1 < count_);
  btnDown->setEnabled(design.Selected() > 0);
  btnAdd->setEnabled(count_ < Design::kMaxLayers);
  showing_ = false;
}
