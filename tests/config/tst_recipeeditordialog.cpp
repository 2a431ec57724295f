/*
 * Runs the recipe editor against a simulated controller and checks the step list, the preview
 * curve, recipe files and transfers. The connection is made once for all tests, while init()
 * builds a new editor for each and waits for the link to go quiet before clearing the logs, so
 * that a test sees only its own traffic. Modal dialogs block the click that opens them, so their
 * answers are armed beforehand with pickChannel(), whenFileDialog() or MessageBoxScript. Transfers
 * finish later: tests wait for a record or a message box, then compare the editor, the boxes and
 * the simulator's write log.
 */
#include <QFile>
#include <QInputDialog>
#include <QLineEdit>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>
#include <QtTest>

#include <memory>

#include "app/helpers/helpers.h"
#include "config/chart.h"
#include "config/recipeeditordialog.h"
#include "storage/recipe.h"
#include "tests/config/editorform.h"
#include "tests/config/wirebytes.h"
#include "tests/support/livecontroller.h"
#include "tests/support/recipesteps.h"
#include "tests/support/screentest.h"

class TestRecipeEditorDialog : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void startsWithOneNewStep();
    void editsSteps();
    void movesSteps();
    void deletesSteps();
    void newRecipeKeepsRounding();
    void keyboardRoundingIsSaved();
    void opensFiles();
    void reportsFileFailures();
    void writesWholeRecipe();
    void readsRecipeBack();
    void answersCountForTheLastChannelOnly();
    void buttonsFollowTheLink();
    void refusesWhatTheControllerCannotHold_data();
    void refusesWhatTheControllerCannotHold();
    void reportsFailedTransfers();
    void showsRoundedProfile();

private:
    // Arms the channel picker that the next controller button opens: it takes `channel`
    // (-1 cancels) and remembers which channel it offered first.
    void pickChannel(int channel);
    bool waitForBoxes(const MessageBoxScript &boxes);
    // Runs a dialog of no use so that a picker armed for a dialog that never came is spent
    // before the next test.
    void consumeArmedModal();
    QStringList recipeWrites(int channel);

    // Shared by all tests, so a test that drops the link or plants a fault changes it for the next
    // one; init() and cleanup() put it right.
    std::unique_ptr<LiveController> m_live;
    std::unique_ptr<WorkingFolder> m_folder;
    std::unique_ptr<RecipeEditorDialog> m_editor;
    // Points into m_editor, so it is built after it and destroyed before it.
    std::unique_ptr<EditorForm> m_form;
    QString m_unit;
    // Index of the entry the channel picker showed when it opened; -1 means that no picker came.
    int m_offeredChannel = -1;
};

void TestRecipeEditorDialog::initTestCase()
{
    m_live = std::make_unique<LiveController>();
    QString why;
    QVERIFY2(m_live->start(&why), qPrintable(why));
    m_unit = temperatureUnitSuffix(m_live->controller()->isFahrenheit());
}

void TestRecipeEditorDialog::cleanupTestCase()
{
    m_live.reset();
}

void TestRecipeEditorDialog::init()
{
    m_folder = std::make_unique<WorkingFolder>();
    // The test before may have left the link down, as buttonsFollowTheLink() does if it stops
    // half-way.
    if (!m_live->controller()->isDataReady()) {
        QString why;
        QVERIFY2(m_live->connectAndWait(&why), qPrintable(why));
    }
    m_editor = std::make_unique<RecipeEditorDialog>(m_live->controller());
    m_form = std::make_unique<EditorForm>(m_editor.get());
    QVERIFY(m_form->complete());
    m_editor->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_editor.get()));
    // Opening the editor may itself cause traffic; it has to be over before the logs are cleared,
    // or it would show up among the writes a test counts.
    QVERIFY(m_live->settle());
    m_live->sim().clearLog();
    m_live->clearRecords();
    m_offeredChannel = -1;
}

void TestRecipeEditorDialog::cleanup()
{
    m_form.reset();
    m_editor.reset();
    // Lifts the faults set by reportsFailedTransfers(); doing it here covers a test that ended
    // early.
    m_live->sim().command(QStringLiteral("unfail *"));
    m_folder.reset();
}

