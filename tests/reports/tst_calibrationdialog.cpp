/*
 * Drives the calibration dialog through its own widgets and checks both what it shows and which
 * symbols reach the simulator. One controller link serves the whole class, while init() and
 * openDialog() give each test a new folder, a known offset, a new dialog and an empty log.
 * CalibrationForm finds the widgets, takeRecord() completes a record and writes() returns the
 * logged writes. Message boxes have to be scripted before the click that raises them, because a
 * modal box holds up the click until it is answered.
 */
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>

#include <memory>

#include "reports/calibrationdialog.h"
#include "reports/calibrationreportdialog.h"
#include "tests/config/wirebytes.h"
#include "tests/reports/calibrationrig.h"
#include "tests/support/livecontroller.h"
#include "tests/support/screentest.h"

namespace {

using Page = CalibrationSession::Page;
// The expected deviations all follow from this reading minus the nominal temperature: 1002 at the
// nominal 1000 gives 2, and at 2000 it gives -998.
constexpr double Reading = 1002; // what channel 1's input reads throughout

// The dialog's widgets as a person finds them: by their texts, page by page.
struct CalibrationForm
{
    // Collects the widgets once, so the dialog must outlive the form. If there are not exactly two
    // tabs it stops early, and the pointers left null make complete() return false.
    explicit CalibrationForm(CalibrationDialog *dialog)
    {
        channels = dialog->findChild<QListWidget *>();
        tabs = dialog->findChild<QTabWidget *>();
        if (tabs == nullptr || tabs->count() != 2)
            return;
        for (int page = 0; page < 2; ++page) {
            QWidget *w = tabs->widget(page);
            for (QPushButton *b : w->findChildren<QPushButton *>()) {
                // Record buttons are told apart by this prefix and kept in the order in which
                // findChildren() returns them, so an index in the tests is a position on the page.
                // The remaining buttons are stored by their text; if a text occurs on both pages,
                // the button of the second page replaces the first.
                if (b->text().startsWith(QLatin1String("Record ")))
                    (page == 0 ? manual : controller).append(b);
                else if (b->text() == QLatin1String("Print Report"))
                    (page == 0 ? printManual : printController) = b;
                else
                    named.insert(b->text(), b);
            }
            // The manual page is visited first, so its six labels take positions 0 to 5 and the
            // twelve of the controller page take 6 to 17. column() relies on this order.
            values += w->findChildren<QLabel *>(QStringLiteral("recordValue"));
            deviations += w->findChildren<QLabel *>(QStringLiteral("recordDeviation"));
            marks += w->findChildren<QLabel *>(QStringLiteral("recordDone"));
        }
        average = dialog->findChild<QLabel *>(QStringLiteral("averageDeviation"));
        currentOffset = dialog->findChild<QLabel *>(QStringLiteral("currentOffset"));
        field = dialog->findChild<QLineEdit *>(QStringLiteral("offsetField"));
    }
    bool complete() const
    {
        // The 18 value labels are the 6 manual and 12 controller records together. Call this
        // before using the other members, since the tests follow the pointers without checking
        // them.
        return channels && tabs && manual.size() == 6 && controller.size() == 12
               && values.size() == 18 && average && currentOffset && field && printManual
               && printController && button("Write to PLC") && button("Subtract from offset")
               && button("Calibrate Channel") && button("Clear Channel Calibration");
    }
    // Gives null for a text that no button carries.
    QPushButton *button(const char *text) const { return named.value(QLatin1String(text)); }
    QPushButton *record(Page page, int index) const
    {
        return page == CalibrationSession::Manual ? manual.value(index)
                                                  : controller.value(index);
    }
    // Label of a record column: manual records come first.
    static int column(Page page, int index)
    {
        // Controller record 4, for example, has its labels at position 10.
        return page == CalibrationSession::Manual ? index : 6 + index;
    }
    bool marked(Page page, int index) const
    {
        // A done record is shown by a picture in its label, so a label with a null pixmap counts
        // as unmarked.
        return !marks.at(column(page, index))->pixmap(Qt::ReturnByValue).isNull();
    }

