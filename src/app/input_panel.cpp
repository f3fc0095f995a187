#include "app/input_panel.h"

#include <QCoreApplication>
#include <QStyle>
#include <QStyleOptionGroupBox>

#include "app/save_commands.h"

namespace {

// `align` gives only the horizontal side; vertical centring is added here. The text comes already
// translated, while `id` becomes the object name and is not shown.
QLabel* MakeLabel(const QString& text, const char* id, Qt::Alignment align) {
  auto* label = new QLabel(text);
  label->setObjectName(QString::fromLatin1(id));
  label->setAlignment(align | Qt::AlignVCenter);
  return label;
}

// An input's label as the window shows it.
QString Label(LayerInputId id) { return QCoreApplication::translate("Curves", InputRow(id).label); }

}  // namespace

InputPanel::InputPanel(QWidget* parent) : PosPanel(parent) {
  setObjectName(QStringLiteral("InputLayout"));
  // Created in the focus order, which follows the screen: down the fields,
  // the colours, the options and the curve types, down the animation's
  // column beside them, then the buttons below.
  AddInputs();
  AddAnimation();
  AddCommands();
  btnImg->setToolTip(tr("Save as %1").arg(SaveFormatList(SaveCommand::kImage)));
  btnPrint->setToolTip(tr("Preview the plot on a page and print it"));
  // Enter presses a focused button, as Space does.
  for (QPushButton* b : {btnAScript, btnImg, btnPrint}) b->setAutoDefault(true);

  // The frame is created after the fields it surrounds; keep it beneath them
  // so that it does not take their clicks.
  InputData->lower();
  edBaseCircleRad->SetStep(5);
  edArmLength->SetStep(5);

  inputs_.SetShown([this](const QString& layerName) { ShowLayerName(layerName); });

  const QSize design = ZoomedSize(kDesignWidth, kDesignHeight, Zoom());
  setMinimumSize(design);
  resize(design);
  AddToolTips();
}

void InputPanel::AddToolTips() {
  const auto number = [this](LayerInputId id, const QString& text) { inputs_.SetToolTip(id, text); };
  number(kInputBaseRadius, tr("The radius of the fixed circle, in pixels of the plot."));
  number(kInputDrawRadius, tr("How far the pen is from the rolling circle's centre (epitrochoid and hypotrochoid)."));
  const QString ratio = tr("The rolling circle's radius is Base Radius × P / Q. With P and Q in lowest "
                           "terms the curve closes after P turns and has Q cusps, loops or lobes.");
  number(kInputValueP, ratio);
  number(kInputValueQ, ratio);
  number(kInputPenWidth, tr("The width of the line, in pixels of the plot."));
  CurveType->setToolTip(tr("Epicycloid and epitrochoid roll round the outside of the fixed circle, "
                           "hypocycloid and hypotrochoid round its inside; the last two draw with the "
                           "pen at the Draw Radius."));
  optZoom->setToolTip(tr("Scales the picture to fill the plot view; saved pictures follow it."));
  optGradient->setToolTip(tr("Fills from the first colour of each pair at the centre to the second "
                             "outwards; off: the first colour alone."));
  LineColor->setToolTip(tr("The colour of the curve's line."));
  LineColors->setToolTip(tr("The line's colours along it: one, a palette along the length, a colour a loop or a "
                            "colour a copy of the repeat."));
  FillColorM1->setToolTip(tr("Inside the curve: the gradient's centre colour (the whole fill when "
                             "Gradient Fill is off)."));
  FillColorM2->setToolTip(tr("Inside the curve: the gradient's outer colour, reached at the disc's rim."));
  FillColorB1->setToolTip(tr("The disc behind the curve: the gradient's centre colour (the whole disc "
                             "when Gradient Fill is off)."));
  FillColorB2->setToolTip(tr("The disc behind the curve: the gradient's outer colour, at its rim."));
  CurveInfo->setAccessibleDescription(tr("What the curve is; hover for its length and areas."));
}


