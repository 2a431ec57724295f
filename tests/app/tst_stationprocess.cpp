// The station as a process of its own: killed (SIGKILL) while it logs 24 channels, the
// history database stays whole and loses at most the tick that was being written, and the
// next station takes the lock over; a second station on a busy controller whose operator
// cancels the prompt ends with exit code 0.
//
// The station runs as this executable started again with --station <folder> [cancel], which
// builds the main window there as main() does and presses "Connect to controller" as a person
// would; with "cancel" it answers the busy-controller prompt with Cancel.

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QInputDialog>
#include <QLockFile>
#include <QProcess>
#include <QtTest>

#include <memory>

#include "app/controllerlock.h"
#include "app/mainwindow.h"
#include "controller/adscontroller.h"
#include "storage/settingsstore.h"
#include "tests/history/historyfixture.h"
#include "tests/support/plcsim.h"
#include "tests/support/screentest.h"
#include "tests/support/workingfolder.h"

namespace {

constexpr int kChannels = 24;
constexpr int kSamplingSeconds = 10;

constexpr int kNoPrompt = 4;

int runStation(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (!QDir::setCurrent(QString::fromLocal8Bit(argv[2])))
        return 3;
    SettingsStore::instance().reopen();
    const bool cancel = argc >= 4 && qstrcmp(argv[3], "cancel") == 0;
    int result = 0;
    {
        MainWindow window;
        window.resize(1200, 800);
        window.show();
        bool prompted = false;
        if (cancel) {
            whenModal([&prompted](QWidget *modal) {
                prompted = qobject_cast<QInputDialog *>(modal) != nullptr;
                modal->close();
            });
        }
        QTimer::singleShot(0, &window, [&window]() { window.connectAction()->trigger(); });
        result = QApplication::exec();
        if (cancel && !prompted)
            result = kNoPrompt;
    }
    return result;
}

QStringList stationArguments(const WorkingFolder &folder, bool cancel)
{
    QStringList args{QStringLiteral("--station"), folder.path()};
    if (cancel)
        args << QStringLiteral("cancel");
    return args;
}

} // namespace

class TestStationProcess : public QObject
{
    Q_OBJECT
private slots:
    void killedWhileLogging();
    void cancelOnBusyControllerExitsZero();
};

void TestStationProcess::killedWhileLogging()
{
    WorkingFolder folder;
    QVERIFY(folder.isValid());
    PlcSim sim({QStringLiteral("--channels"), QString::number(kChannels)});
    QVERIFY2(sim.start(), qPrintable(sim.lastError()));
    for (int channel = 0; channel < kChannels; channel += 2)
        QVERIFY(sim.set(AdsController::channelVariableName(AdsController::Running, channel),
                        QStringLiteral("true")));
    SettingsStore &settings = SettingsStore::instance();
    settings.setLastIpAddress(sim.address());
    settings.setChannelsNumber(kChannels);
    settings.setSamplingInterval(kSamplingSeconds);
    QFile alarm(folder.filePath(QStringLiteral("Alarm.mp3")));
    QVERIFY(alarm.open(QIODevice::WriteOnly));
    alarm.close();

    QProcess station;
    station.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    station.setStandardOutputFile(QProcess::nullDevice());
    station.start(QCoreApplication::applicationFilePath(), stationArguments(folder, false));
    QVERIFY(station.waitForStarted());

    const QString file = folder.filePath(sim.address() + QStringLiteral("-DB.db"));
    const int limit = testTimeout(60000);
    QElapsedTimer clock;
    clock.start();
    while (!QFile::exists(file) && clock.elapsed() < limit)
        QTest::qWait(50);
    QVERIFY2(QFile::exists(file), "the station never opened its history database");

    std::unique_ptr<PlainSql> sql = std::make_unique<PlainSql>(file);
    const QString samples = QStringLiteral("SELECT COUNT(*) FROM point WHERE type=0");
    const auto count = [&]() { return sql->scalar(samples).toLongLong(); };
    // Two whole ticks of every channel, and then the kill the moment the next tick begins
    // to be written.
    qint64 rows = 0;
    while ((rows = count()) < 3 * kChannels && clock.elapsed() < limit)
        QTest::qWait(100);
    QVERIFY2(rows >= 3 * kChannels, qPrintable(QString::number(rows)));
    while (count() == rows && clock.elapsed() < limit)
        QTest::qWait(2);
    QVERIFY(station.state() == QProcess::Running);
    station.kill();
    const QDateTime killedAt = QDateTime::currentDateTime();
    QVERIFY(station.waitForFinished(testTimeout(10000)));
    QCOMPARE(station.exitStatus(), QProcess::CrashExit);
    sql.reset();

    PlainSql after(file);
    QCOMPARE(after.scalar(QStringLiteral("PRAGMA integrity_check")).toString(),
             QStringLiteral("ok"));
    // Every channel has the ticks before the last; the last may be missing for some.
    const QStringList perChannel = after.rows(QStringLiteral(
        "SELECT channel, COUNT(*), MAX(time) FROM point WHERE type=0 GROUP BY channel"));
    QCOMPARE(perChannel.size(), kChannels);
    qint64 fewest = std::numeric_limits<qint64>::max();
    qint64 most = 0;
    for (const QString &row : perChannel) {
        const QStringList columns = row.split(QLatin1Char('|'));
        fewest = qMin(fewest, columns.at(1).toLongLong());
        most = qMax(most, columns.at(1).toLongLong());
        const qint64 age = QDateTime::fromMSecsSinceEpoch(columns.at(2).toLongLong())
                               .msecsTo(killedAt);
        QVERIFY2(age < 2 * kSamplingSeconds * 1000 + testTimeout(2000),
                 qPrintable(row + QStringLiteral(": newest sample %1 ms before the kill")
                                      .arg(age)));
    }
    QVERIFY2(most - fewest <= 1, qPrintable(perChannel.join(QLatin1Char(' '))));

    // The killed station's lock is taken over by the next one.
    ControllerLock next;
    QVERIFY(next.lock(sim.address()));
}

void TestStationProcess::cancelOnBusyControllerExitsZero()
{
    WorkingFolder folder;
    QVERIFY(folder.isValid());
    PlcSim sim({QStringLiteral("--channels"), QStringLiteral("6")});
    QVERIFY2(sim.start(), qPrintable(sim.lastError()));
    SettingsStore::instance().setLastIpAddress(sim.address());
    QFile alarm(folder.filePath(QStringLiteral("Alarm.mp3")));
    QVERIFY(alarm.open(QIODevice::WriteOnly));
    alarm.close();
    // The first station holds the controller.
    QLockFile firstStation(folder.filePath(sim.address() + QStringLiteral("-DB.lock")));
    QVERIFY(firstStation.tryLock(0));

    QProcess station;
    station.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    station.setStandardOutputFile(QProcess::nullDevice());
    station.start(QCoreApplication::applicationFilePath(), stationArguments(folder, true));
    QVERIFY(station.waitForStarted());
    QVERIFY(station.waitForFinished(testTimeout(60000)));
    QCOMPARE(station.exitStatus(), QProcess::NormalExit);
    QCOMPARE(station.exitCode(), 0);
    // It never touched the controller nor its history.
    QVERIFY(!QFile::exists(folder.filePath(sim.address() + QStringLiteral("-DB.db"))));
    QCOMPARE(sim.counters().value(QStringLiteral("connections")), 0);
}

int main(int argc, char *argv[])
{
    if (argc >= 3 && qstrcmp(argv[1], "--station") == 0)
        return runStation(argc, argv);
    QApplication app(argc, argv);
    TestStationProcess test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_stationprocess.moc"
