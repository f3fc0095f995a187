#include "plot/rosette.h"

#include <algorithm>
#include <cmath>

#include "plot/line_colors.h"

CurveParams CopyParams(const CurveParams& params, int32_t copy) {
  CurveParams p = params;
  // Left above 1, LayerExtent or LayerPoints given this result would count the ring again.
  p.copies = 1;
  // Without a step the radius passes through unclamped, exactly as the layer has it.
  if (copy > 0 && params.drawRadiusStep != 0.0)
    p.drawRadius = std::clamp(params.drawRadius + double(copy) * params.drawRadiusStep, kMinDrawRadius, kMaxRadius);
  return p;
}

double CopyScale(const CurveParams& params, int32_t copy) {
  // The step adds percentage points and does not compound: a scaleStep of 5 gives copy 3 a factor
  // of 115 / 100 = 1.15.
  return std::max(kMinCopyScale, 100.0 + double(copy) * params.scaleStep) / 100.0;
}

double CopyTurn(const CurveParams& params, int32_t copy) { return double(copy) * params.turnStep; }

namespace {

double Linear(int channel) {
  const double v = channel / 255.0;
  return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

int Encoded(double v) {
  // A mix made in OKLab can leave the sRGB gamut, which would put a channel below 0 or above 255.
  v = std::clamp(v, 0.0, 1.0);
  v = v <= 0.0031308 ? 12.92 * v : 1.055 * std::pow(v, 1 / 2.4) - 0.055;
  return int(std::lround(v * 255));
}

struct Lab {
  double l, a, b;
};

Lab ToOklab(Color c) {
  const double r = Linear(c.Red()), g = Linear(c.Green()), b = Linear(c.Blue());
  const double l = std::cbrt(0.4122214708 * r + 0.5363325363 * g + 0.0514459929 * b);
  const double m = std::cbrt(0.2119034982 * r + 0.6806995451 * g + 0.1073969566 * b);
  const double s = std::cbrt(0.0883024619 * r + 0.2817188376 * g + 0.6299787005 * b);
  return {0.2104542553 * l + 0.7936177850 * m - 0.0040720468 * s,
          1.9779984951 * l - 2.4285922050 * m + 0.4505937099 * s,
          0.0259040371 * l + 0.7827717662 * m - 0.8086757660 * s};
}

Color FromOklab(const Lab& c) {
  const double l_ = c.l + 0.3963377774 * c.a + 0.2158037573 * c.b;
  const double m_ = c.l - 0.1055613458 * c.a - 0.0638541728 * c.b;
  const double s_ = c.l - 0.0894841775 * c.a - 1.2914855480 * c.b;
  const double l = l_ * l_ * l_, m = m_ * m_ * m_, s = s_ * s_ * s_;
  return Color(Encoded(4.0767416621 * l - 3.3077115913 * m + 0.2309699292 * s),
               Encoded(-1.2684380046 * l + 2.6097574011 * m - 0.3413193965 * s),
               Encoded(-0.0041960863 * l - 0.7034186147 * m + 1.7076147010 * s));
}

}  // namespace

Color MixOklab(Color a, Color b, double t) {
  if (t <= 0) return a;
  if (t >= 1) return b;
  const Lab x = ToOklab(a), y = ToOklab(b);
  return FromOklab({x.l + (y.l - x.l) * t, x.a + (y.a - x.a) * t, x.b + (y.b - x.b) * t});
}

Color CopyLineColor(const CurveParams& params, int32_t copy) {
  return PaletteCopyColor(EffectivePalette(params), params.lineColor, copy, params.copies);
}

CurveGeometry GenerateCopy(const CurveParams& params, std::optional<double> scale, int32_t copy) {
  LayerMechanisms mechanisms(params);
  return TraceCurve(mechanisms.Copy(copy, scale), mechanisms.RollingRadius());
}

double LayerExtent(const CurveParams& params) { return LayerMechanisms(params).LayerExtent(); }

int64_t LayerPoints(const CurveParams& params) { return LayerMechanisms(params).LayerPoints(); }

double OklabDistance(Color a, Color b) {
  const Lab x = ToOklab(a), y = ToOklab(b);
  return std::hypot(x.l - y.l, x.a - y.a, x.b - y.b);
}
