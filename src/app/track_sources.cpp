#include "app/track_sources.h"

#include <QGuiApplication>
#include <QPainterPath>
#include <QPolygonF>
#include <QTransform>
#include <algorithm>
#include <cmath>

#include "export/svg_outline.h"
#include "toolkit/error_text.h"

Result<TrackOutline> OutlineFromSvg(const SvgSource& source, double baseRadius) {
  SvgOutlineRequest request;
  request.id = source.id;
  // 0.01 of a plot unit once the farthest point is at the Base Radius.
  request.toleranceOfRadius = 0.01 / std::max(std::abs(baseRadius), 1.0);
  const Result<std::vector<SvgContour>> read = ReadSvgOutlineFile(source.path, request);
  if (!read) return read.GetError();
  // A self-crossing path, or one with holes or islands: its outer outline.
  TrackOutline::Contour outer = OuterOutline(*read);
  if (outer.size() < 3) return Error::WithDetail(ErrorCode::kSvgNoClosedPath, request.id);
  TrackOutline placed(PlacedContours(TrackOutline({std::move(outer)}), baseRadius));
  if (placed.Empty()) return Error::WithDetail(ErrorCode::kSvgNoClosedPath, request.id);
  return placed;
}

TrackOutline OutlineFromText(const QString& text, const QFont& font, double baseRadius) {
  QPainterPath path;
  path.addText(0, 0, font, text);
  const QRectF box = path.boundingRect();
  if (box.isEmpty()) return TrackOutline();
  // Flattened large, where Qt's fixed flattening step is far below what
  // shows, then placed at the Base Radius.
  const double grow = 10000.0 / std::max(box.width(), box.height());
  std::vector<TrackOutline::Contour> contours;
  for (const QPolygonF& polygon : path.toSubpathPolygons(QTransform::fromScale(grow, grow))) {
    TrackOutline::Contour c;
    c.reserve(size_t(polygon.size()));
    for (const QPointF& p : polygon) c.push_back({p.x(), p.y()});
    if (c.size() >= 3) contours.push_back(std::move(c));
    if (contours.size() >= kMaxOutlineContours) break;
  }
  return TrackOutline(PlacedContours(TrackOutline(std::move(contours)), baseRadius));
}

QFont TrackFont(const QString& family) {
  QFont font = QGuiApplication::font();
  if (!family.trimmed().isEmpty()) font.setFamily(family.trimmed());
  font.setPointSize(72);
  return font;
}

QString SvgOutlineErrorText(const QString& file, const Error& error) {
  return QCoreApplication::translate("Orbiloq", "\"%1\" gives no track: %2").arg(file, ErrorReason(error));
}