void TestRecipeEditorDialog::pickChannel(int channel)
{
    // The picker does not return to its caller until it is closed, so this is armed before the
    // click and runs inside the picker's own event loop.
    whenModal([this, channel](QWidget *modal) {
        auto *picker = qobject_cast<QInputDialog *>(modal);
        // Any other dialog is closed as well, because leaving it open would block the test; this
        // uses up the armed call.
        if (picker == nullptr) {
            modal->close();
            return;
        }
        // Noted before the choice is made, so a cancelled picker also leaves its first offer
        // behind.
        m_offeredChannel = picker->comboBoxItems().indexOf(picker->textValue());
        if (channel < 0) {
            picker->reject();
            return;
        }
        // Channels count from 0 in code and from 1 in labels: channel 2 is Channel 03.
        picker->setTextValue(channelLabel(channel));
        picker->accept();
    });
}

void TestRecipeEditorDialog::consumeArmedModal()
{
    // An armed picker call closes the spare dialog at once, as it is no QInputDialog. The timer
    // ends it when nothing was armed; with the dialog as its context it cannot fire after the
    // dialog is gone.
    QDialog spare;
    QTimer::singleShot(testTimeout(5000), &spare, &QDialog::reject);
    spare.exec();
}

bool TestRecipeEditorDialog::waitForBoxes(const MessageBoxScript &boxes)
{
    // Boxes about a transfer appear once the controller has answered, not during the click, so the
    // script is polled until no expected box is pending.
    return m_live->waitUntil([&boxes]() { return boxes.pending() == 0; });
}

QStringList TestRecipeEditorDialog::recipeWrites(int channel)
{
    // The empty member name leaves the part of the symbol that the channel's recipe entries share,
    // those of its steps included.
    return m_live->logLines(QStringLiteral("write"), recipeSymbol(channel, QString()));
}

void TestRecipeEditorDialog::startsWithOneNewStep()
{
    QCOMPARE(m_editor->windowTitle(), QStringLiteral("Recipe Editor"));
    QCOMPARE(m_form->rows(), QStringList{QStringLiteral("New step")});
    QCOMPARE(m_form->list->currentRow(), 0);
    // A new step is neither a rate nor a soak until one is chosen, but it does count as a step. It
    // adds nothing to the preview, which holds just the start point of 60 degrees at hour 0.
    QVERIFY(!m_form->rateButton->isChecked() && !m_form->soakButton->isChecked());
    QVERIFY(!m_form->rateRow->isVisible() && !m_form->soakRow->isVisible());
    QVERIFY(m_form->read->isEnabled() && m_form->write->isEnabled());
    QCOMPARE(m_editor->recipe().stepCount(), 1);
    QCOMPARE(m_editor->previewTimes(), QVector<double>{0});
    QCOMPARE(m_editor->previewTemperatures(), QVector<double>{60});
    // A lone start point: 0 to 0 hours, 0 to 125 degrees.
    QCOMPARE(m_editor->chart()->timeAxis()->max(), 0.0);
    QCOMPARE(m_editor->chart()->temperatureAxis()->max(), 125.0);
}