    QListWidget *channels = nullptr;
    QTabWidget *tabs = nullptr;
    QList<QPushButton *> manual;
    QList<QPushButton *> controller;
    QHash<QString, QPushButton *> named;
    QList<QLabel *> values;
    QList<QLabel *> deviations;
    QList<QLabel *> marks;
    QLabel *average = nullptr;
    QLabel *currentOffset = nullptr;
    QLineEdit *field = nullptr;
    QPushButton *printManual = nullptr;
    QPushButton *printController = nullptr;
};

} // namespace

// The calibration dialog against a controller linked to the simulator, its PLC clock stopped
// so that channel 1 reads 1002 °F throughout. Records sample every 10 ms instead of 500 ms
// unless a test says otherwise.
class TestCalibrationDialog : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void showsBothPages();
    void recordsAndAverages();
    void earlyStopIsNotDone();
    void offsetFieldShowsTheControllersOffset();
    void writesTheOffset_data();
    void writesTheOffset();
    void writesNeedAConnectedController();
    void calibratesWithAllTwelveRecords();
    void clearsTheCalibration_data();
    void clearsTheCalibration();
    void asksBeforeClosing_data();
    void asksBeforeClosing();
    void certificateOfThePage();
    void recordsWaitForTheUnit();

private:
    void openDialog();
    // Takes a whole record of channel 1 and waits until it is done.
    void takeRecord(Page page, int index);
    bool waitForOffsets();
    QStringList writes();

    // The order matters when members are destroyed, last one first: the form points into the
    // dialog, and the dialog works on the controller owned by m_live.
    std::unique_ptr<LiveController> m_live;
    std::unique_ptr<WorkingFolder> m_folder;
    std::unique_ptr<CalibrationDialog> m_dialog;
    std::unique_ptr<CalibrationForm> m_form;
};

void TestCalibrationDialog::initTestCase()
{
    m_live = std::make_unique<LiveController>(stoppedClock(6));
    QString why;
    QVERIFY2(m_live->start(&why), qPrintable(why));
    QVERIFY(m_live->sim().set(channelSymbol(0, QStringLiteral("Actual_Temperature")), "1002"));
    // The new reading takes a while to arrive from the simulator. Waiting here keeps the first
    // records from averaging in an older temperature.
    QVERIFY(m_live->waitUntil(
        [this]() { return m_live->controller()->actualTemperature(0) == Reading; }));
}

void TestCalibrationDialog::cleanupTestCase()
{
    m_live.reset();
}

void TestCalibrationDialog::init()
{
    m_folder = std::make_unique<WorkingFolder>();
    // writesNeedAConnectedController() closes the shared connection, so it is made again here for
    // whichever test runs next.
    if (!m_live->controller()->isDataReady()) {
        QString why;
        QVERIFY2(m_live->connectAndWait(&why), qPrintable(why));
    }
    // Tests change this offset, to -1.5 or 0.5 for instance, so it is put back before each one.
    QVERIFY(m_live->sim().set(offsetSymbol(0), QStringLiteral("-1.25")));
}

void TestCalibrationDialog::cleanup()
{
    // The form goes first because it holds plain pointers to the dialog's widgets.
    m_form.reset();
    m_dialog.reset();
    m_folder.reset();
}

// Brings the dialog to the state most tests start from: shown, offsets read, traffic settled and
// log empty. A QVERIFY that fails here ends only this function, and the test that called it goes
// on.
void TestCalibrationDialog::openDialog()
{
    m_dialog = std::make_unique<CalibrationDialog>(m_live->controller());
    m_form = std::make_unique<CalibrationForm>(m_dialog.get());
    QVERIFY(m_form->complete());
    // A record takes ten samples, so at 10 ms it is done in about a tenth of a second instead of
    // five seconds.
    m_dialog->findChild<QTimer *>(QStringLiteral("samplingTimer"))->setInterval(10);
    m_dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_dialog.get()));
    QVERIFY(waitForOffsets());
    QVERIFY(m_live->settle());
    // Cleared last, after the dialog's own start-up traffic, so that writes() lists only what the
    // test causes.
    m_live->sim().clearLog();
}

bool TestCalibrationDialog::waitForOffsets()
{
    return m_live->waitUntil([this]() { return m_dialog->session()->hasOffsets(); });
}

