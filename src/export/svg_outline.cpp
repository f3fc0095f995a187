#include "export/svg_outline.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>
#include <optional>
#include <utility>

#include <boost/array.hpp>
#include <svgpp/parser/list_of_points.hpp>
#include <svgpp/parser/path_data.hpp>
#include <svgpp/parser/transform_list.hpp>
#include <svgpp/policy/path.hpp>
#include <svgpp/utility/arc_endpoint_to_center.hpp>

#include "base/regular_file.h"
#include "export/xml_element.h"

// SVG++ parses the path data, the point lists and the transforms; the
// elements come from our own XML scanner, the one the design document is
// found with, so the reader stays free of the toolkit.

namespace {

// x' = a x + c y + e, y' = b x + d y + f, as SVG writes a matrix.
struct Matrix {
  double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;

  Pointf Map(double x, double y) const { return {a * x + c * y + e, b * x + d * y + f}; }
  // this · m: m applied first.
  Matrix Then(const Matrix& m) const {
    return {a * m.a + c * m.b, b * m.a + d * m.b, a * m.c + c * m.d, b * m.c + d * m.d,
            a * m.e + c * m.f + e, b * m.e + d * m.f + f};
  }
  // The most the matrix stretches a length.
  double Stretch() const {
    const double p = a * a + b * b + c * c + d * d;
    const double q = std::abs(a * d - b * c);
    return std::sqrt(std::max(0.0, p / 2 + std::sqrt(std::max(0.0, p * p / 4 - q * q))));
  }
  bool Finite() const {
    return std::isfinite(a) && std::isfinite(b) && std::isfinite(c) && std::isfinite(d) && std::isfinite(e) &&
           std::isfinite(f);
  }
};

// Parse failures are answers, never exceptions.
struct QuietErrors {
  typedef void context_type;
  template <class Context, class AttributeTag, class Value>
  static bool parse_failed(const Context&, AttributeTag, const Value&) {
    return false;
  }
};

// Where a shape's outline goes. The first pass only gathers the points on
// the curve, from which a relative tolerance is measured; the second
// flattens.
class Outliner {
 public:
  Outliner(const Matrix& m, double tolerance, bool flatten)
      : m_(m), stretch_(std::max(m.Stretch(), 1e-300)), tolerance_(tolerance), flatten_(flatten) {}

