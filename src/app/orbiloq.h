#pragma once

#include <functional>
#include <optional>

#include <QMenuBar>
#include <QUndoStack>
#include <random>

#include "app/arms_dialog.h"
#include "app/design_commands.h"
#include "app/design_session.h"
#include "app/draw_canvas.h"
#include "app/playback.h"
#include "app/input_panel.h"
#include "app/layer_panel.h"
#include "app/picture_copier.h"
#include "app/recent_designs.h"
#include "app/blend_dialog.h"
#include "app/repeat_dialog.h"
#include "app/track_dialog.h"
#include "plot/curve.h"
#include "plot/design.h"
#include "print/print_plot.h"
#include "settings/settings_record.h"
#include "settings/window_placement.h"

class CommandUi;
class PrintUi;
class SettingsStream;

// The main window: the plot view at the left, the input panel at the right.
// It wires the inputs to the plot and to the design session, and the
// buttons and menus to the commands.
class Orbiloq : public PosPanel {
  Q_OBJECT

 public:
  static constexpr int kDesignWidth = 660;
  static constexpr int kDesignHeight = 490;
  static constexpr int kStartupDelayMs = 200;

  Orbiloq();
  ~Orbiloq() override;

  InputPanel& Panel() { return *panel_; }
  QMenuBar& MenuBar() { return *menuBar_; }
  // The window's smallest and first size: the design size below the menu bar.
  QSize DesignSize() const;
  LayerPanel& Layers() { return *layers_; }
  // Layer > Repeat: the selected layer's repeat, kept in step whether shown
  // or not.
  RepeatDialog& Repeat() { return *repeat_; }
  TrackDialog& Track() { return *track_; }
  // Layer > Arms: the selected layer's more arms.
  ArmsDialog& Arms() { return *arms_; }
  // Shows it beside the window and brings it to the front.
  void ShowRepeat() { repeat_->ShowBeside(); }
  void ShowTrack() { track_->ShowBeside(); }
  void ShowArms() { arms_->ShowBeside(); }
  // Layer > Blend: the selected blend's dialog; for a layer that is no
  // blend, a new blend of it and the layer below first.
  BlendDialog& BlendEditor() { return *blend_; }
  void ShowBlend();
  DrawCanvas& Canvas() { return *canvas_; }
  Playback& Animation() { return *playback_; }
  // The picture of the last rebuild: the design's visible layers, replaced
  // whole; the plot view, the playback and the commands are handed it.
  const DesignPlot& Plot() const { return *plot_; }
  std::shared_ptr<const DesignPlot> SharedPlot() const { return plot_; }

  // The design, its steps, its file and the recent designs.
  DesignSession& Session() { return session_; }
  // The composition; the input panel shows its selected layer.
  const Design& GetDesign() const { return design_; }
  // The session's design was replaced by a stored one. With `keepPanel` the
  // panel's inputs (restored from the settings file) stay and become the
  // selected layer's, with the design's repeat; without, the panel shows the
  // selected layer. Fires no change.
  void ShowRestoredDesign(bool keepPanel);
  // The layer commands of the layer list (DesignSession::Apply).
  void AddLayer() { LayerCommand(session_.Apply(DesignSession::LayerCommand::kAdd)); }
  // A guide of a blend is not removed: the window says which blend uses it.
  void RemoveLayer();
  void MoveLayerUp() { LayerCommand(session_.Apply(DesignSession::LayerCommand::kMoveUp)); }
  void MoveLayerDown() { LayerCommand(session_.Apply(DesignSession::LayerCommand::kMoveDown)); }
  void SelectLayer(int index);
  void SetLayerVisible(int index, bool visible);
  void RenameLayer(int index, const QString& name);
  // Layer > Show Layer or Hide Layer, and Rename Layer: of the selected one.
  void ShowOrHideLayer();
  void StartRenamingLayer();