// The button is checkable and stays checked while the record runs; the dialog unchecks it after
// the last sample, and that is what the wait looks for. The final check reads channel index 0, so
// channel 1 must be the selected one.
void TestCalibrationDialog::takeRecord(Page page, int index)
{
    QPushButton *button = m_form->record(page, index);
    QVERIFY(button->isEnabled());
    button->click();
    QVERIFY(button->isChecked());
    QVERIFY(m_live->waitUntil([button]() { return !button->isChecked(); }));
    QVERIFY(m_dialog->session()->record(page, 0, index).done);
}

QStringList TestCalibrationDialog::writes()
{
    // Writes travel to the simulator asynchronously. Settling first keeps an empty list from
    // meaning merely that a write had not arrived yet.
    m_live->settle();
    return m_live->logLines(QStringLiteral("write"));
}

void TestCalibrationDialog::showsBothPages()
{
    openDialog();
    CalibrationForm &f = *m_form;
    QCOMPARE(m_dialog->windowTitle(), QStringLiteral("Channel Calibration"));
    QCOMPARE(f.tabs->tabText(0), QStringLiteral("Beckhoff Calibration"));
    QCOMPARE(f.tabs->tabText(1), QStringLiteral("NV Calibration"));
    // The list has 24 channels although the simulator was started with 6, so its length does not
    // follow the simulator.
    QCOMPARE(f.channels->count(), 24);
    QCOMPARE(f.channels->item(23)->text(), QStringLiteral("24"));
    QCOMPARE(f.manual.at(1)->text(), QStringLiteral("Record 500 °F"));
    QCOMPARE(f.manual.at(5)->text(), QStringLiteral("Record 2500 °F"));
    QCOMPARE(f.controller.at(1)->text(), QStringLiteral("Record 250 °F"));
    QCOMPARE(f.controller.at(11)->text(), QStringLiteral("Record 2300 °F"));
    const QList<QLabel *> labels = m_dialog->findChildren<QLabel *>();
    const auto shows = [&labels](const QString &text) {
        return std::count_if(labels.begin(), labels.end(),
                             [&text](QLabel *l) { return l->text() == text; });
    };
    // Each page has its own channel heading and its own reading, hence two labels with the same
    // text.
    QCOMPARE(shows(QStringLiteral("Channel 1")), 2);
    QCOMPARE(shows(QStringLiteral("1002 °F")), 2);
    QCOMPARE(f.currentOffset->text(), QStringLiteral("-1.25"));
    QCOMPARE(f.average->text(), QStringLiteral("0"));
    // Printing, calibrating and clearing all need something recorded first, whereas writing and
    // subtracting an offset are possible as soon as the offsets have been read.
    QVERIFY(!f.printManual->isEnabled() && !f.printController->isEnabled());
    QVERIFY(!f.button("Calibrate Channel")->isEnabled());
    QVERIFY(!f.button("Clear Channel Calibration")->isEnabled());
    QVERIFY(f.button("Write to PLC")->isEnabled());
    QVERIFY(f.button("Subtract from offset")->isEnabled());
    for (QPushButton *b : f.manual + f.controller)
        QVERIFY(b->isEnabled() && b->isCheckable() && !b->isChecked());

    takeRecord(CalibrationSession::Manual, 1);
    QVERIFY(!grabScreenshot(m_dialog.get(), QStringLiteral("calibration-manual")).isNull());
    f.tabs->setCurrentIndex(1);
    takeRecord(CalibrationSession::Controller, 4);
    const QImage shot = grabScreenshot(m_dialog.get(), QStringLiteral("calibration-controller"));
    QVERIFY(!isBlank(shot));
}

