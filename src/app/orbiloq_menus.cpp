// The window's menus: File, Edit, Curves, Layer and Help.
#include "app/orbiloq.h"

#include <QAbstractSpinBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>

#include "app/about.h"
#include "export/design_document.h"
#include "plot/curve_presets.h"
#include "plot/design_presets.h"

namespace {

// Lets Copy through a number field that has no text selected: the picture
// is copied, where the field would copy nothing.
class CopyKeys : public QObject {
 public:
  using QObject::QObject;
  // Qt sends ShortcutOverride to the focused widget before it looks for a matching shortcut. A
  // field that accepts the event gets the key as an ordinary key press, so the filter has to step
  // in here for Edit > Copy to run.
  bool eventFilter(QObject* watched, QEvent* event) override {
    // The type test must come first: the cast to QKeyEvent is valid only because a
    // ShortcutOverride event is one. False hands the event on to the field as usual.
    if (event->type() != QEvent::ShortcutOverride || !static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy))
      return false;
    // A spin box keeps its text in a child line edit, so the selection is asked of that child.
    // With text selected, the field keeps the key and copies its own text.
    const QLineEdit* edit = watched->findChild<QLineEdit*>();
    if (!edit || edit->hasSelectedText()) return false;
    // Both steps are needed: ignoring leaves the key free for the menu's shortcut, and returning
    // true keeps the field from seeing the event and accepting it after all.
    event->ignore();
    return true;
  }
};

}  // namespace

// The key filter is made before AddEditMenu, which installs it on the number fields; the panel and
// the repeat dialog must exist by then too. The window owns the filter as its parent.
void Orbiloq::AddMenus() {
  copyKeys_ = new CopyKeys(this);
  AddFileMenu();
  AddEditMenu();
  AddCurvesMenu();
  AddLayerAndHelpMenus();
}

void Orbiloq::AddFileMenu() {
  QMenu* file = menuBar_->addMenu(tr("&File"));
  file->setObjectName(QStringLiteral("FileMenu"));
  // An empty key sequence leaves the command without a shortcut. The object name stays the same
  // whatever the translation of the text.
  const auto add = [this, file](const QString& text, const char* name, QKeySequence key, auto slot) {
    QAction* action = file->addAction(text, this, slot);
    action->setObjectName(QLatin1String(name));
    action->setShortcut(key);
    return action;
  };
  add(tr("&New Design"), "NewDesign", QKeySequence::New, [this] { NewDesign(); });
  add(tr("&Open Design..."), "OpenDesign", QKeySequence::Open, [this] { OpenDesign(QString()); });
  recentMenu_ = file->addMenu(tr("Open &Recent"));
  recentMenu_->setObjectName(QStringLiteral("RecentMenu"));
  add(tr("&Save Design"), "SaveDesign", QKeySequence::Save, [this] { SaveDesign(); });
  add(tr("Save Design &As..."), "SaveDesignAs", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S),
      [this] { SaveDesignAs(QString()); });
  file->addSeparator();
  add(tr("Save as &Image..."), "SaveImage", QKeySequence(), [this] { SaveAsImage(QString()); });
  add(tr("Save as AutoCAD S&cript..."), "SaveScript", QKeySequence(), [this] { SaveAsScript(QString()); });
  add(tr("&Export for Plotter or Laser..."), "ExportPlotter", QKeySequence(), [this] { ExportForPlotter(QString()); });
  add(tr("&Print..."), "Print", QKeySequence::Print, [this] { PrintPlot(); });
  file->addSeparator();
  add(tr("&Quit"), "Quit", QKeySequence(Qt::CTRL | Qt::Key_Q), [this] { close(); });
  // Needs recentMenu_, made above, and gives it its first entries.
  ShowRecentMenu();
}

void Orbiloq::AddEditMenu() {
  QMenu* edit = menuBar_->addMenu(tr("&Edit"));
  edit->setObjectName(QStringLiteral("EditMenu"));
  QAction* undo = session_.UndoStack().createUndoAction(this, tr("&Undo"));
  undo->setShortcut(QKeySequence::Undo);
  QAction* redo = session_.UndoStack().createRedoAction(this, tr("&Redo"));
  redo->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
  edit->addAction(undo);
  edit->addAction(redo);
  edit->addSeparator();
  QAction* copy = edit->addAction(tr("&Copy"), this, [this] { CopyPicture(); });
  copy->setObjectName(QStringLiteral("Copy"));
  copy->setShortcut(QKeySequence::Copy);
  for (const InputEditor* e : Editors()) {
    // The same keys in the dialogs beside the window.
    if (e->Host()->isWindow()) e->Host()->addActions({undo, redo, copy});
    // A number field takes Ctrl+C only for text selected in it.
    for (QAbstractSpinBox* field : e->Host()->findChildren<QAbstractSpinBox*>()) field->installEventFilter(copyKeys_);
  }
  arms_->addActions({undo, redo, copy});
  for (QAbstractSpinBox* field : arms_->findChildren<QAbstractSpinBox*>()) field->installEventFilter(copyKeys_);
  blend_->addActions({undo, redo, copy});
  for (QAbstractSpinBox* field : blend_->findChildren<QAbstractSpinBox*>()) field->installEventFilter(copyKeys_);
}

