/*
 * Drives the AutoStepEditor dialog through its real widgets and checks three results: the rows it
 * shows, the Recipe object it changes and the writes found in the simulator's log. Most tests go
 * through runEditor(), which opens the dialog, hands its controls to a lambda, presses a button
 * and waits for the controller to settle; writes() then reads the log. One live controller serves
 * the whole run, so init() empties its log and records before each test. Without that, the exact
 * write lists would include earlier tests' traffic.
 */
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QtTest>

#include <functional>
#include <memory>

#include "config/autostepeditor.h"
#include "storage/recipe.h"
#include "tests/config/wirebytes.h"
#include "tests/support/livecontroller.h"
#include "tests/support/recipesteps.h"

namespace {

// The step editor's controls as a person finds them.
struct StepForm
{
    explicit StepForm(QWidget *dialog)
    {
        // findChild() returns null for a name it can't find, so a renamed widget shows up in
        // complete(), not here.
        rateRow = dialog->findChild<QWidget *>(QStringLiteral("rateRow"));
        soakRow = dialog->findChild<QWidget *>(QStringLiteral("soakRow"));
        curveRow = dialog->findChild<QWidget *>(QStringLiteral("curveRow"));
        rate = dialog->findChild<QDoubleSpinBox *>(QStringLiteral("rateSpinBox"));
        temperature = dialog->findChild<QDoubleSpinBox *>(QStringLiteral("temperatureSpinBox"));
        curve = dialog->findChild<QDoubleSpinBox *>(QStringLiteral("curveSpinBox"));
        days = dialog->findChild<QSpinBox *>(QStringLiteral("daysSpinBox"));
        hours = dialog->findChild<QSpinBox *>(QStringLiteral("hoursSpinBox"));
        minutes = dialog->findChild<QSpinBox *>(QStringLiteral("minutesSpinBox"));
        // A radio button whose text is not "Rate" lands in soakButton. This tells the two apart
        // only while the dialog has no third radio button; the push buttons below are sorted the
        // same way by "OK".
        for (QRadioButton *radio : dialog->findChildren<QRadioButton *>())
            (radio->text() == QStringLiteral("Rate") ? rateButton : soakButton) = radio;
        for (QPushButton *button : dialog->findChildren<QPushButton *>())
            (button->text() == QStringLiteral("OK") ? ok : cancel) = button;
    }
    // Must hold before the pointers are used, as the other members dereference them unchecked.
    bool complete() const
    {
        return rateRow && soakRow && curveRow && rate && temperature && curve && days && hours
               && minutes && rateButton && soakButton && ok && cancel;
    }
    // Which rows a person sees: "rate", "soak", "curve".
    QStringList shownRows() const
    {
        // isVisible() is also false while a parent is hidden, so the dialog must be on screen
        // first. The order is fixed, which lets tests compare whole lists.
        QStringList rows;
        if (rateRow->isVisible())
            rows << QStringLiteral("rate");
        if (soakRow->isVisible())
            rows << QStringLiteral("soak");
        if (curveRow->isVisible())
            rows << QStringLiteral("curve");
        return rows;
    }

    QWidget *rateRow = nullptr;
    QWidget *soakRow = nullptr;
    QWidget *curveRow = nullptr;
    QDoubleSpinBox *rate = nullptr;
    QDoubleSpinBox *temperature = nullptr;
    QDoubleSpinBox *curve = nullptr;
    QSpinBox *days = nullptr;
    QSpinBox *hours = nullptr;
    QSpinBox *minutes = nullptr;
    QRadioButton *rateButton = nullptr;
    QRadioButton *soakButton = nullptr;
    QPushButton *ok = nullptr;
    QPushButton *cancel = nullptr;
};

// One step of each sort: rate at index 0, a new step without a type at 1, soak at 2. Index 3, one
// past the last step, is what the tests pass for the curve.
Recipe channelRecipe()
{
    Recipe recipe;
    recipe.setName(QStringLiteral("Channel"));
    recipe.setCurvePercent(50);
    recipe.steps() = {rateStep(100, 600), RecipeStep(), soakStep(0, 2, 30)};
    return recipe;
}

} // namespace

class TestAutoStepEditor : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs this once before everything else, and init() before each test function and data
    // row.
    void initTestCase();
    void cleanupTestCase();
    void init();

    void showsTheStep_data();
    void showsTheStep();
    void switchesRows();
    void writesRateStep();
    void writesSoakStep();
    void newStepWithoutTypeBecomesSoak();
    void writesCurveOnly();
    void cancelWritesNothing();
    void noChannelWritesNothing();

