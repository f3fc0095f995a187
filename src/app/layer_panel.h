#pragma once

#include <QGroupBox>
#include <QListWidget>
#include <QPushButton>
#include <string>
#include <vector>

#include "plot/design.h"
#include "toolkit/pos_layout.h"

// The design's layers beside the input panel: one row each, the top layer
// first, with a box for its visibility and a swatch of its line colour;
// double-click or F2 renames in place. The buttons below act on the
// selected layer; Repeat opens its repeat. Only the user's actions fire the signals.
class LayerPanel : public PosPanel {
  Q_OBJECT

 public:
  static constexpr int kDesignWidth = 105;

  explicit LayerPanel(QWidget* parent = nullptr);

  // Shows the layers and the selection as they stand; fires nothing.
  void ShowLayers(const Design& design);
  // Opens the name of a layer for editing in its row.
  void EditName(int index);
  // The swatch of one layer's line colour, after an edit of it.
  void ShowSwatch(int index, Color lineColor);
  // The list's row of a layer and back: the top layer is the first row.
  int RowOf(int index) const { return count_ - 1 - index; }
  int IndexOf(int row) const { return count_ - 1 - row; }

  QGroupBox* Layers;
  QListWidget* lstLayers;
  QPushButton* btnAdd;
  QPushButton* btnRemove;
  QPushButton* btnUp;
  QPushButton* btnDown;
  QPushButton* btnRepeat;
  QPushButton* btnArms;

 signals:
  void SelectedByUser(int index);
  void VisibilityByUser(int index, bool visible);
  void RenamedByUser(int index, const QString& name);

 private:
  void ItemChanged(QListWidgetItem* item);

  int count_ = 0;
  bool showing_ = false;
  std::vector<bool> shownVisible_;
  std::vector<QString> shownNames_;
};