void TestCalibrationDialog::recordsAndAverages()
{
    openDialog();
    CalibrationForm &f = *m_form;
    QPushButton *record = f.record(CalibrationSession::Manual, 2);
    // Slowed to 100 ms, the record lasts about a second, which leaves time to check the locked
    // controls before it ends.
    m_dialog->findChild<QTimer *>(QStringLiteral("samplingTimer"))->setInterval(100);
    record->click();
    // While it runs, only its own button can be used.
    QVERIFY(!f.channels->isEnabled());
    QVERIFY(record->isEnabled());
    for (QPushButton *b : f.manual + f.controller) {
        if (b != record)
            QVERIFY(!b->isEnabled());
    }
    QVERIFY(!f.button("Write to PLC")->isEnabled());
    QVERIFY(!f.button("Subtract from offset")->isEnabled());
    QVERIFY(m_live->waitUntil([record]() { return !record->isChecked(); }));
    QCOMPARE(m_dialog->session()->sampleCount(), 10);

    const int column = CalibrationForm::column(CalibrationSession::Manual, 2);
    QCOMPARE(f.values.at(column)->text(), QStringLiteral("1002"));
    // The nominal temperature of this record is 1000 °F, so the deviation is 1002 - 1000 = 2. As
    // the only done record it is also the average.
    QCOMPARE(f.deviations.at(column)->text(), QStringLiteral("2"));
    QVERIFY(f.marked(CalibrationSession::Manual, 2));
    QCOMPARE(f.average->text(), QStringLiteral("2"));
    QVERIFY(f.channels->isEnabled() && f.printManual->isEnabled());
    QVERIFY(!f.printController->isEnabled());
    QVERIFY(f.button("Calibrate Channel")->isEnabled());

    takeRecord(CalibrationSession::Manual, 4); // 2000 °F: -998
    // The mean of the two done records: (2 - 998) / 2 = -498.
    QCOMPARE(f.average->text(), QStringLiteral("-498"));
    f.button("Subtract from offset")->click();
    QCOMPARE(f.field->text(), QStringLiteral("496.75")); // -1.25 - -498
    // Subtracting only fills in the field; nothing goes to the controller until "Write to PLC" is
    // used.
    QVERIFY(writes().isEmpty());

    // Another channel has records of its own; the first keeps its.
    f.channels->setCurrentRow(3);
    QVERIFY(!f.marked(CalibrationSession::Manual, 2));
    QCOMPARE(f.average->text(), QStringLiteral("0"));
    f.channels->setCurrentRow(0);
    QVERIFY(f.marked(CalibrationSession::Manual, 2) && f.marked(CalibrationSession::Manual, 4));
}

void TestCalibrationDialog::earlyStopIsNotDone()
{
    openDialog();
    CalibrationForm &f = *m_form;
    // At 500 ms the tenth sample is about five seconds away, so the second click surely lands in
    // the middle of the record.
    m_dialog->findChild<QTimer *>(QStringLiteral("samplingTimer"))->setInterval(500);
    QPushButton *record = f.record(CalibrationSession::Manual, 0);
    record->click();
    QVERIFY(m_live->waitUntil([this]() { return m_dialog->session()->sampleCount() >= 1; }));
    record->click();
    QVERIFY(!record->isChecked());
    QVERIFY(m_dialog->session()->sampleCount() < 10);
    // The mean of what was taken stays on screen, but the record is not done.
    QCOMPARE(f.values.at(0)->text(), QStringLiteral("1002"));
    // The first manual nominal is 0 °F, so the deviation equals the reading itself. It is
    // displayed but left out of the average, which stays at 0.
    QCOMPARE(f.deviations.at(0)->text(), QStringLiteral("1002"));
    QVERIFY(!f.marked(CalibrationSession::Manual, 0));
    QCOMPARE(f.average->text(), QStringLiteral("0"));
    QVERIFY(!f.printManual->isEnabled());
    // Nothing done: "Subtract from offset" leaves the offset as it is.
    f.button("Subtract from offset")->click();
    QCOMPARE(f.field->text(), QStringLiteral("-1.25"));
}

