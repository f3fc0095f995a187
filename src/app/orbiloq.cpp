#include "app/orbiloq.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QIcon>
#include <QTimer>
#include <utility>

#include "app/save_commands.h"
#include "plot/blend_layer.h"
#include "app/track_sources.h"
#include "export/arms_from_svg.h"
#include "toolkit/error_text.h"
#include "plot/curve_presets.h"
#include "plot/rosette.h"
#include "print/print_ui.h"
#include "toolkit/command_ui.h"

Orbiloq::Orbiloq()
    : commandUi_(&DesktopUi()), printUi_(&DesktopPrintUi()), surpriseSeeds_(std::random_device{}()) {
  setObjectName(QStringLiteral("OrbiloqLayout"));
  menuBar_ = new QMenuBar(this);
  canvas_ = new DrawCanvas;
  panel_ = new InputPanel;
  layers_ = new LayerPanel;
  repeat_ = new RepeatDialog(this);
  track_ = new TrackDialog(this);
  arms_ = new ArmsDialog(this);
  blend_ = new BlendDialog(this);
  connect(blend_, &BlendDialog::UserChanged, this, &Orbiloq::BlendChanged);
  connect(blend_, &BlendDialog::TypingEnded, this, [this](const QObject* field) { session_.EndTyping(field); });
  connect(blend_->btnHideGuides, &QPushButton::clicked, this, [this] {
    const std::optional<Blend>& b = design_.SelectedLayer().blend;
    if (!b) return;
    const int from = b->from, to = b->to;
    design_.SetVisible(from, false);
    design_.SetVisible(to, false);
    layers_->ShowLayers(design_);
    blend_->Show(design_);
    Rebuild(nullptr, tr("Hide Guides"));
  });
  copier_ = new PictureCopier(this);
  connect(copier_, &PictureCopier::Failed, this, [this](const QString& text) { commandUi_->Exclaim(this, text); });
  Q_INIT_RESOURCE(orbiloq);

  AddMenus();
  setAcceptDrops(true);
  PlaceChildren();
  setWindowTitle(session_.Title());
  setWindowIcon(QIcon(QStringLiteral(":/orbiloq/icon.png")));

  ShowSelectedLayer();
  playback_ = new Playback(*canvas_, *panel_->btnPlay, *panel_->edSpeed, *panel_->slPosition, this);
  playback_->SetPlot(plot_);
  ConnectPanel();
  ConnectLayerList();
  ConnectSession();
  ConnectArms();

  QTimer::singleShot(kStartupDelayMs, this, [this] {
    InputChanged();
    session_.StartRecording();
    if (!openWhenStarted_.isEmpty()) OpenDesign(std::exchange(openWhenStarted_, QString()));
  });
}

// Before the start-up timer has run, the path is only held; a second call by then replaces the
// first.
void Orbiloq::OpenWhenStarted(const QString& path) {
  if (Started())
    OpenDesign(path);
  else
    openWhenStarted_ = path;
}

void Orbiloq::ConnectPanel() {
  InputPanel& p = *panel_;
  for (const InputEditor* e : Editors())
    e->Connect(
        this, [this](const QObject* from) { InputChangedBy(from); },
        [this](const QObject* field) { session_.EndTyping(field); });
  connect(p.optZoom, &OptionField::UserChanged, this, &Orbiloq::InputChanged);
  connect(track_, &TrackDialog::SvgAsked, this, [this] { TrackFromSvg(); });
  connect(track_, &TrackDialog::TextAsked, this, &Orbiloq::TrackFromText);
  connect(track_->edText, &QLineEdit::editingFinished, this, [this] { session_.EndTyping(track_->edText); });
  connect(p.btnTrack, &QPushButton::clicked, this, &Orbiloq::ShowTrack);
  connect(p.btnAScript, &QPushButton::clicked, this, [this] { SaveAsScript(QString()); });
  connect(p.btnImg, &QPushButton::clicked, this, [this] { SaveAsImage(QString()); });
  connect(p.btnPrint, &QPushButton::clicked, this, &Orbiloq::PrintPlot);
  connect(canvas_, &DrawCanvas::OutOfMemory, this, &Orbiloq::ReportOutOfMemory);
}

