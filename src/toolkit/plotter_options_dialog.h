#pragma once

#include <QDialog>

#include "export/plotter_options.h"

class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QDoubleSpinBox;
class QLineEdit;

// The options of a vector file, asked after its name is chosen, those its
// format takes: its size in millimetres, lines only and the pen (SVG), the
// tolerance, and for G-code the pen commands, the feed, the origin and a
// pause for each pen. SVG and DXF keep plot units unless the size is ticked.
class PlotterOptionsDialog : public QDialog {
  Q_OBJECT

 public:
  // The fields of the options `format` takes.
  PlotterOptionsDialog(QWidget* parent, const PlotterTakes& format, const PlotterOptions& initial);
  // What the fields hold; valid when the dialog was accepted.
  PlotterOptions Options() const;

  QCheckBox* sizeOn = nullptr;  // SVG and DXF only
  QDoubleSpinBox* size = nullptr;
  QCheckBox* linesOnly = nullptr;  // SVG only
  QDoubleSpinBox* pen = nullptr;   // SVG only
  QDoubleSpinBox* tolerance = nullptr;
  QLineEdit* penUp = nullptr;  // G-code only, like the rest
  QLineEdit* penDown = nullptr;
  QDoubleSpinBox* feed = nullptr;
  QComboBox* origin = nullptr;
  QCheckBox* pause = nullptr;
  QDialogButtonBox* buttons = nullptr;

 private:
  void UpdateState();

  PlotterOptions initial_;
};
