#include "export/arms_from_svg.h"

#include <cmath>
#include <sys/stat.h>

#include "export/svg_outline.h"

namespace {

double EnclosedArea(const std::vector<Pointf>& points) {
  double twice = 0;
  for (size_t i = 0; i < points.size(); ++i) {
    const Pointf a = points[i], b = points[(i + 1) % points.size()];
    twice += a.x * b.y - b.x * a.y;
  }
  return std::abs(twice) / 2;
}

}  // namespace

SvgSource ParseSvgSource(const std::string& text) {
  struct stat st {};
  const size_t hash = text.rfind('#');
  if (hash == std::string::npos || ::stat(text.c_str(), &st) == 0) return {text, {}};
  return {text.substr(0, hash), text.substr(hash + 1)};
}

Result<std::vector<Pointf>> ReadSvgSourceOutline(const SvgSource& source) {
  SvgOutlineRequest request;
  request.id = source.id;
  // Flat to a thousandth of the outline's size: far below what 500 arms
  // can follow.
  request.toleranceOfRadius = 1e-3;
  Result<std::vector<SvgContour>> read = ReadSvgOutlineFile(source.path, request);
  if (!read) return read.GetError();
  const std::vector<SvgContour>& contours = *read;
  size_t best = 0;
  for (size_t i = 1; i < contours.size(); ++i)
    if (EnclosedArea(contours[i]) > EnclosedArea(contours[best])) best = i;
  if (contours.empty()) return Error::WithDetail(ErrorCode::kSvgNoClosedPath, source.id);
  return contours[best];
}

Result<std::vector<Arm>> FourierArmsOfSvg(const SvgSource& source, int count) {
  Result<std::vector<Pointf>> outline = ReadSvgSourceOutline(source);
  if (!outline) return outline.GetError();
  std::optional<std::vector<Arm>> arms = FourierArms(*outline, count);
  if (!arms) return Error::WithDetail(ErrorCode::kSvgNoClosedPath, source.id);
  return *arms;
}
