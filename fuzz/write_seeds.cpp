// Writes the fuzzer's seed files, each stored by StoreSettings from a fake
// window in a state the program meets: write_seeds <folder>
#include <cstdio>
#include <string>

#include "fake_window.h"
#include "settings/settings_file.h"

namespace {

// Stores the window under `folder`, then reopens the file in append mode, so a non-empty `tail`
// lands after what StoreSettings wrote and leaves those bytes as they were. False means the store,
// the reopening or the append failed.
bool Store(const std::string& folder, const char* name, FakeWindow& window, const std::string& tail = "") {
  const std::string path = folder + "/" + name;
  if (!StoreSettings(path, window.Serializer())) return false;
  if (tail.empty()) return true;
  FILE* f = std::fopen(path.c_str(), "ab");
  if (!f) return false;
  const bool ok = std::fwrite(tail.data(), 1, tail.size(), f) == tail.size();
  // fclose comes first in the test so that the file is closed even after a short write; its result
  // counts because buffered bytes may fail only when flushed here.
  return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
    return 2;
  }
  const std::string folder = argv[1];
  const WindowPlacement shown{1, {240, 160, 1140, 780}, {240, 160, 1140, 780}, 0};
  // `&=` does not short-circuit: after one failed seed the later ones are still written, and the
  // exit code is 1 at the end.
  bool ok = true;

  FakeWindow defaults;
  defaults.placement = shown;
  ok &= Store(folder, "defaults.bin", defaults);
  ok &= Store(folder, "extra_bytes.bin", defaults, std::string("\x01\x02\x03 and more after the frame", 26));

  // A new window for each state, so that no field altered for one seed carries over into the next.
  FakeWindow nulls;
  nulls.placement = shown;
  for (int field = 0; field < FakeWindow::kFieldCount; ++field) nulls[field].SetData(Value());
  ok &= Store(folder, "null_fields.bin", nulls);

  FakeWindow errors;
  errors.placement = shown;
  for (int field : {FakeWindow::kArmLength, FakeWindow::kBaseCircleRad, FakeWindow::kPenWidth, FakeWindow::kValP,
                    FakeWindow::kValQ})
    errors[field].Hold(Value::MakeError());
  ok &= Store(folder, "error_fields.bin", errors);

  FakeWindow maximized;
  // No placement is set here, unlike for the other windows: the seed stores whatever Alter leaves.
  maximized.Alter();
  ok &= Store(folder, "maximized.bin", maximized);

  // Kinds the window never writes but the reader accepts.
  FakeWindow kinds;
  kinds.placement = WindowPlacement{0, {-40, -30, 300, 200}, {}, WindowPlacement::kMinimized};
  kinds[FakeWindow::kArmLength].Hold(Value::FromString("112"));
  kinds[FakeWindow::kBaseCircleRad].Hold(Value::FromString(std::string(130, 'r')));
  kinds[FakeWindow::kPenWidth].Hold(Value::FromInt64(7));
  kinds[FakeWindow::kValP].Hold(Value::FromBool(true));
  kinds[FakeWindow::kLineColor].Hold(Value());
  ok &= Store(folder, "other_kinds.bin", kinds);

  if (!ok) std::fprintf(stderr, "could not write the seeds to %s\n", folder.c_str());
  return ok ? 0 : 1;
}
