// The tables of curve families and of a layer's inputs, which the window,
// the files and the command line are made from: a row that clashes with
// another or points at the wrong member shows up here.
#include <QTest>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "base/null.h"
#include "plot/layer_inputs.h"

namespace {

// `p` with the input's value moved off the default, within its range.
CurveParams Changed(const LayerInput& input, CurveParams p) {
  input.Visit(Overloaded{
      [&](const ChoiceInput& c) { p.*c.member = p.*c.member == c.count - 1 ? 0 : c.count - 1; },
      [&](const WholeInput&) { input.SetNumber(p, input.Number(p) == input.high ? input.low : input.high); },
      [&](const RealInput&) { input.SetNumber(p, input.Number(p) == input.high ? input.low : input.high); },
      [&](const ColorInput& c) { p.*c.member = Color(1, 2, 3); },
      [&](const ColorPairInput& c) { p.*c.second = Color(4, 5, 6); },
      [&](const FlagInput& f) { p.*f.member = !(p.*f.member); },
      [&](const PaletteInput& c) { p.*c.member = {LineColorMode::Length, {Color(1, 2, 3), Color(4, 5, 6)}, 2, false}; },
  });
  return p;
}

// The same check at compile time, where the table itself is checked.
static_assert(!RowsMatchTheirIds([] {
  auto rows = kLayerInputs;
  std::swap(rows[kInputBaseRadius], rows[kInputDrawRadius]);
  return rows;
}()));

}  // namespace

class TestLayerInputs : public QObject {
  Q_OBJECT

 private slots:
  void FamiliesAreDistinct() {
    std::set<std::string_view> keys;
    std::set<std::string> labels;
    for (size_t i = 0; i < kFamilies.size(); ++i) {
      const FamilyRow& row = kFamilies[i];
      QCOMPARE(int(row.id), int(i));  // the selector's order is the ids'
      QVERIFY(keys.insert(row.key).second);
      QVERIFY(labels.insert(row.label).second);
      QCOMPARE(FamilyOfKey(row.key), std::optional<int32_t>(row.id));
      QCOMPARE(IsInner(row.id), row.inner);
      QCOMPARE(IsTrochoid(row.id), row.trochoid);
    }
    QCOMPARE(FamilyOfKey("Epicycloid"), std::optional<int32_t>());
    // An empty selector draws the first family.
    QCOMPARE(std::string(FamilyName(kIntNull)), std::string(kFamilies[0].key));
  }

  // Every row names its own member: changing one input through the table
  // changes that member alone, and the default is in the input's range.
  void InputsAreDistinct() {
    std::set<std::string_view> keys, options;
    std::set<std::string> labels;
    std::vector<CurveParams> seen;
    const CurveParams defaults;
    QVERIFY(!NormaliseParams(defaults, true).corrections.Any());
    for (const LayerInput& input : kLayerInputs) {
      QVERIFY(keys.insert(input.key).second);
      QVERIFY(options.insert(input.option).second);
      QVERIFY(labels.insert(input.label).second);
      const CurveParams changed = Changed(input, defaults);
      QVERIFY2(!(changed == defaults), input.label);
      for (const CurveParams& other : seen) QVERIFY2(!(other == changed), input.label);
      seen.push_back(changed);
      if (input.IsNumber()) QVERIFY2(input.low <= input.Number(defaults) && input.Number(defaults) <= input.high, input.label);
    }
  }

  // The compile-time check of the table refuses a row out of its id's
  // place, an empty range, a range on a colour, a flag's option with a
  // value, and a clash of options or of a group's members.
  void TheTableIsCheckedAgainstItsIds_data() {
    QTest::addColumn<int>("fault");
    QTest::newRow("two rows swapped") << 0;
    QTest::newRow("a range turned round") << 1;
    QTest::newRow("a range on a colour") << 2;
    QTest::newRow("a flag's option with a value") << 3;
    QTest::newRow("an option twice") << 4;
    QTest::newRow("a repeat member twice") << 5;
  }
  void TheTableIsCheckedAgainstItsIds() {
    QFETCH(int, fault);
    static_assert(RowsMatchTheirIds(kLayerInputs));
    auto rows = kLayerInputs;
    QVERIFY(RowsMatchTheirIds(rows));
    switch (fault) {
      case 0: std::swap(rows[kInputValueP], rows[kInputValueQ]); break;
      case 1: std::swap(rows[kInputCopies].low, rows[kInputCopies].high); break;
      case 2: rows[kInputLineColor].high = 1; break;
      case 3: rows[kInputGradient].valueName = "G"; break;
      case 4: rows[kInputTurnStep].option = rows[kInputCopies].option; break;
      case 5: rows[kInputScaleStep].key = rows[kInputTurnStep].key; break;
    }
    QVERIFY(!RowsMatchTheirIds(rows));
  }

  void Normalise_data() {
    QTest::addColumn<int>("input");
    QTest::addColumn<double>("raw");
    QTest::addColumn<double>("expected");
    for (size_t i = 0; i < kLayerInputs.size(); ++i) {
      const LayerInput& input = kLayerInputs[i];
      if (!input.IsNumber()) continue;
      const auto row = [&](const char* what, double raw, double expected) {
        QTest::addRow("%s %s", input.label, what) << int(i) << raw << expected;
      };
      row("below", input.low - 1, input.low);
      // No whole number is above a range that ends at the largest int32.
      if (!input.IsWhole() || input.high < std::numeric_limits<int32_t>::max())
        row("above", input.IsWhole() ? input.high + 1 : input.high * 2, input.high);
      row("Null", input.IsWhole() ? double(kIntNull) : kDoubleNull, input.low);
      if (!input.IsWhole()) row("NaN", std::nan(""), input.low);
    }
  }

  // Out of range becomes the nearest end and is reported with the value the
  // field must show; an input the family does not use is left as it is.
  void Normalise() {
    QFETCH(int, input);
    QFETCH(double, raw);
    QFETCH(double, expected);
    const LayerInput& row = kLayerInputs[size_t(input)];
    for (const FamilyRow& family : kFamilies) {
      CurveParams p;
      p.family = family.id;
      row.SetNumber(p, raw);
      const NormalisedParams n = NormaliseParams(p);
      if (!row.UsedBy(family.id)) {
        QVERIFY(!n.corrections.Any());
        QVERIFY(NormaliseParams(p, true).corrections.values[size_t(input)].has_value());
        continue;
      }
      QCOMPARE(row.Number(n.params), expected);
      QCOMPARE(n.corrections.values[size_t(input)], std::optional<double>(expected));
      for (size_t other = 0; other < kLayerInputs.size(); ++other)
        if (other != size_t(input)) QVERIFY(!n.corrections.values[other]);
    }
  }

  void NumberText_data() {
    QTest::addColumn<double>("v");
    QTest::addColumn<QString>("text");
    QTest::newRow("whole") << 2147483647.0 << "2147483647";
    QTest::newRow("fraction") << 0.1 << "0.1";
    QTest::newRow("large") << 1.0e6 << "1000000";
    QTest::newRow("negative") << -3.0 << "-3";
  }
  void NumberText() {
    QFETCH(double, v);
    QFETCH(QString, text);
    QCOMPARE(QString::fromStdString(LayerInput::NumberText(v)), text);
  }
};

QTEST_GUILESS_MAIN(TestLayerInputs)
#include "test_layer_inputs.moc"
