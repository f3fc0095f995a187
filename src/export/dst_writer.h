#pragma once

#include <cstdint>
#include <string>

#include "base/text_sink.h"
#include "lines/stitches.h"

struct PlotterOptions;

// Tajima DST, the embroidery machines' stitch file: a 512-byte text
// header, then three bytes a record (balanced-ternary steps of 0.1 mm,
// jump and colour-change flags), then the end record.

inline constexpr double kDstUnitMm = 0.1;
// The header's extents hold five digits, its stitch count seven.
inline constexpr int32_t kDstMaxExtent = 99999;
inline constexpr int64_t kDstMaxRecords = 9999999;
// A record moves at most 1 + 3 + 9 + 27 + 81 steps on either axis.
inline constexpr int32_t kDstMaxStep = 121;
inline constexpr int kDstHeaderBytes = 512;
// A trim is three jumps out and back, as the machines read one.
inline constexpr int32_t kDstTrimStep = 2;

// The stitching the options ask for, in the file's steps.
StitchRules DstRules(const PlotterOptions& options);

// The records the file holds before its end record, and the box they reach.
struct DstExtent {
  int64_t records = 0;
  int32_t minX = 0, maxX = 0, minY = 0, maxY = 0;
};
DstExtent DstExtentOf(const StitchPlan& plan);

// The file of `plan`, its header's label `label` (at most 16 characters
// kept). The plan must fit: DstExtentOf within the limits above.
void WriteDst(const StitchPlan& plan, const std::string& label, TextSink& out);
