#pragma once

#include <string>
#include <vector>

#include "base/error.h"
#include "plot/arms.h"

// Where an outline drawn by wheels comes from: "FILE" (its first closed
// shape) or "FILE#id" (the shape of that id). A file whose whole name has a
// "#" in it is that file.
struct SvgSource {
  std::string path;
  std::string id;
};
SvgSource ParseSvgSource(const std::string& text);

// The closed outline of the source, as the file shows it: of an element of
// several closed paths, the one that encloses the most.
Result<std::vector<Pointf>> ReadSvgSourceOutline(const SvgSource& source);

// Its first `count` Fourier arms, largest first (FourierArms).
Result<std::vector<Arm>> FourierArmsOfSvg(const SvgSource& source, int count);
