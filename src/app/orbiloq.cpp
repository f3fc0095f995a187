#include "app/orbiloq.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QIcon>
#include <QMimeData>
#include <QTimer>
#include <charconv>
#include <utility>

#include "toolkit/command_ui.h"
#include "toolkit/error_text.h"
#include "app/save_commands.h"
#include "export/design_document.h"
#include "plot/animation.h"
#include "plot/curve.h"
#include "plot/curve_facts.h"
#include "plot/curve_presets.h"
#include "plot/plot_model.h"
#include "print/print_ui.h"
#include "settings/settings_control.h"
#include "settings/settings_record.h"
#include "settings/settings_stream.h"

namespace {

// "%0.2f" with a full stop whatever the locale.
QString FormatFixed2(double v) {
  char buf[400];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 2);
  return QString::fromLatin1(buf, ec == std::errc() ? int(end - buf) : 0);
}

}  // namespace

Orbiloq::Orbiloq()
    : commandUi_(&DesktopUi()), printUi_(&DesktopPrintUi()), surpriseSeeds_(std::random_device{}()) {
  setObjectName(QStringLiteral("OrbiloqLayout"));
  menuBar_ = new QMenuBar(this);
  canvas_ = new DrawCanvas;
  panel_ = new InputPanel;
  layers_ = new LayerPanel;
  repeat_ = new RepeatDialog(this);
  track_ = new TrackDialog(this);
  copier_ = new PictureCopier(this);
  connect(copier_, &PictureCopier::Failed, this, [this](const QString& text) { commandUi_->Exclaim(this, text); });
  Q_INIT_RESOURCE(orbiloq);

  AddMenus();
  setAcceptDrops(true);
  // The position rules measure from below the menu bar.
  SetTopInset(menuBar_->sizeHint().height());
  const QSize design = DesignSize() - QSize(0, TopInset());
  setMinimumSize(DesignSize());
  resize(DesignSize());
  menuBar_->setGeometry(0, 0, width(), TopInset());
  setWindowTitle(session_.Title());
  setWindowIcon(QIcon(QStringLiteral(":/orbiloq/icon.png")));

  AddPos(canvas_, HPos::LeftRight(5, 165 + LayerPanel::kDesignWidth), VPos::TopBottom(5, 5));
  AddPos(layers_, HPos::Right(160, LayerPanel::kDesignWidth), VPos::TopBottom(5, 5));
  const HPos panelH = HPos::Right(5, InputPanel::kDesignWidth);
  const VPos panelV = VPos::TopBottom(5, 5);
  // Rounding of the zoom can leave the slot a pixel short of the panel's
  // design size; the panel then gives way, so it never overhangs the window.
  panel_->setMinimumSize(panel_->minimumSize().boundedTo(PlaceRect(panelH, panelV, design, Zoom()).size()));
  AddPos(panel_, panelH, panelV);

  SetDefaults();
  ShowSelectedLayer();
  playback_ = new Playback(*canvas_, *panel_->btnPlay, *panel_->edSpeed, *panel_->slPosition, this);
  playback_->SetPlot(plot_);
  ConnectPanel();
  ConnectLayerList();
  ConnectSession();

  QTimer::singleShot(kStartupDelayMs, this, [this] {
    InputChanged();
    session_.StartRecording();
    if (!openWhenStarted_.isEmpty()) OpenDesign(std::exchange(openWhenStarted_, QString()));
  });
}

void Orbiloq::OpenWhenStarted(const QString& path) {
  if (Started())
    OpenDesign(path);
  else
    openWhenStarted_ = path;
}

void Orbiloq::ConnectPanel() {
  InputPanel& p = *panel_;
  for (SpinField* f : p.NumberFields()) {
    connect(f, &SpinField::UserChanged, this, &Orbiloq::InputChanged);
    // Typing into a field ends when it loses focus.
    connect(f, &QAbstractSpinBox::editingFinished, this, [this, f] { session_.EndTyping(f); });
  }
  connect(p.CurveType, &SwitchField::UserChanged, this, &Orbiloq::InputChanged);
  connect(p.optZoom, &OptionField::UserChanged, this, &Orbiloq::InputChanged);
  connect(p.optGradient, &OptionField::UserChanged, this, &Orbiloq::InputChanged);
  for (ColorPusher* c : {p.LineColor, p.FillColorM1, p.FillColorM2, p.FillColorB1, p.FillColorB2})
    connect(c, &ColorPusher::UserChanged, this, &Orbiloq::InputChanged);

  for (LayerInputsDialog* d : Dialogs())
    d->ConnectInputs(
        this, [this](const QObject* from) { InputChangedBy(from); },
        [this](const QObject* field) { session_.EndTyping(field); });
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
  connect(&l, &LayerPanel::SelectedByUser, this, &Orbiloq::SelectLayer);
  connect(&l, &LayerPanel::VisibilityByUser, this, &Orbiloq::SetLayerVisible);
  connect(&l, &LayerPanel::RenamedByUser, this, &Orbiloq::RenameLayer);
}

