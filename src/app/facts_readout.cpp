#include "app/facts_readout.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHelpEvent>
#include <QToolTip>
#include <algorithm>
#include <charconv>
#include <vector>

#include "plot/blend_layer.h"
#include "plot/curve.h"

namespace {

QString Units(double v) { return QString::number(v, 'f', 2); }

// Singular and plural are whole phrases of their own, so that a translation can word each one
// freely. FeatureKind::None gives an empty string.
QString FeatureText(FeatureKind kind, int n) {
  switch (kind) {
    case FeatureKind::Cusps: return (n == 1 ? FactsReadout::tr("%1 cusp") : FactsReadout::tr("%1 cusps")).arg(n);
    case FeatureKind::Loops: return (n == 1 ? FactsReadout::tr("%1 loop") : FactsReadout::tr("%1 loops")).arg(n);
    case FeatureKind::Lobes: return (n == 1 ? FactsReadout::tr("%1 lobe") : FactsReadout::tr("%1 lobes")).arg(n);
    case FeatureKind::Petals:
      return (n == 1 ? FactsReadout::tr("%1 petal") : FactsReadout::tr("%1 petals")).arg(n);
    case FeatureKind::None: break;
  }
  return {};
}

}  // namespace

FactsReadout::FactsReadout(QWidget* parent) : QLabel(parent) {
  setTextInteractionFlags(Qt::TextSelectableByMouse);
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
  setWordWrap(false);
}

// The first letter is raised only when there is one: an empty headline has no character 0 to write
// to.
QString FactsReadout::Headline(const CurveFacts& f) {
  QString s = QString::fromStdString(FactsHeadline(f));
  if (!s.isEmpty()) s[0] = s[0].toUpper();
  return s;
}

QString FactsReadout::Counts(const CurveFacts& f) {
  QStringList parts;
  // Arms alone have no ratio of wheels: their count says what draws them.
  if (f.armsAlone) {
    parts << (f.arms == 1 ? tr("1 arm") : tr("%1 arms").arg(f.arms));
  } else {
    parts << tr("%1:%2").arg(f.ratioP).arg(f.ratioQ);
    parts << (f.turns == 1 ? tr("1 turn") : tr("%1 turns").arg(f.turns));
    if (f.arms > 0) parts << (f.arms == 1 ? tr("1 more arm") : tr("%1 more arms").arg(f.arms));
  }
  parts << (f.symmetry == 0 ? tr("round") : tr("%1-fold").arg(f.symmetry));
  if (f.tracings > 1) parts << tr("drawn %1 times").arg(f.tracings);
  if (f.onPath && f.pathContours > 1) parts << tr("%1 outlines").arg(f.pathContours);
  if (f.onPath && f.wheelTooLarge) parts << tr("wheel made smaller to fit");
  else if (f.onPath && f.rounding > 0) parts << tr("outline rounded by %1").arg(Units(f.rounding));
  if (f.copies > 1) {
    parts << tr("%1 copies").arg(f.copies);
    // Copies on one another draw one band: how many are seen.
    if (f.distinctCopies < f.copies) parts << tr("%1 distinct").arg(f.distinctCopies);
    if (f.turnOnly) parts << (f.rosetteSymmetry == 0 ? tr("ring round") : tr("ring %1-fold").arg(f.rosetteSymmetry));
  }
  return parts.join(QStringLiteral(", "));
}

void FactsReadout::SetFacts(const CurveFacts& facts, double mmPerUnit, std::function<PaintedArea()> painted) {
  facts_ = facts;
  mmPerUnit_ = mmPerUnit;
  painted_ = std::move(painted);
  lines_ = {Headline(facts), Counts(facts)};
  details_.clear();
  ShowLines();
}

// Empty lines_ is what marks the readout as cleared: Details then returns nothing, although facts_
// still holds the last curve. Resetting the callback also releases whatever it captured.
void FactsReadout::Clear() {
  painted_ = nullptr;
  lines_.clear();
  details_.clear();
  ShowLines();
}

namespace {

// `line` broken after its blanks into rows of at most `width` pixels; a
// word wider than that alone is elided.
QStringList WrapWords(const QString& line, const QFontMetrics& m, int width) {
  QStringList rows;
  QString row;
  for (const QString& word : line.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
    const QString longer = row.isEmpty() ? word : row + QLatin1Char(' ') + word;
    if (row.isEmpty() || m.horizontalAdvance(longer) <= width) {
      row = longer;
      continue;
    }
    rows << m.elidedText(row, Qt::ElideRight, width);
    row = word;
  }
  if (!row.isEmpty() || rows.isEmpty()) rows << m.elidedText(row, Qt::ElideRight, width);
  return rows;
}

}  // namespace

