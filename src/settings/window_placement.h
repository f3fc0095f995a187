#pragma once

#include <cstdint>
#include <vector>

#include "settings/settings_stream.h"

// A rectangle in screen coordinates; right and bottom are exclusive.
struct Rect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;

  int64_t Width() const { return int64_t(right) - left; }
  int64_t Height() const { return int64_t(bottom) - top; }
  bool IsEmpty() const { return right <= left || bottom <= top; }
  friend bool operator==(const Rect&, const Rect&) = default;
};

// How far a window's frame reaches beyond its client area on each side.
struct FrameMargins {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
};

// Where the main window was, as the settings file keeps it.
struct WindowPlacement {
  static constexpr uint8_t kMinimized = 0x80;
  static constexpr uint8_t kMaximized = 0x40;
  static constexpr uint8_t kFullScreen = 0x20;
  static constexpr uint8_t kStateFlags = kMinimized | kMaximized | kFullScreen;

  int32_t version = 1;
  Rect normal;   // client area as last seen in the normal state; empty if never shown
  Rect current;  // client area when written; not used when read
  uint8_t flags = 0;

  bool IsMinimized() const { return flags & kMinimized; }
  bool IsMaximized() const { return flags & kMaximized; }
  bool IsFullScreen() const { return flags & kFullScreen; }
  // Version 0 records carry only the minimized and maximized bits; the
  // window's full-screen setting is then left as it is.
  bool CarriesFullScreen() const { return version >= 1; }

  friend bool operator==(const WindowPlacement&, const WindowPlacement&) = default;
};

// The version as a packed count of version + 1, the normal and the current
// rectangle as four 32-bit numbers each, then the state flags byte. Flag
// bits other than the three states are written as zero and ignored on read.
void SerializePlacementRecord(SettingsStream& stream, WindowPlacement& placement);

// The bounding rectangle of the screens' work areas; empty for no screens.
Rect UnionOf(const std::vector<Rect>& areas);

// Where a restored window goes: the normal rectangle moved, and shrunk if
// need be, into the union of the work areas less the frame margins, so the
// whole window with its frame is on screen. Without screens the rectangle is
// kept. A rectangle without area stays without area; the window then takes
// the position a new window gets.
Rect ClampPlacement(const Rect& normal, const std::vector<Rect>& workAreas, const FrameMargins& frame);