void Orbiloq::ConnectSession() {
  connect(&session_, &DesignSession::DesignReplaced, this, [this] {
    ShowSelectedLayer();
    InputChanged();
  });
  connect(&session_, &DesignSession::RecentChanged, this, &Orbiloq::ShowRecentMenu);
  connect(&session_, &DesignSession::TitleChanged, this, &Orbiloq::UpdateTitle);
  connect(&session_, &DesignSession::Message, this, [this](const QString& text) { commandUi_->Exclaim(this, text); });
}

// The list's children go after the design: a name being edited, committed
// as they go, must not reach it.
Orbiloq::~Orbiloq() {
  layers_->blockSignals(true);
  // A field losing its focus while the window's widgets are torn down must
  // not reach the window that is already gone.
  for (SpinField* f : panel_->NumberFields()) f->disconnect(this);
  for (LayerInputsDialog* d : Dialogs()) d->DisconnectInputs(this);
}

namespace {

QString DroppedDesign(const QMimeData* data) {
  if (!data || !data->hasUrls()) return {};
  for (const QUrl& url : data->urls())
    if (url.isLocalFile() && IsDesignFile(url.toLocalFile())) return url.toLocalFile();
  return {};
}

}  // namespace

void Orbiloq::UpdateTitle() {
  setWindowTitle(session_.Title());
  setWindowModified(session_.Modified());
}

bool Orbiloq::OpenDesign(const QString& asked) {
  QString path = asked;
  if (path.isEmpty()) {
    const std::optional<QString> chosen =
        commandUi_->ChooseOpenFile(this, tr("Open Design"), tr("Designs (*.orbiloq *.svg);;All files (*)"));
    if (!chosen) return false;
    path = *chosen;
  }
  return session_.Open(path);
}

bool Orbiloq::SaveDesign() { return SaveDesignAs(session_.DesignFile()); }

void Orbiloq::Suggest() {
  commandUi_->SetSuggestion(session_.SuggestedFolder(), session_.SuggestedName(), session_.LastSaveFolder());
}

bool Orbiloq::SaveDesignAs(const QString& asked) {
  QString path = asked;
  if (path.isEmpty()) {
    const QList<SaveFileType> types{
        {tr("Orbiloq design"), QLatin1String(kDesignExtension.data(), kDesignExtension.size())}};
    Suggest();
    const std::optional<SaveAnswer> answer = commandUi_->ChooseSaveFile(this, tr("Save Design"), types);
    if (!answer) return false;
    session_.RememberSaveFolder(answer->path);
    path = FinalSaveName(*answer, types);
  }
  return session_.SaveAs(path);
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
  panel_->ShowInputs(c);
  // The repeat and the track too: a preset's, or one copy on the circle.
  for (LayerInputsDialog* d : Dialogs()) d->ShowInputs(c, QString::fromStdString(design_.SelectedLayer().name));
  Rebuild(nullptr, step.isEmpty() ? tr("Change Curve") : step);
}

void Orbiloq::ShowRepeat() {
  repeat_->show();
  repeat_->raise();
  repeat_->activateWindow();
}

void Orbiloq::ShowTrack() {
  track_->show();
  track_->raise();
  track_->activateWindow();
}

void Orbiloq::SurpriseMe(uint64_t seed) { SetCurveInputs(SurpriseCurve(seed), tr("Surprise Me")); }

void Orbiloq::SetDefaults() {
  panel_->ShowInputs(CurveParams());
  panel_->optZoom->SetData(Value::FromInt(0));
}

SettingsRecord Orbiloq::Inputs() const {
  SettingsRecord record;
  const std::vector<SettingsControl*> controls = panel_->SettingsOrder();
  for (size_t i = 0; i < controls.size(); ++i) record.inputs[i] = controls[i]->GetData();
  return record;
}

void Orbiloq::SetInputs(const SettingsRecord& record) {
  const std::vector<SettingsControl*> controls = panel_->SettingsOrder();
  for (size_t i = 0; i < controls.size(); ++i) controls[i]->SetData(record.inputs[i]);
}

