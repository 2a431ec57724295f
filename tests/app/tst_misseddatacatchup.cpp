// The missed-data catch-up: which ring points it asks for after a gap, and, against the
// simulator, the rows the station stores for them with their times.

#include <QAction>
#include <QProgressDialog>
#include <QtTest>

#include "app/misseddatacatchup.h"
#include "channels/channelwidget.h"
#include "controller/adscontroller.h"
#include "storage/historydatabase.h"
#include "storage/settingsstore.h"
#include "tests/app/stationrig.h"
#include "tests/history/historyfixture.h"

using Input = MissedDataCatchUp::Input;
using Request = MissedDataCatchUp::Request;

Q_DECLARE_METATYPE(Input)

namespace {

const QDateTime kNow = QDateTime::fromMSecsSinceEpoch(1700000000000LL);

RunStatePoint storedPoint(qint64 secondsBefore, bool running)
{
    RunStatePoint point;
    point.id = 7;
    point.time = kNow.addSecs(-secondsBefore);
    point.is_running = running;
    return point;
}

Input input(const RunStatePoint &stored, int d, int rollOver, int logged, int ring)
{
    Input in;
    in.stored = stored;
    in.dataPointIndex = d;
    in.rollOverCount = rollOver;
    in.loggedPointsCount = logged;
    in.ringSize = ring;
    in.now = kNow;
    return in;
}

} // namespace

class TestMissedDataCatchUp : public QObject
{
    Q_OBJECT
private slots:
    void plan_data();
    void plan();
    void storedRows_data();
    void storedRows();
    void twoChannelsAtOnce();
};

void TestMissedDataCatchUp::plan_data()
{
    QTest::addColumn<Input>("in");
    QTest::addColumn<bool>("wanted");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("end");
    // Seconds from now to the backup clock (the first point lands 60 s after it).
    QTest::addColumn<qint64>("clockBefore");

    const RunStatePoint none;
    QTest::newRow("running 90 s ago: nothing")
        << input(storedPoint(90, true), 100, 2, 250, 120) << false << 0 << 0 << qint64(0);
    QTest::newRow("running 2 min ago: two points")
        << input(storedPoint(120, true), 100, 2, 250, 120) << true << 98 << 99 << qint64(121);
    QTest::newRow("worked example, 5 min 30 s")
        << input(storedPoint(330, true), 100, 2, 250, 120) << true << 95 << 99 << qint64(331);
    QTest::newRow("worked example wrapping, d = 3")
        << input(storedPoint(330, true), 3, 2, 250, 120) << true << 118 << 2 << qint64(331);
    QTest::newRow("gap longer than the ring: the whole ring once")
        << input(storedPoint(200 * 60, true), 50, 3, 120, 120) << true << 50 << 49
        << qint64(120 * 60);
    QTest::newRow("ring not yet full, gap before its start")
        << input(storedPoint(330, true), 3, 0, 2, 120) << true << 1 << 2 << qint64(331);
    QTest::newRow("stopped point: only the minutes since it")
        << input(storedPoint(330, false), 40, 0, 39, 60) << true << 35 << 39 << qint64(331);
    QTest::newRow("nothing stored, no roll-over: 1 to d - 1, last on the present")
        << input(none, 10, 0, 9, 60) << true << 1 << 9 << qint64(9 * 60);
    QTest::newRow("nothing stored, rolled over: the whole ring")
        << input(none, 10, 2, 60, 60) << true << 10 << 9 << qint64(60 * 60);
    QTest::newRow("write position 1 after a roll-over: the newest is the last index")
        << input(none, 1, 1, 60, 60) << true << 1 << 60 << qint64(60 * 60);
    QTest::newRow("write position 1, nothing logged: nothing")
        << input(none, 1, 0, 0, 60) << false << 0 << 0 << qint64(0);
    QTest::newRow("ring size not reported: nothing")
        << input(storedPoint(330, true), 100, 2, 250, 0) << false << 0 << 0 << qint64(0);
}

