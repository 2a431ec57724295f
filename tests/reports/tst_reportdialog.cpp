// The report dialog over real history files in a working folder: which file it shows, what
// it loads, where notes, names and breaks are written, and the fields it keeps in settings.

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableWidget>
#include <QTextEdit>
#include <QtCharts/QLineSeries>
#include <QScreen>
#include <QtTest>

#include <memory>

#include "charts/channelnoteeditor.h"
#include "charts/chartwidget.h"
#include "charts/noteslistwidget.h"
#include "reports/heatcycleselectionwidget.h"
#include "reports/reportchannelnameeditor.h"
#include "reports/reportcycles.h"
#include "reports/reportdialog.h"
#include "storage/historydatabase.h"
#include "storage/settingsstore.h"
#include "tests/history/historyfixture.h"
#include "tests/reports/reporthistory.h"
#include "tests/support/livecontroller.h"
#include "tests/support/screentest.h"

// Builds history databases on disk, opens a real ReportDialog over them and compares its widgets,
// chart series and stored rows with what was written. The writers sit in inner scopes or loop
// bodies that end before the dialog opens, so the dialog meets finished files. The main database
// stands for the connected controller and is opened just by the tests that need it. Modal windows
// block the call that opens them, so their answers are registered with whenModal or
// MessageBoxScript before the click or signal. Points on the chart are picked by emitting the
// chart's own signal, which leaves the results independent of pixel positions.
QT_CHARTS_USE_NAMESPACE

namespace {

const QString Connected = QStringLiteral("10.0.0.5");
const QString Other = QStringLiteral("10.0.0.7");

// Searches the whole tree below parent and compares the caption exactly, case included: the axis
// settings window has "Ok" where the editors have "OK". Callers click the result straight away, so
// a changed caption must be changed here too.
QPushButton *buttonNamed(QWidget *parent, const QString &text)
{
    for (QPushButton *button : parent->findChildren<QPushButton *>()) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

// A finished cycle of the channel from first to last minute, stopped the minute after.
void cycle(ReportHistory &history, int channel, int first, int last)
{
    // The cycle's end is the time of the point with heating off, not of the last heated one:
    // cycle(history, 1, 3, 8) heats minutes 3 to 8, writes the off point at 9, and the dialog then
    // reports 3 to 9.
    history.points(channel, first, last, true);
    history.points(channel, last + 1, last + 1, false);
}

// An absent series gives an empty string, so a comparison fails with a readable message instead of
// dereferencing null.
QString seriesName(ChartWidget *chart, int key)
{
    QLineSeries *series = chart->series(key);
    return series ? series->name() : QString();
}

// Looks the name up as of minute 1000, later than any point or name the tests write through
// ReportHistory, so the latest entry counts. The two out parameters are required by the call but
// not used.
QString storedName(HistoryDatabase &db, int channel)
{
    bool isOutput = true;
    qint64 id = -1;
    return db.channelNameAt(channel, QDateTime(), ReportHistory::at(1000), &isOutput, &id);
}

// Numbers start at 0, so the last of 12 records is "Name 11" in table row 11.
InfoRecords records(int count)
{
    InfoRecords list;
    for (int i = 0; i < count; ++i)
        list.append({QStringLiteral("Name %1").arg(i), QStringLiteral("Value %1").arg(i)});
    return list;
}

} // namespace

// Qt Test runs init() before and cleanup() after every test slot and every data row, so no test
// sees files or a dialog left by another. A slot ending in _data supplies the rows for the slot of
// the same name.
class TestReportDialog : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void showsTheConnectedControllersFile();
    void showsTheMainDatabaseOnlyWithoutFiles();
    void keepsToTheChannelsOfTheFile();
    void loadsTheNewestCycle();
    void showsNothingForAChannelWithoutCycles();
    void drawsTheSlavesOfAdditionalChannelsFromTheController();
    void notesActOnTheShownFileAndChannel();
    void loadsAndSavesTheFields_data();
    void loadsAndSavesTheFields();
    void opensLargeWithoutSavedGeometry();
    void restoresTheGeometryOnFirstShowOnly();
    void offersChannelNamesToServiceLoginsOnly_data();
    void offersChannelNamesToServiceLoginsOnly();
    void keepsItsAxisSettingsApart();
    void choosesAndClearsTheLogo();
    void renamesTheSeriesOfItsChannel();
    void breaksACycleOfTheShownFile_data();
    void breaksACycleOfTheShownFile();
    void refusesToBreakAReadOnlyFile();
    void looksLikeAReport();

private:
    // The returned dialog belongs to m_dialog. The next call destroys it, so pointers to the
    // dialog or its child widgets must be fetched again after calling this.
    ReportDialog *openDialog(int channel, bool serviceUser = false,
                             AdsController *controller = nullptr);
    void openMain(const QString &baseName);

