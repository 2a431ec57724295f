// The route set-up tool: one instance at a time, started by a stand-in program that notes
// each start, and the platform's tool missing, which must pass without a word.

#include <QApplication>
#include <QFile>
#include <QtTest>

#include <csignal>
#include <sys/types.h>

#include "app/dialogs/routesetuptool.h"
#include "tests/support/screentest.h"

namespace {

// The process ids (and arguments) the stand-in noted, one line per start.
QStringList starts(const QString &path)
{
    QFile file(path);
    // Before the first start there is no notes file yet; the empty list lets the caller go on
    // polling.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

bool processAlive(qint64 pid)
{
    // Signal 0 delivers nothing and just asks whether the process exists. The guard matters for 0,
    // the id of a tool that is not running: kill would take it as the caller's own process group
    // and succeed.
    return pid > 0 && ::kill(static_cast<pid_t>(pid), 0) == 0;
}

} // namespace

class TestRouteSetupTool : public QObject
{
    Q_OBJECT
private slots:
    void platformTool();
    void secondStartClosesTheFirst();
    void missingToolFailsQuietly_data();
    void missingToolFailsQuietly();
};

void TestRouteSetupTool::platformTool()
{
    RouteSetupTool tool;
    QCOMPARE(RouteSetupTool::defaultProgram(),
             QStringLiteral("C:/TwinCAT/3.1/System/TcAmsRemoteMgr.exe"));
    QCOMPARE(tool.program(), RouteSetupTool::defaultProgram());
    QVERIFY(!tool.isRunning());
    QCOMPARE(tool.processId(), qint64(0));
}

void TestRouteSetupTool::secondStartClosesTheFirst()
{
    WorkingFolder folder;
    QVERIFY(folder.isValid());
    const QString notes = folder.filePath(QStringLiteral("starts.txt"));
    MessageBoxScript script;

    // Declared outside the block so that the process can be looked up after the tool is destroyed.
    qint64 second = 0;
    {
        RouteSetupTool tool;
        tool.setProgram(QStringLiteral(ROUTETOOL_STANDIN), {notes});
        tool.start();
        QTRY_COMPARE(starts(notes).size(), 1);
        QVERIFY(tool.isRunning());
        const qint64 first = tool.processId();
        QCOMPARE(starts(notes).first(), QString::number(first));
        QVERIFY(processAlive(first));

        tool.start();
        // Two lines, not one, show that the second start launched a new process; by then the first
        // must be gone.
        QTRY_COMPARE(starts(notes).size(), 2);
        second = tool.processId();
        QCOMPARE(starts(notes).at(1), QString::number(second));
        QVERIFY(second != first);
        QVERIFY(!processAlive(first));
        QVERIFY(processAlive(second));
        QVERIFY(tool.isRunning());
    }
    // The station closes the tool it started when it ends.
    QVERIFY(!processAlive(second));
    QVERIFY2(script.problems().isEmpty(), qPrintable(script.problems()));
}

void TestRouteSetupTool::missingToolFailsQuietly_data()
{
    QTest::addColumn<QString>("program");

    QTest::newRow("the platform's tool") << QString();
    QTest::newRow("a program that is not there")
        << QStringLiteral("/nonexistent/route/TcAmsRemoteMgr");
}

void TestRouteSetupTool::missingToolFailsQuietly()
{
    QFETCH(QString, program);

    MessageBoxScript script;
    RouteSetupTool tool;
    if (!program.isEmpty())
        tool.setProgram(program);
    // The second round shows that a failed start leaves the tool able to take another, with the
    // same quiet end.
    for (int attempt = 0; attempt < 2; ++attempt) {
        tool.start();
        QTRY_VERIFY(!tool.isRunning());
        QCOMPARE(tool.processId(), qint64(0));
    }
    // Gives a late message box time to appear before the checks that there is none.
    QTest::qWait(50);
    QVERIFY(!QApplication::activeModalWidget());
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
    QVERIFY2(script.problems().isEmpty(), qPrintable(script.problems()));
    QVERIFY(script.shown().isEmpty());
}

QTEST_MAIN(TestRouteSetupTool)
#include "tst_routesetuptool.moc"