  void MoveTo(double x, double y) {
    EndSubpath(false);
    start_ = last_ = {x, y};
    open_ = true;
    Add(x, y);
  }
  void LineTo(double x, double y) {
    if (!open_) MoveTo(last_.x, last_.y);
    Add(x, y);
    last_ = {x, y};
  }
  void CubicTo(double x1, double y1, double x2, double y2, double x, double y) {
    if (!open_) MoveTo(last_.x, last_.y);
    if (flatten_) {
      // Uniform steps: the chord's distance from a cubic is at most
      // 3/4 · |second difference| / n², measured after the transform.
      const Pointf p0 = m_.Map(last_.x, last_.y), p1 = m_.Map(x1, y1), p2 = m_.Map(x2, y2), p3 = m_.Map(x, y);
      const double d1 = std::hypot(p0.x - 2 * p1.x + p2.x, p0.y - 2 * p1.y + p2.y);
      const double d2 = std::hypot(p1.x - 2 * p2.x + p3.x, p1.y - 2 * p2.y + p3.y);
      const int n = Steps(std::sqrt(0.75 * std::max(d1, d2) / tolerance_));
      for (int i = 1; i < n; ++i) {
        const double t = double(i) / n, u = 1 - t;
        const double w0 = u * u * u, w1 = 3 * u * u * t, w2 = 3 * u * t * t, w3 = t * t * t;
        AddMapped({w0 * p0.x + w1 * p1.x + w2 * p2.x + w3 * p3.x, w0 * p0.y + w1 * p1.y + w2 * p2.y + w3 * p3.y});
      }
    }
    Add(x, y);
    last_ = {x, y};
  }
  void QuadraticTo(double x1, double y1, double x, double y) {
    const Pointf p0 = last_;
    CubicTo(p0.x + 2.0 / 3 * (x1 - p0.x), p0.y + 2.0 / 3 * (y1 - p0.y), x + 2.0 / 3 * (x1 - x),
            y + 2.0 / 3 * (y1 - y), x, y);
  }
  // An arc as SVG's path data writes it; a zero radius is a line.
  void ArcTo(double rx, double ry, double rotationDegrees, bool large, bool sweep, double x, double y) {
    if (!open_) MoveTo(last_.x, last_.y);
    rx = std::abs(rx);
    ry = std::abs(ry);
    if (last_ == Pointf{x, y}) return;
    if (rx == 0 || ry == 0) return LineTo(x, y);
    const double phi = rotationDegrees * std::numbers::pi / 180;
    double cx = 0, cy = 0, theta1 = 0, theta2 = 0;
    svgpp::arc_endpoint_to_center(last_.x, last_.y, x, y, rx, ry, phi, large, sweep, cx, cy, theta1, theta2);
    if (sweep && theta2 < theta1) theta2 += 2 * std::numbers::pi;
    if (!sweep && theta2 > theta1) theta2 -= 2 * std::numbers::pi;
    EllipseArc(cx, cy, rx, ry, phi, theta1, theta2 - theta1);
    Add(x, y);
    last_ = {x, y};
  }
  // Points of an ellipse from angle `from` through `sweep`, the end left out.
  void EllipseArc(double cx, double cy, double rx, double ry, double phi, double from, double sweep) {
    if (!flatten_ || !std::isfinite(sweep)) return;
    // The sagitta of a step on the largest radius, after the transform.
    const double r = std::max(rx, ry) * stretch_;
    const double step = r > tolerance_ ? 2 * std::acos(1 - tolerance_ / r) : std::numbers::pi / 2;
    const int n = Steps(std::abs(sweep) / std::max(step, 1e-12));
    const double cosPhi = std::cos(phi), sinPhi = std::sin(phi);
    for (int i = 1; i < n; ++i) {
      const double t = from + sweep * i / n;
      const double ex = rx * std::cos(t), ey = ry * std::sin(t);
      Add(cx + cosPhi * ex - sinPhi * ey, cy + sinPhi * ex + cosPhi * ey);
    }
  }
  // A whole ellipse, as a closed subpath starting at its rightmost point.
  void Ellipse(double cx, double cy, double rx, double ry) {
    MoveTo(cx + rx, cy);
    EllipseArc(cx, cy, rx, ry, 0, 0, 2 * std::numbers::pi);
    if (!flatten_) {
      // The extremes stand for the curve when the radius is measured.
      Add(cx, cy + ry);
      Add(cx - rx, cy);
      Add(cx, cy - ry);
    }
    Close();
  }
  void Close() {
    if (!open_) return;
    EndSubpath(true);
    last_ = start_;
  }
  void Exit() { EndSubpath(false); }

  // The closed contours that enclose an area.
  std::vector<SvgContour> Take() {
    Exit();
    return std::move(closed_);
  }
  bool TooMany() const { return tooMany_; }
  bool NotFinite() const { return notFinite_; }
  // Without flattening: every point on the curve that was met.
  const std::vector<Pointf>& OnCurve() const { return onCurve_; }

 private:
  static int Steps(double wanted) {
    if (!(wanted >= 1)) return 1;
    return int(std::min(std::ceil(wanted), 100000.0));
  }

  void Add(double x, double y) { AddMapped(m_.Map(x, y)); }
  void AddMapped(const Pointf& p) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) notFinite_ = true;
    if (!flatten_) onCurve_.push_back(p);
    if (!current_.empty() && current_.back() == p) return;
    if (++points_ > kMaxSvgOutlinePoints) {
      tooMany_ = true;
      return;
    }
    current_.push_back(p);
  }

  void EndSubpath(bool closed) {
    if (!current_.empty()) {
      // A subpath that ends where it began is closed as well.
      const Pointf& a = current_.front();
      const Pointf& b = current_.back();
      const double span = std::max({std::abs(a.x), std::abs(a.y), 1.0});
      const bool meets = current_.size() > 2 && std::abs(a.x - b.x) <= 1e-9 * span && std::abs(a.y - b.y) <= 1e-9 * span;
      if (meets) current_.pop_back();
      if ((closed || meets) && current_.size() >= 3 && (!flatten_ || Encloses(current_)))
        closed_.push_back(std::move(current_));
    }
    current_.clear();
    open_ = false;
  }

  static bool Encloses(const SvgContour& c) {
    double area = 0, xMin = c[0].x, xMax = c[0].x, yMin = c[0].y, yMax = c[0].y;
    for (size_t i = 0; i < c.size(); ++i) {
      const Pointf& p = c[i];
      const Pointf& q = c[(i + 1) % c.size()];
      area += (p.x - c[0].x) * (q.y - c[0].y) - (q.x - c[0].x) * (p.y - c[0].y);
      xMin = std::min(xMin, p.x);
      xMax = std::max(xMax, p.x);
      yMin = std::min(yMin, p.y);
      yMax = std::max(yMax, p.y);
    }
    return std::isfinite(area) && std::abs(area) / 2 > 1e-12 * std::max((xMax - xMin) * (yMax - yMin), 1e-300);
  }

  Matrix m_;
  double stretch_;
  double tolerance_;
  bool flatten_;
  Pointf start_, last_;
  bool open_ = false;
  SvgContour current_;
  std::vector<SvgContour> closed_;
  size_t points_ = 0;
  bool tooMany_ = false;
  bool notFinite_ = false;
  std::vector<Pointf> onCurve_;
};

