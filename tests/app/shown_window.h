#pragma once

#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <string>

#include "app/orbiloq.h"
#include "paint/image_buffer.h"
#include "plot/plot_model.h"
#include "settings/settings_file.h"
#include "settings/settings_stream.h"
#include "toolkit/fake_command_ui.h"
#include "whole_picture.h"

// The main window shown as the user starts it; the test asks Ready()
// before it goes on. A test that destroys the window resets `owner`.
struct ShownWindow {
  std::unique_ptr<Orbiloq> owner = std::make_unique<Orbiloq>();
  Orbiloq& window = *owner;
  InputPanel& p = window.Panel();

  ShownWindow() {
    window.show();
    window.activateWindow();
  }
  // Active, with its first plot built and its start run (every edit from
  // then on a step); false when any of them does not come.
  [[nodiscard]] bool Ready() {
    return QTest::qWaitForWindowActive(&window) && FirstPlotBuilt(window) &&
           QTest::qWaitFor([this] { return window.Started(); }, 2000);
  }
  static bool FirstPlotBuilt(const Orbiloq& w) {
    return QTest::qWaitFor([&w] { return w.Plot().size() == size_t(1); }, 2000);
  }
  // The field's text replaced by `keys`, typed.
  void Type(SpinField* f, const char* keys) {
    f->setFocus();
    f->selectAll();
    QTest::keyClicks(f, keys);
  }
};

// A shown window whose file selectors are fakes (`ui`) and whose recent
// designs are kept in `dir`, a folder of the test's own; Ready() once its
// start has run: the first plot built, every edit from then on a step.
struct FakeFilesWindow {
  Orbiloq w;
  FakeCommandUi ui;
  QTemporaryDir dir;
  InputPanel& p = w.Panel();

  FakeFilesWindow() {
    w.SetCommandUi(&ui);
    w.SetRecentFile(dir.filePath("orbiloq.recent").toStdString());
    w.show();
  }
  [[nodiscard]] bool Ready() {
    return QTest::qWaitForWindowExposed(&w) && QTest::qWaitFor([this] { return w.Started(); }, 2000);
  }
  // The field's text replaced by `keys`, typed.
  void Type(SpinField* f, const char* keys) {
    f->setFocus();
    QTRY_VERIFY(f->hasFocus());
    f->selectAll();
    QTest::keyClicks(f, keys);
  }
  // Focus elsewhere ends the typing.
  void Leave() {
    w.Layers().lstLayers->setFocus();
    QTRY_VERIFY(w.Layers().lstLayers->hasFocus());
  }
};

// The window with one of its side dialogs (Arms, Track) shown: typing goes
// to the dialog's fields, and leaving takes the focus to its Close button.
template <typename Dialog>
struct DialogWindow : FakeFilesWindow {
  Dialog& d;

  DialogWindow(Dialog& (Orbiloq::*get)(), void (Orbiloq::*show)()) : d((w.*get)()) { (w.*show)(); }
  void Type(SpinField* f, const char* keys) {
    d.activateWindow();
    QTRY_VERIFY(d.isActiveWindow());
    FakeFilesWindow::Type(f, keys);
  }
  void Leave() {
    d.btnClose->setFocus();
    QTRY_VERIFY(d.btnClose->hasFocus());
  }
  const CurveParams& Layer() const { return w.GetDesign().SelectedLayer().params; }
  const RollingCircle& Drawn() const { return w.Plot().at(0).curves.at(0).rolling; }
};

// The bytes the window's settings are stored as; a failure to store fails
// the test (two failed stores could give the same bytes).
inline std::string SettingsBytes(Orbiloq& w) {
  SettingsStream s;
  if (!StoreSettings(s, [&w](SettingsStream& st) { w.SerializeSettings(st); }))
    QTest::qFail("the settings could not be stored", __FILE__, __LINE__);
  return s.Bytes();
}

// How long the plot view may take to settle: the costliest frames take long
// (under ThreadSanitizer most of all); waits end as soon as the frame is in.
constexpr int kSettleMs = 60000;

// RenderPlot of `layers` at the canvas's size.
inline QImage Expected(const DrawCanvas& canvas, PlotLayers layers) {
  const ImageBuffer buffer = WholePicture(layers, canvas.width(), canvas.height());
  return QImage(buffer.Data(), buffer.Width(), buffer.Height(), buffer.Stride(), QImage::Format_RGBA8888)
      .convertToFormat(QImage::Format_RGB32);
}
// The same of the picture the canvas was handed.
inline QImage Expected(const DrawCanvas& canvas) { return Expected(canvas, canvas.Plot()); }

// What the canvas paints, through its paint handler.
inline QImage Painted(DrawCanvas& canvas) {
  return canvas.grab().toImage().convertToFormat(QImage::Format_RGB32);
}
