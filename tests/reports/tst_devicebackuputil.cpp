// The backup recall dialog against a controller linked to the simulator: the channel's file
// list, recalls into a real backup database in a fresh working folder, how a recall that
// ends early is told, and the report of a recalled cycle.

#include <QComboBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QTextEdit>
#include <QToolButton>
#include <QtTest>

#include <memory>

#include "reports/backuprecall.h"
#include "reports/devicebackuputil.h"
#include "reports/heatcycleselectionwidget.h"
#include "reports/reportdialog.h"
#include "storage/historydatabase.h"
#include "storage/settingsstore.h"
#include "tests/history/historyfixture.h"
#include "tests/support/livecontroller.h"
#include "tests/support/screentest.h"

namespace {

// The channel the dialog recalls from (0-based), and the files it keeps on the controller.
constexpr int kChannel = 1;
// In slot order. Slot 4 is left empty, so finding long.csv from slot 5 shows that a gap does not
// end the scan.
const QStringList kFiles{"cycle.csv", "timer.csv", "short.csv", "long.csv"};

// Prefix of the simulator variables that describe the recalled file, such as its start time and
// recipe name.
const QString kRecalled = QStringLiteral("GVL_FileRecall.Recalled_Data.");

// A recalled file as uploadFileFinished delivered it.
struct Upload
{
    // Stays invalid when no upload has finished, as the lists stay empty, so a comparison with
    // real data then fails.
    QDateTime start;
    int interval = 0;
    QList<double> temperatures;
    QList<double> setPoints;
};

// Reads the recorded signal's arguments by position, so these indexes must follow the parameter
// order of uploadFileFinished. The last record is taken because one test may recall several times.
Upload lastUpload(const LiveController &live)
{
    Upload upload;
    const QList<SignalRecord> finished = live.named(QStringLiteral("uploadFileFinished"));
    if (finished.isEmpty())
        return upload;
    const SignalRecord &r = finished.last();
    upload.start = r.arg<QDateTime>(2);
    upload.interval = r.arg<int>(3);
    upload.temperatures = r.arg<QList<double>>(8);
    upload.setPoints = r.arg<QList<double>>(9);
    return upload;
}

// A progress label of the recall from the dialog's channel: points uploaded / lines parsed.
bool progressTold(const QString &label)
{
    // The channel appears here as its 0-based index. The label set when an upload starts,
    // "Uploading file for channel 1...", does not match, so a match means that real progress has
    // been shown.
    static const QRegularExpression told(
        QStringLiteral("^Uploading file from channel %1: \\d+/\\d+$").arg(kChannel));
    return told.match(label).hasMatch();
}

// The largest count of points uploaded that the recall's progress reported.
int pointsUploaded(const LiveController &live)
{
    // Stays 0 while no progress has been reported, which lets a wait condition poll this from the
    // start.
    int points = 0;
    for (int reported : live.values<int>(QStringLiteral("uploadFileProgress"), 1))
        points = qMax(points, reported);
    return points;
}

// A row is one string with its columns separated by '|', and column counts from 0. With
// "5|21.5|1", column 1 gives 21.5.
QList<double> valuesOf(const QStringList &rows, int column)
{
    QList<double> values;
    for (const QString &row : rows)
        values << row.section(QLatin1Char('|'), column, column).toDouble();
    return values;
}

} // namespace

// One controller and simulator serve all tests, while each test gets a new folder, an empty backup
// database and cleared signal records. The dialog is opened by the test itself, since some tests
// must prepare settings or need another channel. Results are checked from three sides: the
// recorded controller signals, the message boxes, and the database file read through a separate
// connection.
class TestDeviceBackupUtil : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void listsTheChannelsFiles();
    void uploadNeedsAFile();
    void recallsFileIntoBackupDatabase();
    void storesARecallOnce();
    void recallsPercentageTimerFile();
    void endsWithoutImport_data();
    void endsWithoutImport();
    void saysWhenTheDatabaseRefuses();
    void reportsTheRecalledCycle();

private:
    void openDialog(int channel = kChannel);
    // Picks the file and recalls it; false when the recall does not end in time.
    bool recall(const QString &file);
    // Rows of the backup database, through a connection of its own: what is committed.
    QStringList rows(const QString &statement);
    int pointCount();
    // Serves as both the database's name and the start of its file name, which is this text
    // followed by "-DB.db".
    QString backupBase() const { return m_live->sim().address() + QStringLiteral("_BKP"); }

    // The order of these members matters: they are destroyed from the last to the first, so the
    // dialog goes before the database and the controller it uses, and the database before its
    // folder.
    std::unique_ptr<LiveController> m_live;
    std::unique_ptr<WorkingFolder> m_folder;
    std::unique_ptr<HistoryDatabase> m_backup;
    std::unique_ptr<DeviceBackupUtil> m_dialog;
};