void FactsReadout::ShowLines() {
  const QFontMetrics m(font());
  const int width = contentsRect().width();
  const int room = std::max(int(lines_.size()), contentsRect().height() / std::max(1, m.lineSpacing()));
  // Each line wrapped to the width; where the rows run out, a line keeps at
  // least one, its end elided.
  std::vector<QStringList> wrapped;
  for (const QString& line : lines_) {
    wrapped.push_back(WrapWords(line, m, width));
  }
  int spare = room - int(lines_.size());
  QStringList shown;
  for (size_t i = 0; i < wrapped.size(); ++i) {
    const QStringList& rows = wrapped[i];
    const int extra = std::min(spare, int(rows.size()) - 1);
    spare -= extra;
    if (extra == int(rows.size()) - 1) {
      shown << rows;
      continue;
    }
    shown << rows.mid(0, extra);
    const QString rest = rows.mid(extra).join(QLatin1Char(' '));
    shown << m.elidedText(rest, Qt::ElideRight, width);
  }
  setText(shown.join(QLatin1Char('\n')));
}

QString FactsReadout::Details() {
  if (lines_.isEmpty()) return {};
  if (!details_.isEmpty()) return details_;
  const CurveFacts& f = facts_;
  const double mm = mmPerUnit_;
  QStringList d;
  d << lines_[0];
  const QString over = f.tracings > 1 ? tr(", the line drawn %1 times over itself").arg(f.tracings) : QString();
  // Arms alone roll no circle on another: what draws the line is theirs.
  if (f.armsAlone)
    d << (f.arms == 1 ? tr("Drawn by 1 arm alone") : tr("Drawn by %1 arms alone, end to end").arg(f.arms)) + over;
  else
    d << tr("Rolling circle : fixed circle = %1 : %2 in lowest terms").arg(f.ratioP).arg(f.ratioQ) + over;
  QStringList counts;
  if (f.featureKind != FeatureKind::None) counts << FeatureText(f.featureKind, f.features);
  if (f.armsAlone)
    counts << tr("closes after one round of the arms");
  else
    counts << (f.turns == 1 ? tr("closes after 1 turn round the fixed circle")
                            : tr("closes after %1 turns round the fixed circle").arg(f.turns));
  counts << (f.symmetry == 0 ? tr("looks the same turned by any angle")
                             : tr("looks the same turned by 1/%1 of a turn").arg(f.symmetry));
  d << counts.join(QStringLiteral(", "));
  d << tr("Length of the line: %1 pixels = %2 mm printed").arg(Units(f.length), Units(f.length * mm));
  if (f.onPath) {
    QString path = tr("Path: %1 pixels long, %2 pixels² inside").arg(Units(f.outlineLength), Units(f.outlineArea));
    if (f.rounding > 0)
      path += tr("; the wheel touches it rounded by its radius %1: %2 pixels long, %3 pixels² inside")
                  .arg(Units(f.rounding), Units(f.contactLength), Units(f.contactArea));
    if (f.wheelTooLarge)
      path += tr("; a wheel of radius %1 fits nowhere inside, so the largest that fits (%2) rolls and the line "
                 "need not close")
                  .arg(Units(f.wheelAsked), Units(f.rounding > 0 ? f.rounding : f.contactLength));
    if (f.pathContours > 1) path += tr("; %1 outlines, each with a wheel of its own (the first described)").arg(f.pathContours);
    d << path;
  }
  if (f.copies > 1) {
    QString ring = tr("%1 copies, %2 pixels = %3 mm of line in all").arg(f.copies).arg(Units(f.totalLength), Units(f.totalLength * mm));
    if (f.turnOnly) {
      ring += f.rosetteSymmetry == 0 ? tr(", the ring looks the same turned by any angle")
                                     : tr(", the ring looks the same turned by 1/%1 of a turn").arg(f.rosetteSymmetry);
      if (f.distinctCopies < f.copies)
        ring += f.distinctCopies == 1 ? tr("; every copy lies on the first")
                                      : tr("; only %1 differ, the others lie on top of them").arg(f.distinctCopies);
    }
    d << ring;
  }
  d << tr("Area inside the line, a loop counted as often as the line goes round it: %1 pixels² = %2 mm²")
           .arg(Units(f.signedArea), Units(f.signedArea * mm * mm));
  if (painted_) {
    const PaintedArea p = painted_();
    d << tr("Area the fill colours: %1 pixels² = %2 mm²").arg(Units(p.area), Units(p.area * mm * mm)) +
             (p.exact ? QString() : tr(" (estimated)"));
  }
  d << tr("Printed 7 inches wide: a pixel of the plot is %1 mm").arg(QString::number(mm, 'f', 4));
  details_ = d.join(QLatin1Char('\n'));
  return details_;
}

// The text is made here, on the tooltip event, instead of being set beforehand, which is what puts
// off the painted area. With no curve, a tip still open is hidden.
bool FactsReadout::event(QEvent* e) {
  if (e->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(e);
    const QString text = Details();
    if (text.isEmpty()) QToolTip::hideText();
    else QToolTip::showText(help->globalPos(), text, this);
    return true;
  }
  return QLabel::event(e);
}

void FactsReadout::resizeEvent(QResizeEvent* e) {
  QLabel::resizeEvent(e);
  ShowLines();
}

