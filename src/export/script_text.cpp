#include "export/script_text.h"


#include "base/number_format.h"

Result<std::string> BuildScript(PlotLayers layers) {
  if (!layers.IsFinite()) return Error(ErrorCode::kNotFinite);
  size_t points = 0, curves = 0;
  for (const PlotModel& layer : layers)
    for (const PlotCurve& curve : layer.curves) points += curve.points.size(), ++curves;
  std::string text;
  // About 35 bytes a point line; one allocation for the common case.
  text.reserve(points * 36 + curves * 8);
  for (const PlotModel& layer : layers) {
    for (const PlotCurve& curve : layer.curves) {
      text += "PLINE\n";
      for (const Pointf& p : curve.points) {
        AppendDouble(text, p.x);
        text += ',';
        AppendDouble(text, p.y);
        text += '\n';
      }
      text += '\n';
    }
  }
  return text;
}