    // Declared in order of dependence: the databases live in the folder, and the dialog keeps a
    // raw pointer to the main database. Destruction runs the other way round.
    std::unique_ptr<WorkingFolder> m_folder;
    std::unique_ptr<HistoryDatabase> m_main;
    std::unique_ptr<ReportDialog> m_dialog;
};

void TestReportDialog::init()
{
    // Must come first: the tests name files and folders relative to the working folder.
    m_folder = std::make_unique<WorkingFolder>();
    // Only constructed here, not opened. A test that calls no openMain() thus runs the dialog with
    // no connected file.
    m_main = std::make_unique<HistoryDatabase>(QStringLiteral("main"));
}

void TestReportDialog::cleanup()
{
    // The dialog goes before the database it was given, and both go before the folder that holds
    // their files.
    m_dialog.reset();
    m_main.reset();
    m_folder.reset();
}

ReportDialog *TestReportDialog::openDialog(int channel, bool serviceUser,
                                           AdsController *controller)
{
    // Without this reset, make_unique would build the new dialog while the old one still exists,
    // and both would want the database connection named "report".
    m_dialog.reset();
    m_dialog = std::make_unique<ReportDialog>(m_main.get(), controller, channel, true,
                                              serviceUser);
    return m_dialog.get();
}

void TestReportDialog::openMain(const QString &baseName)
{
    // QVERIFY2 returns from this helper only. A failure is recorded, but the calling test carries
    // on with its next line.
    QVERIFY2(m_main->openDatabase(baseName), qPrintable(m_main->lastError()));
}

void TestReportDialog::showsTheConnectedControllersFile()
{
    {
        // Three writers are open at the same time, so each gets a second argument of its own. The
        // cycles start at minutes 0, 30 and 10, which lets from() tell which file was read.
        ReportHistory connected(Connected, QStringLiteral("a"));
        cycle(connected, 0, 0, 5);
        ReportHistory backup(Connected + QStringLiteral("_BKP"), QStringLiteral("b"));
        cycle(backup, 0, 30, 35);
        ReportHistory other(Other, QStringLiteral("c"));
        cycle(other, 0, 10, 20);
    }
    // The connected file is deliberately not the first by name, so the dialog must follow the main
    // database rather than the order of the files.
    openMain(Other);
    ReportDialog *dialog = openDialog(0);
    QCOMPARE(dialog->cycleSelection()->controllerIp(), Other);
    // The dialog reads the file through a connection of its own, although the main database has
    // the same file open.
    QCOMPARE(dialog->currentDatabase()->connectionName(), QStringLiteral("report"));
    QCOMPARE(dialog->currentDatabase()->baseName(), Other);
    QCOMPARE(dialog->from(), ReportHistory::at(10));

    // The backup file is listed like any other and read through the same connection.
    QComboBox *controllers = dialog->cycleSelection()->controllerBox();
    controllers->setCurrentIndex(controllers->findText(Connected + QStringLiteral("_BKP")));
    QCOMPARE(dialog->currentDatabase()->baseName(), Connected + QStringLiteral("_BKP"));
    QCOMPARE(dialog->from(), ReportHistory::at(30));

    // With no connected file, the dialog falls back to another one in the folder, here the lowest
    // address. Opening it again destroys the previous dialog and its controller box.
    m_main->close();
    dialog = openDialog(0);
    QCOMPARE(dialog->cycleSelection()->controllerIp(), Connected);
    QCOMPARE(dialog->from(), ReportHistory::at(0));
}

void TestReportDialog::showsTheMainDatabaseOnlyWithoutFiles()
{
    // The only history file lies in a subfolder, so the working folder itself offers none and the
    // controller box stays empty.
    QVERIFY(QDir().mkdir(QStringLiteral("archive")));
    const QString archived = QStringLiteral("archive/10.0.0.9");
    {
        ReportHistory history(archived);
        cycle(history, 1, 3, 8);
    }
    openMain(archived);
    ReportDialog *dialog = openDialog(1);
    QCOMPARE(dialog->cycleSelection()->controllerBox()->count(), 0);
    // Compares pointers: the dialog must use the very object it was given, not a second connection
    // to the same file.
    QCOMPARE(dialog->currentDatabase(), m_main.get());
    QCOMPARE(dialog->from(), ReportHistory::at(3));
    QCOMPARE(dialog->to(), ReportHistory::at(9));
}