  // Handler of every input change and of the start-up timer; the step is
  // named after the input that sent it ("Change Value P").
  void InputChanged();
  void InputChangedBy(const QObject* from);
  // Reads and corrects the inputs and replaces the plot model.
  void BuildPlot();
  // The inputs as they stand in the editors, before correction.
  CurveParams ReadParams() const;
  // The name a save suggests: family, P and Q ("epitrochoid-5-12").
  QString PlotName() const { return session_.PlotName(); }
  // What the next save selector suggests: the design's name and folder, or
  // the plot's name, and the folder of the last save.
  void Suggest() { SuggestSave(*commandUi_, session_); }
  // Sets every input of the selected curve but Zoom to Fit from `params`,
  // its repeat too, and rebuilds: one change, for a preset or a surprise,
  // the step named `step`.
  void SetCurveInputs(const CurveParams& params, const QString& step = QString());
  // A new curve worth looking at, the same for the same seed.
  void SurpriseMe(uint64_t seed);
  // The selected layer's track the path of this outline: one step.
  void SetTrackOutline(const TrackOutline& outline, const QString& step, const QObject* field = nullptr);
  // The path from an SVG file (`asked`, "FILE" or "FILE#id", or the one
  // the user picks), and from the Track dialog's text and font; a file that
  // gives none is said.
  void TrackFromSvg(const QString& asked = QString());
  void TrackFromText(const QObject* from = nullptr);
  // The thirteen inputs as their controls hold them (the placement left
  // empty), and all of them set at once without change notification.
  SettingsRecord Inputs() const { return panel_->SettingsInputs(); }
  void SetInputs(const SettingsRecord& record) { panel_->SetSettingsInputs(record); }
  // The commands of the three buttons; an empty name asks the user.
  void SaveAsScript(const QString& fileName);
  void SaveAsImage(const QString& fileName);
  // File > Export for Plotter or Laser: SVG, DXF, G-code, HP-GL or theta-rho.
  void ExportForPlotter(const QString& fileName);
  // Edit > Copy: the picture on the clipboard, as an image and as SVG, once
  // it is encoded; the window goes on meanwhile.
  void CopyPicture();
  PictureCopier& Copier() { return *copier_; }
  // Shows the plot in a print preview, from which the user prints it.
  void PrintPlot();
  // Where the commands' dialogs and boxes go; tests put a scripted one here.
  void SetCommandUi(CommandUi* ui) { commandUi_ = ui; }
  void SetPrintUi(PrintUi* ui) { printUi_ = ui; }
  // How a rebuild makes the plot; tests put one here that runs out of memory.
  using PlotBuilder = std::function<std::optional<DesignPlot>(const Design&, int, int)>;
  void SetPlotBuilder(PlotBuilder build) { buildPlot_ = std::move(build); }
  // The image of the last print; none before the first.
  const PrintObject* LastPrint() const { return printObject.get(); }

  // Design files, through the session (DesignSession: New, Open, SaveAs).
  // Each says its failures in a box and leaves the open design untouched
  // when it fails; each returns whether it did its work.
  void NewDesign() { session_.New(); }
  // An empty path asks.
  bool OpenDesign(const QString& path);
  // The design named when the program was started: opened as File > Open
  // opens it once the window has started, so that Undo brings back the
  // design the session restored.
  void OpenWhenStarted(const QString& path);
  // To the design's file; to a name asked for when it has none.
  bool SaveDesign() { return SaveDesignAs(session_.DesignFile()); }
  // To `path`; an empty one asks (".orbiloq" appended when typed without
  // any extension).
  bool SaveDesignAs(const QString& path);
  // Where Open Recent, the open design's name and the folder of the last
  // save are kept (DesignSession::SetRecentFile).
  // The size and pen dialog's answers are kept there too.
  void SetRecentFile(const std::string& path);
  const RecentDesigns& Recent() const { return session_.Recent(); }
  // The file the design belongs to; empty for none.
  const QString& DesignFile() const { return session_.DesignFile(); }

  // The session's steps (typing into a field ends when it loses focus).
  // Undo and redo bring back the values shown, the selected layer and the
  // plot.
  QUndoStack& UndoStack() { return session_.UndoStack(); }
  // The first build is made (the start-up timer fired); steps are recorded
  // from then on.
  bool Started() const { return session_.Recording(); }

  // The thirteen inputs, then the placement, in either direction
  // (orbiloq_placement.cpp).
  void SerializeSettings(SettingsStream& stream);

  // Where the window stands (orbiloq_placement.cpp).
  // Puts the window at its design size in the middle of its screen's work
  // area, shrunk to fit; for a start without a stored placement.
  void CenterOnScreen();
  WindowPlacement GetPlacement() const;
  // Before the window opens: moves it, shrunk if need be, onto the screens.
  void ApplyPlacement(const WindowPlacement& placement);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void moveEvent(QMoveEvent* event) override;

