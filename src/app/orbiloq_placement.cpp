// Where the window stands: its size, where its children go, the placement
// stored with the settings, and where it opens on the screens.
#include "app/orbiloq.h"

#include <QGuiApplication>
#include <QScreen>

#include "settings/settings_stream.h"


namespace {

// Frame thickness assumed for a window not yet shown, whose real frame the
// window manager has not told yet: a title bar and thin borders.
constexpr FrameMargins kAssumedFrame = {4, 30, 4, 4};

Rect ToRect(const QRect& r) { return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }
QRect ToQRect(const Rect& r) {
  return QRect(r.left, r.top, int(r.Width()), int(r.Height()));
}

// The largest client area a window can have on the primary screen: its work
// area less the frame.
QSize ScreenRoom() {
  const QScreen* s = QGuiApplication::primaryScreen();
  if (!s) return QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  const QSize area = s->availableGeometry().size();
  return QSize(std::max(area.width() - kAssumedFrame.left - kAssumedFrame.right, 1),
               std::max(area.height() - kAssumedFrame.top - kAssumedFrame.bottom, 1));
}

}  // namespace

QSize Orbiloq::DesignSize() const {
  // Never larger than the screen's work area: a large scale factor can make
  // the design size larger than the screen.
  return (ZoomedSize(kDesignWidth, kDesignHeight, Zoom()) + QSize(0, TopInset())).boundedTo(ScreenRoom());
}

void Orbiloq::moveEvent(QMoveEvent*) { TrackNormalRect(); }

void Orbiloq::TrackNormalRect() {
  if (isVisible() && windowState() == Qt::WindowNoState) normalRect_ = ToRect(geometry());
}

WindowPlacement Orbiloq::GetPlacement() const {
  WindowPlacement p;
  p.version = 1;
  p.normal = normalRect_;
  p.current = ToRect(geometry());
  p.flags = (isMinimized() ? WindowPlacement::kMinimized : 0) |
            (isMaximized() ? WindowPlacement::kMaximized : 0) |
            (isFullScreen() ? WindowPlacement::kFullScreen : 0);
  return p;
}

void Orbiloq::ApplyPlacement(const WindowPlacement& placement) {
  std::vector<Rect> areas;
  for (const QScreen* s : QGuiApplication::screens()) areas.push_back(ToRect(s->availableGeometry()));
  FrameMargins frame = kAssumedFrame;
  if (testAttribute(Qt::WA_WState_Created) && frameGeometry() != geometry()) {
    const QRect f = frameGeometry(), g = geometry();
    frame = {g.left() - f.left(), g.top() - f.top(), f.right() - g.right(), f.bottom() - g.bottom()};
  }
  Qt::WindowStates state = windowState() & Qt::WindowFullScreen;
  const Rect r = ClampPlacement(placement.normal, areas, frame);
  setWindowState(Qt::WindowNoState);
  if (r.IsEmpty()) {
    // No usable rectangle: where a new window opens.
    resize(DesignSize());
    CenterOnScreen();
    normalRect_ = Rect();
  } else {
    setGeometry(ToQRect(r));
    normalRect_ = r;
  }
  // A window stored while minimized opens normal.
  if (placement.IsMaximized()) state |= Qt::WindowMaximized;
  if (placement.CarriesFullScreen()) {
    state &= ~Qt::WindowFullScreen;
    if (placement.IsFullScreen()) state |= Qt::WindowFullScreen;
  }
  setWindowState(state);
}

void Orbiloq::CenterOnScreen() {
  const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
  if (!s) return;
  const QRect area = s->availableGeometry();
  const QSize frameExtra = frameGeometry().size() - geometry().size();
  const QSize size = this->size().boundedTo(area.size() - frameExtra);
  resize(size);
  move(area.center() - QPoint((size.width() + frameExtra.width()) / 2,
                              (size.height() + frameExtra.height()) / 2));
}

void Orbiloq::PlaceChildren() {
  // The position rules measure from below the menu bar.
  SetTopInset(menuBar_->sizeHint().height());
  const QSize design = DesignSize() - QSize(0, TopInset());
  setMinimumSize(DesignSize());
  resize(DesignSize());
  menuBar_->setGeometry(0, 0, width(), TopInset());
  AddPos(canvas_, HPos::LeftRight(5, 165 + LayerPanel::kDesignWidth), VPos::TopBottom(5, 5));
  AddPos(layers_, HPos::Right(160, LayerPanel::kDesignWidth), VPos::TopBottom(5, 5));
  const HPos panelH = HPos::Right(5, InputPanel::kDesignWidth);
  const VPos panelV = VPos::TopBottom(5, 5);
  // Rounding of the zoom can leave the slot a pixel short of the panel's
  // design size; the panel then gives way, so it never overhangs the window.
  panel_->setMinimumSize(panel_->minimumSize().boundedTo(PlaceRect(panelH, panelV, design, Zoom()).size()));
  AddPos(panel_, panelH, panelV);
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