void TestReportDialog::keepsToTheChannelsOfTheFile()
{
    {
        ReportHistory history(Connected);
        cycle(history, 0, 0, 4);
        cycle(history, 1, 10, 14);
    }
    // The file holds channels 0 and 1 only, so asking for 5 falls back to 0. Channels count from
    // zero and titles from one, hence "Channel 01" for channel 0.
    ReportDialog *dialog = openDialog(5);
    QCOMPARE(dialog->channel(), 0);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Report on Channel 01"));
    QCOMPARE(dialog->cycleSelection()->channelBox()->count(), 2);
    QCOMPARE(dialog->cycleSelection()->channelBox()->currentIndex(), 0);

    // Changing the index is enough: channel, title and interval follow at once, without Apply.
    // Index 1 is also channel 1 here because the file's channels are 0 and 1.
    dialog->cycleSelection()->channelBox()->setCurrentIndex(1);
    QCOMPARE(dialog->channel(), 1);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Report on Channel 02"));
    QCOMPARE(dialog->from(), ReportHistory::at(10));
}

void TestReportDialog::loadsTheNewestCycle()
{
    {
        ReportHistory history(Connected);
        cycle(history, 2, 0, 9);
        // No point with heating off follows, so this newest cycle is unfinished and ends at its
        // last point, minute 30. The earlier one ran from 0 to 10.
        history.points(2, 20, 30, true);
        history.modePoint(2, 20, ReportHistory::manual(100, 500));
        // Channel 4 gets the same points as channel 3 but is not listed as a slave, so neither its
        // line nor its note may appear.
        CycleParams params;
        params.slaves = {3};
        params.serial = QStringLiteral("SN-9");
        // Stored at minute 20, the start of the cycle, to which the serial and the slaves belong.
        history.cycleParams(2, 20, params);
        history.points(3, 20, 30, true);
        history.points(4, 20, 30, true);
        history.channelName(2, 21, QStringLiteral("Flange <2°F"));
        // Of the four notes two qualify: minute 22 on the channel itself and 25 on its slave.
        // Minute 5 lies before the cycle, and channel 4 is unrelated.
        history.note(2, 5, QStringLiteral("older cycle"));
        history.note(2, 22, QStringLiteral("own note"));
        history.note(3, 25, QStringLiteral("slave note"));
        history.note(4, 26, QStringLiteral("not a slave"));
    }
    ReportDialog *dialog = openDialog(2);
    QCOMPARE(dialog->from(), ReportHistory::at(20));
    QCOMPARE(dialog->to(), ReportHistory::at(30));
    QVERIFY(dialog->reportButton()->isEnabled());
    QCOMPARE(dialog->cycleParams().serial, QStringLiteral("SN-9"));
    QCOMPARE(dialog->slaveChannels(), ChannelsSet{3});
    QCOMPARE(dialog->chart()->seriesKeys(), (QList<int>{2, 3}));
    // The report's own channel is drawn in bold, and series names are rich text. The "<" in the
    // stored name must therefore arrive escaped, or it would be read as a tag.
    QCOMPARE(seriesName(dialog->chart(), 2), QStringLiteral("<b>Flange &lt;2°F</b>"));
    QStringList labels;
    for (const ChartNote &note : dialog->notesList()->notes())
        labels << note.label;
    QCOMPARE(labels, (QStringList{QStringLiteral("own note"), QStringLiteral("slave note")}));
    const QString mode = dialog->modeBox()->toPlainText();
    QVERIFY2(mode.contains(QStringLiteral("Pre-Heat Mode")), qPrintable(mode));
    QVERIFY2(mode.contains(QStringLiteral("Rate: 100°F/h to Temperature: 500°F")),
             qPrintable(mode));

    // The line options take effect on the next apply, in a mode with a set point.
    dialog->cycleSelection()->setpointOnButton()->setChecked(true);
    dialog->cycleSelection()->toleranceOnButton()->setChecked(true);
    // Called directly, since checking the two buttons does not redraw by itself. The added option
    // lines have negative keys, which cannot clash with channel numbers.
    dialog->cycleSelection()->onApplyButton();
    QCOMPARE(dialog->chart()->seriesKeys(), (QList<int>{-6, -5, -1, 2, 3}));
}

void TestReportDialog::showsNothingForAChannelWithoutCycles()
{
    {
        ReportHistory history(Connected);
        cycle(history, 0, 0, 9);
        history.modePoint(0, 0, ReportHistory::manual(100, 500));
        // Points exist over the same minutes but with heating off throughout, so the channel is
        // selectable yet has no cycle.
        history.points(1, 0, 9, false);
    }
    ReportDialog *dialog = openDialog(0);
    // Starting from a filled dialog proves that the switch clears the chart, notes and mode text,
    // rather than finding them empty from the beginning.
    QVERIFY(dialog->reportButton()->isEnabled());
    dialog->cycleSelection()->channelBox()->setCurrentIndex(1);
    QVERIFY(!dialog->reportButton()->isEnabled());
    QVERIFY(dialog->chart()->seriesKeys().isEmpty());
    QVERIFY(dialog->notesList()->notes().isEmpty());
    QVERIFY(dialog->modeBox()->toPlainText().isEmpty());
    QVERIFY(!dialog->cycleSelection()->applyButton()->isEnabled());
}

