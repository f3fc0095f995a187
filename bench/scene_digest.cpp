// scene_digest: draws seeded random scenes with BufferPainter and prints one
// digest of the pixels per scene. A change to the renderer that must not
// change a pixel is checked by running this before and after it and
// comparing the two outputs (`diff`), scene by scene.
//
//   scene_digest [scenes (2000)] [first seed (1)]
//
// The scenes: plots of all four curve families (pens 1 to 1000, scales 1,
// 1.5 and 2, gradient and plain fills, zoom to fit or not) painted whole, by
// the band renderer with shared shapes, and by a painter of a few rows; and
// loose paths (far coordinates, arcs, closes, both fill rules, pens from a
// fraction of a pixel to 1000) in both byte orders.
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "paint/buffer_painter.h"
#include "paint/image_buffer.h"
#include "plot/band_renderer.h"
#include "plot/curve.h"
#include "plot/plot_model.h"
#include "plot/render_plot.h"
#include "seeded_random.h"

namespace {

uint64_t Digest(const ImageBuffer& image) {
  uint64_t h = 1469598103934665603ull;
  const uint8_t* p = image.Data();
  for (size_t i = 0, n = size_t(image.Stride()) * size_t(image.Height()); i < n; ++i) {
    h = (h ^ p[i]) * 1099511628211ull;
  }
  return h;
}

CurveParams RandomParams(SeededRandom& r) {
  CurveParams p;
  p.family = r.Int(0, 3);
  p.valueP = r.Chance(20) ? r.Int(100, 1000) : r.Int(1, 40);
  p.valueQ = r.Int(1, 60);
  p.penWidth = RandomPen(r);
  RandomLook(r, p);
  return p;
}

ImageBuffer PlotScene(SeededRandom& r, int kind) {
  const CurveParams params = NormaliseParams(RandomParams(r)).params;
  const int width = r.Int(40, 400);
  const int height = r.Int(40, 400);
  const double scales[] = {1.0, 1.5, 2.0};
  const double scale = scales[r.Int(0, 2)];
  PlotModel model;
  model.Replace(params, GenerateCurve(params, width, height));
  ImageBuffer image(int(width * scale), int(height * scale),
                    r.Chance(50) ? PixelOrder::Rgba : PixelOrder::Bgra);
  if (kind == 0) {
    BufferPainter painter(image, scale);
    RenderPlot(painter, model, width, height);
  } else if (kind == 1) {
    ThreadPool pool(r.Int(2, 3));
    BandRenderer bands(pool);
    bands.Render(image, scale, model, width, height);
  } else {
    const int top = r.Int(0, image.Height() - 1);
    const int bottom = r.Int(top + 1, image.Height());
    BufferPainter painter(image, scale);
    painter.SetRows(top, bottom);
    RenderPlot(painter, model, width, height);
  }
  return image;
}

double Coordinate(SeededRandom& r, int size) {
  if (r.Chance(5)) return r.Real(-1e7, 1e7);
  if (r.Chance(2)) return r.Chance(50) ? 1e13 : -1e13;
  return r.Real(-0.5 * size, 1.5 * size);
}

ImageBuffer LooseScene(SeededRandom& r) {
  const int width = r.Int(1, 300);
  const int height = r.Int(1, 300);
  ImageBuffer image(width, height, r.Chance(50) ? PixelOrder::Rgba : PixelOrder::Bgra);
  const double scale = r.Chance(70) ? 1.0 : r.Real(0.5, 3);
  BufferPainter painter(image, scale);
  if (r.Chance(30)) {
    const int top = r.Int(0, height - 1);
    painter.SetRows(top, r.Int(top + 1, height));
  }
  painter.Clear(RandomColor(r));
  for (int shape = r.Int(1, 5); shape > 0; --shape) {
    for (int piece = r.Int(1, 3); piece > 0; --piece) {
      const int kind = r.Int(0, 9);
      if (kind == 0) {
        const double rx = r.Chance(10) ? r.Real(0, 1e6) : r.Real(0, width);
        painter.Arc(Coordinate(r, width), Coordinate(r, height), rx, r.Real(0, height),
                    r.Real(-7, 7), r.Real(-13, 13));
      } else {
        painter.Move(Coordinate(r, width), Coordinate(r, height));
        // Dense runs of short steps, like a curve, or a few long lines.
        const bool dense = r.Chance(50);
        double x = r.Real(0, width), y = r.Real(0, height);
        for (int n = r.Int(1, dense ? 400 : 12); n > 0; --n) {
          if (dense) {
            x += r.Real(-4, 4);
            y += r.Real(-4, 4);
            painter.Line(x, y);
          } else {
            painter.Line(Coordinate(r, width), Coordinate(r, height));
          }
        }
      }
      if (r.Chance(40)) painter.Close();
    }
    const int paint = r.Int(0, 3);
    const double pens[] = {r.Real(0.1, 2), r.Real(1, 20), r.Real(20, 300), r.Real(300, 1000)};
    if (paint == 0) {
      painter.Stroke(pens[r.Int(0, 3)], RandomColor(r));
    } else if (paint == 1) {
      painter.EvenOdd(r.Chance(50));
      painter.Fill(RandomColor(r));
    } else if (paint == 2) {
      painter.EvenOdd(r.Chance(50));
      painter.FillRadial(Coordinate(r, width), Coordinate(r, height),
                         r.Chance(5) ? 0.0 : r.Real(0.5, 2.0 * width), RandomColor(r),
                         RandomColor(r), r.Chance(50) ? GradientStyle::Pad : GradientStyle::Reflect);
    } else {
      // Stroked, then filled, as a plot's curve is.
      painter.Stroke(pens[r.Int(0, 3)], RandomColor(r));
      painter.EvenOdd(true);
      painter.Fill(RandomColor(r));
    }
  }
  return image;
}

}  // namespace

int main(int argc, char** argv) {
  const int scenes = argc > 1 ? std::atoi(argv[1]) : 2000;
  const uint64_t first = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1;
  for (int i = 0; i < scenes; ++i) {
    const uint64_t seed = first + uint64_t(i);
    SeededRandom r(seed);
    const int kind = r.Int(0, 3);
    const ImageBuffer image = kind < 3 ? PlotScene(r, kind) : LooseScene(r);
    std::printf("%" PRIu64 " %d %dx%d %016" PRIx64 "\n", seed, kind, image.Width(), image.Height(),
                Digest(image));
  }
  return 0;
}
