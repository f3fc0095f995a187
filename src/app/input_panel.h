#pragma once

#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <array>

#include "app/facts_readout.h"
#include "app/input_editor.h"
#include "plot/layer_inputs.h"
#include "settings/settings_record.h"
#include "toolkit/color_pusher.h"
#include "toolkit/elided_label.h"
#include "toolkit/option_field.h"
#include "toolkit/palette_button.h"
#include "toolkit/pos_layout.h"
#include "toolkit/spin_field.h"
#include "toolkit/switch_field.h"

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

  // The layer's inputs of the panel: the fields, the colours, Gradient Fill
  // and the curve type. Zoom to Fit is the design's.
  InputEditor& Editor() { return inputs_; }
  const InputEditor& Editor() const { return inputs_; }
  // The name of the layer the inputs are, on the frame's top line.
  void ShowLayerName(const QString& name);
  // Line Color disabled while a palette sets the line's colours (`palette`),
  // its tooltip saying so; it holds the one colour's colour for when the
  // mode goes back to one colour.
  void ShowPaletteInUse(bool palette);
  // The selected layer's rolling radius and facts (drawn or hidden), at the
  // scale of a plot view `width` × `height` showing `plot`.
  void ShowReadOuts(const Design& design, const std::shared_ptr<const DesignPlot>& plot, int width, int height);

  // The thirteen inputs, in the order the settings file keeps them.
  std::vector<SettingsControl*> SettingsOrder() const;
  // Their values, the placement left empty; and all of them set at once
  // without change notification.
  SettingsRecord SettingsInputs() const;
  void SetSettingsInputs(const SettingsRecord& record);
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
  PaletteButton* LineColors;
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

  InputEditor inputs_{this};
  // The control of `id` made by the editor, named after its layout id.
  template <typename T>
  T* MakeInput(LayerInputId id, const char* name, const char* second = "") {
    return static_cast<T*>(inputs_.Make(id, QString::fromLatin1(name), QString::fromLatin1(second)));
  }
};