void TestReportDialog::drawsTheSlavesOfAdditionalChannelsFromTheController()
{
    LiveController live;
    QString why;
    QVERIFY2(live.startIdle(&why), qPrintable(why));
    // Set in the simulator before connecting, so the controller finds channel 4 as a slave of
    // channel 3 when it first reads. The indexes count from zero, as slaveChannels(3) does below.
    QVERIFY(live.sim().set(QStringLiteral("GVL_Heating.Ch[4].IsSlave"), QStringLiteral("true")));
    QVERIFY(live.sim().set(QStringLiteral("GVL_Heating.Ch[4].SlaveToChannel"),
                           QStringLiteral("3")));
    QVERIFY2(live.connectAndWait(&why), qPrintable(why));
    // Values arrive asynchronously after the connection is made. Opening the dialog sooner could
    // find no slaves and draw too few lines.
    QVERIFY(live.waitUntil([&]() { return live.controller()->slaveChannels(3) == QList<int>{4}; },
                           testTimeout(10000)));
    {
        ReportHistory history(Connected);
        // Channel 5 has a cycle too but no link to the others, so it must stay off the chart.
        for (int c : {1, 3, 4, 5})
            cycle(history, c, 0, 9);
    }
    ChannelsMap additional;
    // The chart is reached in two steps: the settings add 3 to channel 1, and the controller adds
    // 4 as the slave of 3. That gives the keys 1, 3 and 4.
    additional.insert(1, ChannelsSet{3});
    SettingsStore::instance().setChartAdditionalChannels(additional);

    ReportDialog *dialog = openDialog(1, false, live.controller());
    QCOMPARE(dialog->chart()->seriesKeys(), (QList<int>{1, 3, 4}));
    QCOMPARE(seriesName(dialog->chart(), 4), QStringLiteral("Ch5"));
}

void TestReportDialog::notesActOnTheShownFileAndChannel()
{
    qint64 mainNote = 0;
    qint64 shownNote = 0;
    {
        ReportHistory connected(Connected, QStringLiteral("a"));
        cycle(connected, 0, 0, 9);
        mainNote = connected.note(0, 2, QStringLiteral("main file note"));
        ReportHistory other(Other, QStringLiteral("b"));
        cycle(other, 0, 0, 9);
        cycle(other, 1, 0, 9);
        shownNote = other.note(0, 2, QStringLiteral("shown file note"));
    }
    // Both files number their notes alike: only the file shown may change.
    QCOMPARE(shownNote, mainNote);
    openMain(Connected);
    ReportDialog *dialog = openDialog(0);
    QComboBox *controllers = dialog->cycleSelection()->controllerBox();
    controllers->setCurrentIndex(controllers->findText(Other));
    NotesListWidget *notes = dialog->notesList();
    QCOMPARE(notes->list()->count(), 1);
    QCOMPARE(notes->notes().first().label, QStringLiteral("shown file note"));
    // Delete acts on the current row, so one must be selected before the click.
    notes->list()->setCurrentRow(0);
    QTest::mouseClick(notes->deleteButton(), Qt::LeftButton);

    // Null times leave the range open, so this counts all notes of channel 0. The main file must
    // still have its own.
    QCOMPARE(m_main->readNotes(0, QDateTime(), QDateTime()).size(), 1);
    QVERIFY(dialog->currentDatabase()->readNotes(0, QDateTime(), QDateTime()).isEmpty());

    // A note added after moving to another channel belongs to that channel.
    dialog->cycleSelection()->channelBox()->setCurrentIndex(1);
    notes = dialog->notesList();
    // Adding a note takes two steps: the button stays checked to wait for a time, and picking one
    // on the chart opens the editor.
    QTest::mouseClick(notes->addButton(), Qt::LeftButton);
    QVERIFY(notes->addButton()->isChecked());
    bool edited = false;
    // Registered before the signal is emitted, because the emit does not return until the modal
    // editor has closed. An unexpected window is closed to keep the test from hanging, and edited
    // then stays false.
    whenModal([&](QWidget *modal) {
        auto *editor = dynamic_cast<ChannelNoteEditor *>(modal);
        if (!editor) {
            modal->close();
            return;
        }
        editor->commentEdit()->setPlainText(QStringLiteral("on channel 2"));
        edited = true;
        QTest::mouseClick(buttonNamed(editor, QStringLiteral("OK")), Qt::LeftButton);
    });
    emit dialog->chart()->timeSelected(ReportHistory::at(4), 104.0, ReportHistory::at(0),
                                       ReportHistory::at(10));
    QVERIFY(edited);
    const QList<ChartNote> stored = dialog->currentDatabase()->readNotes(1, QDateTime(),
                                                                         QDateTime());
    QCOMPARE(stored.size(), 1);
    QCOMPARE(stored.first().label, QStringLiteral("on channel 2"));
    // The connected file must not receive the note, although it is open all the while.
    QVERIFY(m_main->readNotes(1, QDateTime(), QDateTime()).isEmpty());
}

