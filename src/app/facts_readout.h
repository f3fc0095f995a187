#pragma once

#include <QLabel>
#include <QStringList>
#include <functional>
#include <memory>

#include "plot/curve_facts.h"
#include "plot/design.h"
#include "plot/plot_model.h"

// The selected curve's facts under the rolling radius: two short lines
// (its name and counts, then its ratio, turns and symmetry), wrapped to the
// label's width as far as its height has room, elided past that (a line
// keeps at least its first row); the tooltip holds them whole with the length and the
// areas in plot units and printed millimetres. The painted area can take a
// second on a dense line, so it is worked out when the tooltip is asked for.
class FactsReadout : public QLabel {
  Q_OBJECT

 public:
  explicit FactsReadout(QWidget* parent = nullptr);

  void SetFacts(const CurveFacts& facts, double mmPerUnit, std::function<PaintedArea()> painted);
  // Before the first plot and for a plot that cannot be drawn.
  void Clear();
  // The facts of the design's selected layer, drawn or hidden, at the scale
  // of a plot view `width` × `height` showing `plot`.
  void ShowLayer(const Design& design, const std::shared_ptr<const DesignPlot>& plot, int width, int height);
  // A blend layer's facts: its guides, its lines and their length.
  void ShowBlend(const Design& design, const DesignPlot& plot, int width, int height);
  // "Rolling Radius : 60.42", of the layer's curve; of arms alone, which
  // turn no wheel, "Longest Arm : 120.00".
  static QString RollingRadiusText(const CurveParams& params);
  // The same of the design's selected layer, from `plot` where it is drawn.
  static QString RollingRadiusText(const Design& design, const DesignPlot& plot);

  // The two lines whole, as the label shows them when there is room.
  const QStringList& Lines() const { return lines_; }
  // The tooltip's text, the painted area worked out on first use.
  QString Details();

  static QString Headline(const CurveFacts& facts);
  static QString Counts(const CurveFacts& facts);

 protected:
  bool event(QEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  void ShowLines();

  CurveFacts facts_;
  double mmPerUnit_ = 0;
  std::function<PaintedArea()> painted_;
  QStringList lines_;
  QString details_;  // empty until asked for
};