void TestMissedDataCatchUp::plan()
{
    QFETCH(Input, in);
    QFETCH(bool, wanted);
    const Request request = MissedDataCatchUp::plan(in);
    QCOMPARE(request.wanted, wanted);
    if (!wanted)
        return;
    QFETCH(int, first);
    QFETCH(int, end);
    QFETCH(qint64, clockBefore);
    QCOMPARE(request.first, first);
    QCOMPARE(request.end, end);
    QCOMPARE(request.backupClock.msecsTo(kNow), clockBefore * 1000);
}

void TestMissedDataCatchUp::storedRows_data()
{
    QTest::addColumn<qint64>("storedSecondsAgo"); // -1: nothing stored
    QTest::addColumn<bool>("storedRunning");
    QTest::addColumn<int>("logged"); // ring points logged by the controller
    QTest::addColumn<int>("expected");
    // A thermocouple assignment stored otherwise than the controller reports it: the panels
    // are reloaded and the controller's caches reset during the first cycle.
    QTest::addColumn<bool>("reload");

    QTest::newRow("still running, away 5 min 30 s") << qint64(330) << true << 20 << 5 << false;
    QTest::newRow("started during the gap") << qint64(330) << false << 20 << 5 << false;
    QTest::newRow("started during the gap, panels reloaded")
        << qint64(330) << false << 20 << 5 << true;
    // The ring's newest point lands on the present, after the moment of connecting, so it is
    // not among the rows counted here.
    QTest::newRow("gap longer than the ring") << qint64(3 * 3600) << true << 75 << 59 << false;
    QTest::newRow("nothing stored") << qint64(-1) << false << 12 << 11 << false;
    QTest::newRow("back within 90 s") << qint64(90) << true << 20 << 0 << false;
}

// The station was away while channel 1 logged into the ring; it comes back, and the rows of
// the missed minutes are stored one minute apart after the last stored point.
void TestMissedDataCatchUp::storedRows()
{
    QFETCH(qint64, storedSecondsAgo);
    QFETCH(bool, storedRunning);
    QFETCH(int, logged);
    QFETCH(int, expected);
    QFETCH(bool, reload);

    StationRig rig;
    QString why;
    QVERIFY2(rig.startSim(&why), qPrintable(why));
    if (reload)
        SettingsStore::instance().setTcAssignment(23, 0);
    const int channel = 1;
    const QDateTime storedAt = QDateTime::currentDateTime().addSecs(-storedSecondsAgo);
    {
        HistoryDatabase seed(QStringLiteral("seed"));
        QVERIFY(seed.openDatabase(rig.sim().address()));
        if (storedSecondsAgo >= 0) {
            DataPoint p;
            p.time = storedAt;
            p.value = 500;
            p.is_running = storedRunning;
            p.monitor_TC_ch = 99;
            QVERIFY(seed.insertPoint(channel, 0, p));
        }
        seed.close();
    }
    PlcSim &sim = rig.sim();
    QVERIFY(sim.command(QStringLiteral("logpoints %1 %2").arg(channel).arg(logged)));
    QVERIFY(sim.set(AdsController::channelVariableName(AdsController::Running, channel),
                    QStringLiteral("true")));

    MainWindow *window = rig.createWindow();
    const QDateTime connectedAt = QDateTime::currentDateTime();
    QVERIFY2(rig.connectAndWait(&why), qPrintable(why));
    const QString file = rig.folder().filePath(sim.address() + QStringLiteral("-DB.db"));
    PlainSql sql(file);
    const QString caughtUp =
        QStringLiteral("SELECT time FROM point WHERE channel=%1 AND type=0 AND is_running=1 "
                       "AND time < %2 ORDER BY time")
            .arg(channel)
            .arg(connectedAt.toMSecsSinceEpoch());
    if (expected == 0) {
        QVERIFY(rig.settle());
        QVERIFY(rig.settle());
        const QStringList rows = sql.rows(caughtUp);
        QVERIFY2(rows.size() <= (storedRunning ? 1 : 0), qPrintable(rows.join(',')));
        QCOMPARE(window->catchUp()->progressDialog(), nullptr);
        return;
    }
    // The seeded point itself is among them when it was a running one.
    const int seeded = storedSecondsAgo >= 0 && storedRunning ? 1 : 0;
    QVERIFY2(rig.waitUntil([&]() { return sql.rows(caughtUp).size() >= expected + seeded; }),
             qPrintable(sql.rows(caughtUp).join(',')));
    QVERIFY(rig.settle());
    QStringList rows = sql.rows(caughtUp);
    if (seeded)
        rows.removeFirst();
    QCOMPARE(rows.size(), expected);
    // One minute apart; after a stored point from 59 s after it, otherwise the last one on
    // the present.
    for (int i = 1; i < rows.size(); ++i)
        QCOMPARE(rows.at(i).toLongLong() - rows.at(i - 1).toLongLong(), 60000LL);
    const qint64 firstAt = rows.first().toLongLong();
    const qint64 lastAt = rows.last().toLongLong();
    if (storedSecondsAgo >= 0 && storedSecondsAgo < 3600) {
        QCOMPARE(firstAt, storedAt.toMSecsSinceEpoch() + 59000);
    } else {
        // The newest (not counted) on the present, this one a minute before it.
        const qint64 beforeConnecting = connectedAt.toMSecsSinceEpoch() - lastAt;
        QVERIFY2(qAbs(beforeConnecting - 60000) < testTimeout(10000),
                 qPrintable(QString::number(beforeConnecting)));
    }
    // Every set point and tolerance row came with it, and the progress dialog is gone.
    const QString setPoints = QStringLiteral("SELECT COUNT(*) FROM point WHERE channel=%1 AND "
                                             "type=1 AND time >= %2 AND time <= %3")
                                  .arg(channel)
                                  .arg(firstAt)
                                  .arg(lastAt);
    QVERIFY(sql.scalar(setPoints).toInt() >= expected);
    QVERIFY(rig.waitUntil([&]() { return window->catchUp()->progressDialog() == nullptr; }));
}

