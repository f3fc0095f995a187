#include "lines/line_pens.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <utility>

#include "plot/line_colors.h"

namespace {

// The palette a layer's pens come from; none where its pen stays whole.
std::optional<LinePalette> PaletteOf(const LineLayer& layer, int32_t pens) {
  if (!layer.source) return std::nullopt;
  if (!layer.source->palette.IsOne()) return layer.source->palette;
  if (pens <= 0) return std::nullopt;
  // A rosette's ramp from its first copy's colour to its last's.
  const std::vector<PlotCurve>& curves = layer.source->curves;
  if (curves.size() < 2 || curves.front().lineColor.IsNull() || curves.back().lineColor == curves.front().lineColor)
    return std::nullopt;
  LinePalette palette;
  palette.mode = LineColorMode::Copy;
  palette.stops = {curves.front().lineColor, curves.back().lineColor};
  return palette;
}

}  // namespace

void SplitIntoPens(LineDocument& lines, int32_t pens) {
  for (LineLayer& layer : lines.layers) {
    if (layer.pens.empty()) continue;
    const std::optional<LinePalette> palette = PaletteOf(layer, pens);
    if (!palette) continue;
    const std::vector<Color> inks = PenColors(*palette, pens);
    if (inks.empty()) continue;
    LinePen whole = std::move(layer.pens.front());
    std::vector<LinePen> split(inks.size());
    for (size_t k = 0; k < inks.size(); ++k) {
      split[k].color = inks[k];
      split[k].name = (layer.name.empty() ? std::string("pen ") : layer.name + " pen ") + std::to_string(k + 1);
    }
    std::unordered_map<uint32_t, size_t> nearest;
    const auto penOf = [&](Color c) {
      const auto [it, added] = nearest.try_emplace(c.word, 0);
      if (added) it->second = NearestPen(inks, c);
      return it->second;
    };
    const bool colored = whole.colors.size() == whole.lines.size();
    for (size_t i = 0; i < whole.lines.size(); ++i) {
      Polyline& line = whole.lines[i];
      const Color own = colored ? whole.colors[i].line : whole.color;
      const std::vector<Color>* points =
          colored && whole.colors[i].points.size() == line.points.size() ? &whole.colors[i].points : nullptr;
      if (!points || line.points.size() < 2) {
        split[penOf(own)].lines.push_back(std::move(line));
        continue;
      }
      // Runs of one pen, each from the point its colour starts at to the
      // one the next starts at.
      struct Run {
        size_t pen, begin, end;
      };
      std::vector<Run> runs;
      const std::vector<Pointf>& p = line.points;
      for (size_t k = 0; k + 1 < p.size(); ++k) {
        const size_t pen = penOf((*points)[k]);
        if (runs.empty() || runs.back().pen != pen) runs.push_back({pen, k, k + 1});
        else runs.back().end = k + 1;
      }
      if (runs.size() == 1) {
        split[runs.front().pen].lines.push_back(std::move(line));
        continue;
      }
      // A closed line that starts and ends in one pen is drawn there without lifting it.
      const bool joinEnds = line.Closed() && runs.front().pen == runs.back().pen;
      for (size_t r = joinEnds ? 1 : 0; r < runs.size(); ++r) {
        Polyline piece;
        piece.points.assign(p.begin() + std::ptrdiff_t(runs[r].begin), p.begin() + std::ptrdiff_t(runs[r].end) + 1);
        if (joinEnds && r + 1 == runs.size())
          piece.points.insert(piece.points.end(), p.begin() + 1, p.begin() + std::ptrdiff_t(runs.front().end) + 1);
        split[runs[r].pen].lines.push_back(std::move(piece));
      }
    }
    // The fills' pens, if hatched, after the line's.
    std::vector<LinePen> pensOut;
    for (LinePen& pen : split)
      if (!pen.lines.empty()) pensOut.push_back(std::move(pen));
    for (size_t k = 1; k < layer.pens.size(); ++k) pensOut.push_back(std::move(layer.pens[k]));
    layer.pens = std::move(pensOut);
  }
}