namespace {

// "%0.2f" with a full stop whatever the locale.
QString FormatFixed2(double v) {
  char buf[400];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 2);
  return QString::fromLatin1(buf, ec == std::errc() ? int(end - buf) : 0);
}

// The plot of the design's selected layer, where it is drawn.
const PlotModel* DrawnLayer(const Design& design, const DesignPlot& plot) {
  const int drawnAt = design.DrawnIndex(design.Selected());
  if (drawnAt < 0 || size_t(drawnAt) >= plot.size() || plot[size_t(drawnAt)].curves.empty()) return nullptr;
  return &plot[size_t(drawnAt)];
}

QString RollingRadiusOf(double radius) {
  return QCoreApplication::translate("Orbiloq", "Rolling Radius : ") + FormatFixed2(radius);
}

// Arms alone turn no wheel: the read-out gives the longest of them, in the
// same units as a wheel's radius.
QString LongestArmOf(const std::vector<Arm>& arms) {
  double longest = 0;
  for (const Arm& arm : arms) longest = std::max(longest, arm.length);
  return QCoreApplication::translate("Orbiloq", "Longest Arm : ") + FormatFixed2(longest);
}

}  // namespace

QString FactsReadout::RollingRadiusText(const CurveParams& params) {
  if (params.armsAlone && !params.arms.empty()) return LongestArmOf(params.arms);
  return RollingRadiusOf(RollingRadius(params));
}

QString FactsReadout::RollingRadiusText(const Design& design, const DesignPlot& plot) {
  // A blend rolls no circle: its lines come from its guides.
  if (design.SelectedLayer().blend) return {};
  const CurveParams& params = design.SelectedLayer().params;
  if (params.armsAlone && !params.arms.empty()) return LongestArmOf(params.arms);
  const PlotModel* drawn = DrawnLayer(design, plot);
  return drawn ? RollingRadiusOf(drawn->rollingRadius) : RollingRadiusText(design.SelectedLayer().params);
}

void FactsReadout::ShowLayer(const Design& design, const std::shared_ptr<const DesignPlot>& plot, int width,
                             int height) {
  if (!PlotLayers(*plot).IsFinite()) {
    Clear();
    return;
  }
  if (design.SelectedLayer().blend) {
    ShowBlend(design, *plot, width, height);
    return;
  }
  const CurveParams params = design.SelectedLayer().params;
  const int drawnAt = design.DrawnIndex(design.Selected());
  // A drawn layer's scale and tracks are the plot's: nothing is built again.
  const PlotModel* drawn = DrawnLayer(design, *plot);
  const std::optional<double> scale = drawn ? drawn->scale : DesignFitScale(design, width, height);
  const CurveFacts facts =
      ComputeCurveFacts(params, scale.value_or(1.0), drawn ? &drawn->curves.front().rolling : nullptr);
  // The painted area is worked out from the points when it is asked for.
  SetFacts(facts, PrintedMillimetresPerUnit(*plot),
           [drawnAt, params, scale, plot] {
             if (drawnAt >= 0 && size_t(drawnAt) < plot->size()) {
               const PlotModel& m = (*plot)[size_t(drawnAt)];
               return m.curves.empty() ? PaintedArea{} : EvenOddArea(m.curves.front().points);
             }
             return EvenOddArea(GenerateScaledCurve(params, scale).points);
           });
}

void FactsReadout::ShowBlend(const Design& design, const DesignPlot& plot, int width, int height) {
  const int index = design.Selected();
  const Blend& b = *design.At(index).blend;
  const PlotModel* drawn = DrawnLayer(design, plot);
  const std::optional<double> scale = drawn ? drawn->scale : DesignFitScale(design, width, height);
  const BlendFacts f = ComputeBlendFacts(design, index, scale, drawn);
  const double mm = PrintedMillimetresPerUnit(plot);
  const QString from = QString::fromStdString(design.At(b.from).name), to = QString::fromStdString(design.At(b.to).name);
  facts_ = CurveFacts();
  mmPerUnit_ = mm;
  painted_ = nullptr;
  const QString lines = f.lines == 1 ? tr("1 line") : tr("%1 lines").arg(f.lines);
  QString kind = b.wave ? (b.waves == 1 ? tr("1 wave") : tr("%1 waves").arg(b.waves)) + QStringLiteral(", ") +
                              (b.shape == BlendShape::kTriangle ? tr("triangle") : tr("sine"))
                        : (b.ends ? tr("steps with ends") : tr("steps between"));
  lines_ = {tr("Blend of %1 and %2").arg(from, to), lines + QStringLiteral(", ") + kind};
  if (f.coincide) lines_ << tr("From and to are the same curve: the lines coincide");
  QStringList d = lines_;
  d << tr("Length of the lines: %1 pixels = %2 mm printed").arg(Units(f.length), Units(f.length * mm));
  if (f.coincide && b.turnStep != 0) d << tr("Each line is the first turned %1° further").arg(b.turnStep);
  d << tr("Printed 7 inches wide: a pixel of the plot is %1 mm").arg(QString::number(mm, 'f', 4));
  details_ = d.join(QLatin1Char('\n'));
  ShowLines();
}