void Orbiloq::AddCurvesMenu() {
  QMenu* curves = menuBar_->addMenu(tr("&Curves"));
  curves->setObjectName(QStringLiteral("CurvesMenu"));
  bool named = true;
  for (const CurvePreset& preset : CurvePresets()) {
    if (named && !preset.named) curves->addSeparator();
    named = preset.named;
    const CurveParams params = preset.params;
    const QString title = tr(preset.title);
    curves->addAction(title, this, [this, params, title] { SetCurveInputs(params, title); });
  }
  // Whole designs drawn with blends, in the design's place.
  curves->addSeparator();
  QMenu* blends = curves->addMenu(tr("&Blend Designs"));
  blends->setObjectName(QStringLiteral("BlendDesignsMenu"));
  for (const DesignPreset& preset : DesignPresets()) {
    const QString title = QCoreApplication::translate("Curves", preset.title);
    const Design* design = &preset.design;
    blends->addAction(title, this, [this, design, title] { session_.UsePreset(*design, title); });
  }
  curves->addSeparator();
  trackAction_ = curves->addAction(tr("&Track..."), this, [this] { ShowTrack(); });
  trackAction_->setObjectName(QStringLiteral("Track"));
  QAction* surprise = curves->addAction(tr("Surprise Me"), this, [this] { SurpriseMe(surpriseSeeds_()); });
  surprise->setObjectName(QStringLiteral("SurpriseMe"));
  surprise->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
}

void Orbiloq::AddLayerAndHelpMenus() {
  QMenu* layer = menuBar_->addMenu(tr("&Layer"));
  layer->setObjectName(QStringLiteral("LayerMenu"));
  const auto add = [this, layer](const QString& text, const char* name, QKeySequence key, auto slot) {
    QAction* action = layer->addAction(text, this, slot);
    action->setObjectName(QLatin1String(name));
    action->setShortcut(key);
    return action;
  };
  addLayer_ = add(tr("&Add Layer"), "AddLayer", QKeySequence(), [this] { AddLayer(); });
  // Delete in a text field is the field's: the field claims the key.
  removeLayer_ = add(tr("&Remove Layer"), "RemoveLayer", QKeySequence::Delete, [this] { RemoveLayer(); });
  moveLayerUp_ = add(tr("Move Layer &Up"), "MoveLayerUp", QKeySequence(), [this] { MoveLayerUp(); });
  moveLayerDown_ = add(tr("Move Layer &Down"), "MoveLayerDown", QKeySequence(), [this] { MoveLayerDown(); });
  layer->addSeparator();
  add(tr("Re&name Layer"), "RenameLayer", QKeySequence(Qt::Key_F2), [this] { StartRenamingLayer(); });
  showLayer_ = add(tr("&Hide Layer"), "ShowLayer", QKeySequence(), [this] { ShowOrHideLayer(); });
  layer->addSeparator();
  repeatAction_ = layer->addAction(tr("R&epeat..."), this, [this] { ShowRepeat(); });
  repeatAction_->setObjectName(QStringLiteral("Repeat"));
  armsAction_ = layer->addAction(tr("Ar&ms..."), this, [this] { ShowArms(); });
  armsAction_->setObjectName(QStringLiteral("Arms"));
  QAction* blend = layer->addAction(tr("&Blend..."), this, [this] { ShowBlend(); });
  blend->setObjectName(QStringLiteral("Blend"));
  QMenu* help = menuBar_->addMenu(tr("&Help"));
  help->setObjectName(QStringLiteral("HelpMenu"));
  help->addAction(tr("&About Orbiloq"), this, [this] {
    QMessageBox::about(this, tr("About Orbiloq"), AboutText());
  });
}

// Rebuilds the whole submenu from the session's list, so it has to run again after each change to
// that list. Clearing deletes the old entries, so no pointer to one may be kept across a call.
void Orbiloq::ShowRecentMenu() {
  recentMenu_->clear();
  // The file name comes first and the full path after it, which tells apart equal names in
  // different folders: "/a/rose.orbiloq" shows as "rose.orbiloq  (/a/rose.orbiloq)".
  for (const QString& path : session_.Recent().paths)
    recentMenu_->addAction(QFileInfo(path).fileName() + QStringLiteral("  (") + path + QLatin1Char(')'), this,
                           [this, path] { OpenDesign(path); });
  recentMenu_->addSeparator();
  recentMenu_->addAction(tr("&Clear Menu"), this, [this] { session_.ClearRecent(); })
      ->setObjectName(QStringLiteral("ClearRecent"));
  // With no recent designs the submenu is greyed out as a whole, Clear Menu included.
  recentMenu_->setEnabled(!session_.Recent().paths.isEmpty());
}

void Orbiloq::ShowLayerCommands() {
  addLayer_->setEnabled(layers_->btnAdd->isEnabled());
  removeLayer_->setEnabled(layers_->btnRemove->isEnabled());
  moveLayerUp_->setEnabled(layers_->btnUp->isEnabled());
  moveLayerDown_->setEnabled(layers_->btnDown->isEnabled());
  trackAction_->setEnabled(panel_->btnTrack->isEnabled());
  repeatAction_->setEnabled(layers_->btnRepeat->isEnabled());
  armsAction_->setEnabled(layers_->btnArms->isEnabled());
  showLayer_->setText(design_.SelectedLayer().visible ? tr("&Hide Layer") : tr("&Show Layer"));
}
