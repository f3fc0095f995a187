#include "export/output_formats.h"

#include <algorithm>
#include <cmath>
#include <cerrno>
#include <new>

#include "base/atomic_file.h"
#include "export/design_document.h"
#include "export/dst_writer.h"
#include "export/jpg_encoder.h"
#include "export/plotter_drawing.h"
#include "export/plotter_text.h"
#include "export/png_encoder.h"
#include "export/script_text.h"
#include "export/theta_rho_text.h"
#include "export/vector_text.h"
#include "plot/render_plot.h"

// lupdate reads these markers; the texts are translated where they are shown.
#ifndef QT_TRANSLATE_NOOP
#define QT_TRANSLATE_NOOP(context, text) text
#endif

namespace {

template <typename Encoder>
Error EncodeImage(const Encoder& encoder, const ImageBuffer& image, TextSink& out) {
  std::vector<uint8_t> bytes;
  const Error error = encoder.Encode(image, bytes);
  if (error.IsError()) return error;
  out.Text().append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  return {};
}

// The curves in millimetres, Y up, one pen per layer, arranged as a machine
// draws them best: G-code's (from its origin) or HP-GL's; refused where the
// hatch would cost too much or the file would hold one point.
// `judged`: the format whose file the drawing is judged by, where it is not
// the one it is made for (the plotting time of an SVG or HP-GL file).
Error MachineDrawing(PlotLayers layers, const PlotterOptions& options, bool gcode, LineDocument& out,
                     PlotMotion* motion = nullptr, std::optional<PlotterFormat> judged = std::nullopt) {
  if (!layers.IsFinite()) return Error(ErrorCode::kNotFinite);
  const PlotterFormat format = judged.value_or(gcode ? PlotterFormat::kGcode : PlotterFormat::kHpgl);
  // The lines-only SVG's own drawing, y down from its top-left corner
  // (as WriteSvg makes it), so that its time counts its own lifts.
  const bool svg = format == PlotterFormat::kSvg;
  // One pen per layer; a picture of one layer is written as a single curve always was.
  std::optional<LineDocument> drawing =
      MachineLines(layers, options.WidthMm(), options.ToleranceMm(!svg), !svg, layers.size() > 1);
  if (!drawing) return Error(ErrorCode::kNoPlotSize);
  const bool centre = gcode && !svg && options.origin == PlotOrigin::Centre;
  const double micrometre = std::pow(10.0, -kPlotterDecimals);
  const FileUnit unit = format == PlotterFormat::kHpgl  ? FileUnit{"HPGL", 1.0 / kHpglUnitsPerMm, 0, true}
                        : format == PlotterFormat::kSvg ? FileUnit{"SVG", micrometre, 0, true}
                                                        : FileUnit{"G-code", micrometre, centre ? drawing->WidthMm() / 2 : 0, true};
  const Result<PlotMotion> m = ArrangeWithinBounds(*drawing, options, MachineHome(*drawing, centre), unit);
  if (!m) return m.GetError();
  if (motion) *motion = *m;
  out = std::move(*drawing);
  return {};
}

// A sand table's files: theta-rho, or G-code with --sand-table.
Error WriteSand(PlotLayers layers, const PlotterOptions& options, bool gcode, TextSink& out) {
  const Result<SandPath> path = SandPathOf(layers, options);
  if (!path) return path.GetError();
  if (gcode) WriteSandGcode(*path, options, out);
  else WriteThetaRho(*path, layers, out);
  return {};
}

Error WritePlotter(PlotLayers layers, const PlotterOptions& options, bool gcode, TextSink& out) {
  if (gcode && options.sandTable) return WriteSand(layers, options, true, out);
  LineDocument drawing;
  const Error error = MachineDrawing(layers, options, gcode, drawing);
  if (error.IsError()) return error;
  if (!gcode) {
    WriteHpgl(drawing, out);
    return {};
  }
  if (!WriteGcode(drawing, options, out)) return Error(ErrorCode::kPlotterOptions);
  return {};
}

// The layers as an embroidery machine sews them, refused as the plotter
// files are and where the DST file could not hold them.
Result<StitchPlan> DstStitches(PlotLayers layers, const PlotterOptions& options) {
  if (!layers.IsFinite()) return Error(ErrorCode::kNotFinite);
  std::optional<LineDocument> drawing =
      MachineLines(layers, options.WidthMm(), options.ToleranceMm(true), true, layers.size() > 1);
  if (!drawing) return Error(ErrorCode::kNoPlotSize);
  // The needle starts and ends at the design's centre.
  const double half = drawing->WidthMm() / 2;
  const Pointf home{half, half};
  const Result<PlotMotion> m = ArrangeWithinBounds(*drawing, options, home, FileUnit{"DST", kDstUnitMm, half});
  if (!m) return m.GetError();
  // Refused before any stitch is made: the farthest point from the centre,
  // and the records the stitches would take at the least.
  double farthest = 0, length = 0;
  drawing->ForEachPen([&](const LinePen& pen) {
    for (const Polyline& line : pen.lines)
      for (size_t k = 0; k < line.points.size(); ++k) {
        const Pointf p = line.points[k];
        farthest = std::max({farthest, std::abs(p.x - half), std::abs(p.y - half)});
        if (k > 0) length += std::hypot(p.x - line.points[k - 1].x, p.y - line.points[k - 1].y);
      }
  });
  const double most = (kDstMaxExtent - kDstTrimStep) * kDstUnitMm;
  if (farthest > most) {
    const double fit = std::floor(drawing->WidthMm() * most / farthest);
    return Error::WithNumber(ErrorCode::kDstTooLarge, std::llround(std::ceil(drawing->WidthMm())), int64_t(fit));
  }
  if (length / options.stitchMm > double(kDstMaxRecords))
    return Error::WithNumber(ErrorCode::kDstTooManyStitches, int64_t(length / options.stitchMm), kDstMaxRecords);
  StitchPlan plan = PlanStitches(*drawing, DstRules(options), home);
  const DstExtent extent = DstExtentOf(plan);
  if (extent.records > kDstMaxRecords)
    return Error::WithNumber(ErrorCode::kDstTooManyStitches, extent.records, kDstMaxRecords);
  return plan;
}

Error WriteDstFile(PlotLayers layers, const PlotterOptions& options, TextSink& out) {
  const Result<StitchPlan> plan = DstStitches(layers, options);
  if (!plan) return plan.GetError();
  WriteDst(*plan, "Orbiloq", out);
  return {};
}

const std::vector<OutputFormat>& Table() {
  static const std::vector<OutputFormat> table = {
      {{".png"}, QT_TRANSLATE_NOOP("Orbiloq", "PNG file"), QT_TRANSLATE_NOOP("Orbiloq", "PNG file"),
       SaveCommand::kImage, true, std::nullopt,
       [](const OutputSource& in, TextSink& out) { return EncodeImage(PNGEncoder(), *in.raster, out); }},
      {{".jpg"}, QT_TRANSLATE_NOOP("Orbiloq", "JPEG file"), QT_TRANSLATE_NOOP("Orbiloq", "JPEG file"),
       SaveCommand::kImage, true, std::nullopt,
       [](const OutputSource& in, TextSink& out) { return EncodeImage(JPGEncoder(90), *in.raster, out); }},
      {{".svg"}, QT_TRANSLATE_NOOP("Orbiloq", "SVG file"), QT_TRANSLATE_NOOP("Orbiloq", "SVG file"),
       SaveCommand::kImage, false, PlotterTakes{PlotterFormat::kSvg, "SVG", "svg"},
       [](const OutputSource& in, TextSink& out) {
         return WriteSvg(in.model, in.options, out, in.design ? SvgDesignElement(*in.design) : std::string());
       },
       true},
      {{".webp"}, QT_TRANSLATE_NOOP("Orbiloq", "Animated WebP"), QT_TRANSLATE_NOOP("Orbiloq", "animation"),
       SaveCommand::kImage, false, std::nullopt,
       [](const OutputSource& in, TextSink& out) { return EncodePlotAnimation(in.model, in.animation, out.Text()); },
       false, true},
      {{".scr"}, QT_TRANSLATE_NOOP("Orbiloq", "SCR file"), QT_TRANSLATE_NOOP("Orbiloq", "script"),
       SaveCommand::kScript, false, std::nullopt,
       [](const OutputSource& in, TextSink& out) { return WriteScript(in.model, out); }},
      {{".dxf"}, QT_TRANSLATE_NOOP("Orbiloq", "DXF file"), QT_TRANSLATE_NOOP("Orbiloq", "DXF file"),
       SaveCommand::kScript, false, PlotterTakes{PlotterFormat::kDxf, "DXF", "dxf"},
       [](const OutputSource& in, TextSink& out) { return WriteDxf(in.model, in.options, out); }},
      // Line files like the script, for pen plotters and laser cutters.
      {{".gcode", ".nc"}, QT_TRANSLATE_NOOP("Orbiloq", "G-code file"), QT_TRANSLATE_NOOP("Orbiloq", "G-code file"),
       SaveCommand::kScript, false, PlotterTakes{PlotterFormat::kGcode, "G-code", "gcode"},
       [](const OutputSource& in, TextSink& out) { return WritePlotter(in.model, in.options, true, out); }},
      {{".hpgl", ".plt"}, QT_TRANSLATE_NOOP("Orbiloq", "HPGL file"), QT_TRANSLATE_NOOP("Orbiloq", "HPGL file"),
       SaveCommand::kScript, false, PlotterTakes{PlotterFormat::kHpgl, "HPGL", "hpgl"},
       [](const OutputSource& in, TextSink& out) { return WritePlotter(in.model, in.options, false, out); }},
      // Stitches for embroidery machines.
      {{".dst"}, QT_TRANSLATE_NOOP("Orbiloq", "Tajima DST file"), QT_TRANSLATE_NOOP("Orbiloq", "DST file"),
       SaveCommand::kScript, false, PlotterTakes{PlotterFormat::kDst, "DST", "dst"},
       [](const OutputSource& in, TextSink& out) { return WriteDstFile(in.model, in.options, out); }},
      // One path a sand table's ball draws without lifting.
      {{".thr"}, QT_TRANSLATE_NOOP("Orbiloq", "Theta-rho file"), QT_TRANSLATE_NOOP("Orbiloq", "theta-rho file"),
       SaveCommand::kScript, false, PlotterTakes{PlotterFormat::kThetaRho, "theta-rho", "thr"},
       [](const OutputSource& in, TextSink& out) { return WriteSand(in.model, in.options, false, out); }},
      // The design itself: the command line writes it by this row; the
      // window saves it with its own commands.
      {{std::string(kDesignExtension)}, QT_TRANSLATE_NOOP("Orbiloq", "Orbiloq design"),
       QT_TRANSLATE_NOOP("Orbiloq", "design document"), SaveCommand::kDesign, false, std::nullopt,
       [](const OutputSource& in, TextSink& out) {
         if (!in.design) return Error::WithDetail(ErrorCode::kUnknownFormat, std::string(kDesignExtension));
         out.Text() += DesignDocumentText(*in.design);
         return Error();
       }},
  };
  return table;
}

}  // namespace