void InputPanel::AddInputs() {
  const Qt::Alignment right = Qt::AlignRight;
  AddPos(edBaseCircleRad = MakeInput<DoubleSpinField>(kInputBaseRadius, "edBaseCircleRad"), HPos::Left(84, 60),
         VPos::Top(28, 19));
  AddPos(edArmLength = MakeInput<DoubleSpinField>(kInputDrawRadius, "edArmLength"), HPos::Left(84, 60),
         VPos::Top(52, 19));
  AddPos(edValP = MakeInput<IntSpinField>(kInputValueP, "edValP"), HPos::Left(84, 60), VPos::Top(76, 19));
  AddPos(edValQ = MakeInput<IntSpinField>(kInputValueQ, "edValQ"), HPos::Left(84, 60), VPos::Top(104, 19));
  AddPos(edPenWidth = MakeInput<IntSpinField>(kInputPenWidth, "edPenWidth"), HPos::Left(84, 60),
         VPos::Top(128, 19));
  AddPos(LineColor = MakeInput<ColorPusher>(kInputLineColor, "LineColor"), HPos::Left(84, 28), VPos::Top(152, 24));
  // Beside it, the palette its colour may run through along the line.
  AddPos(LineColors = MakeInput<PaletteButton>(kInputLineColors, "LineColors"), HPos::LeftRight(112, 10),
         VPos::Top(152, 24));
  AddPos(FillColorM1 = MakeInput<ColorPusher>(kInputFillMain, "FillColorM1", "FillColorM2"), HPos::Left(84, 28),
         VPos::Top(180, 24));
  AddPos(FillColorM2 = static_cast<ColorPusher*>(inputs_.Second(kInputFillMain)), HPos::LeftRight(112, 10),
         VPos::Top(180, 24));
  AddPos(FillColorB1 = MakeInput<ColorPusher>(kInputFillBack, "FillColorB1", "FillColorB2"), HPos::Left(84, 28),
         VPos::Top(208, 24));
  AddPos(FillColorB2 = static_cast<ColorPusher*>(inputs_.Second(kInputFillBack)), HPos::LeftRight(112, 10),
         VPos::Top(208, 24));
  AddPos(optGradient = MakeInput<OptionField>(kInputGradient, "optGradient"), HPos::Left(12, kTextColumn - 12),
         VPos::Top(236, 16));
  AddPos(optZoom = Named(new OptionField(tr("Zoom to Fit")), "optZoom"),
         HPos::Left(12, kTextColumn - 12), VPos::Top(252, 16));
  AddPos(CurveType = MakeInput<SwitchField>(kInputFamily, "CurveType"),
         HPos::Left(8, kTextColumn - 8), VPos::Top(288, 56));
  AddPos(InputData = Named(new QGroupBox(tr("Input Data")), "InputData"), HPos::Left(4, 144),
         VPos::Top(8, 340));
  // Which layer the inputs are: its name on the frame's top line, after
  // the frame's title (placed by PlaceLayerName).
  LayerName = Named(new ElidedLabel(this), "LayerName");
  LayerName->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  LayerName->SetElideMode(Qt::ElideRight);
  LayerName->setTextFormat(Qt::PlainText);
  LayerName->setAutoFillBackground(true);
  QFont boldName = LayerName->font();
  boldName.setBold(true);
  LayerName->setFont(boldName);
  AddPos(MakeLabel(Label(kInputFillBack), "dv___14", right), HPos::Left(0, 76), VPos::Top(204, 26));
  AddPos(MakeLabel(Label(kInputFillMain), "dv___15", right), HPos::Left(0, 76), VPos::Top(180, 26));
  QLabel* heading = MakeLabel(Label(kInputFamily), "dv___16", Qt::AlignLeft);
  QFont bold = heading->font();
  bold.setBold(true);
  heading->setFont(bold);
  AddPos(heading, HPos::Left(8, kTextColumn - 8), VPos::Top(268, 20));
  AddPos(MakeLabel(Label(kInputLineColor), "dv___17", right), HPos::Left(0, 76), VPos::Top(152, 26));
  AddPos(MakeLabel(Label(kInputValueQ), "dv___18", right), HPos::Left(0, 76), VPos::Top(100, 26));
  AddPos(MakeLabel(Label(kInputDrawRadius), "dv___19", right), HPos::Left(0, 76), VPos::Top(48, 26));
  AddPos(MakeLabel(Label(kInputValueP), "dv___20", right), HPos::Left(0, 76), VPos::Top(72, 26));
  AddPos(MakeLabel(Label(kInputBaseRadius), "dv___21", right), HPos::Left(8, 68), VPos::Top(24, 26));
  AddPos(MakeLabel(Label(kInputPenWidth), "dv___22", right), HPos::Left(0, 76), VPos::Top(128, 26));
}

void InputPanel::AddCommands() {
  // A read-out too long for its place shows its number whole, the start
  // elided, and the whole text as its tooltip.
  RollingRad = Named(new ElidedLabel(tr("Rolling Radius")), "RollingRad");
  RollingRad->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  AddPos(RollingRad, HPos::Left(4, 140), VPos::Top(428, 20));
  // Under the rolling radius: what the curve is, down to the panel's foot,
  // so that a taller window reads it whole.
  AddPos(CurveInfo = Named(new FactsReadout, "CurveInfo"), HPos::Left(4, 140), VPos::TopBottom(448, 2));
  AddPos(btnImg = Named(new QPushButton(tr("Save as Image")), "btnImg"), HPos::LeftRight(4, 6),
         VPos::Top(352, 24));
  AddPos(btnAScript = Named(new QPushButton(tr("Save as AutoCAD Script")), "btnAScript"),
         HPos::Left(4, 140), VPos::Top(380, 24));
  // The tooltips name every format the command writes, from the table.
  btnAScript->setToolTip(tr("Save to autocad script") + QStringLiteral(": ") + SaveFormatList(SaveCommand::kScript));
  AddPos(btnPrint = Named(new QPushButton(tr("Print")), "btnPrint"), HPos::LeftRight(4, 6),
         VPos::Top(408, 24));
}

