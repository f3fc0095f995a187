#include "toolkit/palette_button.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPushButton>
#include <QPainter>
#include <QScreen>
#include <QSpinBox>
#include <QStyleOptionButton>
#include <QToolButton>

#include "toolkit/color_pusher.h"

namespace {

QColor ToQColor(Color c) { return QColor(c.Red(), c.Green(), c.Blue()); }

QString CurvesText(const char* text) { return QCoreApplication::translate("Curves", text); }

// What a palette of a new mode starts from: two stops of the first palette.
LinePalette Started(LineColorMode mode) {
  LinePalette p;
  p.mode = mode;
  if (mode != LineColorMode::One) p.stops = NamedPalettes().front().stops;
  return p;
}

}  // namespace

PaletteButton::PaletteButton(QWidget* parent) : QPushButton(parent) {
  connect(this, &QPushButton::clicked, this, &PaletteButton::ShowEditor);
}

void PaletteButton::SetData(const Value& v) {
  std::optional<LinePalette> p;
  if (v.Kind() == ValueKind::String) p = ParseLineColors(v.String(), nullptr);
  palette_ = p.value_or(LinePalette());
  update();
  if (editor_) ShowInEditor();
}

void PaletteButton::SetByUser(const LinePalette& palette) {
  if (palette == palette_) return;
  palette_ = palette;
  update();
  if (editor_) ShowInEditor();
  emit UserChanged();
}

void PaletteButton::paintEvent(QPaintEvent* event) {
  QPushButton::paintEvent(event);
  QPainter painter(this);
  const QRect r = rect().adjusted(5, 5, -5, -5);
  if (palette_.IsOne() || palette_.stops.empty()) {
    // The mode's name where it fits; in the panel's narrow button, an
    // ellipsis that says a click opens the editor (the tooltip names it).
    QString text = CurvesText(LineColorModeLabel(LineColorMode::One));
    if (fontMetrics().horizontalAdvance(text) > r.width()) text = QStringLiteral("\u2026");
    painter.drawText(r, Qt::AlignCenter, text);
    return;
  }
  // The palette as the line runs through it, once.
  const int w = std::max(1, r.width());
  for (int x = 0; x < w; ++x)
    painter.fillRect(r.left() + x, r.top(), 1, r.height(), ToQColor(PaletteAt(palette_, (x + 0.5) / w)));
  painter.setPen(palette().color(QPalette::Mid));
  painter.drawRect(r.adjusted(0, 0, -1, -1));
}

void PaletteButton::ShowEditor() {
  if (!editor_) MakeEditor();
  ShowInEditor();
  // Below the button, kept on its screen.
  KeepOnScreen(mapToGlobal(QPoint(0, height())));
  editor_->show();
  editor_->raise();
  editor_->activateWindow();
}

void PaletteButton::KeepOnScreen(QPoint at) {
  editor_->adjustSize();
  if (const QScreen* s = screen()) {
    // With its frame, once it has one (move() places the frame).
    const QSize size = editor_->frameGeometry().size();
    const QRect room = s->availableGeometry();
    at.setX(std::clamp(at.x(), room.left(), std::max(room.left(), room.right() + 1 - size.width())));
    at.setY(std::clamp(at.y(), room.top(), std::max(room.top(), room.bottom() + 1 - size.height())));
  }
  editor_->move(at);
}

