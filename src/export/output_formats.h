#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/text_sink.h"
#include "lines/line_measures.h"
#include "export/plotter_options.h"
#include "lines/stitches.h"
#include "export/webp_animation.h"
#include "paint/image_buffer.h"
#include "plot/design.h"
#include "plot/plot_model.h"

// The save command whose dialog offers a format.
enum class SaveCommand {
  kImage,
  kScript,
  kDesign,  // the design document, which the window saves with its own commands
};

// What a writer draws from: the plot, rendered at one pixel per plot unit
// when the format needsRaster (else null), the options the user chose
// (default-constructed for a format that takes none), the frames of an
// animated WebP, and the design the plot was drawn from (null when the
// caller has none).
struct OutputSource {
  PlotLayers model;
  const ImageBuffer* raster;
  const PlotterOptions& options;
  const AnimationRequest& animation;
  const Design* design;
};

// One output format. Everything that writes the plot or the design to a
// file reads the rows of OutputFormats(): the save dialogs' type lists,
// "Save as Image", "Save as AutoCAD Script", the plotter options' dialog and
// the command line's --export and plotter options.
//
// Adding a format is adding a row to the table in output_formats.cpp:
//  - extensions: lower case with the full stop; the first is the one the
//    dialog appends to a name typed without any, the others are accepted too;
//  - filterName: the dialog's type ("PNG file"), subject: what the memory
//    message names ("script"); both marked with QT_TRANSLATE_NOOP there, in
//    the context "Orbiloq", so that the user interface can translate them;
//  - command: the save command that offers it (the command line takes all);
//    kDesign marks the design document, which draws no plot;
//  - needsRaster: the writer gets the plot rendered at one pixel per plot
//    unit (refused above kMaxExportSide) instead of only the model;
//  - plotter: the formats that take PlotterOptions (PlotterTakes: the
//    format, its name in messages and its key in the recent file); which
//    of them it takes is its bit in the rows of the option table
//    (export/plotter_option_table.h); the dialog asks for them after the
//    name, the command line takes them as options; options out of range
//    are refused (kPlotterOptions) before the writer is called;
//  - write: writes the file into the sink as it is made (an animated WebP
//    the frames of the AnimationRequest), calling TextSink::Pass() now and
//    then so that a large file goes to the temporary in chunks; it may stop
//    once Pass() fails (the sink knows why). Report failures as an Error; a
//    std::bad_alloc is caught around it and said with the subject.
// The row's place sets its place in the dialog's list.
struct OutputFormat {
  std::vector<std::string> extensions;
  const char* filterName;
  const char* subject;
  SaveCommand command;
  bool needsRaster;
  std::optional<PlotterTakes> plotter;
  Error (*write)(const OutputSource& source, TextSink& out);
  // The file carries the design it was drawn from (its writer puts
  // SvgDesignElement inside it), so that it opens as that design.
  bool carriesDesign = false;
  // Drawn frame by frame: long enough to want a progress report
  // (AnimationRequest::progress).
  bool animated = false;
};

// Every format, in the order the dialogs list them.
std::span<const OutputFormat> OutputFormats();

// The extension of a path's file-name part (after the last "/", "\" or
// ":"), from its last full stop on; empty when it has none.
std::string FileExtension(std::string_view path);

// The format a file name asks for, by its extension (exactly as written: the
// one place that decides it); null for none.
const OutputFormat* FormatOfFile(std::string_view path);

// The extensions of the formats `which` accepts, in the table's order, each
// after the first after `separator` and the last after `last`:
// "a, b or c" by default.
std::string ExtensionList(const std::function<bool(const OutputFormat&)>& which,
                          std::string_view separator = ", ", std::string_view last = " or ");
// The extensions of every format that draws the plot, "a, b or c": for a
// message that lists what works.
std::string KnownExtensions();

// The whole file of `format` for the plot, in memory.
// With a design, a format that carries one carries it.
Result<std::string> EncodeOutput(const OutputFormat& format, PlotLayers model,
                                 const PlotterOptions& options = {},
                                 const AnimationRequest& animation = {}, const Design* design = nullptr);

// Writes the plot to `path` in the format its extension names: written to
// a temporary as it is made, then put in place at once (the old file stays,
// and nothing half-written is left, on any failure).
// ErrorCode::kUnknownFormat, with the extension, when no format has it, or
// when it names the design document and there is no design.
Error WriteOutput(PlotLayers model, const std::string& path, const PlotterOptions& options = {},
                  const AnimationRequest& animation = {}, const Design* design = nullptr);

// What a G-code file of these options makes the machine do: pen-down
// length, pen-up travel (back to the origin at the end) and lifts; or why
// the file would not be written (no size, not finite, a hatch past
// kMaxHatchCrossings, a single point in `format`'s file), refused before
// the hatch is made.
Result<PlotMotion> MeasureMachineMotion(PlotLayers layers, const PlotterOptions& options,
                                        PlotterFormat format = PlotterFormat::kGcode);

// What a DST file of these options sews: its stitches, jumps, trims,
// colour changes and thread; or why it would not be written (as the
// plotter files, and kDstTooLarge, kDstTooManyStitches).
Result<StitchPlan> MeasureStitches(PlotLayers layers, const PlotterOptions& options);