void Orbiloq::InputChanged() { InputChangedBy(sender()); }

void Orbiloq::InputChangedBy(const QObject* from) { Rebuild(qobject_cast<const SpinField*>(from), StepName(from)); }

QString Orbiloq::StepName(const QObject* from) const {
  QString label = panel_->InputLabel(from);
  for (const LayerInputsDialog* d : Dialogs())
    if (label.isEmpty()) label = d->InputLabel(from);
  return label.isEmpty() ? tr("Change") : tr("Change %1").arg(label);
}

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
  CurveParams p = panel_->ReadInputs(design_.SelectedLayer().params);
  for (const LayerInputsDialog* d : Dialogs()) p = d->ReadInputs(p);
  return p;
}

ParamCorrections Orbiloq::TakePanelInputs() {
  design_.zoomToFit = panel_->optZoom->isChecked();
  return design_.SetParams(design_.Selected(), ReadParams());
}

void Orbiloq::BuildPlot() {
  InputPanel& p = *panel_;
  const ParamCorrections corrections = TakePanelInputs();
  p.ShowCorrections(corrections, design_.SelectedLayer().params.family);
  for (LayerInputsDialog* d : Dialogs()) d->ShowCorrections(corrections, design_.SelectedLayer().params.family);

  std::optional<DesignPlot> built = buildPlot_(design_, canvas_->width(), canvas_->height());
  buildFailed_ = !built;
  if (!built) {
    // The plot of the last rebuild stays, and so do its read-outs.
    ReportOutOfMemory();
    return;
  }
  ShowRollingRadius();
  plot_ = std::make_shared<const DesignPlot>(std::move(*built));
  ShowFacts();
  canvas_->SetPlot(plot_);
  // Layout rebuilds before the constructor has made it.
  if (playback_) {
    playback_->SetPlot(plot_);
    playback_->SetLayer(design_.AnimatedLayer());
    playback_->PlotRebuilt();
  }
  layers_->ShowSwatch(design_.Selected(), design_.SelectedLayer().params.lineColor);
}

void Orbiloq::ShowFacts() {
  // The facts of the selected layer, drawn or hidden.
  const std::optional<double> scale = DesignFitScale(design_, canvas_->width(), canvas_->height());
  const CurveParams params = design_.SelectedLayer().params;
  const CurveFacts facts = ComputeCurveFacts(params, scale.value_or(1.0));
  InputPanel& p = *panel_;
  if (PlotLayers(*plot_).IsFinite()) {
    const int drawnAt = design_.DrawnIndex(design_.Selected());
    // The painted area is worked out from the points when it is asked for.
    p.CurveInfo->SetFacts(facts, PrintedMillimetresPerUnit(*plot_), [drawnAt, params, scale, plot = plot_] {
      if (drawnAt >= 0 && size_t(drawnAt) < plot->size()) {
        const PlotModel& m = (*plot)[size_t(drawnAt)];
        return m.curves.empty() ? PaintedArea{} : EvenOddArea(m.curves.front().points);
      }
      return EvenOddArea(GenerateScaledCurve(params, scale).points);
    });
  } else {
    p.CurveInfo->Clear();
  }
}

void Orbiloq::ShowRollingRadius() {
  panel_->RollingRad->setText(tr("Rolling Radius : ") +
                              FormatFixed2(RollingRadius(design_.SelectedLayer().params)));
}

void Orbiloq::ShowSelectedLayer() {
  panel_->ShowInputs(design_.SelectedLayer().params);
  ShowRepeatOf(design_.SelectedLayer());
  panel_->optZoom->SetData(Value::FromInt(design_.zoomToFit ? 1 : 0));
  panel_->ShowLayerName(QString::fromStdString(design_.SelectedLayer().name));
  layers_->ShowLayers(design_);
  ShowLayerCommands();
}

void Orbiloq::ShowLayerCommands() {
  addLayer_->setEnabled(layers_->btnAdd->isEnabled());
  removeLayer_->setEnabled(layers_->btnRemove->isEnabled());
  moveLayerUp_->setEnabled(layers_->btnUp->isEnabled());
  moveLayerDown_->setEnabled(layers_->btnDown->isEnabled());
  showLayer_->setText(design_.SelectedLayer().visible ? tr("&Hide Layer") : tr("&Show Layer"));
}

