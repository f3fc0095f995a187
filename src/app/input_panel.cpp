#include "app/input_panel.h"

#include "app/save_commands.h"

namespace {

QLabel* MakeLabel(const QString& text, const char* id, Qt::Alignment align) {
  auto* label = new QLabel(text);
  label->setObjectName(QString::fromLatin1(id));
  label->setAlignment(align | Qt::AlignVCenter);
  return label;
}

}  // namespace

InputPanel::InputPanel(QWidget* parent) : PosPanel(parent) {
  setObjectName(QStringLiteral("InputLayout"));
  const Qt::Alignment right = Qt::AlignRight;

  AddPos(edBaseCircleRad = Named(new DoubleSpinField, "edBaseCircleRad"), HPos::Left(84, 60),
         VPos::Top(28, 19));
  AddPos(edArmLength = Named(new DoubleSpinField, "edArmLength"), HPos::Left(84, 60),
         VPos::Top(52, 19));
  AddPos(edValP = Named(new IntSpinField, "edValP"), HPos::Left(84, 60), VPos::Top(76, 19));
  AddPos(edValQ = Named(new IntSpinField, "edValQ"), HPos::Left(84, 60), VPos::Top(104, 19));
  AddPos(edPenWidth = Named(new IntSpinField, "edPenWidth"), HPos::Left(84, 60),
         VPos::Top(128, 19));
  AddPos(CurveType = Named(new SwitchField(tr("Epicycloid\nHypocycloid\nEpitrochoid\nHypotrochoid")),
                           "CurveType"),
         HPos::Left(8, kTextColumn - 8), VPos::Top(288, 56));
  AddPos(InputData = Named(new QGroupBox(tr("Input Data")), "InputData"), HPos::Left(4, 144),
         VPos::Top(8, 340));
  AddPos(optZoom = Named(new OptionField(tr("Zoom to Fit")), "optZoom"),
         HPos::Left(12, kTextColumn - 12), VPos::Top(252, 16));
  AddPos(optGradient = Named(new OptionField(tr("Gradient Fill")), "optGradient"),
         HPos::Left(12, kTextColumn - 12), VPos::Top(236, 16));
  AddPos(LineColor = Named(new ColorPusher, "LineColor"), HPos::Left(84, 28), VPos::Top(152, 24));
  AddPos(FillColorM1 = Named(new ColorPusher, "FillColorM1"), HPos::Left(84, 28),
         VPos::Top(180, 24));
  AddPos(FillColorM2 = Named(new ColorPusher, "FillColorM2"), HPos::LeftRight(112, 10),
         VPos::Top(180, 24));
  AddPos(FillColorB1 = Named(new ColorPusher, "FillColorB1"), HPos::Left(84, 28),
         VPos::Top(208, 24));
  AddPos(FillColorB2 = Named(new ColorPusher, "FillColorB2"), HPos::LeftRight(112, 10),
         VPos::Top(208, 24));
  AddPos(MakeLabel(tr("Fill Color Back"), "dv___14", right), HPos::Left(0, 76), VPos::Top(204, 26));
  AddPos(MakeLabel(tr("Fill Color Main"), "dv___15", right), HPos::Left(0, 76), VPos::Top(180, 26));
  QLabel* heading = MakeLabel(tr("Curve Type"), "dv___16", Qt::AlignLeft);
  QFont bold = heading->font();
  bold.setBold(true);
  heading->setFont(bold);
  AddPos(heading, HPos::Left(8, kTextColumn - 8), VPos::Top(268, 20));
  AddPos(MakeLabel(tr("Line Color"), "dv___17", right), HPos::Left(0, 76), VPos::Top(152, 26));
  AddPos(MakeLabel(tr("Value Q"), "dv___18", right), HPos::Left(0, 76), VPos::Top(100, 26));
  AddPos(MakeLabel(tr("Draw Radius"), "dv___19", right), HPos::Left(0, 76), VPos::Top(48, 26));
  AddPos(MakeLabel(tr("Value P"), "dv___20", right), HPos::Left(0, 76), VPos::Top(72, 26));
  AddPos(MakeLabel(tr("Base Radius"), "dv___21", right), HPos::Left(8, 68), VPos::Top(24, 26));
  AddPos(MakeLabel(tr("Width"), "dv___22", right), HPos::Left(0, 76), VPos::Top(128, 26));
  // A read-out too long for its place shows its number whole, the start
  // elided, and the whole text as its tooltip.
  RollingRad = Named(new ElidedLabel(tr("Rolling Radius")), "RollingRad");
  RollingRad->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  AddPos(RollingRad, HPos::Left(4, 140), VPos::Top(428, 20));
  // Under the rolling radius: what the curve is.
  AddPos(CurveInfo = Named(new FactsReadout, "CurveInfo"), HPos::Left(4, 140), VPos::Top(448, 30));
  AddPos(btnAScript = Named(new QPushButton(tr("Save as AutoCAD Script")), "btnAScript"),
         HPos::Left(4, 140), VPos::Top(380, 24));
  // The tooltips name every format the command writes, from the table.
  btnAScript->setToolTip(tr("Save to autocad script") + QStringLiteral(": ") + SaveFormatList(SaveCommand::kScript));
  AddPos(btnImg = Named(new QPushButton(tr("Save as Image")), "btnImg"), HPos::LeftRight(4, 6),
         VPos::Top(352, 24));
  AddPos(btnPrint = Named(new QPushButton(tr("Print")), "btnPrint"), HPos::LeftRight(4, 6),
         VPos::Top(408, 24));

  // The animation: Play/Pause, the position under it like a player's, the
  // speed in turns per second.
  const HPos column = HPos::Left(kTextColumn + 1, 144 - kTextColumn - 1);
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
  AddPos(SpeedUnit = MakeLabel(tr("turns/s"), "SpeedUnit", Qt::AlignHCenter), column,
         VPos::Top(309, 16));
  btnImg->setToolTip(tr("Save as %1").arg(SaveFormatList(SaveCommand::kImage)));
  btnPrint->setToolTip(tr("Preview the plot on a page and print it"));
  // Enter presses a focused button, as Space does.
  for (QPushButton* b : {btnAScript, btnImg, btnPrint}) b->setAutoDefault(true);
  for (ColorPusher* c : {LineColor, FillColorM1, FillColorM2, FillColorB1, FillColorB2}) c->setAutoDefault(true);

  // The frame is created after the fields it surrounds; keep it beneath them
  // so that it does not take their clicks.
  InputData->lower();
  edBaseCircleRad->SetStep(5);
  edArmLength->SetStep(5);

  const QSize design = ZoomedSize(kDesignWidth, kDesignHeight, Zoom());
  setMinimumSize(design);
  resize(design);
}

std::vector<SettingsControl*> InputPanel::SettingsOrder() const {
  return {edArmLength, edBaseCircleRad, edPenWidth,  edValP,      edValQ,
          LineColor,   FillColorM1,     FillColorM2, FillColorB1, FillColorB2,
          optGradient, CurveType,       optZoom};
}