std::span<const OutputFormat> OutputFormats() { return Table(); }

std::string FileExtension(std::string_view path) {
  // A full stop in a folder name must not count: in "a.b/plot" the name starts at 4 and the last
  // full stop is at 1, so the result is empty. "plot.tar.gz" gives ".gz", and "plot." gives just
  // ".".
  const size_t slash = path.find_last_of("/\\:");
  const size_t start = slash == std::string_view::npos ? 0 : slash + 1;
  const size_t dot = path.rfind('.');
  return dot != std::string_view::npos && dot >= start ? std::string(path.substr(dot)) : std::string();
}

// The comparison is by exact case, so ".PNG" finds nothing. A name without an extension finds
// nothing either, as no row lists an empty one.
const OutputFormat* FormatOfFile(std::string_view path) {
  const std::string extension = FileExtension(path);
  for (const OutputFormat& format : Table())
    for (const std::string& e : format.extensions)
      if (e == extension) return &format;
  return nullptr;
}

std::string ExtensionList(const std::function<bool(const OutputFormat&)>& which, std::string_view separator,
                          std::string_view last) {
  // Flattened first, because a row may have several extensions and `last` belongs before the final
  // one of the whole list. Three entries give "a, b or c", two give "a or b", and one stands
  // alone.
  std::vector<std::string> listed;
  for (const OutputFormat& format : Table())
    if (which(format)) listed.insert(listed.end(), format.extensions.begin(), format.extensions.end());
  std::string text;
  for (size_t i = 0; i < listed.size(); ++i) {
    if (i > 0) text += i + 1 == listed.size() ? last : separator;
    text += listed[i];
  }
  return text;
}