void TestDeviceBackupUtil::initTestCase()
{
    // The PLC clock stands, so a file's last point falls at the PLC time read afterwards.
    m_live = std::make_unique<LiveController>(
        QStringList{"--channels", "6", "--speed", "0"}, 6, 6);
    QString why;
    QVERIFY2(m_live->start(&why), qPrintable(why));
    PlcSim &sim = m_live->sim();
    // The arguments are channel, slot, name, number of points, mode and, where given, the slave
    // channels. The tests below expect these numbers back: 250 points, mode 0 and slaves 3 and 5
    // for this file.
    QVERIFY(sim.command(QStringLiteral("addfile %1 1 cycle.csv 250 0 3,5").arg(kChannel)));
    QVERIFY(sim.command(QStringLiteral("addfile %1 2 timer.csv 120 2").arg(kChannel)));
    QVERIFY(sim.command(QStringLiteral("addfile %1 3 short.csv 40 1 3,5").arg(kChannel)));
    // Slot 4 stays empty.
    QVERIFY(sim.command(QStringLiteral("addfile %1 5 long.csv 2000 0").arg(kChannel)));
    // A file on another channel, which would show up in the dialog's list if the names of channels
    // were mixed.
    QVERIFY(sim.command(QStringLiteral("addfile 2 1 other.csv 10 0")));
}

void TestDeviceBackupUtil::cleanupTestCase()
{
    m_live.reset();
}

void TestDeviceBackupUtil::init()
{
    // The folder must exist before the database opens, because the database file is created in it.
    m_folder = std::make_unique<WorkingFolder>();
    QVERIFY(m_folder->isValid());
    // As the main window opens it: named and based on the controller's address with "_BKP".
    m_backup = std::make_unique<HistoryDatabase>(backupBase());
    QVERIFY2(m_backup->openDatabase(backupBase()), qPrintable(m_backup->lastError()));
    // The controller outlives the tests, so signals recorded earlier would upset the counts and
    // lastUpload.
    m_live->clearRecords();
}

void TestDeviceBackupUtil::cleanup()
{
    // Reverse order of creation: the dialog holds a pointer to the database, and the database has
    // its file open in the folder.
    m_dialog.reset();
    m_backup.reset();
    m_folder.reset();
    // Undoes the "recall fault" that one test sets; the simulator is shared, so later recalls
    // would fail too.
    m_live->sim().command(QStringLiteral("recall normal"));
}

void TestDeviceBackupUtil::openDialog(int channel)
{
    // Counted before the dialog exists, because its constructor or show() may already start the
    // scan. Waiting for one more than this count cannot mistake an earlier scan for the new one.
    const int scans = m_live->count(QStringLiteral("scanFilenamesFinished"));
    m_dialog = std::make_unique<DeviceBackupUtil>(m_backup.get(), m_live->controller(), channel);
    m_dialog->show();
    // The dialog asks for the names as it opens.
    QVERIFY(m_live->waitFor(QStringLiteral("scanFilenamesFinished"), scans + 1));
    QVERIFY(m_live->settle());
}

// True means only that the recall ended, not that it succeeded: a refused import also returns
// true. Callers check the outcome through the message boxes and the database.
bool TestDeviceBackupUtil::recall(const QString &file)
{
    m_dialog->fileCombo()->setCurrentText(file);
    // A combo box that is not editable keeps its old entry when no item matches, so the text is
    // read back to avoid recalling another file.
    if (m_dialog->fileCombo()->currentText() != file)
        return false;
    m_dialog->uploadButton()->click();
    // Uploading must have begun within the click. Otherwise the wait below would be satisfied at
    // once and a recall that never started would pass as finished.
    if (!m_dialog->recall()->isUploading())
        return false;
    return m_live->waitUntil([this] { return !m_dialog->recall()->isUploading(); }, 60000);
}

QStringList TestDeviceBackupUtil::rows(const QString &statement)
{
    PlainSql plain(m_folder->filePath(backupBase() + QStringLiteral("-DB.db")));
    return plain.rows(statement);
}

