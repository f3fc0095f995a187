// Draws the program's icon, a small hypotrochoid on a gradient disc, with
// the program's own painter, and writes it as a PNG: make_icon SIZE FILE.
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <numbers>
#include <string>
#include <vector>

#include "base/atomic_file.h"
#include "export/png_encoder.h"
#include "paint/buffer_painter.h"
#include "plot/curve.h"

int main(int argc, char** argv) {
  const int size = argc == 3 ? std::atoi(argv[1]) : 0;
  if (size < 8 || size > 1024) {
    std::fprintf(stderr, "usage: make_icon SIZE FILE (SIZE 8 to 1024)\n");
    return 2;
  }
  CurveParams params;
  params.family = Hypotrochoid;
  params.valueP = 3;
  params.valueQ = 8;
  params.drawRadius = 90;
  params.baseRadius = 145;
  params.zoomToFit = true;
  params.penWidth = 1;
  // The curve fills the square but for a margin of 5 plot units.
  const CurveGeometry g = GenerateCurve(params, size, size);

  ImageBuffer image(size, size);
  BufferPainter painter(image, 1.0);
  painter.Clear(Color::Null());  // transparent around the disc
  const double c = double(size / 2);
  const double r = g.extent;
  painter.Move(c + r, c);
  painter.Arc(c, c, r, r, 0.0, 2.0 * std::numbers::pi);
  painter.Close();
  painter.FillRadial(c, c, r, Color(0, 0, 128), Color(0, 255, 255), GradientStyle::Pad);
  painter.Polyline(g.points, c, c);
  painter.Stroke(size >= 64 ? size / 64.0 : 1.0, Color(0, 0, 128));
  painter.EvenOdd(true);
  painter.FillRadial(c, c, r, Color(0, 255, 0), Color(255, 255, 0), GradientStyle::Reflect);

  std::vector<uint8_t> png;
  if (const Error error = PNGEncoder().Encode(image, png); error.IsError()) {
    std::fprintf(stderr, "make_icon: %s\n", error.Detail().c_str());
    return 1;
  }
  if (const Error error = WriteFileAtomically(argv[2], png.data(), png.size()); error.IsError()) {
    std::fprintf(stderr, "make_icon: %s: %s\n", argv[2], std::strerror(error.SystemError()));
    return 1;
  }
  return 0;
}