void TestRecipeEditorDialog::editsSteps()
{
    EditorForm &f = *m_form;
    f.rateButton->click();
    QVERIFY(f.rateRow->isVisible() && !f.soakRow->isVisible());
    // Each change of a control goes into the current step at once; there is nothing to confirm.
    f.rate->setValue(100);
    f.endTemperature->setValue(600);
    QCOMPARE(f.rows().at(0), QStringLiteral("Rate 100%1/h to 600%1").arg(m_unit));
    QCOMPARE(m_editor->previewTemperatures().last(), 600.0);

    f.newStep->click();
    QCOMPARE(f.list->currentRow(), 1);
    QVERIFY(!f.rateButton->isChecked() && !f.soakButton->isChecked());
    QVERIFY(!f.rateRow->isVisible() && !f.soakRow->isVisible());
    f.soakButton->click();
    f.hours->setValue(2);
    f.minutes->setValue(30);
    // Units above the largest one in use are left out: no days here, while a full day is shown
    // with its 0 hours and 0 minutes in opensFiles().
    QCOMPARE(f.rows().at(1), QStringLiteral("Soak for 2 hours, 30 minutes"));
    // A soak takes only its own fields from the controls.
    QCOMPARE(m_editor->recipe().steps().at(1), soakStep(0, 2, 30));
    // The last two preview points are the start and end of the soak, 2 h + 30 / 60 h = 2.5 hours
    // apart.
    const QVector<double> &times = m_editor->previewTimes();
    QCOMPARE(times.last() - times.at(times.size() - 2), 2.5);

    // Choosing a row fills the controls from its step and writes nothing back.
    f.list->setCurrentRow(0);
    QVERIFY(f.rateButton->isChecked() && f.rateRow->isVisible() && !f.soakRow->isVisible());
    QCOMPARE(f.rate->value(), 100);
    QCOMPARE(f.endTemperature->value(), 600);
    // setValue() also emits valueChanged when code calls it, so filling the controls one by one
    // could overwrite the step with half-filled values; the recipe must be unchanged.
    QCOMPARE(m_editor->recipe().steps(),
             (QList<RecipeStep>{rateStep(100, 600), soakStep(0, 2, 30)}));
    f.list->setCurrentRow(1);
    QVERIFY(f.soakButton->isChecked());
    QCOMPARE(f.minutes->value(), 30);

    // A new step shows zeros, whatever the step before it held.
    f.newStep->click();
    QCOMPARE(f.rate->value(), 0);
    f.rateButton->click();
    QCOMPARE(m_editor->recipe().steps().at(2), rateStep(0, 0));
    QCOMPARE(f.rows().at(2), QStringLiteral("Rate 0%1/h to 0%1").arg(m_unit));
}

void TestRecipeEditorDialog::movesSteps()
{
    m_editor->setRecipe(makeRecipe(QStringLiteral("M"), 0,
                                   {rateStep(100, 600), soakStep(0, 1, 0), rateStep(50, 100)}));
    EditorForm &f = *m_form;
    QCOMPARE(f.list->currentRow(), -1);
    const QStringList rows = f.rows();

    f.list->setCurrentRow(0);
    f.up->click(); // the first step cannot move up
    QCOMPARE(f.rows(), rows);
    QCOMPARE(f.list->currentRow(), 0);
    f.down->click();
    // The selection follows the moved step, so repeated clicks keep moving the same one.
    QCOMPARE(f.list->currentRow(), 1);
    QCOMPARE(f.rows(), (QStringList{rows.at(1), rows.at(0), rows.at(2)}));
    QCOMPARE(m_editor->recipe().steps(),
             (QList<RecipeStep>{soakStep(0, 1, 0), rateStep(100, 600), rateStep(50, 100)}));
    // The soak now comes first: the profile holds 60 degrees for an hour before rising.
    QCOMPARE(m_editor->previewTimes().at(1), 1.0);
    QCOMPARE(m_editor->previewTemperatures().at(1), 60.0);

    f.list->setCurrentRow(2);
    f.down->click(); // the last step cannot move down
    QCOMPARE(f.list->currentRow(), 2);
    f.up->click();
    QCOMPARE(f.list->currentRow(), 1);
    QCOMPARE(m_editor->recipe().steps(),
             (QList<RecipeStep>{soakStep(0, 1, 0), rateStep(50, 100), rateStep(100, 600)}));
    QCOMPARE(f.rows().at(1), QStringLiteral("Rate 50%1/h to 100%1").arg(m_unit));
}

