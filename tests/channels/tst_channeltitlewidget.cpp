/*
 * Checks a channel's title through its labels and its double-click signal, once against a live
 * simulated controller and otherwise with none. The live test writes a name into the simulator,
 * waits until the controller holds it, and only then builds the title. The other tests drive the
 * setters or the mouse directly and read labels found by object name or by text.
 */
#include <QLabel>
#include <QtTest>

#include "channels/channeltitlewidget.h"
#include "tests/support/livecontroller.h"

namespace {

// Searches the title's children at any depth by object name. The result is null when no name
// matches and callers use it directly, so renaming a label in the widget means changing these
// tests too.
QLabel *label(ChannelTitleWidget &title, const char *name)
{
    return title.findChild<QLabel *>(QLatin1String(name));
}

} // namespace

class TestChannelTitleWidget : public QObject
{
    Q_OBJECT
private slots:
    void showsControllersChannelName();
    void showsBadgesOnlyWhenReady_data();
    void showsBadgesOnlyWhenReady();
    void setsTexts();
    void reportsDoubleClick();
};

void TestChannelTitleWidget::showsControllersChannelName()
{
    LiveController live;
    QString why;
    QVERIFY2(live.start(&why), qPrintable(why));
    QVERIFY(live.sim().set(QStringLiteral("GVL_Heating.Ch[2].Channel_Name"),
                           QStringLiteral("Flange A")));
    QVERIFY(live.waitUntil([&]() {
        return live.controller()->channelName(2) == QLatin1String("Flange A");
    }, testTimeout(10000)));
    ChannelTitleWidget title(live.controller(), 2);
    QCOMPARE(label(title, "channelName")->text(), QStringLiteral("Flange A"));
    // Channels count from 0 in code and from 1 on screen, padded to two digits, so index 2 reads
    // Channel 03.
    QCOMPARE(label(title, "channel")->text(), QStringLiteral("Channel 03"));
    live.stop();
}

void TestChannelTitleWidget::showsBadgesOnlyWhenReady_data()
{
    QTest::addColumn<bool>("ready");
    QTest::addColumn<int>("master");
    QTest::addColumn<QString>("faults");
    QTest::addColumn<bool>("slaveShown");
    QTest::addColumn<bool>("faultsShown");

    // Master 3 is shown as Slave 04, and -1 stands for no master.
    QTest::newRow("slave of 3, ready") << true << 3 << "" << true << false;
    QTest::newRow("slave of 3, not ready") << false << 3 << "" << false << false;
    QTest::newRow("no master") << true << -1 << "" << false << false;
    QTest::newRow("faults, ready") << true << -1 << "TC open" << false << true;
    QTest::newRow("faults, not ready") << false << -1 << "TC open" << false << false;
}

void TestChannelTitleWidget::showsBadgesOnlyWhenReady()
{
    QFETCH(bool, ready);
    QFETCH(int, master);
    QFETCH(QString, faults);
    QFETCH(bool, slaveShown);
    QFETCH(bool, faultsShown);

    ChannelTitleWidget title(nullptr, 0);
    // A child label counts as visible only while its window is shown; without this every
    // isVisible() below would be false.
    title.show();
    QVERIFY(!label(title, "status")->isVisible());
    title.setMasterChannel(master);
    title.setFaultsText(faults);
    title.setDataReady(ready);
    QCOMPARE(label(title, "status")->isVisible(), ready);
    QCOMPARE(label(title, "slave")->isVisible(), slaveShown);
    QCOMPARE(label(title, "faults")->isVisible(), faultsShown);
    if (slaveShown)
        QCOMPARE(label(title, "slave")->text(), QStringLiteral("Slave 04"));
    // The tooltip carries the fault text even in the rows where the badge itself stays hidden.
    QCOMPARE(label(title, "faults")->toolTip(), faults);

    // Either badge goes with what it shows, whatever the order of the calls.
    title.setDataReady(true);
    // With the data ready, only the missing master or the empty fault text can hide a badge.
    title.setMasterChannel(-1);
    QVERIFY(!label(title, "slave")->isVisible());
    title.setFaultsText(QString());
    QVERIFY(!label(title, "faults")->isVisible());
}

void TestChannelTitleWidget::setsTexts()
{
    ChannelTitleWidget title(nullptr, 11);
    QCOMPARE(label(title, "channel")->text(), QStringLiteral("Channel 12"));
    title.setStatusText(QStringLiteral("Post Weld, Running"));
    QCOMPARE(title.statusText(), QStringLiteral("Post Weld, Running"));
    title.setChannelName(QStringLiteral("Nozzle 4"));
    QCOMPARE(label(title, "channelName")->text(), QStringLiteral("Nozzle 4"));
    title.setCycleName(QStringLiteral("PWHT-0412"));
    QVERIFY(title.findChildren<QLabel *>().size() == 6);
    bool cycleShown = false;
    // The cycle name is looked for by its text among all the labels, so this holds whichever label
    // shows it.
    for (QLabel *l : title.findChildren<QLabel *>())
        cycleShown = cycleShown || l->text() == QLatin1String("PWHT-0412");
    QVERIFY(cycleShown);
}

void TestChannelTitleWidget::reportsDoubleClick()
{
    ChannelTitleWidget title(nullptr, 0);
    title.show();
    QSignalSpy clicked(&title, &ChannelTitleWidget::doubleClicked);
    QTest::mouseDClick(&title, Qt::LeftButton);
    QCOMPARE(clicked.count(), 1);
}

QTEST_MAIN(TestChannelTitleWidget)
#include "tst_channeltitlewidget.moc"
