#include "export/script_text.h"

#include "base/number_format.h"
#include "lines/line_document.h"

Error WriteScript(PlotLayers layers, TextSink& sink) {
  if (!layers.IsFinite()) return Error(ErrorCode::kNotFinite);
  std::string& text = sink.Text();
  LineBuild build;
  build.mirrorCopies = true;
  // Each line written as it is made: one curve's copy at a time.
  ForEachLine(layers, build, [&](size_t, const LineView& line) {
    text += "PLINE\n";
    for (size_t i = 0; i < line.points.size(); ++i) {
      const Pointf p = line.points[i];
      AppendDouble(text, p.x);
      text += ',';
      AppendDouble(text, p.y);
      text += '\n';
      if (i % 4096 == 4095 && !sink.Pass()) return false;
    }
    text += '\n';
    return sink.Pass();
  });
  return {};
}

Result<std::string> BuildScript(PlotLayers layers) {
  TextSink text;
  const Error error = WriteScript(layers, text);
  if (error.IsError()) return error;
  return text.Take();
}
