#include "plot/design_presets.h"

#include <string>
#include <utility>

namespace {

Layer Curve(const char* name, bool visible, int32_t family, double baseRadius, double drawRadius, int32_t p,
            int32_t q, Color line, int32_t width = 1) {
  Layer l;
  l.name = name;
  l.visible = visible;
  CurveParams& c = l.params;
  c.family = family;
  c.baseRadius = baseRadius;
  c.drawRadius = drawRadius;
  c.valueP = p;
  c.valueQ = q;
  c.penWidth = width;
  c.lineColor = line;
  c.fillMain1 = c.fillMain2 = Color::Null();
  c.fillBack1 = c.fillBack2 = Color::Null();
  c.gradientFill = false;
  return l;
}

// A circle of radius 2 r: the wheel's centre going once round a base of r.
Layer Circle(const char* name, double r) { return Curve(name, false, Epitrochoid, r, 0, 1, 1, Color(0, 0, 0)); }

Layer OnOval(Layer l, double straight) {
  l.params.track = TrackOval;
  l.params.trackStraight = straight;
  return l;
}

Blend Waves(int32_t from, int32_t to, int32_t waves, int32_t lines, BlendShape shape, double loop, Color last) {
  Blend b;
  b.from = from;
  b.to = to;
  b.wave = true;
  b.waves = waves;
  b.lines = lines;
  b.shape = shape;
  b.loop = loop;
  b.lastLineColor = last;
  return b;
}

Blend Steps(int32_t from, int32_t to, int32_t steps, bool ends, Color last) {
  Blend b;
  b.from = from;
  b.to = to;
  b.steps = steps;
  b.ends = ends;
  b.lastLineColor = last;
  return b;
}

// A blend layer in `line` over the back fill given (none: the layers below show).
Layer BlendLayer(const char* name, const Blend& blend, Color line, Color back1 = Color::Null(),
                 Color back2 = Color::Null()) {
  Layer l = Curve(name, true, Epitrochoid, 50, 0, 1, 1, line);
  l.params.fillBack1 = back1;
  l.params.fillBack2 = back2;
  l.params.gradientFill = !(back1 == back2);
  l.blend = blend;
  return l;
}

Design Made(std::vector<Layer> layers, int selected) {
  Design d;
  d.Assign(std::move(layers), selected);
  return d;
}

// Banknote border: waves interlaced between two gently waving rounded
// rectangles (a wheel with a short arm round an oval), both drawn as edges.
Design BanknoteBorder() {
  const Color green(0x1f, 0x5a, 0x3a), plum(0x6b, 0x2f, 0x4f);
  return Made({OnOval(Curve("Inner edge", false, Epitrochoid, 45, 1.5, 1, 40, green), 170),
               OnOval(Curve("Outer edge", false, Epitrochoid, 75, 1.2, 1, 56, plum), 170),
               BlendLayer("Border band", Waves(0, 1, 40, 6, BlendShape::kSine, 0, plum), green),
               OnOval(Curve("Inner line", true, Epitrochoid, 45, 1.5, 1, 40, green), 170),
               OnOval(Curve("Outer line", true, Epitrochoid, 75, 1.2, 1, 56, plum, 2), 170)},
              2);
}

// Watch dial: rays zigzagging from the centre to the rim (two triangle
// waves), inside a chapter ring stepped between two fine hypotrochoids.
Design WatchSunburst() {
  const Color steel(0x4a, 0x5a, 0x6a), dark(0x2c, 0x3a, 0x48);
  return Made({Circle("Centre", 20), Circle("Rim", 80),
               BlendLayer("Sunburst", Waves(0, 1, 90, 2, BlendShape::kTriangle, 0, Color(0x8a, 0x96, 0xa3)), steel,
                          Color(0xe9, 0xed, 0xf1), Color(0xc9, 0xd1, 0xd9)),
               Curve("Chapter ring", true, Hypotrochoid, 188, 22, 1, 60, dark),
               Curve("Chapter ring 2", true, Hypotrochoid, 196, 2, 1, 60, dark),
               BlendLayer("Chapter band", Steps(3, 4, 4, false, Color::Null()), dark)},
              2);
}

// Seal: a band of looped waves round a star that opens into a ring.
Design Seal() {
  const Color red(0x7a, 0x1f, 0x2b), amber(0xb5, 0x65, 0x2a);
  return Made({Curve("Seal inner", false, Epitrochoid, 120, 5, 1, 36, red),
               Curve("Seal outer", false, Epitrochoid, 170, 6, 1, 48, red),
               BlendLayer("Seal band", Waves(0, 1, 24, 6, BlendShape::kSine, 1.6, amber), red,
                          Color(0xfb, 0xee, 0xe0), Color(0xf3, 0xd9, 0xc0)),
               Curve("Star", false, Hypotrochoid, 90, 18, 1, 5, red), Circle("Ring", 50),
               BlendLayer("Seal rosette", Steps(3, 4, 12, true, amber), red)},
              2);
}

}  // namespace

const std::vector<DesignPreset>& DesignPresets() {
  static const std::vector<DesignPreset> presets{
      {QT_TRANSLATE_NOOP("Curves", "Banknote Border Band"), BanknoteBorder()},
      {QT_TRANSLATE_NOOP("Curves", "Watch Dial Sunburst Ring"), WatchSunburst()},
      {QT_TRANSLATE_NOOP("Curves", "Guilloché Seal"), Seal()},
  };
  return presets;
}
