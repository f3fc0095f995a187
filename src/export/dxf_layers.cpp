/*
 * Fits colours and layer names to what a DXF drawing accepts. NearestAci compares a colour with a
 * palette that is computed on first use and then kept, while DxfLayerNames cleans, shortens and
 * numbers each name against those it has already given out. The two share no state.
 */
#include "export/dxf_layers.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace {

struct AciRgb {
  int r, g, b;
};

// The standard palette: 1-9 named colours; 10-249 in 24 hues of 15
// degrees, each in five shades (a full and a pale colour each); 250-255
// greys.
std::array<AciRgb, 256> MakePalette() {
  std::array<AciRgb, 256> p{};
  const AciRgb named[10] = {{0, 0, 0},     {255, 0, 0},   {255, 255, 0},   {0, 255, 0},
                            {0, 255, 255}, {0, 0, 255},   {255, 0, 255},   {255, 255, 255},
                            {128, 128, 128}, {192, 192, 192}};
  for (int i = 0; i < 10; ++i) p[size_t(i)] = named[i];
  const double shades[5] = {255, 165, 127, 76, 38};
  // Index 10 has hue 0 and step 0, so high is 255 and low 0: pure red. Index 11 is its pale
  // partner with low 127.5, giving (255, 127, 127). Index 30 has hue 2, so f is 0.5 and the colour
  // (255, 127, 0).
  for (int i = 10; i < 250; ++i) {
    const int hue = (i - 10) / 10;  // 0 to 23, 15 degrees apart
    const int step = (i - 10) % 10;
    const double high = shades[step / 2];
    const double low = step % 2 ? high / 2 : 0;  // pale: half saturated
    const int sector = hue / 4;                  // 60 degrees
    const double f = double(hue % 4) / 4.0;
    const double rising = low + (high - low) * f, falling = high - (high - low) * f;
    double r, g, b;
    switch (sector) {
      case 0: r = high, g = rising, b = low; break;
      case 1: r = falling, g = high, b = low; break;
      case 2: r = low, g = high, b = rising; break;
      case 3: r = low, g = falling, b = high; break;
      case 4: r = rising, g = low, b = high; break;
      default: r = high, g = low, b = falling; break;
    }
    // The casts cut the fraction off rather than round it, so 127.5 becomes 127.
    p[size_t(i)] = {int(r), int(g), int(b)};
  }
  const int greys[6] = {0, 101, 102, 153, 204, 255};
  for (int i = 0; i < 6; ++i) p[size_t(250 + i)] = {greys[i], greys[i], greys[i]};
  return p;
}

const std::array<AciRgb, 256>& Palette() {
  static const std::array<AciRgb, 256> palette = MakePalette();
  return palette;
}

}  // namespace

int NearestAci(Color c) {
  if (c.IsNull()) return 7;
  int best = 1;
  long bestDistance = -1;
  // Index 0 is left out because it is no colour a result may name; black finds its exact match at
  // 250. The strict comparison below keeps the first of equals, so pure red gives 1 and not 10.
  for (int i = 1; i < 256; ++i) {
    const AciRgb& a = Palette()[size_t(i)];
    const long dr = a.r - c.Red(), dg = a.g - c.Green(), db = a.b - c.Blue();
    const long distance = dr * dr + dg * dg + db * db;
    if (bestDistance < 0 || distance < bestDistance) {
      best = i;
      bestDistance = distance;
    }
  }
  return best;
}

std::vector<std::string> DxfLayerNames(const std::vector<std::string>& names) {
  constexpr size_t kMaxName = 31;
  // Used for comparing only; the names handed out keep their own case.
  const auto folded = [](std::string s) {
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
  };
  std::vector<std::string> taken = {"0"};
  std::vector<std::string> out;
  for (const std::string& name : names) {
    std::string base;
    // Goes byte by byte, so a letter of two UTF-8 bytes becomes two underscores.
    for (const char c : name) {
      const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                        c == '_' || c == '-' || c == '$';
      base += keep ? c : '_';
    }
    if (base.empty()) base = "LAYER";
    base.resize(std::min(base.size(), kMaxName));
    std::string unique = base;
    // The base is cut again to make room for the suffix: "_2" leaves 29 characters of it, "_10"
    // leaves 28. "Walls" and "walls" come out as "Walls" and "walls_2".
    for (int n = 2; std::find(taken.begin(), taken.end(), folded(unique)) != taken.end(); ++n) {
      std::string suffix(1, '_');
      suffix += std::to_string(n);
      unique = base.substr(0, kMaxName - suffix.size()) + suffix;
    }
    taken.push_back(folded(unique));
    out.push_back(unique);
  }
  return out;
}