void Orbiloq::ConnectLayerList() {
  LayerPanel& l = *layers_;
  connect(l.btnAdd, &QPushButton::clicked, this, &Orbiloq::AddLayer);
  connect(l.btnRemove, &QPushButton::clicked, this, &Orbiloq::RemoveLayer);
  connect(l.btnUp, &QPushButton::clicked, this, &Orbiloq::MoveLayerUp);
  connect(l.btnDown, &QPushButton::clicked, this, &Orbiloq::MoveLayerDown);
  connect(l.btnRepeat, &QPushButton::clicked, this, &Orbiloq::ShowRepeat);
  connect(l.btnArms, &QPushButton::clicked, this, &Orbiloq::ShowArms);
  connect(&l, &LayerPanel::SelectedByUser, this, &Orbiloq::SelectLayer);
  connect(&l, &LayerPanel::VisibilityByUser, this, &Orbiloq::SetLayerVisible);
  connect(&l, &LayerPanel::RenamedByUser, this, &Orbiloq::RenameLayer);
}

void Orbiloq::ConnectSession() {
  // The fields are filled first: InputChanged reads them into the selected layer, and would
  // otherwise overwrite the new design with the old one's inputs.
  connect(&session_, &DesignSession::DesignReplaced, this, [this] {
    ShowSelectedLayer();
    InputChanged();
  });
  connect(&session_, &DesignSession::RecentChanged, this, &Orbiloq::ShowRecentMenu);
  connect(&session_, &DesignSession::TitleChanged, this, &Orbiloq::UpdateTitle);
  connect(&session_, &DesignSession::Message, this, [this](const QString& text) { commandUi_->Exclaim(this, text); });
}

void Orbiloq::ConnectArms() {
  connect(arms_, &ArmsDialog::ArmsChanged, this, [this](const QObject* field, const QString& step) {
    CurveParams layer = design_.SelectedLayer().params;
    layer.arms = arms_->Arms();
    layer.armsAlone = arms_->ArmsAlone();
    design_.SetParams(design_.Selected(), layer);
    Rebuild(field, step);
  });
  connect(arms_, &ArmsDialog::TypingEnded, this, [this](const QObject* field) { session_.EndTyping(field); });
  connect(arms_, &ArmsDialog::Message, this, [this](const QString& text) { commandUi_->Exclaim(arms_, text); });
  arms_->SetSvgAsker([this] {
    return commandUi_->ChooseOpenFile(arms_, tr("Arms from SVG File"), tr("SVG files (*.svg);;All files (*)"))
        .value_or(QString());
  });
  arms_->SetSvgReader([](const QString& path, QString& error) {
    const Result<std::vector<Pointf>> outline = ReadSvgSourceOutline({path.toStdString(), {}});
    if (!outline) {
      error = tr("No arms were taken from \"%1\": %2").arg(path, ErrorReason(outline.GetError()));
      return std::vector<Pointf>{};
    }
    return *outline;
  });
}

// The list's children go after the design: a name being edited, committed
// as they go, must not reach it.
Orbiloq::~Orbiloq() {
  layers_->blockSignals(true);
  // A field losing its focus while the window's widgets are torn down must
  // not reach the window that is already gone.
  for (const InputEditor* e : Editors()) e->Disconnect(this);
}

void Orbiloq::UpdateTitle() {
  setWindowTitle(session_.Title());
  setWindowModified(session_.Modified());
}

bool Orbiloq::OpenDesign(const QString& asked) {
  const std::optional<QString> path = asked.isEmpty() ? AskDesignToOpen(this, *commandUi_) : asked;
  return path && session_.Open(*path);
}

bool Orbiloq::SaveDesignAs(const QString& asked) {
  const std::optional<QString> path = asked.isEmpty() ? AskDesignSaveName(this, *commandUi_, session_) : asked;
  return path && session_.SaveAs(*path);
}

