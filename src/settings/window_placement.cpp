/*
 * Stores the window's placement and fits a stored one to the present screens. Reading goes into
 * local copies that reach the placement only once the whole record has arrived. ClampPlacement
 * takes the union of the work areas, takes off the frame margins, and limits first the size and
 * then the position.
 */
#include "settings/window_placement.h"

#include <algorithm>
#include <limits>

#include "settings/value_codec.h"

namespace {

int32_t Saturate(int64_t v) {
  return int32_t(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                     std::numeric_limits<int32_t>::max()));
}

void SerializeRect(SettingsStream& stream, Rect& r) {
  stream.TransferInt32(r.left);
  stream.TransferInt32(r.top);
  stream.TransferInt32(r.right);
  stream.TransferInt32(r.bottom);
}

}  // namespace

void SerializePlacementRecord(SettingsStream& stream, WindowPlacement& placement) {
  // Version 1 is stored as the single byte 02.
  uint32_t count = uint32_t(placement.version) + 1;
  SerializePackedCount(stream, count);
  Rect normal = placement.normal;
  Rect current = placement.current;
  SerializeRect(stream, normal);
  SerializeRect(stream, current);
  uint8_t flags = placement.flags & WindowPlacement::kStateFlags;
  stream.TransferByte(flags);
  if (stream.IsReading() && !stream.IsError()) {
    placement.version = int32_t(count - 1);
    placement.normal = normal;
    placement.current = current;
    placement.flags = flags & WindowPlacement::kStateFlags;
  }
}

Rect UnionOf(const std::vector<Rect>& areas) {
  if (areas.empty()) return Rect();
  // Starts from a real area, since a default Rect would pull the origin into the union.
  Rect u = areas.front();
  for (const Rect& a : areas) {
    u.left = std::min(u.left, a.left);
    u.top = std::min(u.top, a.top);
    u.right = std::max(u.right, a.right);
    u.bottom = std::max(u.bottom, a.bottom);
  }
  return u;
}

Rect ClampPlacement(const Rect& normal, const std::vector<Rect>& workAreas, const FrameMargins& frame) {
  if (workAreas.empty()) return normal;
  const Rect u = UnionOf(workAreas);
  // In 64 bits: a damaged file may hold any 32-bit corners.
  const int64_t limitLeft = int64_t(u.left) + frame.left;
  const int64_t limitTop = int64_t(u.top) + frame.top;
  const int64_t limitRight = int64_t(u.right) - frame.right;
  const int64_t limitBottom = int64_t(u.bottom) - frame.bottom;
  // An inverted rectangle is as empty as one of zero size.
  const int64_t width = std::max<int64_t>(0, std::min(normal.Width(), limitRight - limitLeft));
  const int64_t height = std::max<int64_t>(0, std::min(normal.Height(), limitBottom - limitTop));
  // The width is already limited, so the far edge can be applied last. With limits 8 to 1912, a
  // rectangle from 1800 to 2600 keeps its width of 800 and moves to 1112, ending at 1912.
  const int64_t left = std::min(std::max<int64_t>(normal.left, limitLeft), limitRight - width);
  const int64_t top = std::min(std::max<int64_t>(normal.top, limitTop), limitBottom - height);
  return Rect{Saturate(left), Saturate(top), Saturate(left + width), Saturate(top + height)};
}
