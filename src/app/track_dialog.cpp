/*
 * Lets the user choose a layer's track and edit its two numbers, in a window that stays open
 * beside the main one. ShowInputs fills the fields from a layer, ReadInputs lays them over a copy
 * of one, and ShowCorrections then puts corrected numbers back. The shape decides which number
 * fields can be edited, both when the user changes it and when a layer is shown.
 */
#include "app/track_dialog.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QVBoxLayout>

#include "app/input_panel.h"

namespace {

QString Label(LayerInputId id) { return QCoreApplication::translate("Curves", InputRow(id).label); }

QString ShapeChoices() {
  QStringList labels;
  for (const TrackRow& row : kTracks) labels << QCoreApplication::translate("Curves", row.label);
  // The order of kTracks is the order of the choices, and ReadInputs stores the chosen index as
  // the track itself, so a row's position must equal its track value.
  return labels.join(QLatin1Char('\n'));
}

}  // namespace

TrackDialog::TrackDialog(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("TrackDialog"));
  setModal(false);
  Shape = new SwitchField(ShapeChoices());
  Shape->setObjectName(QStringLiteral("shape"));
  Shape->setMinimumSize(90, 3 * 22);
  Shape->setToolTip(tr("What the wheel rolls around: a circle, an oval (two half circles joined by straight "
                       "sides) or a polygon with rounded corners, all at Base Radius from their core."));
  edStraight = new DoubleSpinField;
  edStraight->setObjectName(QStringLiteral("straight"));
  edStraight->SetStep(5);
  edStraight->setMinimumWidth(90);
  edStraight->setToolTip(tr("The length of each straight side; 0 is the circle. A wheel inside may be no larger "
                            "than the round parts: the length is kept short enough."));
  edSides = new IntSpinField;
  edSides->setObjectName(QStringLiteral("sides"));
  edSides->setMinimumWidth(90);
  edSides->setToolTip(tr("The polygon's sides, from %1 to %2.").arg(kMinTrackSides).arg(kMaxTrackSides));
  auto* form = new QFormLayout;
  form->addRow(Label(kInputTrack), Shape);
  form->addRow(Label(kInputTrackStraight), edStraight);
  form->addRow(Label(kInputTrackSides), edSides);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
  btnClose = buttons->button(QDialogButtonBox::Close);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
  connect(Shape, &SwitchField::UserChanged, this, &TrackDialog::EnableFields);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(buttons);
  // Needs all three fields to exist; gives the title and the enabled fields a valid start before
  // any layer is shown.
  ShowInputs(CurveParams(), QString());
}

CurveParams TrackDialog::ReadInputs(const CurveParams& layer) const {
  CurveParams p = layer;
  const int32_t shape = Shape->Index();
  // An index outside the table, such as a negative one, becomes the circle.
  p.track = shape >= 0 && shape < kTrackCount ? shape : TrackCircle;
  // Both numbers are read even while their fields are disabled, so a straight length survives a
  // switch to the circle and back.
  p.trackStraight = edStraight->GetData().ToDouble();
  p.trackSides = edSides->GetData().ToInt();
  return p;
}

void TrackDialog::ShowInputs(const CurveParams& p, const QString& layerName) {
  Shape->SetData(Value::FromInt(p.track));
  edStraight->SetData(Value::FromDouble(p.trackStraight));
  edSides->SetData(Value::FromInt(p.trackSides));
  EnableFields();
  setWindowTitle(layerName.isEmpty() ? tr("Track") : tr("Track: %1").arg(layerName));
}

void TrackDialog::ShowCorrections(const ParamCorrections& corrections, int32_t family) {
  ShowCorrection(*edStraight, InputRow(kInputTrackStraight), corrections[kInputTrackStraight], family);
  ShowCorrection(*edSides, InputRow(kInputTrackSides), corrections[kInputTrackSides], family);
}

// The oval enables the straight length alone, the polygon both fields, the circle neither.
void TrackDialog::EnableFields() {
  edStraight->setEnabled(Shape->Index() != TrackCircle);
  edSides->setEnabled(Shape->Index() == TrackPolygon);
}