void PaletteButton::MakeEditor() {
  editor_ = new QDialog(this, Qt::Tool);
  editor_->setObjectName(QStringLiteral("LineColorsEditor"));
  editor_->setWindowTitle(CurvesText("Line Colors"));
  auto* form = new QFormLayout(editor_);
  mode_ = new QComboBox;
  mode_->setObjectName(QStringLiteral("lineColorMode"));
  for (int i = 0; i < kLineColorModeCount; ++i) mode_->addItem(CurvesText(LineColorModeLabel(LineColorMode(i))));
  form->addRow(tr("Mode:"), mode_);
  named_ = new QComboBox;
  named_->setObjectName(QStringLiteral("namedPalette"));
  named_->addItem(tr("(own)"));
  for (const NamedPalette& p : NamedPalettes()) named_->addItem(CurvesText(p.label));
  form->addRow(tr("Palette:"), named_);
  auto* row = new QHBoxLayout;
  for (size_t i = 0; i < stops_.size(); ++i) {
    stops_[i] = new ColorPusher;
    stops_[i]->setObjectName(QStringLiteral("stop%1").arg(i + 1));
    stops_[i]->setFixedSize(28, 24);
    row->addWidget(stops_[i]);
    connect(stops_[i], &ColorPusher::UserChanged, this, [this] { SetByUser(FromEditor()); });
  }
  add_ = new QToolButton;
  add_->setObjectName(QStringLiteral("addStop"));
  add_->setText(QStringLiteral("+"));
  add_->setToolTip(tr("Another colour at the end"));
  remove_ = new QToolButton;
  remove_->setObjectName(QStringLiteral("removeStop"));
  remove_->setText(QStringLiteral("\u2212"));
  remove_->setToolTip(tr("The last colour taken away"));
  row->addWidget(add_);
  row->addWidget(remove_);
  row->addStretch();
  form->addRow(tr("Colors:"), row);
  repeat_ = new QSpinBox;
  repeat_->setObjectName(QStringLiteral("lineRepeat"));
  repeat_->setRange(1, kMaxLineRepeat);
  repeat_->setToolTip(tr("The palette this many times along the whole line."));
  form->addRow(tr("Repeat:"), repeat_);
  steps_ = new QCheckBox(tr("In steps"));
  steps_->setObjectName(QStringLiteral("lineSteps"));
  steps_->setToolTip(tr("Each colour a band of equal length instead of a smooth ramp."));
  form->addRow(QString(), steps_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
  connect(buttons, &QDialogButtonBox::rejected, editor_, &QDialog::close);
  form->addRow(buttons);
  // Enter closes the editor, as in any dialog; else the first stop would be
  // the default and Enter in the repeat would open its colours. (Set once
  // it is in the editor: a button outside a dialog is no dialog's default.)
  buttons->button(QDialogButtonBox::Close)->setObjectName(QStringLiteral("closeLineColors"));
  buttons->button(QDialogButtonBox::Close)->setDefault(true);

  connect(mode_, &QComboBox::activated, this, [this](int index) {
    const LineColorMode mode = LineColorMode(index);
    LinePalette p = FromEditor();
    // A palette chosen earlier is kept through the modes.
    if (p.stops.empty() || palette_.IsOne()) p = Started(mode);
    p.mode = mode;
    if (mode == LineColorMode::One) p = LinePalette();
    SetByUser(p);
  });
  connect(named_, &QComboBox::activated, this, [this](int index) {
    if (index <= 0) return;
    LinePalette p = FromEditor();
    if (p.IsOne()) p.mode = LineColorMode::Length;
    p.stops = NamedPalettes()[size_t(index - 1)].stops;
    SetByUser(p);
  });
  connect(add_, &QToolButton::clicked, this, [this] {
    LinePalette p = FromEditor();
    if (p.IsOne() || p.stops.size() >= size_t(kMaxLineStops)) return;
    p.stops.push_back(p.stops.empty() ? Color(0, 0, 0) : p.stops.back());
    SetByUser(p);
  });
  connect(remove_, &QToolButton::clicked, this, [this] {
    LinePalette p = FromEditor();
    if (p.stops.size() <= 1) return;
    p.stops.pop_back();
    SetByUser(p);
  });
  connect(repeat_, &QSpinBox::valueChanged, this, [this] {
    if (!showing_) SetByUser(FromEditor());
  });
  connect(steps_, &QCheckBox::clicked, this, [this] { SetByUser(FromEditor()); });
}

void PaletteButton::ShowInEditor() {
  showing_ = true;
  const bool one = palette_.IsOne();
  mode_->setCurrentIndex(int(palette_.mode));
  int named = 0;
  for (size_t i = 0; i < NamedPalettes().size(); ++i)
    if (NamedPalettes()[i].stops == palette_.stops) named = int(i) + 1;
  // One colour has no palette to call its own; a named one starts one.
  named_->setItemText(0, one ? tr("(none)") : tr("(own)"));
  named_->setCurrentIndex(named);
  shownStops_ = one ? 0 : int(palette_.stops.size());
  for (size_t i = 0; i < stops_.size(); ++i) {
    stops_[i]->setVisible(int(i) < shownStops_);
    if (int(i) < shownStops_) stops_[i]->SetData(Value::FromColor(palette_.stops[i]));
  }
  add_->setEnabled(!one && shownStops_ < kMaxLineStops);
  remove_->setEnabled(!one && shownStops_ > 1);
  repeat_->setValue(palette_.repeat);
  repeat_->setEnabled(palette_.mode == LineColorMode::Length);
  steps_->setChecked(palette_.steps);
  steps_->setEnabled(palette_.mode == LineColorMode::Length || palette_.mode == LineColorMode::Copy);
  named_->setEnabled(true);
  showing_ = false;
  // A stop more or less changes its width: still whole on the screen.
  if (editor_->isVisible()) KeepOnScreen(editor_->pos());
}

LinePalette PaletteButton::FromEditor() const {
  LinePalette p;
  p.mode = LineColorMode(std::clamp(mode_->currentIndex(), 0, kLineColorModeCount - 1));
  if (p.IsOne()) return p;
  for (int i = 0; i < shownStops_; ++i) {
    const Color c = stops_[size_t(i)]->GetColor();
    // A stop cannot be none: no colour is black.
    p.stops.push_back(c.IsNull() ? Color(0, 0, 0) : c);
  }
  p.repeat = repeat_->value();
  p.steps = steps_->isChecked();
  return p;
}
