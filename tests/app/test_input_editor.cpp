// One editor over any list of input ids, made from the table: every kind
// gets its control, shows and reads its members, names its input and reports
// the user's changes; the panel and both dialogs are such editors.
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include "app/input_editor.h"
#include "toolkit/color_pusher.h"
#include "toolkit/option_field.h"
#include "toolkit/palette_button.h"
#include "toolkit/switch_field.h"

namespace {

// `p` with the input moved off the default, within its range.
CurveParams Changed(const LayerInput& input, CurveParams p) {
  input.Visit(Overloaded{
      [&](const ChoiceInput& c) { p.*c.member = c.count - 1; },
      [&](const WholeInput&) { input.SetNumber(p, input.Number(p) == input.high ? input.low : input.high); },
      [&](const RealInput&) { input.SetNumber(p, input.Number(p) == input.high ? input.low : input.high); },
      [&](const ColorInput& c) { p.*c.member = Color(1, 2, 3); },
      [&](const ColorPairInput& c) {
        p.*c.first = Color(4, 5, 6);
        p.*c.second = Color(7, 8, 9);
      },
      [&](const FlagInput& f) { p.*f.member = !(p.*f.member); },
      [&](const PaletteInput& c) { p.*c.member = {LineColorMode::Loop, {Color(1, 2, 3), Color(4, 5, 6)}, 3, true}; },
  });
  return p;
}

// Whether the control is the one its kind takes.
bool RightControl(const LayerInput& input, QWidget* control, QWidget* second) {
  return input.Visit(Overloaded{
      [&](const ChoiceInput&) { return qobject_cast<SwitchField*>(control) && !second; },
      [&](const WholeInput&) { return qobject_cast<IntSpinField*>(control) && !second; },
      [&](const RealInput&) { return qobject_cast<DoubleSpinField*>(control) && !second; },
      [&](const ColorInput&) { return qobject_cast<ColorPusher*>(control) && !second; },
      [&](const ColorPairInput&) { return qobject_cast<ColorPusher*>(control) && qobject_cast<ColorPusher*>(second); },
      [&](const FlagInput&) { return qobject_cast<OptionField*>(control) && !second; },
      [&](const PaletteInput&) { return qobject_cast<PaletteButton*>(control) && !second; },
  });
}

// An editor over every input of the table, in its order.
struct EveryInput {
  QWidget host;
  InputEditor editor{&host};
  EveryInput() {
    for (const LayerInput& input : kLayerInputs) {
      const QString key = QString::fromLatin1(input.key.data(), qsizetype(input.key.size()));
      editor.Make(input.id, key, key + "2")->setParent(&host);
      if (QWidget* second = editor.Second(input.id)) second->setParent(&host);
    }
  }
  std::vector<QWidget*> Controls(LayerInputId id) const {
    std::vector<QWidget*> all{editor.Control(id)};
    if (editor.Second(id)) all.push_back(editor.Second(id));
    return all;
  }
};

}  // namespace

class TestInputEditor : public QObject {
  Q_OBJECT

 private slots:
  void EveryInput_data() {
    QTest::addColumn<int>("input");
    for (const LayerInput& input : kLayerInputs) QTest::newRow(input.label) << int(input.id);
  }

  // Shown, an input reads back as it was and leaves the others; its
  // controls name it and are of its kind.
  void EveryInput() {
    QFETCH(int, input);
    const LayerInput& row = InputRow(LayerInputId(input));
    ::EveryInput t;
    QCOMPARE(t.editor.Ids().size(), kLayerInputs.size());
    QVERIFY(RightControl(row, t.editor.Control(row.id), t.editor.Second(row.id)));
    QCOMPARE(t.editor.Field(row.id) != nullptr, row.IsNumber());
    for (QWidget* control : t.Controls(row.id)) QCOMPARE(t.editor.InputLabel(control), QString(row.label));
    const CurveParams defaults;
    const CurveParams changed = Changed(row, defaults);
    QVERIFY(!(changed == defaults));
    QString shownName;
    t.editor.SetShown([&](const QString& name) { shownName = name; });
    t.editor.Show(changed, "Curve 2");
    QCOMPARE(shownName, QString("Curve 2"));
    QVERIFY(t.editor.Read(defaults) == changed);
    t.editor.Show(defaults, QString());
    QVERIFY(t.editor.Read(changed) == defaults);
  }

  // Each control reports itself when the user changes it, a number field
  // the end of its typing too; after Disconnect none does.
  void ReportsTheControlChanged() {
    ::EveryInput t;
    QObject context;
    std::vector<const QObject*> changed, typed;
    t.editor.Connect(
        &context, [&](const QObject* c) { changed.push_back(c); }, [&](const QObject* f) { typed.push_back(f); });
    std::vector<const QObject*> all;
    for (const LayerInput& input : kLayerInputs)
      for (QWidget* control : t.Controls(input.id)) {
        QVERIFY(QMetaObject::invokeMethod(control, "UserChanged"));
        all.push_back(control);
      }
    QCOMPARE(changed, all);
    for (SpinField* field : t.editor.NumberFields()) emit field->editingFinished();
    QCOMPARE(typed, std::vector<const QObject*>(t.editor.NumberFields().begin(), t.editor.NumberFields().end()));
    t.editor.Disconnect(&context);
    for (const QObject* control : all) QMetaObject::invokeMethod(const_cast<QObject*>(control), "UserChanged");
    QCOMPARE(changed.size(), all.size());
  }

  // A selector with nothing chosen reads as its choice's none: no family
  // (the rebuild says so), and the circle for the track.
  void NothingChosen() {
    ::EveryInput t;
    t.editor.Show(CurveParams(), QString());
    for (LayerInputId id : {kInputFamily, kInputTrack})
      static_cast<SwitchField*>(t.editor.Control(id))->SetData(Value::FromInt(kIntNull));
    const CurveParams read = t.editor.Read(CurveParams());
    QCOMPARE(read.family, kIntNull);
    QCOMPARE(read.track, int32_t(TrackCircle));
  }

  // A correction goes to its own input's field and to no other.
  void CorrectionsGoToTheirFields() {
    ::EveryInput t;
    t.editor.Show(CurveParams(), QString());
    ParamCorrections corrections;
    corrections.values[kInputValueQ] = 7;
    t.editor.ShowCorrections(corrections, CurveParams().family);
    for (LayerInputId id : t.editor.Ids())
      if (SpinField* field = t.editor.Field(id))
        QCOMPARE(field->GetData().ToDouble(), id == kInputValueQ ? 7.0 : InputRow(id).Number(CurveParams()));
  }
};

QTEST_MAIN(TestInputEditor)
#include "test_input_editor.moc"
