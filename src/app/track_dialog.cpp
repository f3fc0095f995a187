#include "app/track_dialog.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <array>
#include <cmath>

namespace {

std::array<LayerInputsDialog::Row, 3> Rows() {
  return {{
      {.id = kInputTrack,
       .toolTip = TrackDialog::tr("What the wheel rolls around: a circle, an oval (two half circles joined by "
                                    "straight sides), a polygon with rounded corners, all at Base Radius from "
                                    "their core, or a path: the outline of a shape or of a text, its farthest "
                                    "point at Base Radius.")},
      {.id = kInputTrackStraight,
       .toolTip = TrackDialog::tr("The length of each straight side, in pixels of the plot; 0 is the circle. A wheel inside "
                       "may be no larger than the round parts: the length is kept short enough."),
       .unit = TrackDialog::tr("px"),
       .step = 5},
      {.id = kInputTrackSides, .toolTip = TrackDialog::tr("The polygon's sides.")},
  }};
}

}  // namespace

OutlinePreview::OutlinePreview(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("trackPreview"));
  setMinimumSize(120, 120);
}

void OutlinePreview::SetOutline(const TrackOutline& outline) {
  if (outline == outline_) return;
  outline_ = outline;
  update();
}

void OutlinePreview::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillRect(rect(), palette().base());
  painter.setPen(palette().mid().color());
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
  if (outline_.Empty()) {
    painter.setPen(palette().placeholderText().color());
    painter.drawText(rect().adjusted(6, 6, -6, -6), Qt::AlignCenter | Qt::TextWordWrap, tr("No path yet"));
    return;
  }
  // Fitted as the layer places it: centred, the farthest point at the edge.
  QPainterPath path;
  for (const TrackOutline::Contour& c : outline_.Contours()) {
    if (c.empty()) continue;
    path.moveTo(c[0].x, c[0].y);
    for (size_t i = 1; i < c.size(); ++i) path.lineTo(c[i].x, c[i].y);
    path.closeSubpath();
  }
  const QRectF box = path.boundingRect();
  double far = 0;
  for (const TrackOutline::Contour& c : outline_.Contours())
    for (const Pointf& p : c) far = std::max(far, std::hypot(p.x - box.center().x(), p.y - box.center().y()));
  if (!(far > 0)) return;
  const double side = std::min(width(), height()) / 2.0 - 6;
  painter.translate(width() / 2.0, height() / 2.0);
  painter.scale(side / far, side / far);
  painter.translate(-box.center());
  painter.setPen(QPen(palette().text().color(), 0));
  painter.setBrush(palette().highlight().color().lighter(170));
  path.setFillRule(Qt::OddEvenFill);
  painter.drawPath(path);
}

TrackDialog::TrackDialog(QWidget* parent)
    : LayerInputsDialog(parent, QStringLiteral("TrackDialog"), tr("Track"), Rows()),
      Shape(static_cast<SwitchField*>(Control(kInputTrack))),
      edStraight(static_cast<DoubleSpinField*>(Field(kInputTrackStraight))),
      edSides(static_cast<IntSpinField*>(Field(kInputTrackSides))) {
  auto* box = new QGroupBox(tr("Path"));
  auto* grid = new QGridLayout(box);
  btnFromSvg = new QPushButton(tr("From SVG File..."));
  btnFromSvg->setObjectName(QStringLiteral("btnFromSvg"));
  btnFromSvg->setToolTip(tr("The outline of a closed shape in an SVG file (the first one): the wheel rolls round "
                            "it, rounded where it is sharper than the wheel can follow."));
  edText = new QLineEdit;
  edText->setObjectName(QStringLiteral("trackText"));
  edText->setPlaceholderText(tr("A word"));
  edText->setToolTip(tr("A short text: each outline of each letter gets a wheel of its own."));
  cbFont = new QFontComboBox;
  cbFont->setObjectName(QStringLiteral("trackFont"));
  btnFromText = new QPushButton(tr("From Text..."));
  btnFromText->setObjectName(QStringLiteral("btnFromText"));
  btnFromText->setToolTip(tr("The outline of the text in the font."));
  preview = new OutlinePreview;
  grid->addWidget(btnFromSvg, 0, 0, 1, 2);
  grid->addWidget(new QLabel(tr("Text")), 1, 0);
  grid->addWidget(edText, 1, 1);
  grid->addWidget(new QLabel(tr("Font")), 2, 0);
  grid->addWidget(cbFont, 2, 1);
  grid->addWidget(btnFromText, 3, 0, 1, 2);
  grid->addWidget(preview, 4, 0, 1, 2, Qt::AlignCenter);
  InputsLayout().addWidget(box);
  connect(btnFromSvg, &QPushButton::clicked, this, &TrackDialog::SvgAsked);
  connect(btnFromText, &QPushButton::clicked, this, [this] { emit TextAsked(btnFromText); });
  connect(edText, &QLineEdit::textEdited, this, [this] {
    if (!edText->text().trimmed().isEmpty()) emit TextAsked(edText);
  });
  connect(cbFont, &QFontComboBox::activated, this, [this] {
    if (!edText->text().trimmed().isEmpty()) emit TextAsked(cbFont);
  });
  EnableFields();
}

void TrackDialog::ShowOutline(const TrackOutline& outline) { preview->SetOutline(outline); }

void TrackDialog::EnableFields() {
  // Before the members are set, while the base shows its first inputs.
  if (!Shape) return;
  const int32_t shape = Shape->Index();
  edStraight->setEnabled(shape == TrackOval || shape == TrackPolygon);
  edSides->setEnabled(shape == TrackPolygon);
}