// The field starts empty rather than at a zero the controller does not hold, takes the
// controller's offset once read, and keeps what the operator typed over later reads.
void TestCalibrationDialog::offsetFieldShowsTheControllersOffset()
{
    // The dialog is built by hand because openDialog() waits for the offsets, and the state before
    // the first read is what this test looks at.
    m_dialog = std::make_unique<CalibrationDialog>(m_live->controller());
    m_form = std::make_unique<CalibrationForm>(m_dialog.get());
    CalibrationForm &f = *m_form;
    QCOMPARE(f.field->text(), QString());
    QCOMPARE(f.currentOffset->text(), QString());
    QVERIFY(!f.button("Subtract from offset")->isEnabled());
    m_dialog->show();
    QVERIFY(waitForOffsets());
    QCOMPARE(f.currentOffset->text(), QStringLiteral("-1.25"));
    QCOMPARE(f.field->text(), QStringLiteral("-1.25"));
    QVERIFY(f.button("Subtract from offset")->isEnabled());

    // Written meanwhile by someone else: an untouched field follows.
    QVERIFY(m_live->sim().set(offsetSymbol(0), QStringLiteral("0.5")));
    // The spy is created after the first read, so it counts only the reads requested below: one
    // for the 0.5 and a second one after typing.
    QSignalSpy read(m_dialog->session(), &CalibrationSession::offsetsRead);
    m_live->controller()->readCalibrationOffsets();
    QVERIFY(m_live->waitUntil([&read]() { return read.count() > 0; }));
    QCOMPARE(f.field->text(), QStringLiteral("0.5"));

    // Key presses count as editing, while setText() does not emit textEdited and resets the line
    // edit's modified flag. Selecting everything first makes the typed 3 replace the 0.5 instead
    // of being added to it.
    f.field->selectAll();
    QTest::keyClicks(f.field, QStringLiteral("3"));
    m_live->controller()->readCalibrationOffsets();
    QVERIFY(m_live->waitUntil([&read]() { return read.count() > 1; }));
    QCOMPARE(f.currentOffset->text(), QStringLiteral("0.5"));
    QCOMPARE(f.field->text(), QStringLiteral("3"));

    // Back on the channel, the field shows the controller's offset again.
    f.channels->setCurrentRow(1);
    // Channel 2 has an offset of 0, so the typed 3 has not been carried over to another channel.
    QCOMPARE(f.field->text(), QStringLiteral("0"));
    f.channels->setCurrentRow(0);
    QCOMPARE(f.field->text(), QStringLiteral("0.5"));
}

void TestCalibrationDialog::writesTheOffset_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("box");
    QTest::addColumn<bool>("answer"); // to the question, when one comes
    QTest::addColumn<double>("written");

    // NaN marks the rows in which nothing may be written. It does not equal even itself, so the
    // test has to ask with qIsNaN().
    const double none = qQNaN();
    QTest::newRow("not a number") << "12a" << "Incorrect value of calibration offset" << false
                                  << none;
    QTest::newRow("empty") << "" << "Incorrect value of calibration offset" << false << none;
    QTest::newRow("infinite") << "inf" << "Incorrect value of calibration offset" << false
                              << none;
    QTest::newRow("beyond the limit") << "250" << "must lie between -100°F and 100°F" << false
                                      << none;
    QTest::newRow("declined") << "-1.5" << "Write the calibration offset -1.5°F of channel 1"
                              << false << none;
    // The spaces around the number must not matter: the question and the written value both use
    // -1.5.
    QTest::newRow("confirmed") << " -1.5 " << "Write the calibration offset -1.5°F of channel 1"
                               << true << -1.5;
    // The text of this row is not used. The field keeps the -1.25 it took from the controller, and
    // confirming writes that same value back.
    QTest::newRow("shown offset unchanged") << QString() << "-1.25°F" << true << -1.25;
}