void TestReportDialog::loadsAndSavesTheFields_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("rows");

    // Ten rows are the minimum and more records widen the table: 3 records give 10 rows, 12 give
    // 12.
    QTest::newRow("three records keep ten rows") << 3 << 10;
    QTest::newRow("twelve records make twelve rows") << 12 << 12;
}

void TestReportDialog::loadsAndSavesTheFields()
{
    QFETCH(int, stored);
    QFETCH(int, rows);

    SettingsStore &settings = SettingsStore::instance();
    // Stored before the dialog is opened, since the fields are filled on construction: they are
    // checked below without the dialog being shown.
    settings.setReportInfoRecords(records(stored));
    settings.setReportProjectTitle(QStringLiteral("Header <weld>"));
    settings.setReportPoNum(QStringLiteral("PO-1"));
    ReportDialog *dialog = openDialog(0);
    QTableWidget *table = dialog->infoTable();
    QCOMPARE(table->rowCount(), rows);
    QCOMPARE(table->item(stored - 1, 0)->text(), QStringLiteral("Name %1").arg(stored - 1));
    QCOMPARE(table->item(stored - 1, 1)->text(), QStringLiteral("Value %1").arg(stored - 1));
    // With 3 records, row 3 exists but must hold no item. With 12 there is no row 12, so the
    // second condition lets that case pass.
    QVERIFY(!table->item(stored, 0) || stored == rows);
    QCOMPARE(dialog->projectTitleEdit()->text(), QStringLiteral("Header <weld>"));
    QCOMPARE(dialog->poNumberEdit()->text(), QStringLiteral("PO-1"));

    table->setRowCount(0);
    QTest::mouseClick(dialog->addRowButton(), Qt::LeftButton);
    QTest::mouseClick(dialog->addRowButton(), Qt::LeftButton);
    QTest::mouseClick(dialog->addRowButton(), Qt::LeftButton);
    QTest::mouseClick(dialog->addRowButton(), Qt::LeftButton);
    QTest::mouseClick(dialog->addRowButton(), Qt::LeftButton);
    QCOMPARE(table->rowCount(), 5);
    // The five rows cover the cases of saving: padding is trimmed, a value without a name is
    // dropped, a blank name counts as none, a name without a value is kept, and the last row is
    // deleted. Two records remain. The table takes ownership of the items.
    table->setItem(0, 0, new QTableWidgetItem(QStringLiteral(" Welder ")));
    table->setItem(0, 1, new QTableWidgetItem(QStringLiteral(" J. Doe ")));
    table->setItem(1, 1, new QTableWidgetItem(QStringLiteral("a value without a name")));
    table->setItem(2, 0, new QTableWidgetItem(QStringLiteral("   ")));
    table->setItem(3, 0, new QTableWidgetItem(QStringLiteral("Stamp")));
    table->setItem(4, 0, new QTableWidgetItem(QStringLiteral("deleted")));
    // The delete button removes the current row, here row 4.
    table->setCurrentCell(4, 0);
    QTest::mouseClick(dialog->deleteRowButton(), Qt::LeftButton);
    QCOMPARE(table->rowCount(), 4);
    dialog->projectTitleEdit()->setText(QStringLiteral("  Vessel 7  "));
    dialog->chartTitleEdit()->setText(QStringLiteral(" Chart "));
    dialog->locationEdit()->setText(QStringLiteral(" Bay 2"));
    dialog->jobNumberEdit()->setText(QStringLiteral("J-9 "));
    // Emptying a field must overwrite the stored "PO-1", not leave it in place.
    dialog->poNumberEdit()->clear();

    // The window's own close button saves as Cancel and Make Report do.
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    QSignalSpy finished(dialog, &QDialog::finished);
    dialog->close();
    // Exactly one signal: closing the window must not end the dialog twice. The dialog's database
    // is closed by then as well.
    QCOMPARE(finished.count(), 1);
    QVERIFY(!dialog->currentDatabase()->isOpen());

    QCOMPARE(settings.reportProjectTitle(), QStringLiteral("Vessel 7"));
    QCOMPARE(settings.reportChartTitle(), QStringLiteral("Chart"));
    QCOMPARE(settings.reportLocation(), QStringLiteral("Bay 2"));
    QCOMPARE(settings.reportJobNum(), QStringLiteral("J-9"));
    QCOMPARE(settings.reportPoNum(), QString());
    QCOMPARE(settings.reportInfoRecords(),
             (InfoRecords{{QStringLiteral("Welder"), QStringLiteral("J. Doe")},
                          {QStringLiteral("Stamp"), QString()}}));
    QVERIFY(!settings.reportWindowGeometry().isEmpty());
}

