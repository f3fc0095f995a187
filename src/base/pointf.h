/*
 * A pair of double coordinates, (0, 0) by default, compared exactly.
 */
#pragma once

struct Pointf {
  double x = 0;
  double y = 0;

  friend constexpr bool operator==(const Pointf& a, const Pointf& b) {
    return a.x == b.x && a.y == b.y;
  }
};
