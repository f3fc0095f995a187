#include "plot/curve_presets.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>
#include <random>

namespace {

CurveParams Make(int32_t family, int32_t p, int32_t q, double baseRadius, double drawRadius,
                 int32_t width, Color line, Color main1, Color main2, Color back1, Color back2) {
  CurveParams c;
  c.family = family;
  c.valueP = p;
  c.valueQ = q;
  c.baseRadius = baseRadius;
  c.drawRadius = drawRadius;
  c.penWidth = width;
  c.gradientFill = true;
  c.lineColor = line;
  c.fillMain1 = main1;
  c.fillMain2 = main2;
  c.fillBack1 = back1;
  c.fillBack2 = back2;
  return c;
}

// A rosette: lines only over a back disc of its own, so that every copy
// shows through the others.
CurvePreset Rosette(const char* title, CurveParams c, int32_t copies, double turnStep, double drawRadiusStep,
                    double scaleStep, Color lastLine) {
  c.fillMain1 = c.fillMain2 = Color::Null();
  c.copies = copies;
  c.turnStep = turnStep;
  c.drawRadiusStep = drawRadiusStep;
  c.scaleStep = scaleStep;
  c.lastLineColor = lastLine;
  return {title, false, c};
}

// The same rolling around a track, as the toy's oval rings and triangles.
CurveParams OnTrack(CurveParams c, int32_t shape, double straight, int32_t sides = 3) {
  c.track = shape;
  c.trackStraight = straight;
  c.trackSides = sides;
  return c;
}

// Arms on the curve; alone, the roulette gives way to them.
CurveParams WithArms(CurveParams c, std::vector<Arm> arms, bool alone) {
  c.arms = std::move(arms);
  c.armsAlone = alone;
  return c;
}

bool InGamut(double v) { return v >= -1e-9 && v <= 1 + 1e-9; }

double Encode(double linear) {
  const double v = std::clamp(linear, 0.0, 1.0);
  return v <= 0.0031308 ? 12.92 * v : 1.055 * std::pow(v, 1 / 2.4) - 0.055;
}

}  // namespace

Color ColorFromOklch(double lightness, double chroma, double hueDegrees) {
  const double h = hueDegrees * std::numbers::pi / 180.0;
  double rgb[3] = {0, 0, 0};
  // Bisect the chroma down to the gamut's edge at this lightness and hue.
  double lo = 0, hi = chroma;
  for (int i = 0; i < 40; ++i) {
    const double c = i == 0 ? chroma : 0.5 * (lo + hi);
    const double a = c * std::cos(h), b = c * std::sin(h);
    const double l_ = lightness + 0.3963377774 * a + 0.2158037573 * b;
    const double m_ = lightness - 0.1055613458 * a - 0.0638541728 * b;
    const double s_ = lightness - 0.0894841775 * a - 1.2914855480 * b;
    const double l = l_ * l_ * l_, m = m_ * m_ * m_, s = s_ * s_ * s_;
    const double r = 4.0767416621 * l - 3.3077115913 * m + 0.2309699292 * s;
    const double g = -1.2684380046 * l + 2.6097574011 * m - 0.3413193965 * s;
    const double bl = -0.0041960863 * l - 0.7034186147 * m + 1.7076147010 * s;
    const bool inside = InGamut(r) && InGamut(g) && InGamut(bl);
    if (inside) {
      rgb[0] = r, rgb[1] = g, rgb[2] = bl;
      if (i == 0) break;
      lo = c;
    } else {
      hi = c;
    }
  }
  return Color(int(std::lround(Encode(rgb[0]) * 255)), int(std::lround(Encode(rgb[1]) * 255)),
               int(std::lround(Encode(rgb[2]) * 255)));
}