private:
    // Opens the editor on the recipe, lets `edit` work the controls, then presses `button`
    // (OK or CANCEL); returns the dialog's result once the controller has done its part.
    int runEditor(Recipe *recipe, int step, bool curveOnly,
                  const std::function<void(StepForm &)> &edit, bool pressOk = true,
                  int channel = 2);
    QStringList writes();

    // Created in initTestCase() and released in cleanupTestCase(), so the connection is shared by
    // the tests.
    std::unique_ptr<LiveController> m_live;
};

void TestAutoStepEditor::initTestCase()
{
    m_live = std::make_unique<LiveController>();
    QString why;
    QVERIFY2(m_live->start(&why), qPrintable(why));
}

void TestAutoStepEditor::cleanupTestCase()
{
    m_live.reset();
}

void TestAutoStepEditor::init()
{
    // Settling comes first, so that a late request of the previous test can't land in the freshly
    // cleared log.
    QVERIFY(m_live->settle());
    m_live->sim().clearLog();
    m_live->clearRecords();
}

// Returns -1 when the window, a control or the controller fails. That differs from both
// QDialog::Rejected (0) and QDialog::Accepted (1), so a broken set-up can't pass as a cancel.
int TestAutoStepEditor::runEditor(Recipe *recipe, int step, bool curveOnly,
                                  const std::function<void(StepForm &)> &edit, bool pressOk,
                                  int channel)
{
    AutoStepEditor editor(m_live->controller(), channel, false, recipe, step, curveOnly);
    editor.show();
    if (!QTest::qWaitForWindowExposed(&editor))
        return -1;
    StepForm form(&editor);
    if (!form.complete())
        return -1;
    edit(form);
    (pressOk ? form.ok : form.cancel)->click();
    // click() runs the connected slots before it returns, so the result is already set. The writes
    // may still be on their way, hence the settling before the return.
    const int result = editor.result();
    return m_live->settle() ? result : -1;
}

QStringList TestAutoStepEditor::writes()
{
    // Looks at channel 2, the default channel of runEditor(). A test for another channel has to
    // read the log itself.
    return m_live->logLines(QStringLiteral("write"), recipeSymbol(2, QString()));
}

void TestAutoStepEditor::showsTheStep_data()
{
    // A step without a type shows both rows with neither button checked, which is why its
    // "checked" text is empty.
    QTest::addColumn<int>("step");
    QTest::addColumn<bool>("curveOnly");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("checked");
    QTest::newRow("rate step") << 0 << false << QStringList{"rate"} << "Rate";
    QTest::newRow("new step") << 1 << false << QStringList{"rate", "soak"} << "";
    QTest::newRow("soak step") << 2 << false << QStringList{"soak"} << "Soak";
    QTest::newRow("curve") << 3 << true << QStringList{"curve"} << "";
}

void TestAutoStepEditor::showsTheStep()
{
    QFETCH(int, step);
    QFETCH(bool, curveOnly);
    QFETCH(QStringList, rows);
    QFETCH(QString, checked);
    Recipe recipe = channelRecipe();
    AutoStepEditor editor(m_live->controller(), 2, false, &recipe, step, curveOnly);
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    StepForm form(&editor);
    QVERIFY(form.complete());
    QCOMPARE(editor.windowTitle(), QStringLiteral("Recipe step editor"));
    QCOMPARE(form.shownRows(), rows);
    QCOMPARE(form.rateButton->isVisible(), !curveOnly);
    QCOMPARE(form.rateButton->isChecked(), checked == "Rate");
    QCOMPARE(form.soakButton->isChecked(), checked == "Soak");
    // The curve is filled in for every row of the table, even where its row is hidden.
    QCOMPARE(form.curve->value(), 50.0);
    if (step == 0)
        QCOMPARE(form.rate->value(), 100.0);
    if (step == 2)
        QCOMPARE(form.minutes->value(), 30);
}

void TestAutoStepEditor::switchesRows()
{
    // Starts from the rate step, so the first click has to swap the rows and the second has to
    // bring the old one back.
    Recipe recipe = channelRecipe();
    AutoStepEditor editor(m_live->controller(), 2, false, &recipe, 0, false);
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    StepForm form(&editor);
    form.soakButton->click();
    QCOMPARE(form.shownRows(), QStringList{"soak"});
    form.rateButton->click();
    QCOMPARE(form.shownRows(), QStringList{"rate"});
}

