/*
 * Drives the integer and double spin fields mostly through their inner line edit and checks the
 * value read, the text shown, the focus and the change signal. Tables come from the slots ending
 * in _data: Qt Test runs the slot of the matching name once per row. Tests that need no focus use
 * a bare field on the stack, while those about focus or keys build a ShownField and must see
 * Active() succeed first. UserChanged separates the user's steps and typing, which emit it, from
 * SetData and WriteBack, which must stay silent.
 */
#include <QAction>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include "toolkit/spin_field.h"

// Lets a Value travel inside a QVariant, which the Value columns and QFETCH need. The macro
// specialises a Qt template, so it has to stay outside the unnamed namespace.
Q_DECLARE_METATYPE(Value)

namespace {

// Shown and active, so that focus behaves as on a desktop.
template <typename Field>
struct ShownField {
  // Must come first: members are initialised in declaration order, and the two below take its
  // address as their parent. The window then owns both and deletes them.
  QWidget window;
  Field* field = new Field(&window);
  QLineEdit* other = new QLineEdit(&window);

  ShownField() {
    // Both children start at the window's top left corner; this keeps the second from covering the
    // field.
    other->move(0, 40);
    window.show();
    window.activateWindow();
  }
  // Returns false if the window is not active before Qt's default timeout. It is kept out of the
  // constructor because QVERIFY leaves only the function it stands in, so the test itself has to
  // check the result.
  [[nodiscard]] bool Active() { return QTest::qWaitForWindowActive(&window); }
};

QString Text(const SpinField& f) { return f.findChild<QLineEdit*>()->text(); }

}  // namespace

class TestSpinField : public QObject {
  Q_OBJECT

