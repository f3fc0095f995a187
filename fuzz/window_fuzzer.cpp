// Loads arbitrary bytes as a settings file into the real main window and
// aborts when a failed load leaves any input or the placement changed, or
// when what a good load left does not store and reload to the same bytes.
#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/orbiloq.h"
#include "frame_mutator.h"
#include "settings/settings_file.h"
#include "settings/settings_stream.h"

namespace {

QApplication* app;
Orbiloq* window;
std::string baseline;

SerializeSettingsFunction Serializer() {
  return [](SettingsStream& s) { window->SerializeSettings(s); };
}

std::string Store() {
  SettingsStream s;
  StoreSettings(s, Serializer());
  return s.Bytes();
}

bool Load(const std::string& bytes) {
  SettingsStream s = SettingsStream::FromBytes(bytes);
  return LoadSettings(s, Serializer());
}

void Check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "window settings check failed: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned int seed) {
  return MutateMendingFrame(data, size, maxSize, seed);
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  app = new QApplication(*argc, *argv);
  window = new Orbiloq;
  window->CenterOnScreen();  // where the program puts it before loading
  baseline = Store();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::string before = Store();
  if (!Load(input)) {
    Check(Store() == before, "a failed load was not rolled back");
    return 0;
  }
  const std::string stored = Store();
  Check(Load(stored), "what a good load left does not load again");
  Check(Store() == stored, "store and reload does not give the same bytes");
  window->BuildPlot();  // whatever was loaded must build a plot
  Check(Load(baseline), "the baseline does not load");
  return 0;
}