namespace {

constexpr Color kWhite(255, 255, 255);

// The curves with names of their own.
void AddNamedCurves(std::vector<CurvePreset>& v) {
  v.push_back({"Cardioid", true,
               Make(Epicycloid, 1, 1, 70, 70, 4, Color(120, 20, 40), Color(255, 170, 180),
                    Color(200, 40, 80), Color(60, 10, 30), Color(250, 230, 235))});
  v.push_back({"Nephroid", true,
               Make(Epicycloid, 1, 2, 100, 50, 4, Color(20, 60, 110), Color(150, 210, 255),
                    Color(40, 110, 200), Color(10, 30, 60), Color(225, 240, 255))});
  v.push_back({"Ranunculoid", true,
               Make(Epicycloid, 1, 5, 150, 30, 3, Color(120, 80, 0), Color(255, 230, 90),
                    Color(250, 150, 20), Color(70, 40, 0), Color(255, 250, 225))});
  v.push_back({"Deltoid", true,
               Make(Hypocycloid, 1, 3, 210, 70, 4, Color(20, 90, 60), Color(160, 240, 190),
                    Color(30, 150, 100), Color(10, 50, 35), Color(230, 250, 240))});
  v.push_back({"Astroid", true,
               Make(Hypocycloid, 1, 4, 210, 52.5, 4, Color(80, 30, 110), Color(220, 190, 255),
                    Color(140, 70, 210), Color(40, 15, 60), Color(245, 235, 255))});
  v.push_back({"Straight Line", true,
               Make(Hypocycloid, 1, 2, 210, 105, 6, Color(40, 40, 40), kWhite, kWhite,
                    Color(30, 40, 60), Color(220, 225, 235))});
  v.push_back({"Ellipse", true,
               Make(Hypotrochoid, 1, 2, 240, 80, 4, Color(0, 80, 100), Color(150, 235, 240),
                    Color(0, 150, 170), Color(0, 40, 50), Color(225, 250, 250))});
  v.push_back({"Limaçon", true,
               Make(Epitrochoid, 1, 1, 60, 90, 4, Color(110, 40, 0), Color(255, 200, 150),
                    Color(230, 100, 30), Color(60, 20, 0), Color(255, 240, 225))});
  v.push_back({"Rose with 4 Petals", true,
               Make(Hypotrochoid, 1, 4, 140, 105, 3, Color(140, 0, 60), Color(255, 180, 210),
                    Color(220, 40, 120), Color(50, 0, 25), Color(255, 235, 245))});
  v.push_back({"Rose with 5 Petals", true,
               Make(Hypotrochoid, 2, 5, 175, 105, 3, Color(150, 20, 20), Color(255, 200, 170),
                    Color(230, 60, 50), Color(60, 10, 10), Color(255, 240, 230))});
  v.push_back({"Rose with 7 Petals", true,
               Make(Hypotrochoid, 3, 7, 182, 104, 2, Color(90, 20, 100), Color(250, 190, 240),
                    Color(170, 60, 190), Color(40, 10, 50), Color(250, 235, 250))});
}

void AddOrnaments(std::vector<CurvePreset>& v) {
  // Ornaments, chosen for their looks.
  v.push_back({"Star Lace", false,
               Make(Hypotrochoid, 3, 8, 150, 110, 2, Color(20, 40, 90), Color(255, 215, 120),
                    Color(240, 120, 60), Color(15, 25, 60), Color(70, 110, 180))});
  v.push_back({"Sea Shell", false,
               Make(Epitrochoid, 2, 7, 125, 45, 2, Color(0, 80, 90), Color(180, 240, 220),
                    Color(40, 170, 170), Color(0, 40, 50), Color(200, 235, 240))});
  v.push_back({"Chrysanthemum", false,
               Make(Hypotrochoid, 7, 17, 150, 115, 1, Color(110, 30, 60), Color(255, 225, 150),
                    Color(240, 110, 110), Color(60, 20, 50), Color(250, 210, 200))});
  v.push_back({"Ring of Loops", false,
               Make(Epitrochoid, 5, 12, 100, 65, 2, Color(30, 30, 100), Color(150, 255, 180),
                    Color(250, 250, 120), Color(20, 20, 80), Color(120, 220, 255))});
  v.push_back({"Pinwheel", false,
               Make(Hypotrochoid, 4, 9, 150, 120, 2, Color(60, 0, 90), Color(180, 230, 255),
                    Color(170, 120, 255), Color(30, 0, 50), Color(230, 220, 255))});
  // Around the toy's oval ring and triangle: loops strung along the track.
  v.push_back({"Oval Ring", false,
               OnTrack(Make(Hypotrochoid, 3, 20, 110, 40, 2, Color(40, 30, 110), Color(200, 220, 255),
                            Color(120, 150, 240), Color(20, 15, 60), Color(230, 235, 255)),
                       TrackOval, 150)});
  v.push_back({"Triangle Star", false,
               OnTrack(Make(Hypotrochoid, 2, 9, 120, 70, 2, Color(120, 40, 0), Color(255, 225, 170),
                            Color(245, 140, 60), Color(60, 20, 0), Color(255, 245, 230)),
                       TrackPolygon, 100)});
  // Wheels on wheels: each arm's turns leave the same remainder modulo the
  // fold (Farris), so the symmetry is chosen before the curve is drawn.
  // His own: 1, 6 and -14 turns, 5-fold.
  v.push_back({"Farris Five-Fold", false,
               WithArms(Make(Epitrochoid, 1, 1, 100, 0, 2, Color(20, 40, 100), Color(200, 230, 255),
                             Color(110, 160, 250), Color(15, 25, 60), Color(225, 235, 255)),
                        {{120, 1, 0}, {60, 6, 0}, {40, -14, 90}}, true)});
  v.push_back({"Seven-Fold Wheels", false,
               WithArms(Make(Epitrochoid, 1, 1, 100, 0, 2, Color(90, 20, 60), Color(255, 220, 200),
                             Color(240, 120, 140), Color(50, 10, 35), Color(255, 235, 240)),
                        {{110, 2, 0}, {70, -5, 0}, {30, 9, 0}}, true)});
  v.push_back({"Triple Wheels", false,
               WithArms(Make(Epitrochoid, 1, 1, 100, 0, 2, Color(0, 70, 60), Color(200, 250, 220),
                             Color(60, 190, 150), Color(0, 35, 30), Color(225, 250, 240)),
                        {{100, 1, 0}, {60, -2, 0}, {35, 4, 0}, {15, -8, 0}}, true)});
  // A third wheel on a roulette of eight lobes, turning in step with them
  // (-5 and 3 turns, the arm 11: the same remainder modulo 8).
  v.push_back({"Lace with a Wheel", false,
               WithArms(Make(Hypotrochoid, 3, 8, 120, 70, 2, Color(20, 40, 90), Color(255, 215, 120),
                             Color(240, 120, 60), Color(15, 25, 60), Color(70, 110, 180)),
                        {{25, 11, 0}}, false)});
  // Rosettes: the largest copy's extent (LayerExtent) is what fits.
  v.push_back(Rosette("Banknote Border",
                      Make(Epitrochoid, 7, 40, 150, 24, 1, Color(20, 70, 40), kWhite, kWhite,
                           Color(250, 252, 240), Color(225, 238, 215)),
                      10, 0, 2.5, -1.5, Color(150, 190, 110)));
  v.push_back(Rosette("Watch Dial",
                      Make(Hypotrochoid, 5, 12, 190, 89, 1, Color(20, 30, 70), kWhite, kWhite,
                           Color(235, 238, 245), Color(200, 206, 220)),
                      24, 1.25, 0, 0, Color(110, 130, 190)));
  v.push_back(Rosette("Lace",
                      Make(Epitrochoid, 3, 10, 120, 49, 1, Color(120, 20, 70), kWhite, kWhite,
                           Color(255, 250, 250), Color(250, 228, 236)),
                      12, 3, 0, -5, Color(230, 140, 170)));
}

}  // namespace