void TestAutoStepEditor::writesRateStep()
{
    Recipe recipe = channelRecipe();
    // The fractions show the cut: 55.7 becomes 55 and 300.9 becomes 300, where rounding would give
    // 56 and 301.
    const int result = runEditor(&recipe, 0, false, [](StepForm &form) {
        form.rate->setValue(55.7);
        form.temperature->setValue(300.9);
    });
    QCOMPARE(result, int(QDialog::Accepted));
    // Whole numbers, cut toward zero; only the step's entry is written.
    QCOMPARE(recipe.steps().at(0), rateStep(55, 300));
    QCOMPARE(writes(), (QStringList{
                           writeLine(stepSymbol(2, 0, "Rate"), doubleBytes(55)),
                           writeLine(stepSymbol(2, 0, "Rate_End_Temperature"), doubleBytes(300)),
                           writeLine(stepSymbol(2, 0, "is_Rate"), boolBytes(true)),
                           writeLine(stepSymbol(2, 0, "is_Hold"), boolBytes(false)),
                       }));
    // Counts from zero because init() cleared the records: one confirmation makes one recipe
    // write.
    QCOMPARE(m_live->count(QStringLiteral("writeRecipeFinished")), 1);
}

void TestAutoStepEditor::writesSoakStep()
{
    Recipe recipe = channelRecipe();
    // The hours are left alone, so the 2 from channelRecipe() must come back in both the recipe
    // and the writes.
    const int result = runEditor(&recipe, 2, false, [](StepForm &form) {
        form.days->setValue(1);
        form.minutes->setValue(45);
    });
    QCOMPARE(result, int(QDialog::Accepted));
    QCOMPARE(recipe.steps().at(2), soakStep(1, 2, 45));
    // The new step before it takes no entry in the controller: the soak is entry 1.
    QCOMPARE(writes(), (QStringList{
                           writeLine(stepSymbol(2, 1, "Hold_Time_Days"), uint16Bytes(1)),
                           writeLine(stepSymbol(2, 1, "Hold_Time_Hours"), uint16Bytes(2)),
                           writeLine(stepSymbol(2, 1, "Hold_Time_Minutes"), uint16Bytes(45)),
                           writeLine(stepSymbol(2, 1, "is_Rate"), boolBytes(false)),
                           writeLine(stepSymbol(2, 1, "is_Hold"), boolBytes(true)),
                       }));
}

void TestAutoStepEditor::newStepWithoutTypeBecomesSoak()
{
    Recipe recipe = channelRecipe();
    // Neither radio button is pressed; the hold times alone are entered.
    const int result = runEditor(&recipe, 1, false, [](StepForm &form) {
        form.days->setValue(3);
        form.hours->setValue(4);
        form.minutes->setValue(5);
    });
    QCOMPARE(result, int(QDialog::Accepted));
    QCOMPARE(recipe.steps().at(1), soakStep(3, 4, 5));
    // Three hold times and two type flags. The step now has a type and takes entry 1 itself, right
    // after the rate step.
    QCOMPARE(writes().size(), 5);
    QCOMPARE(writes().last(), writeLine(stepSymbol(2, 1, "is_Hold"), boolBytes(true)));
}

void TestAutoStepEditor::writesCurveOnly()
{
    Recipe recipe = channelRecipe();
    const int result =
        runEditor(&recipe, 3, true, [](StepForm &form) { form.curve->setValue(75.5); });
    QCOMPARE(result, int(QDialog::Accepted));
    QCOMPARE(recipe.curvePercent(), 75.5);
    // Compared with a freshly built recipe, to show that confirming the curve leaves the steps
    // alone.
    QCOMPARE(recipe.steps(), channelRecipe().steps());
    QCOMPARE(writes(), QStringList{writeLine(recipeSymbol(2, "percent_curvature"),
                                             doubleBytes(75.5))});
}

void TestAutoStepEditor::cancelWritesNothing()
{
    Recipe recipe = channelRecipe();
    // The rate is really changed, from 100 to 5, so an unchanged recipe proves that the edit was
    // dropped.
    const int result = runEditor(
        &recipe, 0, false, [](StepForm &form) { form.rate->setValue(5); }, false);
    QCOMPARE(result, int(QDialog::Rejected));
    QCOMPARE(recipe, channelRecipe());
    QVERIFY(writes().isEmpty());
}

void TestAutoStepEditor::noChannelWritesNothing()
{
    Recipe recipe = channelRecipe();
    // Channel -1 stands for no channel: the dialog still closes as accepted, but neither the
    // recipe nor the controller gets the new rate.
    const int result = runEditor(
        &recipe, 0, false, [](StepForm &form) { form.rate->setValue(5); }, true, -1);
    QCOMPARE(result, int(QDialog::Accepted));
    QCOMPARE(recipe, channelRecipe());
    // Searches the writes of all channels, since writes() would miss one sent elsewhere.
    QVERIFY(m_live->logLines(QStringLiteral("write")).isEmpty());
}

// The moc file is included below because the Q_OBJECT class is defined in this source file and not
// in a header.
QTEST_MAIN(TestAutoStepEditor)
#include "tst_autostepeditor.moc"
