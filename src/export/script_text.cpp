/*
 * Writes the curves of all layers as PLINE commands into one string, layer after layer, with
 * nothing to mark where a layer ends.
 */
#include "export/script_text.h"


#include "base/number_format.h"
#include "export/file_points.h"

Result<std::string> BuildScript(PlotLayers layers) {
  if (!layers.IsFinite()) return Error(ErrorCode::kNotFinite);
  size_t points = 0, curves = 0;
  for (const PlotModel& layer : layers)
    for (const PlotCurve& curve : layer.curves) points += curve.points.size(), ++curves;
  std::string text;
  // About 35 bytes a point line; one allocation for the common case.
  text.reserve(points * 36 + curves * 8);
  for (const PlotModel& layer : layers) {
    for (size_t c = 0; c < layer.curves.size(); ++c) {
      const FilePoints points(layer, c);
      // These 6 bytes and the 1 of the closing empty line fit the 8 reserved for each curve.
      text += "PLINE\n";
      for (size_t i = 0; i < points.size(); ++i) {
        const Pointf p = points[i];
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