void TestReportDialog::opensLargeWithoutSavedGeometry()
{
    ReportDialog *dialog = openDialog(0);
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    // 85 percent of the usable screen, but never below 800 x 600. On 1600 x 1000 this gives 1360 x
    // 850; on 900 x 700 the result 765 x 595 is raised to 800 x 600.
    const QSize room = dialog->screen()->availableGeometry().size() * 0.85;
    QCOMPARE(dialog->size(), room.expandedTo(QSize(800, 600)));
}

void TestReportDialog::restoresTheGeometryOnFirstShowOnly()
{
    ReportDialog *dialog = openDialog(0);
    dialog->setGeometry(120, 80, 1000, 720);
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    // Rejecting saves the geometry too, which the next dialog then restores.
    dialog->reject();

    dialog = openDialog(0);
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    QCOMPARE(dialog->size(), QSize(1000, 720));
    // A size chosen after the first show must survive hiding and showing. Restoring on every show
    // would bring back 1000 x 720.
    dialog->resize(900, 650);
    dialog->hide();
    dialog->show();
    QCOMPARE(dialog->size(), QSize(900, 650));
    QCOMPARE(dialog->minimumSize(), QSize(800, 600));
}

void TestReportDialog::offersChannelNamesToServiceLoginsOnly_data()
{
    QTest::addColumn<bool>("service");
    QTest::newRow("a service login") << true;
    QTest::newRow("a supervisor or operator") << false;
}

void TestReportDialog::offersChannelNamesToServiceLoginsOnly()
{
    QFETCH(bool, service);
    ReportDialog *dialog = openDialog(0, service);
    // isVisible() is false for any child of a hidden window, so the buttons can be judged only
    // once the dialog is on the screen.
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    QCOMPARE(dialog->changeNameButton()->isVisible(), service);
    QVERIFY(dialog->breakCycleButton()->isVisible());
}

void TestReportDialog::keepsItsAxisSettingsApart()
{
    {
        ReportHistory history(Connected);
        cycle(history, 2, 0, 9);
    }
    SettingsStore &settings = SettingsStore::instance();
    ChartForcedInterval panel;
    // The channel's own chart settings start unforced with an interval of 25. Both values must be
    // the same after the report's axes have been changed.
    panel.isForced = false;
    panel.temperature_interval = 25;
    settings.setChartForcedInterval(panel, 2);
    ReportDialog *dialog = openDialog(2);
    bool forced = false;
    whenModal([&](QWidget *modal) {
        // The box is found by its exact label. If none matches, forced stays false and the check
        // after the signal fails.
        for (QCheckBox *box : modal->findChildren<QCheckBox *>()) {
            if (box->text() == QStringLiteral("Force interval values...")) {
                box->setChecked(true);
                forced = true;
            }
        }
        QTest::mouseClick(buttonNamed(modal, QStringLiteral("Ok")), Qt::LeftButton);
    });
    emit dialog->chart()->settingsButtonClicked();
    QVERIFY(forced);
    // The report keeps its axis settings under index 99, apart from those stored for channel 2.
    QVERIFY(settings.chartForcedInterval(99).isForced);
    QVERIFY(dialog->chart()->forcedInterval().isForced);
    QCOMPARE(settings.chartForcedInterval(2).isForced, false);
    QCOMPARE(settings.chartForcedInterval(2).temperature_interval, qint64(25));
    // The interval is drawn again with the new axes.
    QCOMPARE(dialog->chart()->seriesKeys(), QList<int>{2});
}