void TestCalibrationDialog::writesTheOffset()
{
    QFETCH(QString, text);
    QFETCH(QString, box);
    QFETCH(bool, answer);
    QFETCH(double, written);
    openDialog();
    CalibrationForm &f = *m_form;
    // A done record is needed here to see what the write does to it: it survives a refused or
    // declined write and loses its mark after a confirmed one.
    takeRecord(CalibrationSession::Manual, 0);
    if (QTest::currentDataTag() != QLatin1String("shown offset unchanged"))
        f.field->setText(text);
    MessageBoxScript boxes;
    boxes.expect(box, answer ? QMessageBox::Yes : QMessageBox::No);
    f.button("Write to PLC")->click();
    QVERIFY2(boxes.problems().isEmpty(), qPrintable(boxes.problems()));
    // value(0) gives an empty entry if no box was shown, so the title comparison fails instead of
    // reading past the end of the list.
    const QString title = boxes.shown().value(0).title;
    QCOMPARE(title, QStringLiteral("Write calibration offset"));
    if (qIsNaN(written)) {
        QVERIFY(writes().isEmpty());
        QVERIFY(f.marked(CalibrationSession::Manual, 0));
        return;
    }
    // Comparing the whole list also proves that there was just one write and that it went to the
    // offset of channel 1.
    QCOMPARE(writes(), QStringList{writeLine(offsetSymbol(0), doubleBytes(written))});
    // Measured with the old offset: the record is no longer done, and nothing is left to ask
    // about when the dialog closes.
    QVERIFY(!f.marked(CalibrationSession::Manual, 0));
    QVERIFY(!f.printManual->isEnabled());
    m_dialog->reject();
    QVERIFY(!m_dialog->isVisible());
    QVERIFY(boxes.problems().isEmpty());
}

void TestCalibrationDialog::writesNeedAConnectedController()
{
    openDialog();
    CalibrationForm &f = *m_form;
    // With a record done the two buttons can be used, so it is the lost connection that stops them
    // and not a disabled button.
    takeRecord(CalibrationSession::Controller, 0);
    AdsController *controller = m_live->controller();
    QVERIFY(m_live->run([controller]() { controller->closeConnection(); }));
    QVERIFY(!controller->isDataReady());
    MessageBoxScript boxes;
    // One expectation for each click below, in the same order. The titles checked further down
    // tell which button raised which box.
    boxes.expect(QStringLiteral("The controller is not connected"));
    boxes.expect(QStringLiteral("The controller is not connected"));
    f.button("Write to PLC")->click();
    f.button("Clear Channel Calibration")->click();
    QVERIFY2(boxes.problems().isEmpty(), qPrintable(boxes.problems()));
    QCOMPARE(boxes.shown().at(0).title, QStringLiteral("Write calibration offset"));
    QCOMPARE(boxes.shown().at(1).title, QStringLiteral("Clear Channel Calibration"));
    QVERIFY(m_live->logLines(QStringLiteral("write")).isEmpty());
}

void TestCalibrationDialog::calibratesWithAllTwelveRecords()
{
    openDialog();
    CalibrationForm &f = *m_form;
    f.tabs->setCurrentIndex(1);
    for (int i = 0; i < 12; ++i) {
        // Leaves out the records at 750 °F and 2300 °F, one in the middle and one at the end, so
        // the message has to list more than a single gap.
        if (i != 3 && i != 11)
            takeRecord(CalibrationSession::Controller, i);
    }
    MessageBoxScript boxes;
    boxes.expect(QStringLiteral("Not done yet: Record 750 °F, Record 2300 °F."));
    f.button("Calibrate Channel")->click();
    QVERIFY2(boxes.problems().isEmpty(), qPrintable(boxes.problems()));
    QCOMPARE(boxes.shown().at(0).title, QStringLiteral("Calibrate Channel"));
    QVERIFY(writes().isEmpty());

    takeRecord(CalibrationSession::Controller, 3);
    takeRecord(CalibrationSession::Controller, 11);
    // Even with all twelve records done, answering No must leave the controller untouched.
    boxes.expect(QStringLiteral("Write the twelve deviations of channel 1"), QMessageBox::No);
    f.button("Calibrate Channel")->click();
    QVERIFY(writes().isEmpty());

    boxes.expect(QStringLiteral("Write the twelve deviations of channel 1"), QMessageBox::Yes);
    f.button("Calibrate Channel")->click();
    QVERIFY2(boxes.problems().isEmpty(), qPrintable(boxes.problems()));
    // The whole list is compared, so the order counts too: twelve deviations first and the command
    // that starts the calibration last. If the start went out earlier, the controller could run
    // with old deviations.
    QStringList expected;
    for (int i = 0; i < 12; ++i) {
        const double nominal =
            CalibrationSession::nominalTemperature(CalibrationSession::Controller, i, true);
        // The controller's array counts from 1, so record index 3 goes to Calib_deviation[4], with
        // 1002 - 750 = 252.
        expected << writeLine(channelSymbol(0, QStringLiteral("Calib_deviation[%1]").arg(i + 1)),
                              doubleBytes(Reading - nominal));
    }
    expected << writeLine(channelSymbol(0, QStringLiteral("pb_Run_Calib")), boolBytes(true));
    QCOMPARE(writes(), expected);
    // The marks go; the records stay done and show again on the next refresh.
    for (int i = 0; i < 12; ++i)
        QVERIFY(!f.marked(CalibrationSession::Controller, i));
    QVERIFY(m_dialog->session()->missingRecords(0).isEmpty());
    // Choosing another channel and coming back makes the dialog draw its marks again from the
    // records kept in the session.
    f.channels->setCurrentRow(1);
    f.channels->setCurrentRow(0);
    QVERIFY(f.marked(CalibrationSession::Controller, 11));
}

