#include "export/dst_writer.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "export/plotter_options.h"

namespace {

// One axis of a record: each power of three a bit for + and one for -,
// at the bits of the byte that holds it. `d` within kDstMaxStep.
void PutAxis(int32_t d, bool y, uint8_t (&bytes)[3]) {
  // {byte, plus bit, minus bit} for 1, 3, 9, 27, 81.
  struct Bits {
    int byte;
    uint8_t plus, minus;
  };
  static constexpr Bits kX[] = {{0, 0x01, 0x02}, {1, 0x01, 0x02}, {0, 0x04, 0x08}, {1, 0x04, 0x08}, {2, 0x04, 0x08}};
  static constexpr Bits kY[] = {{0, 0x80, 0x40}, {1, 0x80, 0x40}, {0, 0x20, 0x10}, {1, 0x20, 0x10}, {2, 0x20, 0x10}};
  const Bits* bits = y ? kY : kX;
  for (int i = 0; i < 5; ++i) {
    int32_t r = d % 3;  // in -2..2
    d /= 3;
    if (r == 2) r = -1, ++d;
    if (r == -2) r = 1, --d;
    if (r == 1) bytes[bits[i].byte] |= bits[i].plus;
    if (r == -1) bytes[bits[i].byte] |= bits[i].minus;
  }
}

void PutRecord(std::string& out, int32_t dx, int32_t dy, uint8_t flags) {
  uint8_t bytes[3] = {0, 0, uint8_t(0x03 | flags)};
  PutAxis(dx, false, bytes);
  PutAxis(dy, true, bytes);
  out.append(reinterpret_cast<const char*>(bytes), 3);
}

constexpr uint8_t kJump = 0x80;
constexpr uint8_t kColorChange = 0xC0;

void AppendField(std::string& header, const char* format, long long value) {
  char field[32];
  std::snprintf(field, sizeof field, format, value);
  header += field;
}

}  // namespace

StitchRules DstRules(const PlotterOptions& options) {
  StitchRules rules;
  rules.stitchMm = options.stitchMm;
  rules.unitMm = kDstUnitMm;
  rules.maxStep = kDstMaxStep;
  return rules;
}

DstExtent DstExtentOf(const StitchPlan& plan) {
  DstExtent e{0, plan.minX, plan.maxX, plan.minY, plan.maxY};
  for (const StitchStep& step : plan.steps) {
    if (step.kind != StitchKind::kTrim) {
      ++e.records;
      continue;
    }
    e.records += 3;
    e.minX = std::min(e.minX, step.x - kDstTrimStep), e.maxX = std::max(e.maxX, step.x + kDstTrimStep);
    e.minY = std::min(e.minY, step.y - kDstTrimStep), e.maxY = std::max(e.maxY, step.y + kDstTrimStep);
  }
  return e;
}

void WriteDst(const StitchPlan& plan, const std::string& label, TextSink& sink) {
  const DstExtent e = DstExtentOf(plan);
  int32_t endX = 0, endY = 0;
  if (!plan.steps.empty()) endX = plan.steps.back().x, endY = plan.steps.back().y;
  std::string header = "LA:";
  std::string name = label.substr(0, 16);
  for (char& c : name)
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7e) c = ' ';
  name.resize(16, ' ');
  header += name + '\r';
  AppendField(header, "ST:%7lld\r", e.records);
  AppendField(header, "CO:%3lld\r", plan.colorChanges);
  AppendField(header, "+X:%5lld\r", e.maxX);
  AppendField(header, "-X:%5lld\r", -(long long)e.minX);
  AppendField(header, "+Y:%5lld\r", e.maxY);
  AppendField(header, "-Y:%5lld\r", -(long long)e.minY);
  // The end's offset from the start: its sign, then five places.
  header += endX < 0 ? "AX:-" : "AX:+";
  AppendField(header, "%5lld\r", std::llabs(endX));
  header += endY < 0 ? "AY:-" : "AY:+";
  AppendField(header, "%5lld\r", std::llabs(endY));
  header += "MX:+    0\rMY:+    0\rPD:******\r\x1a";
  header.resize(kDstHeaderBytes, ' ');
  std::string& out = sink.Text();
  out += header;
  int32_t x = 0, y = 0;
  for (size_t i = 0; i < plan.steps.size(); ++i) {
    const StitchStep& step = plan.steps[i];
    switch (step.kind) {
      case StitchKind::kStitch: PutRecord(out, step.x - x, step.y - y, 0); break;
      case StitchKind::kJump: PutRecord(out, step.x - x, step.y - y, kJump); break;
      case StitchKind::kColorChange: PutRecord(out, step.x - x, step.y - y, kColorChange); break;
      case StitchKind::kTrim:
        PutRecord(out, kDstTrimStep, kDstTrimStep, kJump);
        PutRecord(out, -2 * kDstTrimStep, -2 * kDstTrimStep, kJump);
        PutRecord(out, kDstTrimStep, kDstTrimStep, kJump);
        break;
    }
    x = step.x, y = step.y;
    if (i % 4096 == 4095 && !sink.Pass()) return;
  }
  out.append("\x00\x00\xf3", 3);
}
