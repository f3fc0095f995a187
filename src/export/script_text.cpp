#include "export/script_text.h"

#include "base/number_format.h"
#include "export/file_points.h"

Error WriteScript(PlotLayers layers, TextSink& sink) {
  if (!layers.IsFinite()) return Error(ErrorCode::kNotFinite);
  std::string& text = sink.Text();
  for (const PlotModel& layer : layers) {
    for (size_t c = 0; c < layer.curves.size(); ++c) {
      const FilePoints points(layer, c);
      text += "PLINE\n";
      for (size_t i = 0; i < points.size(); ++i) {
        const Pointf p = points[i];
        AppendDouble(text, p.x);
        text += ',';
        AppendDouble(text, p.y);
        text += '\n';
        if (i % 4096 == 4095 && !sink.Pass()) return {};
      }
      text += '\n';
      if (!sink.Pass()) return {};
    }
  }
  return {};
}

Result<std::string> BuildScript(PlotLayers layers) {
  TextSink text;
  const Error error = WriteScript(layers, text);
  if (error.IsError()) return error;
  return text.Take();
}