void Orbiloq::ShowRestoredDesign(bool keepPanel) {
  // The settings file keeps no repeat: the design's stays.
  ShowRepeatOf(design_.SelectedLayer());
  if (keepPanel) TakePanelInputs();
  ShowSelectedLayer();
}

void Orbiloq::ShowRepeatOf(const Layer& layer) {
  for (LayerInputsDialog* d : Dialogs()) d->ShowInputs(layer.params, QString::fromStdString(layer.name));
}

void Orbiloq::LayersChanged(const QString& step) {
  ShowSelectedLayer();
  Rebuild(nullptr, step);
}

void Orbiloq::AddLayer() {
  if (design_.Add()) LayersChanged(tr("Add Layer"));
}

void Orbiloq::RemoveLayer() {
  if (design_.Remove(design_.Selected())) LayersChanged(tr("Remove Layer"));
}

void Orbiloq::MoveLayerUp() {
  if (design_.MoveUp(design_.Selected())) LayersChanged(tr("Move Layer Up"));
}

void Orbiloq::MoveLayerDown() {
  if (design_.MoveDown(design_.Selected())) LayersChanged(tr("Move Layer Down"));
}

void Orbiloq::SelectLayer(int index) {
  // Only the panel's fields and the read-out change: the picture stays.
  if (index == design_.Selected() || !design_.Select(index)) return;
  ShowSelectedLayer();
  ShowRollingRadius();
  ShowFacts();
  UpdateTitle();
  playback_->SetLayer(design_.AnimatedLayer());
  // Not a step of its own: the next step brings it back.
  session_.Commit();
}

void Orbiloq::SetLayerVisible(int index, bool visible) {
  if (!design_.SetVisible(index, visible)) return;
  ShowLayerCommands();
  Rebuild(nullptr, visible ? tr("Show Layer") : tr("Hide Layer"));
}

void Orbiloq::ShowOrHideLayer() {
  const int index = design_.Selected();
  SetLayerVisible(index, !design_.At(index).visible);
  layers_->ShowLayers(design_);
}

void Orbiloq::RenameLayer(int index, const QString& name) {
  design_.Rename(index, name.toStdString());
  // A blank name is refused: the list shows the old one again.
  layers_->ShowLayers(design_);
  ShowRepeatOf(design_.SelectedLayer());
  panel_->ShowLayerName(QString::fromStdString(design_.SelectedLayer().name));
  Rebuild(nullptr, tr("Rename Layer"));
}

void Orbiloq::StartRenamingLayer() { layers_->EditName(design_.Selected()); }

void Orbiloq::ReportOutOfMemory() {
  if (memoryReported_) return;
  memoryReported_ = true;
  // Not from inside a resize or a paint: once the event is done.
  QMetaObject::invokeMethod(
      this,
      [this] {
        // Past the cap the count is the reason, not the memory.
        commandUi_->Exclaim(this, CountPlotPoints(design_).total > kMaxPlotPoints
                                      ? TooManyPointsText(design_)
                                      : tr("Not enough memory for this plot.\n"
                                           "Lower Value P or Width, or make the window smaller."));
      },
      Qt::QueuedConnection);
}

void Orbiloq::SaveAsScript(const QString& fileName) {
  Suggest();
  session_.RememberSaveFolder(::SaveAsScript(this, *commandUi_, *plot_, fileName));
}

void Orbiloq::SaveAsImage(const QString& fileName) {
  Suggest();
  // An animation draws the layer the window plays.
  AnimationRequest animation;
  animation.layer = design_.AnimatedLayer();
  // As long as the window plays it, at the speed field's pace.
  if (!plot_->empty()) {
    const double turns = RollingTurns((*plot_)[std::min(animation.layer, plot_->size() - 1)]);
    const double speed = panel_->edSpeed->value();
    if (turns > 0 && speed > 0) animation.frames = AnimationFramesFor(turns / speed, animation.fps);
  }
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

void Orbiloq::SerializeSettings(SettingsStream& stream) {
  SettingsRecord record;
  if (stream.IsWriting()) {
    record = Inputs();
    record.placement = GetPlacement();
  }
  SerializeSettingsRecord(stream, record);
  if (stream.IsReading() && !stream.IsError()) {
    SetInputs(record);
    // The inputs read are the selected layer's from now on.
    TakePanelInputs();
    ApplyPlacement(record.placement);
  }
}

// After a size change: place the children, then rebuild, since zoom to fit
// follows the plot view's size. The size change repaints by itself.
void Orbiloq::Layout() {
  menuBar_->setGeometry(0, 0, width(), TopInset());
  ApplyPositions();
  BuildPlot();
}
