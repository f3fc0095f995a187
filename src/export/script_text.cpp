#include "export/script_text.h"


#include "base/number_format.h"

Result<std::string> BuildScript(const PlotModel& model) {
  if (!model.IsFinite()) return Error(ErrorCode::kNotFinite);
  size_t points = 0;
  for (const PlotCurve& curve : model.curves) points += curve.points.size();
  std::string text;
  // About 35 bytes a point line; one allocation for the common case.
  text.reserve(points * 36 + model.curves.size() * 8);
  for (const PlotCurve& curve : model.curves) {
    text += "PLINE\n";
    for (const Pointf& p : curve.points) {
      AppendDouble(text, p.x);
      text += ',';
      AppendDouble(text, p.y);
      text += '\n';
    }
    text += '\n';
  }
  return text;
}
