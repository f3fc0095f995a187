#include "app/save_commands.h"

#include <QDir>
#include <QCoreApplication>
#include <QImage>
#include <QMimeData>
#include <functional>
#include <new>
#include <optional>

#include "export/output_formats.h"
#include "plot/render_plot.h"
#include "toolkit/command_ui.h"
#include "toolkit/error_text.h"

namespace {

// Every literal passed here is marked with QT_TRANSLATE_NOOP, so that lupdate
// finds it in the context "Orbiloq".
QString Tr(const char* text) { return QCoreApplication::translate("Orbiloq", text); }

// Which formats a command offers.
using Offers = std::function<bool(const OutputFormat&)>;

Offers OfCommand(SaveCommand command) {
  return [command](const OutputFormat& format) { return format.command == command; };
}

// The formats a command offers, in the table's order.
QList<SaveFileType> SaveTypes(const Offers& offers) {
  QList<SaveFileType> types;
  for (const OutputFormat& format : OutputFormats()) {
    if (!offers(format)) continue;
    SaveFileType type{Tr(format.filterName), QString::fromStdString(format.extensions.front())};
    for (size_t i = 1; i < format.extensions.size(); ++i)
      type.alsoAccepted << QString::fromStdString(format.extensions[i]);
    types << type;
  }
  return types;
}

// Frame by frame with a progress report the user can stop. The window
// keeps handling events meanwhile and may rebuild its plot: the frames are
// drawn from a copy.
Error SaveAnimation(QWidget* parent, CommandUi& ui, PlotLayers layers, const std::string& path,
                    AnimationRequest animation) {
  struct Ending {
    CommandUi& ui;
    ~Ending() { ui.EndProgress(); }
  } ending{ui};
  const QString text = Tr(QT_TRANSLATE_NOOP("Orbiloq", "Drawing the animation..."));
  if (!ui.Progress(parent, text, 0, animation.frames)) return Error(ErrorCode::kStopped);
  animation.progress = [&](int done, int total) { return ui.Progress(parent, text, done, total); };
  DesignPlot copy;
  try {
    copy.assign(layers.begin(), layers.end());
  } catch (const std::bad_alloc&) {
    return Error::OutOfMemory(QT_TRANSLATE_NOOP("Orbiloq", "animation"));
  }
  return WriteOutput(copy, path, {}, animation);
}

// The design scaled as Zoom to Fit does for the largest view whose picture
// is at most `side` pixels wide (the smallest view when none is).
DesignPlot PlotOfSide(Design design, int side) {
  design.zoomToFit = true;
  const int fit = std::max(kMinFitView, LargestFitWithin(design, side));
  return BuildDesignPlot(design, fit, fit);
}

// Asks for the name when none is given, writes the file in the format its
// name gives when the command offers that format, and says every failure.
// Returns where the user saved in the selector.
QString Save(QWidget* parent, CommandUi& ui, PlotLayers layers, QString fileName,
             const Offers& offers, const QString& title, const AnimationRequest& animation = {},
             const Design* design = nullptr) {
  const bool chosen = fileName.isEmpty();
  QString savedIn;
  if (chosen) {
    const QList<SaveFileType> types = SaveTypes(offers);
    const std::optional<SaveAnswer> answer = ui.ChooseSaveFile(parent, title, types);
    if (!answer) {
      ui.Exclaim(parent, NotSavedText());
      return savedIn;
    }
    savedIn = answer->path;
    fileName = FinalSaveName(*answer, types);
  }
  const std::string path = fileName.toStdString();
  const OutputFormat* format = FormatOfFile(path);
  Error error;
  if (!format || !offers(*format)) {
    error = Error::WithDetail(ErrorCode::kUnknownFormat, FileExtension(path));
  } else {
    // A vector file's size and pen are asked once its name is known.
    PlotterOptions options;
    if (chosen && format->plotter) {
      // A machine's file says what plotting it takes before it is written.
      PlotterOptionsDialog::Measure measure;
      if (format->plotter->Strokes())
        measure = [layers, judged = format->plotter->format](const PlotterOptions& o) {
          return MeasureMachineMotion(layers, o, judged);
        };
      else if (format->plotter->format == PlotterFormat::kDst)
        // The thread sewn, and the threads in the order the machine asks for them.
        measure = [layers](const PlotterOptions& o) -> Result<PlotMotion> {
          const Result<StitchPlan> plan = MeasureStitches(layers, o);
          if (!plan) return plan.GetError();
          PlotMotion sewn;
          sewn.penDownMm = plan->sewnMm;
          sewn.pens = plan->threads;
          return sewn;
        };
      const std::optional<PlotterOptions> answer = ui.ChoosePlotterOptions(parent, *format->plotter, measure);
      if (!answer) {
        ui.Exclaim(parent, NotSavedText());
        return savedIn;
      }
      options = *answer;
    }
    if (format->animated) {
      AnimationRequest asked = animation;
      std::optional<DesignPlot> resized;
      // Its frames, pace and size too, once its name is known.
      if (chosen) {
        const int side = ExportImageSide(layers);
        const std::optional<AnimationChoice> answer =
            ui.ChooseAnimation(parent, {animation.frames, animation.fps, side}, design != nullptr);
        if (!answer) {
          ui.Exclaim(parent, NotSavedText());
          return savedIn;
        }
        asked.frames = answer->frames;
        asked.fps = answer->fps;
        if (design && answer->side != side) {
          try {
            resized = PlotOfSide(*design, answer->side);
          } catch (const std::bad_alloc&) {
            error = Error::OutOfMemory(QT_TRANSLATE_NOOP("Orbiloq", "animation"));
          }
        }
      }
      if (!error.IsError()) error = SaveAnimation(parent, ui, resized ? PlotLayers(*resized) : layers, path, asked);
    } else {
      error = WriteOutput(layers, path, options, animation, design);
    }
  }
  if (error.Code() == ErrorCode::kStopped) {
    ui.Exclaim(parent, NotSavedText());
  } else if (error.IsError()) {
    // The system's reason names no file: the message does.
    ui.Exclaim(parent, SaveFailureText(error, FitAdvice::kZoomToFit, QDir::toNativeSeparators(fileName)));
  }
  return savedIn;
}

}  // namespace