void TestReportDialog::choosesAndClearsTheLogo()
{
    // The angle brackets show whether the label treats the path as plain text; as rich text,
    // "<firm>" would vanish as a tag.
    const QString logo = m_folder->filePath(QStringLiteral("<firm> logo.png"));
    QImage picture(60, 20, QImage::Format_RGB32);
    picture.fill(Qt::green);
    QVERIFY(picture.save(logo));
    ReportDialog *dialog = openDialog(0);
    auto chooseLogo = [&](const QString &fileName) {
        whenModal([fileName](QWidget *modal) {
            auto *files = qobject_cast<QFileDialog *>(modal);
            // An empty name plays the user who cancels; the logo chosen earlier must then stay.
            if (!files || fileName.isEmpty()) {
                modal->close();
                return;
            }
            // Typed into the name field as a person would (selectFile leaves the field alone
            // while it has the focus, and the dialog then checks the old name).
            if (auto *name = files->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
                name->setText(fileName);
            // accept() is protected in QFileDialog but public in QDialog. The cast makes it
            // callable, and as it is virtual the file dialog's own version still runs.
            static_cast<QDialog *>(files)->accept();
        });
        QTest::mouseClick(buttonNamed(dialog, QStringLiteral("Load Logo File")), Qt::LeftButton);
    };
    chooseLogo(logo);
    QCOMPARE(dialog->logoLabel()->text(), logo);
    QCOMPARE(dialog->logoLabel()->textFormat(), Qt::PlainText);
    QCOMPARE(SettingsStore::instance().logoAddress(), logo);
    chooseLogo(QString());
    QCOMPARE(SettingsStore::instance().logoAddress(), logo);

    QTest::mouseClick(buttonNamed(dialog, QStringLiteral("Clear File Name")), Qt::LeftButton);
    QVERIFY(dialog->logoLabel()->text().isEmpty());
    QVERIFY(SettingsStore::instance().logoAddress().isEmpty());
    // A new dialog reads the setting again, so this shows that the clearing was stored and not
    // just displayed.
    QCOMPARE(openDialog(0)->logoLabel()->text(), QString());
}

void TestReportDialog::renamesTheSeriesOfItsChannel()
{
    {
        ReportHistory history(Connected);
        cycle(history, 5, 0, 9);
        cycle(history, 3, 0, 9);
        // Stored names whose texts contain each other.
        history.channelName(5, 1, QStringLiteral("Ch 1"), true);
        history.channelName(3, 1, QStringLiteral("Ch 12"), false);
    }
    ChannelsMap additional;
    additional.insert(5, ChannelsSet{3});
    SettingsStore::instance().setChartAdditionalChannels(additional);
    ReportDialog *dialog = openDialog(5, true);
    QCOMPARE(seriesName(dialog->chart(), 5), QStringLiteral("<b>Ch 1</b>"));
    QCOMPARE(seriesName(dialog->chart(), 3), QStringLiteral("*Ch 12"));

    QStringList shown;
    whenModal([&](QWidget *modal) {
        auto *editor = qobject_cast<ReportChannelNameEditor *>(modal);
        if (!editor) {
            modal->close();
            return;
        }
        // lineEdits() and seriesKeys() run in parallel, so index i is the same series in both. The
        // text is recorded before it is changed, to show that the editor offers bare names without
        // the bold tags or the "*".
        for (int i = 0; i < editor->lineEdits().size(); ++i) {
            QLineEdit *edit = editor->lineEdits().at(i);
            shown << edit->text();
            if (editor->seriesKeys().at(i) == 5)
                edit->setText(QStringLiteral("Inlet <A>"));
            else
                edit->clear();
        }
        QTest::mouseClick(buttonNamed(editor, QStringLiteral("OK")), Qt::LeftButton);
    });
    QTest::mouseClick(dialog->changeNameButton(), Qt::LeftButton);
    QCOMPARE(shown, (QStringList{QStringLiteral("Ch 12"), QStringLiteral("Ch 1")}));

    QCOMPARE(seriesName(dialog->chart(), 5), QStringLiteral("<b>Inlet &lt;A&gt;</b>"));
    // Clearing the field gives the series its default name, channel 3 counted from one. The stored
    // "Ch 12" stays, since only the report's own channel is written to the file.
    QCOMPARE(seriesName(dialog->chart(), 3), QStringLiteral("Ch 4"));
    HistoryDatabase &db = *dialog->currentDatabase();
    QCOMPARE(storedName(db, 5), QStringLiteral("Inlet <A>"));
    QCOMPARE(storedName(db, 3), QStringLiteral("Ch 12"));
}

void TestReportDialog::breaksACycleOfTheShownFile_data()
{
    QTest::addColumn<bool>("confirmed");
    QTest::newRow("confirmed") << true;
    QTest::newRow("declined") << false;
}

void TestReportDialog::breaksACycleOfTheShownFile()
{
    QFETCH(bool, confirmed);
    // Both files get identical content, so a break written to the wrong one would show up in the
    // cycle counts.
    for (const QString &base : {Connected, Other}) {
        ReportHistory history(base, base);
        cycle(history, 0, 0, 20);
        history.modePoint(0, 0, ReportHistory::manual(100, 500));
    }
    openMain(Connected);
    ReportDialog *dialog = openDialog(0);
    QComboBox *controllers = dialog->cycleSelection()->controllerBox();
    controllers->setCurrentIndex(controllers->findText(Other));
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    QSignalSpy finished(dialog, &QDialog::finished);

    MessageBoxScript boxes;
    boxes.expect(QStringLiteral("Break cycle"), confirmed ? QMessageBox::Yes : QMessageBox::No);
    QTest::mouseClick(dialog->breakCycleButton(), Qt::LeftButton);
    // Breaking works in two steps like adding a note: the button stays checked while the chart
    // waits for a time, and is released after the question whatever the answer.
    QVERIFY(dialog->breakCycleButton()->isChecked());
    QVERIFY(dialog->chart()->isPicking());
    emit dialog->chart()->timeSelected(ReportHistory::at(10), 250.0, ReportHistory::at(0),
                                       ReportHistory::at(21));
    QVERIFY2(boxes.problems().isEmpty(), qPrintable(boxes.problems()));
    QVERIFY(!dialog->breakCycleButton()->isChecked());

    QCOMPARE(ReportCycles::load(*m_main, 0).cycles.size(), 1);
    // Reads the file through a fresh connection, because a confirmed break ends the dialog, which
    // closes its own database.
    HistoryDatabase shown(QStringLiteral("shown"));
    QVERIFY(shown.openDatabase(Other));
    const QList<HeatCycle> cycles = ReportCycles::load(shown, 0).cycles;
    QCOMPARE(cycles.size(), confirmed ? 2 : 1);
    QCOMPARE(finished.count(), confirmed ? 1 : 0);
    if (confirmed) {
        // Breaking at minute 10 ends the first part at at(10, 10), after that minute's point, and
        // the second part begins with the next point at 11. The second part must also have a mode
        // point, though the only one written was at minute 0.
        QCOMPARE(cycles.at(0).end, ReportHistory::at(10, 10));
        QCOMPARE(cycles.at(1).start, ReportHistory::at(11));
        QCOMPARE(cycles.at(1).modePoints.size(), 1);
    }
}

void TestReportDialog::refusesToBreakAReadOnlyFile()
{
    {
        ReportHistory history(Other);
        cycle(history, 0, 0, 20);
    }
    // Created after the writer has closed, and kept in scope to the end so that the file stays
    // locked while the dialog works on it.
    Unwritable locked(m_folder->filePath(Other + QStringLiteral("-DB.db")));
    if (!locked.holds())
        QSKIP("this file system cannot make a file read-only");
    ReportDialog *dialog = openDialog(0);
    QVERIFY(dialog->currentDatabase()->isReadOnly());
    QCOMPARE(dialog->from(), ReportHistory::at(0));
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));

    MessageBoxScript boxes;
    // Two boxes in this order: the question is still asked and confirmed, and only then does the
    // dialog say that the file cannot be changed.
    boxes.expect(QStringLiteral("Break cycle"), QMessageBox::Yes);
    boxes.expect(QStringLiteral("can only be read"));
    QTest::mouseClick(dialog->breakCycleButton(), Qt::LeftButton);
    emit dialog->chart()->timeSelected(ReportHistory::at(10), 250.0, ReportHistory::at(0),
                                       ReportHistory::at(21));
    QVERIFY2(boxes.problems().isEmpty(), qPrintable(boxes.problems()));
    // Unlike a successful break, a refused one leaves the dialog open and the cycle whole.
    QVERIFY(dialog->isVisible());
    QCOMPARE(ReportCycles::load(*dialog->currentDatabase(), 0).cycles.size(), 1);
}

void TestReportDialog::looksLikeAReport()
{
    {
        ReportHistory history(Connected);
        cycle(history, 0, 0, 60);
        history.modePoint(0, 0, ReportHistory::manual(100, 500));
        history.note(0, 30, QStringLiteral("Soak check"));
    }
    ReportDialog *dialog = openDialog(0, true);
    dialog->resize(1280, 800);
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    // Draws the chart at once, so the picture taken next does not depend on a redraw that is still
    // pending.
    dialog->chart()->redrawNow();
    const QImage shot = grabScreenshot(dialog, QStringLiteral("reportdialog"));
    QVERIFY(!isBlank(shot));
    const QImage chart = dialog->chart()->grab().toImage();
    // A thin line covers very little of the chart, so one pixel in a thousand near red is enough.
    QVERIFY2(colourShare(chart, Qt::red, 40) > 0.001, "the channel's line is not drawn");
    QCOMPARE(dialog->notesList()->list()->count(), 1);
}

QTEST_MAIN(TestReportDialog)
#include "tst_reportdialog.moc"