int TestDeviceBackupUtil::pointCount()
{
    // value(0) gives an empty string when there is no row, and that converts to 0.
    return rows(QStringLiteral("SELECT count(*) FROM point")).value(0).toInt();
}

void TestDeviceBackupUtil::listsTheChannelsFiles()
{
    // The report's window geometry is the one this dialog opens with.
    QWidget sized;
    sized.resize(900, 700);
    // Has to be stored before openDialog(), as the dialog takes its size from it while opening.
    SettingsStore::instance().setReportWindowGeometry(sized.saveGeometry());
    openDialog();
    // The title counts channels from 1, so index 1 reads "Channel 02".
    QCOMPARE(m_dialog->windowTitle(),
             QStringLiteral("Recall backup data from channel: Channel 02"));
    QCOMPARE(m_dialog->size(), QSize(900, 700));
    QComboBox *combo = m_dialog->fileCombo();
    QStringList listed;
    for (int i = 0; i < combo->count(); ++i)
        listed << combo->itemText(i);
    QCOMPARE(listed, kFiles);
    QVERIFY(m_dialog->uploadButton()->isEnabled());
    QVERIFY(!m_dialog->progressDialog()->isVisible());

    const QImage shot = grabScreenshot(m_dialog.get(), QStringLiteral("devicebackuputil"));
    QVERIFY(!isBlank(shot));

    // Names another channel's scan reports are not this channel's files.
    m_dialog->onScanFilenamesFinished(2, {QStringLiteral("other.csv")});
    QCOMPARE(combo->count(), kFiles.size());

    // Reload asks again and lists the names once.
    const int scans = m_live->count(QStringLiteral("scanFilenamesFinished"));
    m_dialog->reloadButton()->click();
    // The list is emptied at once, before the new names arrive. Without that the names would be
    // added to the old ones and the final count would be 8 instead of 4.
    QCOMPARE(combo->count(), 0);
    QVERIFY(m_live->waitFor(QStringLiteral("scanFilenamesFinished"), scans + 1));
    QVERIFY(m_live->settle());
    QCOMPARE(combo->count(), kFiles.size());
}

void TestDeviceBackupUtil::uploadNeedsAFile()
{
    openDialog(4); // a channel without files
    QCOMPARE(m_dialog->fileCombo()->count(), 0);
    // Cleared after opening, so that only what the click causes is in the log.
    m_live->sim().clearLog();
    m_dialog->uploadButton()->click();
    QVERIFY(!m_dialog->recall()->isUploading());
    QVERIFY(m_dialog->uploadButton()->isEnabled());
    QVERIFY(!m_dialog->progressDialog()->isVisible());
    // Gives a write caused by the click time to show up before the log is found empty.
    QVERIFY(m_live->settle());
    QCOMPARE(m_live->logLines(QStringLiteral("write"), QStringLiteral("File_Recall")),
             QStringList());
}