void TestCalibrationDialog::clearsTheCalibration_data()
{
    QTest::addColumn<bool>("confirmed");
    QTest::newRow("confirmed") << true;
    QTest::newRow("declined") << false;
}

void TestCalibrationDialog::clearsTheCalibration()
{
    QFETCH(bool, confirmed);
    openDialog();
    takeRecord(CalibrationSession::Manual, 0);
    // The record was taken on channel 1, but the command must go to the channel now selected: row
    // 4 is channel 5 on screen and Ch[4] in the symbol.
    m_form->channels->setCurrentRow(4);
    MessageBoxScript boxes;
    boxes.expect(QStringLiteral("Clear the controller's calibration of channel 5?"),
                 confirmed ? QMessageBox::Yes : QMessageBox::No);
    m_form->button("Clear Channel Calibration")->click();
    QVERIFY2(boxes.problems().isEmpty(), qPrintable(boxes.problems()));
    // The expected list is empty when the answer was No, so a write sent in spite of it would fail
    // here.
    QCOMPARE(writes(),
             confirmed ? QStringList{writeLine(channelSymbol(4, QStringLiteral("pb_Clear_Calib")),
                                               boolBytes(true))}
                       : QStringList());
}

void TestCalibrationDialog::asksBeforeClosing_data()
{
    QTest::addColumn<QString>("done");  // manual, controller or none
    QTest::addColumn<QString>("how");   // cancel or close
    QTest::addColumn<bool>("question");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<bool>("closed");

    // Only done manual records raise the question. Where question is false no box is expected, and
    // the answer column has no effect.
    QTest::newRow("nothing done") << "none" << "cancel" << false << false << true;
    QTest::newRow("controller records only") << "controller" << "close" << false << false
                                             << true;
    QTest::newRow("manual record, stay") << "manual" << "cancel" << true << false << false;
    QTest::newRow("manual record, stay (window close)") << "manual" << "close" << true << false
                                                        << false;
    QTest::newRow("manual record, leave") << "manual" << "cancel" << true << true << true;
    QTest::newRow("manual record, leave (window close)") << "manual" << "close" << true << true
                                                         << true;
}

void TestCalibrationDialog::asksBeforeClosing()
{
    QFETCH(QString, done);
    QFETCH(QString, how);
    QFETCH(bool, question);
    QFETCH(bool, answer);
    QFETCH(bool, closed);
    openDialog();
    if (done == QLatin1String("manual"))
        takeRecord(CalibrationSession::Manual, 3);
    else if (done == QLatin1String("controller"))
        takeRecord(CalibrationSession::Controller, 3);
    MessageBoxScript boxes;
    if (question)
        boxes.expect(QStringLiteral("Are you sure you want to stop calibration process?"),
                     answer ? QMessageBox::Yes : QMessageBox::No);
    // Cancel and the window's close button reach the dialog by different ways, a click and a close
    // event, and both have to ask.
    if (how == QLatin1String("cancel"))
        m_form->button("Cancel")->click();
    else
        m_dialog->close();
    QVERIFY2(boxes.problems().isEmpty(), qPrintable(boxes.problems()));
    if (question)
        QCOMPARE(boxes.shown().at(0).title, QStringLiteral("Stop Calibration Process"));
    // Without a done manual record not a single box may appear.
    QCOMPARE(boxes.shown().size(), question ? 1 : 0);
    QCOMPARE(!m_dialog->isVisible(), closed);
}