std::string KnownExtensions() {
  // The design document is left out because it draws no plot.
  return ExtensionList([](const OutputFormat& format) { return format.command != SaveCommand::kDesign; });
}

namespace {

// The file of `format` into `out`, as it is made.
Error Encode(const OutputFormat& format, PlotLayers model, const PlotterOptions& options,
             const AnimationRequest& animation, const Design* design, TextSink& out) {
  if (format.plotter && !PlotterOptionsValid(options)) return Error(ErrorCode::kPlotterOptions);
  // Every picture of no layer would be empty; said once for them all.
  if (model.empty() && format.command != SaveCommand::kDesign) return Error(ErrorCode::kNothingToDraw);
  try {
    if (!format.needsRaster) return format.write({model, nullptr, options, animation, design}, out);
    if (!model.IsFinite()) return Error(ErrorCode::kNotFinite);
    // Refused before anything large is allocated.
    const int side = ExportImageSide(model);
    if (side > kMaxExportSide) return Error::WithNumber(ErrorCode::kImageTooLarge, side, kMaxExportSide);
    const std::optional<ImageBuffer> image = RenderPlotImage(model);
    if (!image) return Error::WithNumber(ErrorCode::kImageMemory, side);
    return format.write({model, &*image, options, animation, design}, out);
  } catch (const std::bad_alloc&) {
    return Error::OutOfMemory(format.subject);
  }
}

}  // namespace