// SVG++'s path events, absolute coordinates and no shorthands.
struct PathEvents {
  Outliner& out;
  void path_move_to(double x, double y, svgpp::tag::coordinate::absolute) { out.MoveTo(x, y); }
  void path_line_to(double x, double y, svgpp::tag::coordinate::absolute) { out.LineTo(x, y); }
  void path_cubic_bezier_to(double x1, double y1, double x2, double y2, double x, double y,
                            svgpp::tag::coordinate::absolute) {
    out.CubicTo(x1, y1, x2, y2, x, y);
  }
  void path_quadratic_bezier_to(double x1, double y1, double x, double y, svgpp::tag::coordinate::absolute) {
    out.QuadraticTo(x1, y1, x, y);
  }
  void path_elliptical_arc_to(double rx, double ry, double rotation, bool large, bool sweep, double x, double y,
                              svgpp::tag::coordinate::absolute) {
    out.ArcTo(rx, ry, rotation, large, sweep, x, y);
  }
  void path_close_subpath() { out.Close(); }
  void path_exit() {}
};

struct TransformEvents {
  Matrix m;
  void transform_matrix(const boost::array<double, 6>& v) { m = {v[0], v[1], v[2], v[3], v[4], v[5]}; }
};

struct PointEvents {
  std::vector<Pointf> points;
  template <class Range>
  void set(svgpp::tag::attribute::points, const Range& range) {
    for (const auto& p : range) points.push_back({p.first, p.second});
  }
};

std::optional<Matrix> ParseTransform(const std::string& text) {
  TransformEvents events;
  if (!svgpp::value_parser<svgpp::tag::type::transform_list, svgpp::error_policy<QuietErrors>>::parse(
          svgpp::tag::attribute::transform(), events, text, svgpp::tag::source::attribute()) ||
      !events.m.Finite())
    return std::nullopt;
  return events.m;
}

// A length in user units: a number with an absolute unit or none.
std::optional<double> ParseLength(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\n' || text.front() == '\r'))
    text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\n' || text.back() == '\r'))
    text.remove_suffix(1);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  double value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || !std::isfinite(value)) return std::nullopt;
  const std::string_view unit(end, size_t(text.data() + text.size() - end));
  static const std::pair<std::string_view, double> kUnits[] = {
      {"", 1}, {"px", 1}, {"mm", 96 / 25.4}, {"cm", 96 / 2.54}, {"in", 96}, {"pt", 96.0 / 72}, {"pc", 16}};
  for (const auto& [name, scale] : kUnits)
    if (unit == name) return value * scale;
  return std::nullopt;
}

const std::string* Attribute(const XmlTag& tag, std::string_view name) {
  for (const auto& [key, value] : tag.attributes)
    if (key == name) return &value;
  return nullptr;
}