// Each page prints its own records under its own nominal temperatures.
void TestCalibrationDialog::certificateOfThePage()
{
    openDialog();
    CalibrationForm &f = *m_form;
    // The two records are chosen for deviations that cannot be confused: 1002 - 500 = +502 on the
    // manual page and 1002 - 2300 = -1298 on the controller page. Either number in the other
    // page's certificate would show that records were mixed.
    takeRecord(CalibrationSession::Manual, 1);
    f.tabs->setCurrentIndex(1);
    takeRecord(CalibrationSession::Controller, 11);
    QString manual;
    QString controller;
    const auto readCertificate = [](QString *html) {
        // This has to be set up before the click, since the print button opens a modal dialog and
        // click() returns only when that is closed. The callback closes whatever modal it gets, so
        // the test cannot hang; if it was another dialog, the text stays empty and the checks
        // below fail.
        whenModal([html](QWidget *modal) {
            if (auto *report = dynamic_cast<CalibrationReportDialog *>(modal))
                *html = report->buildCertificateHtml(800);
            modal->close();
        });
    };
    readCertificate(&controller);
    f.printController->click();
    f.tabs->setCurrentIndex(0);
    readCertificate(&manual);
    f.printManual->click();

    // The closing row tag shows that this is the last column, so the manual certificate ends at
    // 2500 °F and the controller's at 2300 °F.
    QVERIFY(manual.contains(QStringLiteral("<th>2500°F</th></tr>")));
    QVERIFY(manual.contains(QLatin1String("<td align=\"center\">+502</td>")));
    QVERIFY(!manual.contains(QLatin1String("-1298")));
    QVERIFY(controller.contains(QStringLiteral("<th>2300°F</th></tr>")));
    QVERIFY(controller.contains(QLatin1String("colspan=\"14\"")));
    QVERIFY(controller.contains(QLatin1String("<td align=\"center\">-1298</td></tr>")));
    QVERIFY(!controller.contains(QLatin1String("+502")));
    for (const QString &html : {manual, controller}) {
        QVERIFY(html.contains(QLatin1String("<td>SIM-000001</td>")));
        // Channel 1 is listed with the offset the controller holds, the -1.25 set in init().
        QVERIFY(html.contains(QLatin1String("<td align=\"center\">1</td>"
                                            "<td align=\"center\">-1.25</td>")));
    }
}

// A dialog opened before the controller was polled does not record against nominals in a
// unit it only guesses.
void TestCalibrationDialog::recordsWaitForTheUnit()
{
    QString why;
    // A controller of its own is needed, since the shared one is already connected and reports
    // Fahrenheit. It is declared before the dialog and so destroyed after it.
    const std::unique_ptr<LiveController> live = unpolledCelsiusController(&why);
    QVERIFY2(live, qPrintable(why));
    LiveController &celsius = *live;
    CalibrationDialog dialog(celsius.controller());
    CalibrationForm f(&dialog);
    QVERIFY(f.complete());
    for (QPushButton *b : f.manual + f.controller)
        QVERIFY(!b->isEnabled());
    // click() does nothing on a disabled button, so no recording may have started.
    f.manual.at(1)->click();
    QVERIFY(!dialog.session()->isRecording());

    QVERIFY2(celsius.connectAndWait(&why), qPrintable(why));
    QVERIFY(celsius.waitUntil([&dialog]() { return dialog.session()->isUnitKnown(); }));
    for (QPushButton *b : f.manual + f.controller)
        QVERIFY(b->isEnabled());
    // The nominals are the Fahrenheit ones converted: 0 °F is -17.8 °C after rounding, 500 °F is
    // 260 °C and 2300 °F is 1260 °C.
    QCOMPARE(f.manual.at(0)->text(), QStringLiteral("Record -17.8 °C"));
    QCOMPARE(f.manual.at(1)->text(), QStringLiteral("Record 260 °C"));
    QCOMPARE(f.controller.at(11)->text(), QStringLiteral("Record 1260 °C"));
}

// The dialog consists of widgets, which need the full application object that QTEST_MAIN creates.
QTEST_MAIN(TestCalibrationDialog)
#include "tst_calibrationdialog.moc"