 private slots:
  void ParseInt_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<Value>("value");
    QTest::newRow("empty") << "" << Value::FromInt(kIntNull);
    QTest::newRow("blank") << "   " << Value::FromInt(kIntNull);
    QTest::newRow("plain") << "12" << Value::FromInt(12);
    QTest::newRow("spaces and plus") << " +7 " << Value::FromInt(7);
    QTest::newRow("negative") << "-3" << Value::FromInt(-3);
    // The integer range is symmetric: -2147483647 is accepted, but -2147483648 is an error
    // although it fits a 32-bit int.
    QTest::newRow("lowest") << "-2147483647" << Value::FromInt(-2147483647);
    QTest::newRow("below range") << "-2147483648" << Value::MakeError();
    QTest::newRow("above range") << "2147483648" << Value::MakeError();
    QTest::newRow("fraction") << "1.5" << Value::MakeError();
    QTest::newRow("letters") << "12a" << Value::MakeError();
    QTest::newRow("sign alone") << "-" << Value::MakeError();
  }

  void ParseInt() {
    QFETCH(QString, text);
    QFETCH(Value, value);
    IntSpinField f;
    f.findChild<QLineEdit*>()->setText(text);
    QCOMPARE(f.GetData(), value);
  }

  void ParseDouble_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<Value>("value");
    QTest::newRow("empty") << "" << Value::FromDouble(kDoubleNull);
    QTest::newRow("whole") << "145" << Value::FromDouble(145);
    QTest::newRow("full stop") << "112.3" << Value::FromDouble(112.3);
    // Both decimal marks are read, so "112,3" and "112.3" give the same value.
    QTest::newRow("comma") << "112,3" << Value::FromDouble(112.3);
    QTest::newRow("exponent") << "1e3" << Value::FromDouble(1000);
    QTest::newRow("top of range") << "1e307" << Value::FromDouble(1e307);
    // The limit is the field's own: 2e307 is still a finite double, yet it lies above 1e307 and is
    // refused.
    QTest::newRow("above range") << "2e307" << Value::MakeError();
    // QString's own conversion to double accepts "inf" and "nan", so these two rows pin that the
    // field does not.
    QTest::newRow("infinity") << "inf" << Value::MakeError();
    QTest::newRow("not a number") << "nan" << Value::MakeError();
    QTest::newRow("two marks") << "1.2.3" << Value::MakeError();
  }

  void ParseDouble() {
    QFETCH(QString, text);
    QFETCH(Value, value);
    DoubleSpinField f;
    f.findChild<QLineEdit*>()->setText(text);
    QCOMPARE(f.GetData(), value);
  }

  void FormatRoundTrips_data() {
    QTest::addColumn<Value>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("int shown plainly") << Value::FromInt(145) << "145";
    QTest::newRow("fraction") << Value::FromDouble(112.3) << "112.3";
    // Qt's default number format has six significant digits and would show 1e+06 here.
    QTest::newRow("a million without exponent") << Value::FromDouble(1e6) << "1000000";
    QTest::newRow("tiny") << Value::FromDouble(1e-9) << "1e-09";
    QTest::newRow("Null empties") << Value::FromDouble(kDoubleNull) << "";
    QTest::newRow("void empties") << Value() << "";
    QTest::newRow("error empties") << Value::MakeError() << "";
    QTest::newRow("out of range empties") << Value::FromDouble(1e308) << "";
    QTest::newRow("int converts") << Value::FromInt(-7) << "-7";
  }

  void FormatRoundTrips() {
    QFETCH(Value, value);
    QFETCH(QString, text);
    DoubleSpinField f;
    f.SetData(value);
    QCOMPARE(Text(f), text);
    // Null, void, error and out-of-range values all show as empty text, so they cannot be read
    // back as they were. The rest compare as doubles because a row may put in an int, such as 145,
    // and get a double back.
    if (!text.isEmpty()) QCOMPARE(f.GetData().ToDouble(), value.ToDouble());
  }

  void Steps_data() {
    QTest::addColumn<bool>("isDouble");
    QTest::addColumn<QString>("start");
    QTest::addColumn<int>("steps");
    QTest::addColumn<QString>("end");
    QTest::addColumn<bool>("notified");
    // A double step goes to a multiple of the step, here 5: 112.3 goes up to 115, not 117.3. From
    // 115, already a multiple, it moves a full step to 120.
    QTest::newRow("double up to next multiple") << true << "112.3" << 1 << "115" << true;
    QTest::newRow("double up from a multiple") << true << "115" << 1 << "120" << true;
    QTest::newRow("double down from a multiple") << true << "110" << -1 << "105" << true;
    QTest::newRow("double down to previous multiple") << true << "112" << -1 << "110" << true;
    QTest::newRow("double negative") << true << "-2" << -1 << "-5" << true;
    QTest::newRow("int down to zero") << false << "1" << -1 << "0" << true;
    QTest::newRow("int page up") << false << "1" << 10 << "11" << true;
    // A step that cannot move the value leaves the text alone and sends no signal.
    QTest::newRow("int at top stays") << false << "2147483647" << 1 << "2147483647" << false;
    QTest::newRow("int at bottom stays") << false << "-2147483647" << -1 << "-2147483647" << false;
    // Without a number to start from, a step enters the range at the end it would come from: up
    // gives the minimum, down the maximum. Neither counts as a user's change.
    QTest::newRow("empty up gives minimum quietly") << false << "" << 1 << "-2147483647" << false;
    QTest::newRow("empty down gives maximum quietly") << false << "" << -1 << "2147483647" << false;
    QTest::newRow("no number up gives minimum") << true << "x" << 1 << "-1e+307" << false;
  }

  void Steps() {
    QFETCH(bool, isDouble);
    QFETCH(QString, start);
    QFETCH(int, steps);
    QFETCH(QString, end);
    QFETCH(bool, notified);
    IntSpinField intField;
    DoubleSpinField doubleField;
    doubleField.SetStep(5);
    // The cast makes both branches an lvalue of the base class, so the reference binds to the
    // field itself.
    SpinField& f = isDouble ? static_cast<SpinField&>(doubleField) : intField;
    f.findChild<QLineEdit*>()->setText(start);
    // Attached once the start text is in place, so the count covers stepBy alone.
    QSignalSpy spy(&f, &SpinField::UserChanged);
    f.stepBy(steps);
    QCOMPARE(Text(f), end);
    QCOMPARE(spy.count(), notified ? 1 : 0);
  }

  // Unlike typing, a step leaves no edit open: although the field now has focus, a WriteBack shows
  // immediately.
  void StepTakesFocusAndWritesBackAtOnce() {
    ShownField<IntSpinField> s;
    QVERIFY(s.Active());
    s.other->setFocus();
    s.field->SetData(Value::FromInt(3));
    s.field->stepBy(1);
    QVERIFY(s.field->hasFocus());
    QCOMPARE(Text(*s.field), QString("4"));
    s.field->WriteBack(Value::FromInt(1));
    QCOMPARE(Text(*s.field), QString("1"));
  }

  void KeysAndWheelStep() {
    ShownField<IntSpinField> s;
    QVERIFY(s.Active());
    s.field->SetData(Value::FromInt(5));
    s.field->setFocus();
    QSignalSpy spy(s.field, &SpinField::UserChanged);
    QTest::keyClick(s.field, Qt::Key_Up);
    QTest::keyClick(s.field, Qt::Key_Up);
    QTest::keyClick(s.field, Qt::Key_Down);
    QCOMPARE(Text(*s.field), QString("6"));
    QCOMPARE(spy.count(), 3);
  }

  // Typing 145 into a field whose minimum is 10 must end as 145, not 1045.
  void CorrectionWaitsForTheEndOfTyping() {
    ShownField<DoubleSpinField> s;
    QVERIFY(s.Active());
    s.field->SetData(Value::FromInt(30));
    s.field->setFocus();
    s.field->selectAll();
    QSignalSpy spy(s.field, &SpinField::UserChanged);
    // What the window does on every keystroke: correct below 10.
    connect(s.field, &SpinField::UserChanged, s.field, [&] {
      // Typing "1" asks for 10 at once, but the text must stay "1". At "14" and "145" the value is
      // no longer below 10, and the earlier correction must not come back.
      if (s.field->GetData().ToDouble() < 10) s.field->WriteBack(Value::FromDouble(10));
    });
    QTest::keyClicks(s.field, "145");
    QCOMPARE(spy.count(), 3);
    QCOMPARE(Text(*s.field), QString("145"));

    s.field->selectAll();
    QTest::keyClicks(s.field, "7");
    QCOMPARE(Text(*s.field), QString("7"));
    QTest::keyClick(s.field, Qt::Key_Return);
    QCOMPARE(Text(*s.field), QString("10"));

    s.field->selectAll();
    QTest::keyClick(s.field, Qt::Key_Backspace);
    QCOMPARE(Text(*s.field), QString());
    s.other->setFocus();  // leaving the field ends the edit too
    QCOMPARE(Text(*s.field), QString("10"));
  }

  // The undo and redo keys are never the field's own: a window's Undo and
  // Redo take them, and without one they do nothing.
  void UndoKeysAreTheWindows_data() {
    QTest::addColumn<QKeySequence>("keys");
    QTest::addColumn<bool>("redo");
    QTest::addColumn<bool>("windowAction");
    QTest::newRow("Ctrl+Z to the window") << QKeySequence("Ctrl+Z") << false << true;
    QTest::newRow("Ctrl+Shift+Z to the window") << QKeySequence("Ctrl+Shift+Z") << true << true;
    QTest::newRow("Ctrl+Y to the window") << QKeySequence("Ctrl+Y") << true << true;
    QTest::newRow("Ctrl+Z without a window's undo") << QKeySequence("Ctrl+Z") << false << false;
    QTest::newRow("Ctrl+Shift+Z without a window's redo") << QKeySequence("Ctrl+Shift+Z") << true << false;
    QTest::newRow("Ctrl+Y without a window's redo") << QKeySequence("Ctrl+Y") << true << false;
  }
  void UndoKeysAreTheWindows() {
    QFETCH(QKeySequence, keys);
    QFETCH(bool, redo);
    QFETCH(bool, windowAction);
    ShownField<IntSpinField> s;
    QVERIFY(s.Active());
    // Declared after s, so it is destroyed first and leaves its parent; in the other order the
    // window would try to delete an object on the stack.
    QAction action(&s.window);
    action.setShortcut(keys);
    // Being the action's parent is not enough: the shortcut works only once the action is added to
    // a widget.
    if (windowAction) s.window.addAction(&action);
    QSignalSpy triggered(&action, &QAction::triggered);
    s.field->SetData(Value::FromInt(5));
    s.field->setFocus();
    QTRY_VERIFY(s.field->hasFocus());
    s.field->selectAll();
    // Gives the line edit an undo history, so a field that handled the key itself would visibly
    // change its text.
    QTest::keyClicks(s.field, "9");
    // The text's own undo, as its context menu gives it: redo has something to do.
    if (redo) s.field->findChild<QLineEdit*>()->undo();
    const QString before = Text(*s.field);
    QSignalSpy changed(s.field, &SpinField::UserChanged);
    QTest::keySequence(s.field, keys);
    QCOMPARE(Text(*s.field), before);
    QCOMPARE(changed.count(), 0);
    QCOMPARE(triggered.count(), windowAction ? 1 : 0);
  }

  void ProgramSetsQuietly() {
    IntSpinField f;
    QSignalSpy spy(&f, &SpinField::UserChanged);
    f.SetData(Value::FromInt(9));
    f.WriteBack(Value::FromInt(1));
    // A double is accepted by the integer field too and is shown as "2".
    f.SetData(Value::FromDouble(2.0));
    QCOMPARE(spy.count(), 0);
    QCOMPARE(Text(f), QString("2"));
    f.SetData(Value::FromColor(Color(1, 2, 3)));  // no number: the field empties
    QCOMPARE(Text(f), QString());
  }

  void DoubleFieldAlignsRightWhenIdle() {
    ShownField<DoubleSpinField> s;
    QVERIFY(s.Active());
    s.other->setFocus();
    QVERIFY(s.field->alignment() & Qt::AlignRight);
    s.field->setFocus();
    QVERIFY(s.field->alignment() & Qt::AlignLeft);
    s.other->setFocus();
    QVERIFY(s.field->alignment() & Qt::AlignRight);
  }
};

// The test class is declared in a source file, so its moc output must be included below for the
// meta-object to be linked.
QTEST_MAIN(TestSpinField)
#include "test_spin_field.moc"
