#include "app/track_dialog.h"

#include <array>

namespace {

std::array<LayerInputsDialog::Row, 3> Rows() {
  return {{
      {.id = kInputTrack,
       .toolTip = TrackDialog::tr("What the wheel rolls around: a circle, an oval (two half circles joined by "
                                    "straight sides) or a polygon with rounded corners, all at Base Radius from "
                                    "their core.")},
      {.id = kInputTrackStraight,
       .toolTip = TrackDialog::tr("The length of each straight side, in pixels of the plot; 0 is the circle. A wheel inside "
                       "may be no larger than the round parts: the length is kept short enough."),
       .unit = TrackDialog::tr("px"),
       .step = 5},
      {.id = kInputTrackSides, .toolTip = TrackDialog::tr("The polygon's sides.")},
  }};
}

}  // namespace

TrackDialog::TrackDialog(QWidget* parent)
    : LayerInputsDialog(parent, QStringLiteral("TrackDialog"), tr("Track"), Rows()),
      Shape(static_cast<SwitchField*>(Control(kInputTrack))),
      edStraight(static_cast<DoubleSpinField*>(Field(kInputTrackStraight))),
      edSides(static_cast<IntSpinField*>(Field(kInputTrackSides))) {
  EnableFields();
}

void TrackDialog::EnableFields() {
  // Before the members are set, while the base shows its first inputs.
  if (!Shape) return;
  const int32_t shape = Shape->Index();
  edStraight->setEnabled(shape == TrackOval || shape == TrackPolygon);
  edSides->setEnabled(shape == TrackPolygon);
}
