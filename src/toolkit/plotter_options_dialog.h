#pragma once

#include <QDialog>
#include <functional>
#include <optional>
#include <vector>

#include "base/error.h"
#include "lines/line_measures.h"
#include "export/plotter_options.h"

class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QFormLayout;
struct PlotterOptionRow;

// The options of a vector file, asked after its name is chosen, those its
// format takes: its size in millimetres, lines only and the pen (SVG), the
// tolerance, and for G-code the pen commands, the feed, the origin and a
// pause for each pen, the passes and hatching of the files a machine draws
// (with the plotting time they come to, where the caller can say it). SVG
// and DXF keep plot units unless the size is ticked. The fields are made
// from the option table (export/plotter_option_table.h).
class PlotterOptionsDialog : public QDialog {
  Q_OBJECT

 public:
  // What a machine does with the plot at these options, or why the file
  // would not be written; said in place of the plotting time.
  using Measure = std::function<Result<PlotMotion>(const PlotterOptions&)>;

  // The fields of the options `format` takes.
  PlotterOptionsDialog(QWidget* parent, const PlotterTakes& format, const PlotterOptions& initial,
                       Measure measure = {});
  // What the fields hold; valid when the dialog was accepted.
  PlotterOptions Options() const;

  QCheckBox* sizeOn = nullptr;  // SVG and DXF only
  QDoubleSpinBox* size = nullptr;
  QCheckBox* linesOnly = nullptr;  // SVG only
  QDoubleSpinBox* pen = nullptr;   // the files a machine draws
  QDoubleSpinBox* tolerance = nullptr;
  QLineEdit* penUp = nullptr;  // G-code only, like the rest
  QLineEdit* penDown = nullptr;
  QDoubleSpinBox* feed = nullptr;
  QComboBox* origin = nullptr;
  QCheckBox* pause = nullptr;
  QSpinBox* passes = nullptr;  // G-code, HP-GL and lines-only SVG
  QCheckBox* hatchOn = nullptr;
  QDoubleSpinBox* hatch = nullptr;
  QDoubleSpinBox* hatchAngle = nullptr;
  QDoubleSpinBox* join = nullptr;  // the files a machine draws, like the two below
  QCheckBox* seeThrough = nullptr;
  QDoubleSpinBox* liftSeconds = nullptr;
  QDoubleSpinBox* stitch = nullptr;  // DST only
  QLabel* plotTime = nullptr;  // what the machine's drawing comes to
  QDialogButtonBox* buttons = nullptr;

 private:
  // One option's field, and the check box that gives it, if any.
  struct Field {
    const PlotterOptionRow* row;
    QWidget* widget;
    QCheckBox* toggle;
  };

  void AddFields(QFormLayout* form, const PlotterTakes& format, const PlotterOptions& initial);
  Field MakeField(const PlotterOptionRow& row, const PlotterTakes& format, const PlotterOptions& initial);
  void NameFields();
  void Follow(const Field& field);
  const Field* FieldOf(PlotterOptionId id) const;
  template <typename W>
  W* WidgetOf(PlotterOptionId id) const;
  void UpdateState();
  void UpdateTime();

  std::vector<Field> fields_;

  PlotterOptions initial_;
  Measure measure_;
  double penShown_ = 0;  // the pen's width the join last followed
  bool sews_ = false;  // plotTime says the stitching: its thread and threads
};