void TestDeviceBackupUtil::recallsFileIntoBackupDatabase()
{
    openDialog();
    // The box must come only once the cycle is committed: look at the file when it comes.
    QList<MessageBoxSpec> boxes;
    // -1 stands for "no box came", which differs from a box that came while the table was empty.
    int pointsWhenTold = -1;
    setMessageBoxHook([&](const MessageBoxSpec &spec) {
        boxes << spec;
        pointsWhenTold = pointCount();
        return QMessageBox::Ok;
    });
    // The steps of recall() are written out here, because the state between the click and the end
    // of the upload is checked as well.
    m_dialog->fileCombo()->setCurrentText(QStringLiteral("cycle.csv"));
    m_dialog->uploadButton()->click();
    // No events are processed since the click, so the button must be disabled within the click
    // itself; a second upload cannot be started in between.
    QVERIFY(!m_dialog->uploadButton()->isEnabled());
    QVERIFY(m_dialog->progressDialog()->isVisible());
    QCOMPARE(m_dialog->progressDialog()->labelText(),
             QStringLiteral("Uploading file for channel 1..."));
    QVERIFY(m_live->waitUntil([this] { return !m_dialog->recall()->isUploading(); }, 60000));
    // The hook refers to local variables of this test and must not outlive them.
    setMessageBoxHook(nullptr);

    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes.first().title, QStringLiteral("Upload Successful!"));
    QCOMPARE(boxes.first().text,
             QStringLiteral("You can see backup from opening report\ndialog and navigation to "
                            "the database\n%1-DB.db")
                 .arg(backupBase()));
    QVERIFY(QFile::exists(m_folder->filePath(backupBase() + QStringLiteral("-DB.db"))));
    // Temperatures and set points each have 250 running points plus one lead-in point: 2 * 250 + 2
    // = 502.
    QCOMPARE(pointsWhenTold, 2 + 2 * 250);
    QVERIFY(m_dialog->uploadButton()->isEnabled());
    QVERIFY(!m_dialog->progressDialog()->isVisible());
    QVERIFY(progressTold(m_dialog->progressDialog()->labelText()));

    // The start as the controller's file states it, the points a logging interval apart.
    const Upload upload = lastUpload(*m_live);
    // The simulator still holds the header of the file recalled last, so the start time can be
    // rebuilt from its single fields.
    auto field = [this](const char *name) {
        return m_live->sim().get(kRecalled + "sTim_Start_Time." + name).toInt();
    };
    const QDateTime start(QDate(field("wYear"), field("wMonth"), field("wDay")),
                          QTime(field("wHour"), field("wMinute"), field("wSecond")));
    QCOMPARE(upload.start, start);
    QCOMPARE(upload.interval, 1);
    const qint64 t0 = start.toMSecsSinceEpoch();
    // Type 0 holds the temperatures and type 1 the set points; both follow the same time pattern.
    for (int type = 0; type < 2; ++type) {
        const QStringList stored = rows(
            QStringLiteral("SELECT time, value, is_running FROM point WHERE channel=%1 AND "
                           "type=%2 ORDER BY time")
                .arg(kChannel)
                .arg(type));
        QCOMPARE(stored.size(), 251);
        // The lead-in point lies one second before the start and is marked as not running, so the
        // stored data shows the change into the cycle.
        QCOMPARE(stored.first().section('|', 0, 0).toLongLong(), t0 - 1000);
        QCOMPARE(stored.first().section('|', 2, 2), QStringLiteral("0"));
        const QStringList running = stored.mid(1);
        for (int i = 0; i < running.size(); ++i) {
            // The interval of 1 is in minutes, 60000 ms. The last point, i = 249, lies 14,940,000
            // ms after the start.
            QCOMPARE(running.at(i).section('|', 0, 0).toLongLong(), t0 + 60000LL * i);
            QCOMPARE(running.at(i).section('|', 2, 2), QStringLiteral("1"));
        }
        QCOMPARE(valuesOf(running, 1), type == 0 ? upload.temperatures : upload.setPoints);
    }
    // The file ends at the PLC's time (its clock stands still).
    const QDateTime plcNow =
        QDateTime::fromString(m_live->sim().get(QStringLiteral("GVL_System.s_System_Time")),
                              QStringLiteral("'DT#'yyyy-MM-dd-HH:mm:ss"));
    // 250 points span 249 intervals, so the file ends 249 minutes after its start. A difference of
    // one second is accepted.
    QVERIFY(qAbs(start.addSecs(249 * 60).secsTo(plcNow)) <= 1);

    // The single mode entry is stored five seconds after the start, with mode 0 as the file was
    // created.
    QCOMPARE(rows(QStringLiteral("SELECT time, mode FROM mode_point")),
             QStringList{QStringLiteral("%1|0").arg(t0 + 5000)});
    QCOMPARE(rows(QStringLiteral("SELECT name FROM recipe")),
             QStringList{m_live->sim().get(kRecalled + "str_Recipe_Name")});
    // The join shows which point the parameters belong to: its time is t0, so it is the first
    // running point and not the lead-in before it.
    QCOMPARE(rows(QStringLiteral("SELECT p.time, c.slaves, c.serial, c.code_version, c.kp, "
                                 "c.tn, c.tv, c.ct_load FROM cycle_params c JOIN point p ON "
                                 "p.id = c.point_id")),
             QStringList{QStringLiteral("%1|3,5|SIM-000001|3.1.7-sim|2.5|120|30|0").arg(t0)});
}

void TestDeviceBackupUtil::storesARecallOnce()
{
    openDialog();
    MessageBoxScript boxes;
    const QString success = QStringLiteral("Upload Successful!");
    // The second recall is told as a success as well, although it adds nothing.
    boxes.expect(success).expect(success);
    QVERIFY(recall(QStringLiteral("short.csv")));
    const QStringList first = rows(QStringLiteral("SELECT * FROM point ORDER BY id"));
    QCOMPARE(first.size(), 2 + 2 * 40);
    QVERIFY(recall(QStringLiteral("short.csv")));
    QCOMPARE(boxes.problems(), QString());
    // Whole rows with their ids are compared, so deleting the points and inserting them again
    // under new ids would fail here, even with an unchanged count.
    QCOMPARE(rows(QStringLiteral("SELECT * FROM point ORDER BY id")), first);
    QCOMPARE(rows(QStringLiteral("SELECT count(*) FROM mode_point")), QStringList{"1"});
    QCOMPARE(rows(QStringLiteral("SELECT count(*) FROM cycle_params")), QStringList{"1"});
}