 private:
  void Layout();
  // The menu bar, the plot view, the layer list and the panel in their
  // places (orbiloq_placement.cpp).
  void PlaceChildren();
  // Inputs and buttons, the layer list, and the session to the window.
  void ConnectPanel();
  void ConnectLayerList();
  void ConnectSession();
  void ConnectArms();
  // Rebuilds and records the change as a step `step`; `field` is the number
  // field typed into, if any.
  void Rebuild(const QObject* field, const QString& step);
  // Every editor of the layer's inputs: the panel's, the Repeat dialog's
  // and the Track dialog's. The window wires, reads, shows and corrects
  // them alike, names their steps and gives them its Undo, Redo and Copy.
  std::array<InputEditor*, 3> Editors() const { return {&panel_->Editor(), &repeat_->Editor(), &track_->Editor()}; }
  // Shows a layer's inputs in every editor, with the selected layer's name.
  void ShowInEditors(const CurveParams& params);
  QString SelectedName() const { return QString::fromStdString(design_.SelectedLayer().name); }
  // After a layer command that changed the design: the list, the panel, a
  // new plot, the step.
  void LayerCommand(std::optional<QString> step);
  // "Change" and the label of the input `from` is.
  QString StepName(const QObject* from) const;
  // The selected layer's read-outs, at the scale of the plot view.
  void ShowReadOuts() { panel_->ShowReadOuts(design_, plot_, canvas_->width(), canvas_->height()); }
  // The blend dialog's change of `control`, live and a step of its own.
  void BlendChanged(const QObject* control);
  // The menus (orbiloq_menus.cpp).
  void AddMenus();
  void AddFileMenu();
  void AddEditMenu();
  void AddCurvesMenu();
  void AddLayerAndHelpMenus();
  void ShowRecentMenu();
  // The session's title, and the modified mark.
  void UpdateTitle();
  // The editors' inputs become the selected layer's (the draw radius kept
  // whatever the family, so that it is there when the family changes back)
  // and Zoom to Fit the design's; returns the corrections made.
  ParamCorrections TakePanelInputs();
  // Puts the selected layer's inputs into the panel and the list in step;
  // fires no change.
  void ShowSelectedLayer();
  // The line colours a palette along the line takes the place of (Line
  // Color, the Repeat's last line colour) disabled while it does.
  void ShowPaletteInUse();
  // The Layer menu's commands enabled as their buttons are, and Show or Hide
  // as the selected layer is (orbiloq_menus.cpp).
  void ShowLayerCommands();
  // The normal state's client area, kept for the placement.
  void TrackNormalRect();
  // Says that there is no memory for the plot, once until a plot of
  // changed inputs is built.
  void ReportOutOfMemory();

  Rect normalRect_;  // client area last seen in the normal state; empty until shown

  CommandUi* commandUi_;
  PrintUi* printUi_;
  PlotBuilder buildPlot_ = TryBuildDesignPlot;
  std::shared_ptr<const DesignPlot> plot_ = std::make_shared<const DesignPlot>();
  bool memoryReported_ = false;
  bool buildFailed_ = false;  // the last rebuild found no memory for the plot
  // The plot image of the last print; made by the first one.
  std::unique_ptr<PrintObject> printObject;
  QMenuBar* menuBar_;
  std::mt19937_64 surpriseSeeds_;
  DrawCanvas* canvas_;
  InputPanel* panel_;
  Playback* playback_ = nullptr;
  LayerPanel* layers_;
  RepeatDialog* repeat_;
  TrackDialog* track_;
  ArmsDialog* arms_;
  BlendDialog* blend_;
  PictureCopier* copier_;
  DesignSession session_;
  // The session's design, which the panel and the layer list edit in place.
  Design& design_ = session_.EditDesign();
  QMenu* recentMenu_ = nullptr;
  QAction* addLayer_ = nullptr;
  QAction* removeLayer_ = nullptr;
  QAction* moveLayerUp_ = nullptr;
  QAction* moveLayerDown_ = nullptr;
  QAction* showLayer_ = nullptr;
  QAction* trackAction_ = nullptr;
  QAction* repeatAction_ = nullptr;
  QAction* armsAction_ = nullptr;
  QString openWhenStarted_;
  QObject* copyKeys_ = nullptr;  // Ctrl+C in a field without a selection copies the picture
};