void TestRecipeEditorDialog::deletesSteps()
{
    m_editor->setRecipe(makeRecipe(QStringLiteral("D"), 0, {rateStep(100, 600),
                                                            soakStep(0, 1, 0)}));
    EditorForm &f = *m_form;
    // Asks for the context menu at a position in the list and triggers its entry. Returns true
    // only when a menu came with Delete step as its sole action, so false covers both no menu and
    // a wrong one.
    const auto deleteAt = [&f](QPoint pos) {
        auto offered = std::make_shared<bool>(false);
        QPointer<QTimer> waiting = whenPopup(
            [offered](QMenu *menu) {
                const QList<QAction *> actions = menu->actions();
                *offered = actions.size() == 1 && actions.first()->text() == "Delete step";
                if (*offered)
                    actions.first()->trigger();
                // Closed whatever it offered, so that no menu stays open for the steps that
                // follow.
                menu->close();
            },
            testTimeout(2000));
        emit f.list->customContextMenuRequested(pos);
        // Without a menu the timer is still waiting and would catch a later one. If it has already
        // deleted itself the QPointer is null, and deleting null does nothing.
        delete waiting.data();
        return *offered;
    };

    // Beside the rows there is no menu.
    const QPoint empty(5, f.list->viewport()->height() - 5);
    // Makes sure that the rows end above this point, 5 pixels from the bottom, or the check below
    // would prove nothing.
    QVERIFY(f.list->itemAt(empty) == nullptr);
    QVERIFY(!deleteAt(empty));
    QCOMPARE(f.list->count(), 2);

    // Deleting the last row makes the row before it current and shows its step.
    f.list->setCurrentRow(1);
    QVERIFY(deleteAt(f.list->visualItemRect(f.list->item(1)).center()));
    QCOMPARE(f.rows(), QStringList{QStringLiteral("Rate 100%1/h to 600%1").arg(m_unit)});
    QCOMPARE(f.list->currentRow(), 0);
    QVERIFY(f.rateButton->isChecked());
    QCOMPARE(f.endTemperature->value(), 600);

    // Deleting the only step leaves an empty list; the controls are not refilled.
    QVERIFY(deleteAt(f.list->visualItemRect(f.list->item(0)).center()));
    QCOMPARE(f.list->count(), 0);
    QCOMPARE(m_editor->recipe().stepCount(), 0);
    QCOMPARE(f.endTemperature->value(), 600);
    QCOMPARE(m_editor->previewTimes(), QVector<double>{0});
    f.rate->setValue(5); // with no step, the controls change nothing
    QCOMPARE(m_editor->recipe().stepCount(), 0);
}

void TestRecipeEditorDialog::newRecipeKeepsRounding()
{
    m_editor->setRecipe(makeRecipe(QStringLiteral("Old"), 40, {rateStep(100, 600)}));
    m_form->newRecipe->click();
    QCOMPARE(m_form->name->text(), QString());
    QCOMPARE(m_form->rows(), QStringList{QStringLiteral("New step")});
    QCOMPARE(m_form->slider->value(), 40);
    QCOMPARE(m_editor->recipe().curvePercent(), 40.0);
}