void TestDeviceBackupUtil::recallsPercentageTimerFile()
{
    openDialog();
    MessageBoxScript boxes;
    boxes.expect(QStringLiteral("Upload Successful!"));
    QVERIFY(recall(QStringLiteral("timer.csv")));
    QCOMPARE(boxes.problems(), QString());
    // The first argument is the type, 0 for temperatures and 1 for set points, the second whether
    // the point is running.
    const QString count = QStringLiteral("SELECT count(*) FROM point WHERE type=%1 AND "
                                         "is_running=%2");
    QCOMPARE(rows(count.arg(0).arg(1)), QStringList{"120"});
    QCOMPARE(rows(count.arg(0).arg(0)), QStringList{"1"});
    // The lead-in alone: the file has no set points.
    QCOMPARE(rows(count.arg(1).arg(1)), QStringList{"0"});
    QCOMPARE(rows(count.arg(1).arg(0)), QStringList{"1"});
    // Mode 2 is stored with its percentage, here 40.
    QCOMPARE(rows(QStringLiteral("SELECT mode, percentage_value FROM mode_point")),
             QStringList{"2|40"});
    QCOMPARE(rows(QStringLiteral("SELECT count(*) FROM recipe")), QStringList{"0"});
}

void TestDeviceBackupUtil::endsWithoutImport_data()
{
    QTest::addColumn<QString>("action"); // once the first chunk is in
    QTest::addColumn<QString>("box");    // what the operator is told; empty: nothing

    QTest::newRow("operator cancels") << "cancel" << "";
    QTest::newRow("operator closes the progress window") << "close" << "";
    // Only the fault is told in a box; an operator who stopped the recall gets none. The action is
    // also the exact command sent to the simulator.
    QTest::newRow("controller faults") << "recall fault" << "Failed to upload backup file.";
}

void TestDeviceBackupUtil::endsWithoutImport()
{
    QFETCH(QString, action);
    QFETCH(QString, box);
    openDialog();
    MessageBoxScript boxes;
    if (!box.isEmpty())
        boxes.expect(box);
    // With 2000 points the recall is still going on when the first 100 have arrived, so it can be
    // interrupted midway.
    m_dialog->fileCombo()->setCurrentText(QStringLiteral("long.csv"));
    m_dialog->uploadButton()->click();
    QProgressDialog *progress = m_dialog->progressDialog();
    // The controller thread is busy with the recall: nothing can be settled behind it.
    QVERIFY(m_live->waitUntil(
        [&] { return pointsUploaded(*m_live) >= 100 && progressTold(progress->labelText()); },
        20000));
    QVERIFY(progress->isVisible());
    QVERIFY(!isBlank(grabScreenshot(progress, QStringLiteral("devicebackuputil-progress"))));

    if (action == QLatin1String("cancel")) {
        QPushButton *cancel = progress->findChild<QPushButton *>();
        QVERIFY(cancel);
        cancel->click();
    } else if (action == QLatin1String("close")) {
        // Closing a QProgressDialog emits canceled(), so this must end the same way as the button.
        progress->close();
    } else {
        QVERIFY(m_live->sim().command(action));
    }
    // Waiting for one signal is enough, since init() cleared the records. Only after it can the
    // controller be settled.
    QVERIFY(m_live->waitFor(QStringLiteral("uploadFileFailed"), 1, 20000));
    QVERIFY(m_live->settle());
    // The signal's first argument tells the causes apart: true for a fault, false when the
    // operator stopped it. That matches whether a box is expected.
    QCOMPARE(m_live->values<bool>(QStringLiteral("uploadFileFailed"), 0),
             QList<bool>{!box.isEmpty()});
    QCOMPARE(boxes.problems(), QString());
    QCOMPARE(boxes.shown().size(), box.isEmpty() ? 0 : 1);
    QVERIFY(!m_dialog->recall()->isUploading());
    QVERIFY(m_dialog->uploadButton()->isEnabled());
    QVERIFY(!progress->isVisible());
    // At least 100 points had been uploaded, but an unfinished recall leaves none of them in the
    // database.
    QCOMPARE(pointCount(), 0);
}