void Orbiloq::dragEnterEvent(QDragEnterEvent* event) {
  if (!DroppedDesign(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void Orbiloq::dropEvent(QDropEvent* event) {
  const QString path = DroppedDesign(event->mimeData());
  if (path.isEmpty()) return;
  event->acceptProposedAction();
  OpenDesign(path);
}

void Orbiloq::SetCurveInputs(const CurveParams& c, const QString& step) {
  // The repeat, the track and the arms too: a preset's, or one copy on the
  // circle without arms.
  CurveParams layer = design_.SelectedLayer().params;
  layer.arms = c.arms;
  layer.armsAlone = c.armsAlone;
  design_.SetParams(design_.Selected(), layer);
  ShowInEditors(c);
  Rebuild(nullptr, step.isEmpty() ? tr("Change Curve") : step);
}

void Orbiloq::SetTrackOutline(const TrackOutline& outline, const QString& step, const QObject* field) {
  CurveParams p = ReadParams();
  p.trackOutline = outline;
  p.track = TrackClosedPath;
  // The outline is no control's: the layer holds it before the editors
  // are read again.
  design_.SetParams(design_.Selected(), p);
  ShowInEditors(p);
  Rebuild(field, step);
}

void Orbiloq::TrackFromSvg(const QString& asked) {
  const std::optional<QString> path =
      asked.isEmpty() ? commandUi_->ChooseOpenFile(track_, tr("Track From SVG File"), tr("SVG files (*.svg);;All files (*)"))
                      : std::optional<QString>(asked);
  if (!path) return;
  const SvgSource source = ParseSvgSource(path->toStdString());
  const Result<TrackOutline> read = OutlineFromSvg(source, design_.SelectedLayer().params.baseRadius);
  if (!read) {
    commandUi_->Exclaim(track_, SvgOutlineErrorText(QString::fromStdString(source.path), read.GetError()));
    return;
  }
  SetTrackOutline(*read, tr("Track From SVG File"));
}

void Orbiloq::TrackFromText(const QObject* from) {
  const QString text = track_->edText->text();
  const TrackOutline outline =
      OutlineFromText(text, TrackFont(track_->cbFont->currentFont().family()), design_.SelectedLayer().params.baseRadius);
  if (outline.Empty()) return;
  // Typing the text is one step, as typing a number is.
  SetTrackOutline(outline, tr("Track From Text"), from == track_->edText ? from : nullptr);
}

void Orbiloq::SurpriseMe(uint64_t seed) { SetCurveInputs(SurpriseCurve(seed), tr("Surprise Me")); }

void Orbiloq::InputChanged() { InputChangedBy(sender()); }

void Orbiloq::InputChangedBy(const QObject* from) { Rebuild(qobject_cast<const SpinField*>(from), StepName(from)); }

QString Orbiloq::StepName(const QObject* from) const {
  QString label = from && from == panel_->optZoom ? panel_->optZoom->text() : QString();
  for (const InputEditor* e : Editors())
    if (label.isEmpty()) label = e->InputLabel(from);
  return label.isEmpty() ? tr("Change") : tr("Change %1").arg(label);
}

// BuildPlot has to come first, since it is what stores the fields in the design; the title and the
// recorded step then see the new inputs. The step is recorded even when no plot could be built,
// because the design has changed all the same.
void Orbiloq::Rebuild(const QObject* field, const QString& step) {
  BuildPlot();
  playback_->InputChanged();
  // A plot of new inputs that was built may yet find no memory for its
  // frame, and says so; a resize, or more keys into inputs that still fail,
  // say nothing again.
  if (!buildFailed_) memoryReported_ = false;
  canvas_->update();
  UpdateTitle();
  session_.Record(field, step);
}

CurveParams Orbiloq::ReadParams() const {
  CurveParams p = design_.SelectedLayer().params;
  for (const InputEditor* e : Editors()) p = e->Read(p);
  return p;
}

// Stores the fields in the design without building a plot. The corrections are returned, not
// shown, so a caller that ignores them leaves the fields as typed.
ParamCorrections Orbiloq::TakePanelInputs() {
  design_.zoomToFit = panel_->optZoom->isChecked();
  return design_.SetParams(design_.Selected(), ReadParams());
}

void Orbiloq::BuildPlot() {
  const ParamCorrections corrections = TakePanelInputs();
  for (InputEditor* e : Editors()) e->ShowCorrections(corrections, design_.SelectedLayer().params.family);

  std::optional<DesignPlot> built = buildPlot_(design_, canvas_->width(), canvas_->height());
  buildFailed_ = !built;
  if (!built) {
    // The plot of the last rebuild stays, and so do its read-outs.
    ReportOutOfMemory();
    return;
  }
  plot_ = std::make_shared<const DesignPlot>(std::move(*built));
  ShowReadOuts();
  canvas_->SetPlot(plot_);
  // Layout rebuilds before the constructor has made it.
  if (playback_) {
    playback_->SetPlot(plot_);
    playback_->SetLayer(design_.AnimatedLayer());
    playback_->PlotRebuilt();
  }
  layers_->ShowSwatch(design_.Selected(), CopyLineColor(design_.SelectedLayer().params, 0));
  ShowPaletteInUse();
}

void Orbiloq::ShowSelectedLayer() {
  ShowInEditors(design_.SelectedLayer().params);
  blend_->Show(design_);
  // A blend draws its guides' lines, not a curve of its own: its pen and
  // colours stay to edit, its curve's shape, track, arms and repeat do not
  // (their dialogs, open, show their inputs off).
  const bool ownCurve = !design_.SelectedLayer().blend;
  for (LayerInputId id : {kInputFamily, kInputBaseRadius, kInputDrawRadius, kInputValueP, kInputValueQ})
    if (QWidget* control = panel_->Editor().Control(id)) control->setEnabled(ownCurve);
  panel_->btnTrack->setEnabled(ownCurve);
  layers_->btnArms->setEnabled(ownCurve);
  layers_->btnRepeat->setEnabled(ownCurve);
  repeat_->SetEditable(ownCurve);
  track_->SetEditable(ownCurve);
  arms_->SetEditable(ownCurve);
  ShowPaletteInUse();
  panel_->optZoom->SetData(Value::FromInt(design_.zoomToFit ? 1 : 0));
  layers_->ShowLayers(design_);
  ShowLayerCommands();
}

void Orbiloq::ShowPaletteInUse() {
  const Layer& layer = design_.SelectedLayer();
  const bool palette = !layer.params.lineColors.IsOne();
  panel_->ShowPaletteInUse(palette);
  repeat_->ShowPaletteInUse(palette, !layer.blend);
}

void Orbiloq::ShowRestoredDesign(bool keepPanel) {
  // The settings file keeps no repeat nor track: the design's stay.
  for (InputEditor* e : Editors())
    if (e != &panel_->Editor()) e->Show(design_.SelectedLayer().params, SelectedName());
  if (keepPanel) TakePanelInputs();
  ShowSelectedLayer();
}

void Orbiloq::ShowInEditors(const CurveParams& params) {
  for (InputEditor* e : Editors()) e->Show(params, SelectedName());
  arms_->Show(params, SelectedName());
  track_->ShowOutline(params.trackOutline);
}

void Orbiloq::LayerCommand(std::optional<QString> step) {
  if (!step) return;
  ShowSelectedLayer();
  Rebuild(nullptr, *step);
}

void Orbiloq::RemoveLayer() {
  const int selected = design_.Selected();
  const std::vector<int> users = BlendsUsing(design_.Layers(), selected);
  if (!users.empty() && design_.Count() > 1) {
    commandUi_->Exclaim(this, tr("\"%1\" is a guide of the blend \"%2\": it stays while the blend uses it. Remove "
                                 "the blend, or give it other guides in Layer > Blend..., first.")
                                  .arg(SelectedName(), QString::fromStdString(design_.At(users.front()).name)));
    return;
  }
  LayerCommand(session_.Apply(DesignSession::LayerCommand::kRemove));
}

void Orbiloq::ShowBlend() {
  if (!design_.SelectedLayer().blend) {
    if (design_.Count() < 2) {
      commandUi_->Exclaim(this, tr("A blend joins two layers: add another layer first."));
      return;
    }
    // The selected layer and the one below it; the bottom one and the one above.
    const int selected = design_.Selected();
    LayerCommand(session_.AddBlend(selected > 0 ? selected - 1 : 0, selected > 0 ? selected : 1));
  }
  blend_->ShowBeside();
}

void Orbiloq::BlendChanged(const QObject* control) {
  const int selected = design_.Selected();
  if (!design_.SelectedLayer().blend) return;
  const Blend wanted = blend_->Read(*design_.SelectedLayer().blend);
  if (!design_.SetBlend(selected, wanted)) {
    std::vector<Layer> layers = design_.Layers();
    layers[size_t(selected)].blend = wanted;
    const std::optional<BlendFault> fault = BlendReferenceFault(layers);
    blend_->Show(design_);
    commandUi_->Exclaim(this, tr("The blend cannot be so: %1.")
                                  .arg(QString::fromStdString(fault ? fault->text : std::string())));
    return;
  }
  // A typed number is corrected when the typing ends, as the panel's are.
  const bool typed = qobject_cast<const SpinField*>(control) != nullptr;
  if (!typed) blend_->Show(design_);
  Rebuild(typed ? control : nullptr, tr("Change %1").arg(blend_->InputLabel(control)));
}

void Orbiloq::SelectLayer(int index) {
  // Only the panel's fields and the read-out change: the picture stays.
  if (index == design_.Selected() || !design_.Select(index)) return;
  ShowSelectedLayer();
  ShowReadOuts();
  UpdateTitle();
  playback_->SetLayer(design_.AnimatedLayer());
  // Not a step of its own: the next step brings it back.
  session_.Commit();
}

void Orbiloq::SetLayerVisible(int index, bool visible) {
  const std::optional<QString> step = session_.SetLayerVisible(index, visible);
  if (!step) return;
  ShowLayerCommands();
  blend_->Show(design_);
  Rebuild(nullptr, *step);
}

void Orbiloq::ShowOrHideLayer() {
  const int index = design_.Selected();
  SetLayerVisible(index, !design_.At(index).visible);
  // The command did not come from the list, so the row's box has to be brought into line.
  layers_->ShowLayers(design_);
}

void Orbiloq::RenameLayer(int index, const QString& name) {
  const QString step = session_.RenameLayer(index, name);
  // A blank name is refused: the list shows the old one again.
  layers_->ShowLayers(design_);
  for (InputEditor* e : Editors()) e->ShowLayerName(SelectedName());
  blend_->Show(design_);  // its lists name the layers
  Rebuild(nullptr, step);
}

void Orbiloq::StartRenamingLayer() { layers_->EditName(design_.Selected()); }

void Orbiloq::ReportOutOfMemory() {
  if (std::exchange(memoryReported_, true)) return;
  // Not from inside a resize or a paint: once the event is done.
  QMetaObject::invokeMethod(
      this, [this] { commandUi_->Exclaim(this, NoPlotText(design_)); }, Qt::QueuedConnection);
}

void Orbiloq::SaveAsScript(const QString& fileName) {
  Suggest();
  // The leading :: picks the free function; without it the name would mean this method.
  session_.RememberSaveFolder(::SaveAsScript(this, *commandUi_, *plot_, fileName));
}

void Orbiloq::SaveAsImage(const QString& fileName) {
  Suggest();
  // An animation draws the layer the window plays.
  const AnimationRequest animation = playback_->Request(design_.AnimatedLayer());
  session_.RememberSaveFolder(::SaveAsImage(this, *commandUi_, *plot_, fileName, animation, &design_));
}

void Orbiloq::SetRecentFile(const std::string& path) {
  session_.SetRecentFile(path);
  commandUi_->SetRecentFile(path);
}

void Orbiloq::ExportForPlotter(const QString& fileName) {
  Suggest();
  session_.RememberSaveFolder(::ExportForPlotter(this, *commandUi_, *plot_, fileName, &design_));
}

void Orbiloq::CopyPicture() { copier_->Copy(plot_, design_); }

void Orbiloq::PrintPlot() { ::PrintPlot(this, *printUi_, *commandUi_, *plot_, printObject); }

void Orbiloq::resizeEvent(QResizeEvent*) {
  TrackNormalRect();
  Layout();
}

// After a size change: place the children, then rebuild, since zoom to fit
// follows the plot view's size. The size change repaints by itself.
void Orbiloq::Layout() {
  menuBar_->setGeometry(0, 0, width(), TopInset());
  ApplyPositions();
  // BuildPlot and not Rebuild: a change of size is no step to record, and it must not clear
  // memoryReported_, or dragging the window's edge could repeat the message.
  BuildPlot();
}
