/*
 * Runs arbitrary bytes through LoadSettings and reports the first broken rule as text. CheckLoad
 * calls CheckFrom twice, with a window at its defaults and with an altered one. Each pass takes a
 * snapshot, loads, and then either compares with the snapshot after a failure or stores, reloads
 * and compares after a success. A placement that loaded is last put through ClampPlacement.
 */
#include "load_check.h"

#include <cstdio>

#include "fake_window.h"
#include "settings/settings_file.h"
#include "settings/settings_stream.h"
#include "settings/window_placement.h"

namespace {

// fclose() runs even after a short write, and its result counts, because buffered bytes may reach
// the disk only then.
bool WriteWholeFile(const std::string& path, const std::string& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

// A file that cannot be opened reads as empty, which the caller's comparison then reports as a
// difference.
std::string ReadWholeFile(const std::string& path) {
  std::string bytes;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return bytes;
  char chunk[4096];
  std::size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes.append(chunk, n);
  std::fclose(f);
  return bytes;
}

// A restored window must end up inside the screens with its frame.
std::string CheckClamp(const WindowPlacement& placement) {
  // Together the screens span 0 to 3200 across and -200 to 1040 down. With the frame's margins the
  // rectangle must stay within left 8, top -169, right 3192 and bottom 1032.
  const std::vector<Rect> screens{{0, 0, 1920, 1040}, {1920, -200, 3200, 824}};
  const FrameMargins frame{8, 31, 8, 8};
  const Rect r = ClampPlacement(placement.normal, screens, frame);
  if (r.Width() < 0 || r.Height() < 0) return "clamped rectangle inverted; ";
  // An empty result is accepted only when the loaded rectangle was empty already.
  if (r.IsEmpty()) return placement.normal.IsEmpty() ? "" : "clamped rectangle lost its area; ";
  if (r.left < 8 || r.top < -200 + 31 || r.right > 3200 - 8 || r.bottom > 1040 - 8)
    return "clamped rectangle outside the screens; ";
  return "";
}

// The first pass goes through files, the second stays in memory: the first
// has shown that both backings load alike, and files are slow to fuzz.
std::string CheckFrom(bool altered, const std::string& bytes, const std::string& folder) {
  const std::string path = folder + "/load.cfg";
  const std::string storePath = folder + "/store.cfg";
  const bool files = !altered;
  const std::string state = altered ? "altered window: " : "default window: ";

  // The snapshot must be taken before the load, since a failed load is measured against it.
  FakeWindow window;
  if (altered) window.Alter();
  const std::vector<Value> before = window.Values();
  const WindowPlacement placementBefore = window.placement;
  const std::string bytesBefore = window.Stored();

  SettingsStream source = SettingsStream::FromBytes(bytes);
  bool loaded = false;
  if (files) {
    if (!WriteWholeFile(path, bytes)) return state + "cannot write the input file";
    loaded = LoadSettings(path, window.Serializer());
    // Starts at the defaults as window does, so the two loads can differ only through where the
    // bytes come from.
    FakeWindow fromMemory;
    if (LoadSettings(source, fromMemory.Serializer()) != loaded) return state + "file and memory loads disagree";
    if (loaded) {
      std::string problem = Difference(window.Values(), fromMemory.Values());
      if (!(window.placement == fromMemory.placement)) problem += "placements differ; ";
      if (!problem.empty()) return state + "file and memory loads differ: " + problem;
    }
  } else {
    loaded = LoadSettings(source, window.Serializer());
  }

  if (!loaded) {
    std::string problem = Difference(before, window.Values());
    if (!(window.placement == placementBefore)) problem += "placement not rolled back; ";
    if (window.Stored() != bytesBefore) problem += "stored bytes differ from the snapshot; ";
    return problem.empty() ? "" : state + "failed load not rolled back: " + problem;
  }

  FakeWindow reloaded;
  // The reload starts from the opposite state to the one window started from. If loading skipped a
  // field, window would still hold its starting value and reloaded the other one, and the
  // comparison below would show it.
  if (!altered) reloaded.Alter();
  if (files) {
    if (!StoreSettings(storePath, window.Serializer())) return state + "store after a good load failed";
    if (ReadWholeFile(storePath) != window.Stored()) return state + "stored file differs from the serialized settings";
    if (!LoadSettings(storePath, reloaded.Serializer())) return state + "stored file does not load";
  } else {
    SettingsStream stored = SettingsStream::FromBytes(window.Stored());
    if (!LoadSettings(stored, reloaded.Serializer())) return state + "stored settings do not load";
  }
  std::string problem = Difference(window.Values(), reloaded.Values());
  if (!(window.placement == reloaded.placement)) problem += "placement differs; ";
  if (!problem.empty()) return state + "store and reload changed: " + problem;
  return CheckClamp(window.placement);
}

}  // namespace

std::string CheckLoad(const std::string& bytes, const std::string& folder) {
  std::string problem = CheckFrom(false, bytes, folder);
  // The altered pass runs only when the first found nothing, so the text returned describes a
  // single pass.
  if (problem.empty()) problem = CheckFrom(true, bytes, folder);
  return problem;
}