// The outline a shape element draws through `out`; the attribute that does
// not parse otherwise.
std::optional<std::string> DrawShape(const XmlTag& tag, Outliner& out) {
  const std::string_view name = tag.localName;
  // A length attribute, `fallback` when it is missing.
  std::optional<std::string> bad;
  auto length = [&](std::string_view key, double fallback) {
    const std::string* text = Attribute(tag, key);
    if (!text) return fallback;
    const std::optional<double> v = ParseLength(*text);
    if (!v) {
      if (!bad) bad = std::string(key);
      return 0.0;
    }
    return *v;
  };
  if (name == "path") {
    const std::string* d = Attribute(tag, "d");
    if (!d) return std::nullopt;
    PathEvents events{out};
    // Drawn up to the first error, as renderers draw it, but refused.
    if (!svgpp::value_parser<svgpp::tag::type::path_data, svgpp::path_policy<svgpp::policy::path::no_shorthands>,
                             svgpp::error_policy<QuietErrors>>::parse(svgpp::tag::attribute::d(), events, *d,
                                                                      svgpp::tag::source::attribute()))
      return std::string("d");
  } else if (name == "polygon" || name == "polyline") {
    const std::string* text = Attribute(tag, "points");
    if (!text) return std::nullopt;
    PointEvents events;
    if (!svgpp::value_parser<svgpp::tag::attribute::points, svgpp::error_policy<QuietErrors>>::parse(
            svgpp::tag::attribute::points(), events, *text, svgpp::tag::source::attribute()))
      return std::string("points");
    for (size_t i = 0; i < events.points.size(); ++i)
      i == 0 ? out.MoveTo(events.points[i].x, events.points[i].y) : out.LineTo(events.points[i].x, events.points[i].y);
    if (name == "polygon") out.Close();
  } else if (name == "rect") {
    const double x = length("x", 0), y = length("y", 0), w = length("width", 0), h = length("height", 0);
    const std::string* rxText = Attribute(tag, "rx");
    const std::string* ryText = Attribute(tag, "ry");
    double rx = length("rx", 0), ry = length("ry", 0);
    if (!rxText) rx = ry;
    if (!ryText) ry = rx;
    if (bad) return bad;
    if (w < 0 || h < 0 || rx < 0 || ry < 0) return std::string(w < 0 ? "width" : h < 0 ? "height" : "rx");
    if (w == 0 || h == 0) return std::nullopt;
    rx = std::min(rx, w / 2);
    ry = std::min(ry, h / 2);
    if (rx == 0 || ry == 0) {
      out.MoveTo(x, y);
      out.LineTo(x + w, y);
      out.LineTo(x + w, y + h);
      out.LineTo(x, y + h);
    } else {
      out.MoveTo(x + rx, y);
      out.LineTo(x + w - rx, y);
      out.ArcTo(rx, ry, 0, false, true, x + w, y + ry);
      out.LineTo(x + w, y + h - ry);
      out.ArcTo(rx, ry, 0, false, true, x + w - rx, y + h);
      out.LineTo(x + rx, y + h);
      out.ArcTo(rx, ry, 0, false, true, x, y + h - ry);
      out.LineTo(x, y + ry);
      out.ArcTo(rx, ry, 0, false, true, x + rx, y);
    }
    out.Close();
  } else if (name == "circle" || name == "ellipse") {
    const double cx = length("cx", 0), cy = length("cy", 0);
    const double rx = name == "circle" ? length("r", 0) : length("rx", 0);
    const double ry = name == "circle" ? rx : length("ry", 0);
    if (bad) return bad;
    if (rx < 0 || ry < 0) return std::string(name == "circle" ? "r" : rx < 0 ? "rx" : "ry");
    if (rx > 0 && ry > 0) out.Ellipse(cx, cy, rx, ry);
  }
  return std::nullopt;
}

bool IsShape(std::string_view name) {
  return name == "path" || name == "polygon" || name == "polyline" || name == "rect" || name == "circle" ||
         name == "ellipse";
}

// Containers whose content is not drawn where it stands.
bool DrawsNothing(std::string_view name) {
  return name == "defs" || name == "symbol" || name == "clipPath" || name == "mask" || name == "pattern" ||
         name == "marker" || name == "metadata" || name == "title" || name == "desc" || name == "style" ||
         name == "script";
}

struct Level {
  std::string_view name;
  Matrix m;
  bool hidden = false;
  bool wanted = false;  // the element asked for by id, or inside it
};

std::string Described(const XmlTag& tag, const std::string& attribute) {
  std::string text(1, '<');
  text.append(tag.localName);
  if (const std::string* id = Attribute(tag, "id")) text.append(" id=\"").append(*id).append("\"");
  return text.append("> \"").append(attribute).append("\"");
}

}  // namespace