Result<std::string> EncodeOutput(const OutputFormat& format, PlotLayers model,
                                 const PlotterOptions& options, const AnimationRequest& animation,
                                 const Design* design) {
  TextSink bytes;
  const Error error = Encode(format, model, options, animation, design, bytes);
  if (error.IsError()) return error;
  return bytes.Take();
}

Error WriteOutput(PlotLayers model, const std::string& path, const PlotterOptions& options,
                  const AnimationRequest& animation, const Design* design) {
  const OutputFormat* format = FormatOfFile(path);
  if (!format) return Error::WithDetail(ErrorCode::kUnknownFormat, FileExtension(path));
  // Written to the temporary as it is made: a large file never lies whole
  // in memory. A file that cannot be written stops the writer at its first
  // chunk; what the writer refuses before then is said as before.
  AtomicFile file(path);
  TextSink sink([&file](std::string_view bytes) { return file.Write(bytes); });
  const Error error = Encode(*format, model, options, animation, design, sink);
  if (error.IsError() && !sink.Failed()) return error;  // the temporary goes with `file`
  if (!error.IsError() && sink.Finish() && file.Commit()) return {};
  file.Discard();
  if (file.Error() == kNotRegularFile) return Error::WithDetail(ErrorCode::kNotRegularFile, path);
  return Error::System(file.Error() != 0 ? file.Error() : EIO);
}

Result<StitchPlan> MeasureStitches(PlotLayers layers, const PlotterOptions& options) {
  try {
    return DstStitches(layers, options);
  } catch (const std::bad_alloc&) {
    return Error::OutOfMemory(QT_TRANSLATE_NOOP("Orbiloq", "stitches"));
  }
}

Result<PlotMotion> MeasureMachineMotion(PlotLayers layers, const PlotterOptions& options, PlotterFormat format) {
  if (format == PlotterFormat::kGcode && options.sandTable) {
    // The ball draws all the way: its travel is all drawing.
    const Result<SandMotion> ball = MeasureSandTravel(layers, options);
    if (!ball) return ball.GetError();
    return PlotMotion{ball->travelMm, 0, 0};
  }
  LineDocument drawing;
  PlotMotion motion;
  try {
    const Error error = MachineDrawing(layers, options, true, drawing, &motion, format);
    if (error.IsError()) return error;
    if (drawing.PenCount() > 1) drawing.ForEachPen([&motion](const LinePen& pen) { motion.pens.push_back(pen.color); });
  } catch (const std::bad_alloc&) {
    return Error::OutOfMemory(QT_TRANSLATE_NOOP("Orbiloq", "plotting time"));
  }
  return motion;
}