void InputPanel::AddAnimation() {
  // The animation: Play/Pause, the position under it like a player's, the
  // speed in turns per second.
  const HPos column = HPos::Left(kTextColumn + 1, 144 - kTextColumn - 1);
  // The column starts one past kTextColumn, where the options and the family selector to its left
  // end, and its width brings it to 144.
  AddPos(btnPlay = Named(new QPushButton, "btnPlay"), column, VPos::Top(236, 24));
  AddPos(slPosition = Named(new QSlider(Qt::Horizontal), "slPosition"), column, VPos::Top(262, 20));
  slPosition->setToolTip(tr("How far the curve is drawn"));
  slPosition->setAccessibleName(tr("Position"));
  AddPos(edSpeed = Named(new QDoubleSpinBox, "edSpeed"), column, VPos::Top(290, 19));
  edSpeed->setLocale(QLocale::c());  // a full stop, as every number of the panel
  edSpeed->setAlignment(Qt::AlignRight);
  // The column is too narrow for spin buttons beside the value; the Up and
  // Down keys and the wheel step it.
  edSpeed->setButtonSymbols(QAbstractSpinBox::NoButtons);
  edSpeed->setToolTip(tr("Speed: turns of the rolling circle per second"));
  edSpeed->setAccessibleName(tr("Speed"));
  // The editor inside a spin box has an undo of its own for typed text, which would take the undo
  // keys before the window's steps could have them.
  LeaveUndoKeysToTheWindow(edSpeed);
  AddPos(SpeedUnit = MakeLabel(tr("turns/s"), "SpeedUnit", Qt::AlignHCenter), column,
         VPos::Top(309, 16));
  AddPos(btnTrack = Named(new QPushButton(tr("Track")), "btnTrack"), column, VPos::Top(326, 20));
  btnTrack->setToolTip(tr("The track the wheel rolls around: a circle, an oval or a rounded polygon"));
}

// An order of its own, not that of the screen: the draw radius comes before the base radius, and
// the family selector near the end. Both buttons of a colour pair are listed, and so is Zoom to
// Fit, which ReadInputs and ShowInputs leave out.
std::vector<SettingsControl*> InputPanel::SettingsOrder() const {
  return {edArmLength, edBaseCircleRad, edPenWidth,  edValP,      edValQ,
          LineColor,   FillColorM1,     FillColorM2, FillColorB1, FillColorB2,
          optGradient, CurveType,       optZoom};
}

SettingsRecord InputPanel::SettingsInputs() const {
  SettingsRecord record;
  const std::vector<SettingsControl*> controls = SettingsOrder();
  for (size_t i = 0; i < controls.size(); ++i) record.inputs[i] = controls[i]->GetData();
  return record;
}

void InputPanel::SetSettingsInputs(const SettingsRecord& record) {
  const std::vector<SettingsControl*> controls = SettingsOrder();
  for (size_t i = 0; i < controls.size(); ++i) controls[i]->SetData(record.inputs[i]);
}

void InputPanel::ShowReadOuts(const Design& design, const std::shared_ptr<const DesignPlot>& plot, int width,
                              int height) {
  RollingRad->setText(FactsReadout::RollingRadiusText(design, *plot));
  CurveInfo->ShowLayer(design, plot, width, height);
}

void InputPanel::ShowLayerName(const QString& name) { LayerName->setText(name); }

void InputPanel::ShowPaletteInUse(bool palette) {
  LineColor->setEnabled(!palette);
  LineColor->setToolTip(palette ? tr("The palette beside it sets the line's colours. This colour is the line's "
                                     "again when the mode is One Colour.")
                                : tr("The colour of the curve's line."));
}

// The base class goes first, because the name is placed by the frame's geometry and has to see it
// after the resize.
void InputPanel::resizeEvent(QResizeEvent* event) {
  PosPanel::resizeEvent(event);
  PlaceLayerName();
}

// Asks the style for the title's rectangle and lays the layer's name between it and the frame's
// right edge, at the title's height.
void InputPanel::PlaceLayerName() {
  // Where the style puts the frame's title, whatever the font.
  QStyleOptionGroupBox box;
  box.initFrom(InputData);
  box.text = InputData->title();
  box.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
  box.lineWidth = 1;
  // The style answers in the frame's own coordinates. LayerName is a child of the panel, not of
  // the frame, so the rectangle is moved by the frame's position.
  const QRect title = InputData->style()
                          ->subControlRect(QStyle::CC_GroupBox, &box, QStyle::SC_GroupBoxLabel, InputData)
                          .translated(InputData->pos());
  const int gap = LayerName->fontMetrics().averageCharWidth();
  // QRect::right() is the last pixel inside, hence the + 1. With the title ending at 60, the
  // frame's right at 147 and a gap of 6, the name runs from 67 to 141.
  LayerName->setGeometry(QRect(QPoint(title.right() + 1 + gap, title.top()),
                               QPoint(InputData->geometry().right() - gap, title.bottom())));
}