void TestDeviceBackupUtil::saysWhenTheDatabaseRefuses()
{
    openDialog();
    {
        // The block closes this extra connection before the recall starts to write.
        PlainSql plain(m_folder->filePath(backupBase() + QStringLiteral("-DB.db")));
        // The trigger blocks a table that is filled after the points. ABORT undoes just the
        // failing statement in SQLite, so the earlier points disappear only if the import runs in
        // one transaction and rolls it back.
        QVERIFY(plain.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON cycle_params "
                                          "BEGIN SELECT RAISE(ABORT, 'disk full'); END")));
    }
    MessageBoxScript boxes;
    boxes.expect(QStringLiteral("did not take the recalled data"));
    // Still true, because the upload itself ends normally; it is the import that fails, as the box
    // tells.
    QVERIFY(recall(QStringLiteral("short.csv")));
    QCOMPARE(boxes.problems(), QString());
    QCOMPARE(boxes.shown().first().title, QStringLiteral("Upload Backup File"));
    QVERIFY(boxes.shown().first().text.contains(backupBase() + QStringLiteral("-DB.db")));
    // The points written before the refusal went with it.
    QCOMPARE(pointCount(), 0);
    QCOMPARE(rows(QStringLiteral("SELECT count(*) FROM mode_point")), QStringList{"0"});
}

void TestDeviceBackupUtil::reportsTheRecalledCycle()
{
    openDialog();
    {
        MessageBoxScript boxes;
        boxes.expect(QStringLiteral("Upload Successful!"));
        QVERIFY(recall(QStringLiteral("short.csv")));
        QCOMPARE(boxes.problems(), QString());
    }
    const Upload upload = lastUpload(*m_live);
    m_dialog.reset();

    // The report lists the backup database among the controllers' files.
    MessageBoxScript boxes;
    ReportDialog report(nullptr, m_live->controller(), kChannel, true, false);
    QCOMPARE(report.cycleSelection()->controllerIp(), backupBase());
    report.loadHeatCycles(backupBase());
    QCOMPARE(report.currentDatabase()->baseName(), backupBase());
    QCOMPARE(report.channel(), kChannel);
    // The report starts at the first running point and leaves out the lead-in one second earlier.
    QCOMPARE(report.from().toMSecsSinceEpoch(), upload.start.toMSecsSinceEpoch());
    // 40 points a minute apart end 39 minutes after the start.
    QCOMPARE(report.to().toMSecsSinceEpoch(), upload.start.addSecs(39 * 60).toMSecsSinceEpoch());

    const CycleParams &params = report.cycleParams();
    QCOMPARE(params.serial, QStringLiteral("SIM-000001"));
    QCOMPARE(params.code_version, QStringLiteral("3.1.7-sim"));
    QCOMPARE(params.kp, 2.5);
    QCOMPARE(params.tn, 120.0);
    QCOMPARE(params.tv, 30.0);
    QCOMPARE(params.slaves, (QList<int>{3, 5}));
    QCOMPARE(report.slaveChannels(), (ChannelsSet{3, 5}));
    // The footer labels tn as Ki and tv as Kd, and pads the numbers to a fixed width. Only its
    // beginning is compared, so other text may follow.
    QVERIFY2(report.footerText().startsWith(
                 QStringLiteral("Serial: SIM-000001,  firmware: 3.1.7-sim,  Kp:    2.50,  "
                                "Ki:  120.00,  Kd:   30.00,  CT:    0.00.")),
             qPrintable(report.footerText()));
    QCOMPARE(report.modePoints().size(), 1);
    QCOMPARE(int(report.modePoints().first().params.mode), int(Manual));
    QVERIFY2(report.modeBox()->toPlainText().contains(QStringLiteral("Pre-Heat Mode")),
             qPrintable(report.modeBox()->toPlainText()));
    QVERIFY2(report.modeBox()->toPlainText().contains(QStringLiteral("Rate: 300")),
             qPrintable(report.modeBox()->toPlainText()));
    // No box was announced to this second script, so opening the report and loading the cycle must
    // not show one.
    QCOMPARE(boxes.problems(), QString());
}

// Dialogs and screenshots need a QApplication, which this main creates. The .moc file is included
// below because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestDeviceBackupUtil)
#include "tst_devicebackuputil.moc"
