#pragma once

#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <array>

#include "app/facts_readout.h"
#include "plot/layer_inputs.h"
#include "toolkit/color_pusher.h"
#include "toolkit/elided_label.h"
#include "toolkit/option_field.h"
#include "toolkit/pos_layout.h"
#include "toolkit/spin_field.h"
#include "toolkit/switch_field.h"

// Shows what a rebuild made of a number field's input: the corrected number
// when there is one, else (for an input the family uses) its number as read.
void ShowCorrection(SpinField& field, const LayerInput& input, const std::optional<double>& corrected,
                    int32_t family);

// "From low to high.": a number input's range as the table gives it.
QString InputRangeText(const LayerInput& row);

// The input panel at the right of the window. Members are named after their
// layout ids; they are created in the panel's focus order.
class InputPanel : public PosPanel {
  Q_OBJECT

 public:
  static constexpr int kDesignWidth = 150;
  // The slot the window leaves it at its smallest: 490 less 5 above and
  // below. The curve types end inside the "Input Data" frame and the two
  // lines of facts at this height, so that nothing is cut off.
  static constexpr int kDesignHeight = 480;
  // Where the texts of the options and the curve types end and the
  // animation's column begins.
  static constexpr int kTextColumn = 104;

  explicit InputPanel(QWidget* parent = nullptr);

  // A layer's inputs as the fields hold them, before correction. An input
  // the family does not use keeps `layer`'s value when its field holds none
  // in range, so that it is there when the family changes back.
  CurveParams ReadInputs(const CurveParams& layer) const;
  // Shows a layer's inputs (Zoom to Fit is the design's); fires no change.
  void ShowInputs(const CurveParams& params);
  // The name of the layer the inputs are, on the frame's top line.
  void ShowLayerName(const QString& name);
  // The corrected numbers written back into their fields; the others show
  // their number as it was read ("1,500" as 1.5).
  void ShowCorrections(const ParamCorrections& corrections, int32_t family);

  // The label of the input `control` shows ("Value P", "Fill Color Main",
  // "Zoom to Fit"); empty for none of them.
  QString InputLabel(const QObject* control) const;

  // The thirteen inputs, in the order the settings file keeps them.
  std::vector<SettingsControl*> SettingsOrder() const;
  // The five fields typed into.
  std::array<SpinField*, 5> NumberFields() const {
    return {edBaseCircleRad, edArmLength, edValP, edValQ, edPenWidth};
  }

  DoubleSpinField* edBaseCircleRad;
  DoubleSpinField* edArmLength;
  IntSpinField* edValP;
  IntSpinField* edValQ;
  IntSpinField* edPenWidth;
  SwitchField* CurveType;
  QGroupBox* InputData;
  ElidedLabel* LayerName;
  OptionField* optZoom;
  OptionField* optGradient;
  ColorPusher* LineColor;
  ColorPusher* FillColorM1;
  ColorPusher* FillColorM2;
  ColorPusher* FillColorB1;
  ColorPusher* FillColorB2;
  ElidedLabel* RollingRad;
  FactsReadout* CurveInfo;
  QPushButton* btnAScript;
  QPushButton* btnImg;
  QPushButton* btnPrint;
  // The animation's controls, in the frame's right column beside the
  // options and the curve types; they are not stored.
  QPushButton* btnPlay;
  QSlider* slPosition;
  QDoubleSpinBox* edSpeed;
  QLabel* SpeedUnit;
  // Beside the curve types: opens the track the wheel rolls around.
  QPushButton* btnTrack;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void AddInputs();
  void AddCommands();
  void AddAnimation();
  void PlaceLayerName();
  // Every input says what it does; a pair's first colour is the gradient's centre.
  void AddToolTips();

  // The controls that show each input of kLayerInputs: a pair's two, a
  // number's field.
  struct Binding {
    SettingsControl* control = nullptr;
    SettingsControl* second = nullptr;
    SpinField* field = nullptr;
  };
  std::array<Binding, kLayerInputCount> bindings_;
};