const std::vector<CurvePreset>& CurvePresets() {
  // Radii chosen so that each extent is 200 to 215 units: the whole curve
  // shows in the smallest window without zoom. A cycloid's Draw Radius is
  // its rolling radius, so that the trochoid of the same ratio draws it too.
  static const std::vector<CurvePreset> presets = [] {
    std::vector<CurvePreset> v;
    AddNamedCurves(v);
    AddOrnaments(v);
    return v;
  }();
  return presets;
}

CurveParams SurpriseCurve(uint64_t seed) {
  // mt19937_64's output is fixed by the standard; the mapping below is ours,
  // so a seed gives the same curve with every library.
  std::mt19937_64 rng(seed);
  auto below = [&](uint64_t n) { return int32_t(rng() % n); };
  auto real = [&](double lo, double hi) { return lo + (hi - lo) * double(rng() >> 11) * 0x1p-53; };

  CurveParams c;
  c.family = below(2) == 0 ? Epitrochoid : Hypotrochoid;
  int32_t p, q;
  do {
    q = 3 + below(12);            // 3 to 14 loops or lobes
    p = 1 + below(std::min(q - 1, 8));  // closes within 8 turns
  } while (std::gcd(p, q) != 1);
  c.valueP = p;
  c.valueQ = q;

  // Draw Radius against the rolling radius: loops well outside, lobes well inside.
  // Lobes of a single turn only ripple a circle: they need two turns or more.
  const bool loops = p == 1 || below(3) != 0;
  const double armRatio = loops ? real(1.3, 2.4) : real(0.55, 0.85);
  const double rho = double(p) / double(q);
  const double centre = IsInner(c.family) ? 1.0 - rho : 1.0 + rho;
  const double extentPerUnit = centre + armRatio * rho;
  const double extent = real(185, 210);
  c.baseRadius = std::round(extent / extentPerUnit);
  c.drawRadius = std::max(1.0, std::round(armRatio * rho * c.baseRadius));
  c.penWidth = 1 + below(3);

  // Colours: the curve in one hue, the back disc in an analogous,
  // complementary or split-complementary one.
  const double hue = real(0, 360);
  static constexpr double kSchemes[] = {40, 180, 150, 210};
  const double backHue = hue + kSchemes[below(4)];
  const double sideHue = hue + real(20, 45);
  c.gradientFill = true;
  c.lineColor = ColorFromOklch(0.32, 0.10, hue);
  c.fillMain1 = ColorFromOklch(0.88, 0.10, hue);
  c.fillMain2 = ColorFromOklch(0.68, 0.16, sideHue);
  c.fillBack1 = ColorFromOklch(0.28, 0.07, backHue);
  c.fillBack2 = ColorFromOklch(0.72, 0.10, backHue);
  return c;
}