// Two channels run through the gap: both are caught up, each with its own progress dialog,
// and no dialog is left behind.
void TestMissedDataCatchUp::twoChannelsAtOnce()
{
    StationRig rig;
    QString why;
    QVERIFY2(rig.startSim(&why), qPrintable(why));
    PlcSim &sim = rig.sim();
    for (int channel : {0, 3}) {
        QVERIFY(sim.command(QStringLiteral("logpoints %1 8").arg(channel)));
        QVERIFY(sim.set(AdsController::channelVariableName(AdsController::Running, channel),
                        QStringLiteral("true")));
    }
    MainWindow *window = rig.createWindow();
    int dialogs = 0;
    QObject::connect(window->controller(), &AdsController::event_starting_backup_read, window,
                     [&dialogs]() { ++dialogs; });
    const QDateTime connectedAt = QDateTime::currentDateTime();
    QVERIFY2(rig.connectAndWait(&why), qPrintable(why));
    PlainSql sql(rig.folder().filePath(sim.address() + QStringLiteral("-DB.db")));
    const auto caughtUp = [&](int channel) {
        return sql
            .scalar(QStringLiteral("SELECT COUNT(*) FROM point WHERE channel=%1 AND type=0 "
                                   "AND time < %2")
                        .arg(channel)
                        .arg(connectedAt.toMSecsSinceEpoch() - 30000))
            .toInt();
    };
    QVERIFY(rig.waitUntil([&]() { return caughtUp(0) == 7 && caughtUp(3) == 7; }));
    QVERIFY(rig.settle());
    QCOMPARE(caughtUp(0), 7);
    QCOMPARE(caughtUp(3), 7);
    QCOMPARE(dialogs, 2);
    QVERIFY(rig.waitUntil([&]() { return window->catchUp()->progressDialog() == nullptr; }));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(window->findChildren<QProgressDialog *>().size(), 0);
}

QTEST_MAIN(TestMissedDataCatchUp)
#include "tst_misseddatacatchup.moc"