QString SaveFormatList(SaveCommand command) {
  QStringList items;
  for (const OutputFormat& f : OutputFormats()) {
    if (f.command != command) continue;
    items << QStringLiteral("%1 (%2)").arg(Tr(f.filterName), QString::fromStdString(f.extensions.front()));
  }
  if (items.size() < 2) return items.join(QString());
  const QString last = items.takeLast();
  return items.join(QStringLiteral(", ")) + Tr(" or ") + last;
}

QString SaveAsScript(QWidget* parent, CommandUi& ui, PlotLayers layers, QString fileName) {
  return Save(parent, ui, layers, std::move(fileName), OfCommand(SaveCommand::kScript),
              Tr(QT_TRANSLATE_NOOP("Orbiloq", "Saving plot to Polyline -- AutoCAD Script ")));
}

QString SaveAsImage(QWidget* parent, CommandUi& ui, PlotLayers layers, QString fileName,
                    const AnimationRequest& animation, const Design* design) {
  return Save(parent, ui, layers, std::move(fileName), OfCommand(SaveCommand::kImage),
              Tr(QT_TRANSLATE_NOOP("Orbiloq", "Saving plot to PNG or JPEG file")), animation, design);
}

QString ExportForPlotter(QWidget* parent, CommandUi& ui, PlotLayers layers, QString fileName, const Design* design) {
  return Save(parent, ui, layers, std::move(fileName),
              [](const OutputFormat& format) { return format.plotter.has_value(); },
              Tr(QT_TRANSLATE_NOOP("Orbiloq", "Export for Plotter or Laser")), {}, design);
}

std::optional<EncodedPicture> EncodePicture(PlotLayers layers, const Design* design, Error& error) {
  const Result<std::string> png = EncodeOutput(*FormatOfFile(".png"), layers);
  if (!png) {
    error = png.GetError();
    return std::nullopt;
  }
  const Result<std::string> svg = EncodeOutput(*FormatOfFile(".svg"), layers, {}, {}, design);
  if (!svg) {
    error = svg.GetError();
    return std::nullopt;
  }
  EncodedPicture picture;
  picture.png = QByteArray(png->data(), qsizetype(png->size()));
  picture.svg = QByteArray(svg->data(), qsizetype(svg->size()));
  picture.image = QImage::fromData(picture.png, "PNG");
  return picture;
}

std::unique_ptr<QMimeData> PictureMimeData(const EncodedPicture& picture) {
  auto data = std::make_unique<QMimeData>();
  data->setImageData(picture.image);
  data->setData(QStringLiteral("image/png"), picture.png);
  data->setData(QStringLiteral("image/svg+xml"), picture.svg);
  return data;
}

std::unique_ptr<QMimeData> PictureMimeData(PlotLayers layers, const Design* design, Error& error) {
  const std::optional<EncodedPicture> picture = EncodePicture(layers, design, error);
  return picture ? PictureMimeData(*picture) : nullptr;
}