void TestRecipeEditorDialog::keyboardRoundingIsSaved()
{
    m_editor->setRecipe(makeRecipe(QString(), 0, {rateStep(100, 600)}));
    const int straightPoints = m_editor->previewTimes().size();
    m_form->name->setText(QStringLiteral("  Keys  "));
    m_form->slider->setFocus();
    // Page Up moves the slider by its page step of 10 and Right by one: 0 + 10 + 1 = 11.
    QTest::keyClick(m_form->slider, Qt::Key_PageUp);
    QTest::keyClick(m_form->slider, Qt::Key_Right);
    QCOMPARE(m_form->slider->value(), 11);
    QCOMPARE(m_editor->recipe().curvePercent(), 11.0);
    // A rounded curve needs more points than the straight one.
    QVERIFY(m_editor->previewTimes().size() > straightPoints);

    const QString path = m_folder->filePath(QStringLiteral("keys.qmr"));
    MessageBoxScript boxes;
    whenFileDialog(path);
    m_form->saveFile->click();
    QVERIFY2(boxes.problems().isEmpty(), qPrintable(boxes.problems()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The file holds the trimmed name, the number of steps, a line for each step and the rounding
    // in percent, with no line break at the end.
    QCOMPARE(file.readAll(), QByteArray("Keys\n1\nrate,100,600\n11"));
}

void TestRecipeEditorDialog::opensFiles()
{
    const QString path = m_folder->filePath(QStringLiteral("open.qmr"));
    QVERIFY(makeRecipe(QStringLiteral("Opened"), 35, {rateStep(80, 500), soakStep(1, 0, 0)})
                .writeToFile(path));
    whenFileDialog(path);
    m_form->openFile->click();
    QCOMPARE(m_form->name->text(), QStringLiteral("Opened"));
    QCOMPARE(m_form->rows(),
             (QStringList{QStringLiteral("Rate 80%1/h to 500%1").arg(m_unit),
                          QStringLiteral("Soak for 1 days, 0 hours, 0 minutes")}));
    QCOMPARE(m_form->list->currentRow(), -1);
    QCOMPARE(m_form->slider->value(), 35);
    QCOMPARE(m_editor->previewTimes().last() - m_editor->previewTimes().at(
                 m_editor->previewTimes().size() - 2),
             24.0);

    // Cancelled: nothing changes.
    whenFileDialog(QString());
    m_form->openFile->click();
    QCOMPARE(m_form->name->text(), QStringLiteral("Opened"));
    QCOMPARE(m_editor->recipe().stepCount(), 2);
}

void TestRecipeEditorDialog::reportsFileFailures()
{
    const QString broken = m_folder->filePath(QStringLiteral("broken.qmr"));
    QFile file(broken);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Apart from the capital R this has the layout of a saved file, so it is the step kind that is
    // refused.
    file.write("Broken\n1\nRate,100,600\n0");
    file.close();
    m_form->name->setText(QStringLiteral("Kept"));

    MessageBoxScript boxes;
    // Boxes are expected in the order of the three failures below: open, save to a folder that
    // does not exist, save under a two-line name.
    boxes.expect(QStringLiteral("Failed to open recipe file."));
    boxes.expect(QStringLiteral("Failed to save recipe file."));
    boxes.expect(QStringLiteral("line break"));
    whenFileDialog(broken);
    m_form->openFile->click();
    QCOMPARE(m_form->name->text(), QStringLiteral("Kept"));
    QCOMPARE(m_form->rows(), QStringList{QStringLiteral("New step")});

    whenFileDialog(m_folder->filePath(QStringLiteral("missing/folder/new.qmr")));
    m_form->saveFile->click();

    // A name that reads as two lines would spoil the file.
    const QString twoLines = m_folder->filePath(QStringLiteral("two-lines.qmr"));
    m_form->name->setText(QStringLiteral("First\nSecond"));
    whenFileDialog(twoLines);
    m_form->saveFile->click();
    QVERIFY2(boxes.problems().isEmpty(), qPrintable(boxes.problems()));
    QVERIFY(boxes.shown().first().title.isEmpty());
    // A refused save must leave no file behind, not even an empty one.
    QVERIFY(!QFile::exists(twoLines));
}

void TestRecipeEditorDialog::writesWholeRecipe()
{
    m_editor->setRecipe(makeRecipe(QStringLiteral("ignored"), 0,
                                   {rateStep(100, 600), RecipeStep(), soakStep(0, 2, 30)}));
    // The name field wins over the name given to setRecipe(), and is trimmed on the way: the
    // controller gets Test.
    m_form->name->setText(QStringLiteral("  Test  "));
    m_form->slider->setValue(50);

    MessageBoxScript boxes;
    boxes.expect(QStringLiteral("Recipe was successfully written to Channel 03"));
    pickChannel(2);
    m_form->write->click();
    QVERIFY(waitForBoxes(boxes));
    QVERIFY2(boxes.problems().isEmpty(), qPrintable(boxes.problems()));
    QCOMPARE(m_offeredChannel, 0);
    QCOMPARE(boxes.shown().first().title, QString());
    QCOMPARE(boxes.shown().first().text,
             QStringLiteral("Recipe was successfully written to Channel 03"));

    // Every write of the transfer, in order: the new step takes no entry.
    const int c = 2;
    // Num_Steps is set to 0 before the entries and to the real count after them, so a transfer
    // that stops in between leaves a count of 0 and not a mix of old and new steps. Each entry
    // gets the fields of its own kind and both flags. The editor's third step lands in entry 1.
    const QStringList expected{
        writeLine(recipeSymbol(c, "Recipe_Name"), stringBytes("Test")),
        writeLine(recipeSymbol(c, "Num_Steps"), uint16Bytes(0)),
        writeLine(recipeSymbol(c, "percent_curvature"), doubleBytes(50)),
        writeLine(stepSymbol(c, 0, "Rate"), doubleBytes(100)),
        writeLine(stepSymbol(c, 0, "Rate_End_Temperature"), doubleBytes(600)),
        writeLine(stepSymbol(c, 0, "is_Rate"), boolBytes(true)),
        writeLine(stepSymbol(c, 0, "is_Hold"), boolBytes(false)),
        writeLine(stepSymbol(c, 1, "Hold_Time_Days"), uint16Bytes(0)),
        writeLine(stepSymbol(c, 1, "Hold_Time_Hours"), uint16Bytes(2)),
        writeLine(stepSymbol(c, 1, "Hold_Time_Minutes"), uint16Bytes(30)),
        writeLine(stepSymbol(c, 1, "is_Rate"), boolBytes(false)),
        writeLine(stepSymbol(c, 1, "is_Hold"), boolBytes(true)),
        writeLine(recipeSymbol(c, "Num_Steps"), uint16Bytes(2)),
    };
    QCOMPARE(recipeWrites(c), expected);
    QCOMPARE(m_editor->recipe().name(), QStringLiteral("Test"));
}

void TestRecipeEditorDialog::readsRecipeBack()
{
    const Recipe onController = makeRecipe(QStringLiteral("Back"), 25,
                                           {rateStep(120, 650), soakStep(0, 3, 15),
                                            rateStep(-80, 100)});
    AdsController *controller = m_live->controller();
    MessageBoxScript boxes;
    // Written past the editor, whose channel is still 0, so no box is due.
    QVERIFY(m_live->run([&] { controller->writeRecipe(3, onController); }));
    // Drops the records of that write, so the wait below can only end on the read.
    m_live->clearRecords();

    pickChannel(3);
    m_form->read->click();
    QVERIFY(m_live->waitFor(QStringLiteral("readRecipeFinished")));
    // The record tells that the controller is done; settling gives the editor time to take over
    // the recipe.
    QVERIFY(m_live->settle());
    QCOMPARE(m_offeredChannel, 0);
    QCOMPARE(m_editor->recipe(), onController);
    QCOMPARE(m_form->name->text(), QStringLiteral("Back"));
    QCOMPARE(m_form->slider->value(), 25);
    QCOMPARE(m_form->rows().size(), 3);
    QCOMPARE(m_form->list->currentRow(), -1);

    // The next choice starts at the channel chosen last.
    pickChannel(-1);
    m_form->read->click();
    QCOMPARE(m_offeredChannel, 3);
    QVERIFY2(boxes.shown().isEmpty(), qPrintable(boxes.problems()));
}

void TestRecipeEditorDialog::answersCountForTheLastChannelOnly()
{
    AdsController *controller = m_live->controller();
    const Recipe elsewhere = makeRecipe(QStringLiteral("Elsewhere"), 0, {rateStep(10, 100)});
    const Recipe chosen = makeRecipe(QStringLiteral("Chosen"), 0, {soakStep(0, 0, 45)});
    MessageBoxScript boxes;
    // The editor has chosen no channel yet (channel 0 is the default): writes of other
    // dialogs to channels 1 and 4 show nothing here.
    QVERIFY(m_live->run([&] {
        controller->writeRecipe(1, elsewhere);
        controller->writeRecipe(4, chosen);
    }));
    QVERIFY(boxes.shown().isEmpty());

    // A read of channel 1 requested elsewhere arrives while this editor reads channel 4.
    QMetaObject::invokeMethod(
        controller, [controller] { controller->readRecipe(1); }, Qt::QueuedConnection);
    pickChannel(4);
    m_form->read->click();
    // Both reads end with this record, so waiting for one could stop before the editor's own
    // answer is in.
    QVERIFY(m_live->waitFor(QStringLiteral("readRecipeFinished"), 2));
    QVERIFY(m_live->settle());
    QCOMPARE(m_editor->recipe().name(), QStringLiteral("Chosen"));
    QCOMPARE(m_form->rows(), QStringList{QStringLiteral("Soak for 45 minutes")});

    // An answer for channel 1 after that changes nothing either.
    QVERIFY(m_live->run([&] {
        controller->readRecipe(1);
        controller->writeRecipe(1, elsewhere);
    }));
    QCOMPARE(m_editor->recipe().name(), QStringLiteral("Chosen"));
    QVERIFY2(boxes.shown().isEmpty(), qPrintable(boxes.problems()));
}

void TestRecipeEditorDialog::buttonsFollowTheLink()
{
    QVERIFY(m_live->sim().command(QStringLiteral("drop")));
    QVERIFY(m_live->waitFor(QStringLiteral("disconnected")));
    QVERIFY(m_live->settle());
    QVERIFY(!m_form->read->isEnabled());
    QVERIFY(!m_form->write->isEnabled());

    QString why;
    QVERIFY2(m_live->connectAndWait(&why), qPrintable(why));
    QVERIFY(m_live->settle());
    QVERIFY(m_form->read->isEnabled());
    QVERIFY(m_form->write->isEnabled());
}

void TestRecipeEditorDialog::refusesWhatTheControllerCannotHold_data()
{
    QTest::addColumn<int>("steps");
    QTest::addColumn<int>("newSteps");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("refusal"); // empty: written

    const QString longest(80, QLatin1Char('n'));
    QTest::newRow("31 steps") << 31 << 0 << "R" << "at most 30 recipe steps";
    // New steps take no entry on the controller, so 33 rows in the editor still fit as 30.
    QTest::newRow("30 steps and new ones") << 30 << 3 << "R" << "";
    QTest::newRow("name of 81") << 1 << 0 << longest + "n" << "name is too long";
    // The controller counts bytes: 40 two-byte letters fill it, 41 do not fit.
    QTest::newRow("name of 80 bytes") << 1 << 0 << QString(40, QChar(0xE9)) << "";
    // A count of characters would let this through: 41 letters, but 2 x 41 = 82 bytes.
    QTest::newRow("name of 82 bytes") << 1 << 0 << QString(41, QChar(0xE9))
                                      << "name is too long";
    // 84 characters before trimming, 80 after.
    QTest::newRow("blanks are trimmed first") << 1 << 0 << "  " + longest + "  " << "";
}

void TestRecipeEditorDialog::refusesWhatTheControllerCannotHold()
{
    QFETCH(int, steps);
    QFETCH(int, newSteps);
    QFETCH(QString, name);
    QFETCH(QString, refusal);

    QList<RecipeStep> list;
    for (int i = 0; i < steps; ++i)
        list << (i % 2 == 0 ? rateStep(100, 200 + i) : soakStep(0, 0, i));
    // Put in after the first step, so the new steps lie between real ones and have to be skipped,
    // not just cut off the end. The list must hold a step already.
    for (int i = 0; i < newSteps; ++i)
        list.insert(1, RecipeStep());
    m_editor->setRecipe(makeRecipe(QString(), 0, list));
    m_form->name->setText(name);

    MessageBoxScript boxes;
    boxes.expect(refusal.isEmpty() ? QStringLiteral("successfully written") : refusal);
    // A refused recipe never gets as far as the channel picker: one that came would be
    // cancelled and seen.
    pickChannel(refusal.isEmpty() ? 5 : -1);
    m_form->write->click();
    // On refusal no picker came, so the armed call is still waiting; left alone it would answer
    // the first dialog of a later test.
    if (!refusal.isEmpty())
        consumeArmedModal();
    QVERIFY(waitForBoxes(boxes));
    QVERIFY(m_live->settle());
    QVERIFY2(boxes.problems().isEmpty(), qPrintable(boxes.problems()));
    const QStringList writes = recipeWrites(5);
    if (refusal.isEmpty()) {
        QCOMPARE(writes.last(), writeLine(recipeSymbol(5, "Num_Steps"), uint16Bytes(steps)));
        QCOMPARE(writes.first(),
                 writeLine(recipeSymbol(5, "Recipe_Name"), stringBytes(name.trimmed())));
    } else {
        QCOMPARE(m_offeredChannel, -1);
        QVERIFY2(writes.isEmpty(), qPrintable(writes.join('\n')));
        QCOMPARE(boxes.shown().first().icon, QMessageBox::Warning);
    }
}

void TestRecipeEditorDialog::reportsFailedTransfers()
{
    m_editor->setRecipe(makeRecipe(QStringLiteral("Fails"), 0, {rateStep(100, 600)}));
    // Channel 1 is Channel 02 to the user. Num_Steps is the second write of a transfer, so this
    // one fails after the name has gone out.
    QVERIFY(m_live->sim().command(
        QStringLiteral("fail %1 write").arg(recipeSymbol(1, "Num_Steps"))));
    QVERIFY(m_live->sim().command(
        QStringLiteral("fail %1 read").arg(recipeSymbol(1, "Recipe_Name"))));

    MessageBoxScript boxes;
    boxes.expect(QStringLiteral("Recipe could not be written to Channel 02"));
    boxes.expect(QStringLiteral("Recipe could not be read from Channel 02"));
    pickChannel(1);
    m_form->write->click();
    QVERIFY(m_live->waitFor(QStringLiteral("writeRecipeFailed")));
    // Lets the first message box be dealt with before the second transfer starts, which keeps the
    // boxes in the expected order.
    QVERIFY(m_live->settle());
    // A picker call answers one dialog only, so it is armed again for the read.
    pickChannel(1);
    m_form->read->click();
    QVERIFY(m_live->waitFor(QStringLiteral("readRecipeFailed")));
    QVERIFY(waitForBoxes(boxes));
    QVERIFY2(boxes.problems().isEmpty(), qPrintable(boxes.problems()));
    QCOMPARE(boxes.shown().first().icon, QMessageBox::Warning);
    QCOMPARE(m_editor->recipe().name(), QStringLiteral("Fails"));
    QCOMPARE(m_editor->recipe().stepCount(), 1);
    // The link stays up: transfers fail alone.
    QVERIFY(m_form->write->isEnabled());
}

void TestRecipeEditorDialog::showsRoundedProfile()
{
    m_editor->setRecipe(makeRecipe(QStringLiteral("Rounded"), 100,
                                   {rateStep(100, 600), soakStep(0, 2, 0), rateStep(150, 300),
                                    soakStep(0, 1, 30), rateStep(200, 100)}));
    m_editor->resize(1400, 650);
    QTest::qWait(50);
    QCOMPARE(m_form->slider->value(), 100);
    const QImage shot = grabScreenshot(m_editor.get(), QStringLiteral("recipe-editor-rounded"));
    QVERIFY(!isBlank(shot));
    // The profile is drawn in blue, two pixels wide.
    QVERIFY2(colourShare(shot, QColor(Qt::blue), 60) > 0.001,
             qPrintable(QString::number(colourShare(shot, QColor(Qt::blue), 60))));
    // Each ramp starts where the step before it ended: that point is drawn once.
    const QVector<double> &times = m_editor->previewTimes();
    const auto *series = m_editor->chart()->series(1);
    // Three ramps among the five steps give three repeated points.
    QCOMPARE(series->count(), times.size() - 3);
    QCOMPARE(series->at(series->count() - 1),
             QPointF(times.last(), m_editor->previewTemperatures().last()));
    // The lowest value is 60, and half of it is 30; the highest is 600, and 50 more is 650.
    // Rounding at 100 percent does not push the curve past these.
    QCOMPARE(m_editor->chart()->temperatureAxis()->min(), 30.0);
    QCOMPARE(m_editor->chart()->temperatureAxis()->max(), 650.0);
    QCOMPARE(m_editor->chart()->timeAxis()->max(), m_editor->previewTimes().last());
}

QTEST_MAIN(TestRecipeEditorDialog)
#include "tst_recipeeditordialog.moc"