Result<std::vector<SvgContour>> ReadSvgOutline(std::string_view svg, const SvgOutlineRequest& request) {
  std::vector<Level> stack;
  std::optional<Error> error;
  std::vector<SvgContour> found;
  bool rootSeen = false;
  auto fail = [&](Error e) {
    error = std::move(e);
    return false;
  };
  const bool complete = ForEachXmlTag(svg, [&](const XmlTag& tag) {
    if (tag.closing) {
      if (stack.empty() || stack.back().name != tag.name) return fail(Error::WithDetail(ErrorCode::kSvgBadData, "XML"));
      stack.pop_back();
      return true;
    }
    if (stack.empty()) {
      if (rootSeen) return fail(Error::WithDetail(ErrorCode::kSvgBadData, "XML"));
      if (tag.localName != "svg") return fail(Error::WithDetail(ErrorCode::kSvgBadData, "svg"));
      rootSeen = true;
    }
    if (int(stack.size()) >= kMaxSvgOutlineDepth)
      return fail(Error::WithNumber(ErrorCode::kSvgTooDeep, int64_t(stack.size()) + 1, kMaxSvgOutlineDepth));
    Level level;
    level.name = tag.name;
    if (!stack.empty()) level = Level{tag.name, stack.back().m, stack.back().hidden, stack.back().wanted};
    const std::string* id = Attribute(tag, "id");
    if (!request.id.empty() && id && *id == request.id) {
      level.wanted = true;
      level.hidden = false;
    }
    if (DrawsNothing(tag.localName) && !level.wanted) level.hidden = true;
    if (const std::string* transform = Attribute(tag, "transform")) {
      const std::optional<Matrix> own = ParseTransform(*transform);
      if (!own) return fail(Error::WithDetail(ErrorCode::kSvgBadData, Described(tag, "transform")));
      level.m = level.m.Then(*own);
    }
    // A nested viewport's origin; the root's view box is left alone, so
    // the outline keeps the file's own user units.
    if (tag.localName == "svg" && !stack.empty()) {
      const std::optional<double> x = ParseLength(Attribute(tag, "x") ? *Attribute(tag, "x") : "0");
      const std::optional<double> y = ParseLength(Attribute(tag, "y") ? *Attribute(tag, "y") : "0");
      if (!x || !y) return fail(Error::WithDetail(ErrorCode::kSvgBadData, Described(tag, !x ? "x" : "y")));
      level.m = level.m.Then(Matrix{1, 0, 0, 1, *x, *y});
    }
    const bool asked = request.id.empty() || level.wanted;
    if (IsShape(tag.localName) && asked && !level.hidden) {
      // The points on the curve first, when the tolerance follows the size.
      double tolerance = request.tolerance;
      if (request.toleranceOfRadius > 0) {
        Outliner gather(level.m, 1, false);
        if (const std::optional<std::string> bad = DrawShape(tag, gather))
          return fail(Error::WithDetail(ErrorCode::kSvgBadData, Described(tag, *bad)));
        // Measured on the curve's own points, never beyond it: the
        // tolerance comes out no coarser than asked.
        double xMin = HUGE_VAL, xMax = -HUGE_VAL, yMin = HUGE_VAL, yMax = -HUGE_VAL;
        for (const Pointf& p : gather.OnCurve()) {
          xMin = std::min(xMin, p.x);
          xMax = std::max(xMax, p.x);
          yMin = std::min(yMin, p.y);
          yMax = std::max(yMax, p.y);
        }
        double radius = 0;
        for (const Pointf& p : gather.OnCurve())
          radius = std::max(radius, std::hypot(p.x - (xMin + xMax) / 2, p.y - (yMin + yMax) / 2));
        tolerance = request.toleranceOfRadius * radius;
      }
      // A curve whose points all meet (a loop from a point and back) is
      // flattened as finely as the numbers need.
      if (!(tolerance > 0) || !std::isfinite(tolerance)) tolerance = 1e-9;
      Outliner out(level.m, tolerance, true);
      if (const std::optional<std::string> bad = DrawShape(tag, out))
        return fail(Error::WithDetail(ErrorCode::kSvgBadData, Described(tag, *bad)));
      std::vector<SvgContour> contours = out.Take();
      if (out.TooMany())
        return fail(Error::WithNumber(ErrorCode::kSvgOutlineTooLarge, int64_t(kMaxSvgOutlinePoints) + 1,
                                      int64_t(kMaxSvgOutlinePoints)));
      if (out.NotFinite()) return fail(Error::WithDetail(ErrorCode::kSvgBadData, Described(tag, "transform")));
      if (!contours.empty()) {
        found = std::move(contours);
        return false;
      }
    }
    if (!tag.empty) stack.push_back(level);
    return true;
  });
  if (error) return *error;
  if (!found.empty()) return found;
  if (!complete || !stack.empty()) return Error::WithDetail(ErrorCode::kSvgBadData, "XML");
  if (!rootSeen) return Error::WithDetail(ErrorCode::kSvgBadData, "svg");
  return Error::WithDetail(ErrorCode::kSvgNoClosedPath, request.id);
}

Result<std::vector<SvgContour>> ReadSvgOutlineFile(const std::string& path, const SvgOutlineRequest& request) {
  const Result<std::string> text = ReadRegularFile(path, kMaxSvgOutlineFileBytes);
  if (!text) return text.GetError();
  return ReadSvgOutline(*text, request);
}
