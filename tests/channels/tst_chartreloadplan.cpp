/*
 * Checks two decisions about a channel's chart: which channels are drawn on it, and whether the
 * lines it holds still fit. The first takes its knowledge of backups and slaves from lookup
 * functions, so a small fixed topology stands in for the controller. The second compares the keys
 * of the present lines with the slaves and the channel's mode.
 */
#include <QtTest>

#include "channels/chartreloadplan.h"

namespace {

// Channel 0 is backed up by 5 and has the slaves 1 (backed up by 6) and 2; channel 3,
// backed up by 7, has the slave 4, which is backed up by 5.
ChartLookups topology(int ownMonitoring)
{
    ChartLookups lookups;
    // Channels not in the map give 99, meaning no backup, as channel 2 does here. The value is
    // captured by copy because the lookup is called after this function has returned.
    lookups.monitoringChannel = [ownMonitoring](int channel) {
        const QMap<int, int> monitoring{{0, ownMonitoring}, {1, 6}, {3, 7}, {4, 5}};
        return monitoring.value(channel, 99);
    };
    lookups.slaveChannels = [](int channel) {
        const QMap<int, QList<int>> slaves{{0, {1, 2}}, {3, {4}}};
        return slaves.value(channel);
    };
    return lookups;
}

} // namespace

class TestChartReloadPlan : public QObject
{
    Q_OBJECT
private slots:
    void channels_data();
    void channels();
    void needsReload_data();
    void needsReload();
};

void TestChartReloadPlan::channels_data()
{
    QTest::addColumn<int>("ownMonitoring");
    QTest::addColumn<bool>("slaveLines");
    QTest::addColumn<int>("monitoring");
    QTest::addColumn<ChannelsSet>("slaves");
    QTest::addColumn<ChannelsSet>("additional");
    QTest::addColumn<ChannelsSet>("additionalSlaves");

    // Slaves 1 and 2 are drawn, with 6 as the backup of 1. Of the chosen 0, 1 and 3, only 3 is not
    // yet on the chart, and it brings its backup 7. Its slave 4 follows, but 4's backup 5 is
    // already there as the channel's own.
    QTest::newRow("slave lines on") << 5 << true << 5 << ChannelsSet{1, 2, 6} << ChannelsSet{3, 7}
                                    << ChannelsSet{4};
    // A slave then reaches the chart only as an additional channel.
    QTest::newRow("slave lines off") << 5 << false << 5 << ChannelsSet{}
                                     << ChannelsSet{1, 3, 6, 7} << ChannelsSet{4};
    // Channel 5 is no longer drawn as the channel's own backup, so it now appears beside slave 4.
    QTest::newRow("no own monitoring channel") << 99 << true << 99 << ChannelsSet{1, 2, 6}
                                               << ChannelsSet{3, 7} << ChannelsSet{4, 5};
    // A number beyond 23 is turned into 99, so 30 gives the same sets as the row above.
    QTest::newRow("monitoring channel beyond 23") << 30 << true << 99 << ChannelsSet{1, 2, 6}
                                                  << ChannelsSet{3, 7} << ChannelsSet{4, 5};
}

void TestChartReloadPlan::channels()
{
    QFETCH(int, ownMonitoring);
    QFETCH(bool, slaveLines);
    QFETCH(int, monitoring);
    QFETCH(ChannelsSet, slaves);
    QFETCH(ChannelsSet, additional);
    QFETCH(ChannelsSet, additionalSlaves);

    // Chosen in the chart settings: the channel itself, a slave and another master.
    const ChartChannels result =
        chartChannels(0, topology(ownMonitoring), ChannelsSet{0, 1, 3}, slaveLines);
    QCOMPARE(result.monitoringChannel, monitoring);
    QCOMPARE(result.slaves, slaves);
    QCOMPARE(result.additional, additional);
    QCOMPARE(result.additionalSlaves, additionalSlaves);
}

void TestChartReloadPlan::needsReload_data()
{
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("reload");

    // Key -1 is the set point and keys from 0 up are channels. A reload is due both when a wanted
    // line is missing and when an unwanted one is present: the set point belongs in Automatic but
    // not in PercentageTimer.
    QTest::newRow("slaves and set point") << QList<int>{-1, 0, 1, 2} << int(Automatic) << false;
    QTest::newRow("no set point in recipe mode") << QList<int>{0, 1, 2} << int(Automatic) << true;
    QTest::newRow("set point in percentage mode") << QList<int>{-1, 0, 1, 2}
                                                  << int(PercentageTimer) << true;
    QTest::newRow("percentage mode without") << QList<int>{0, 1, 2} << int(PercentageTimer)
                                             << false;
    QTest::newRow("a slave missing") << QList<int>{-1, 0, 1} << int(Manual) << true;
    QTest::newRow("tolerance lines") << QList<int>{-6, -5, -1, 0, 1, 2} << int(Automatic)
                                     << true;
}

void TestChartReloadPlan::needsReload()
{
    QFETCH(QList<int>, keys);
    QFETCH(int, mode);
    QFETCH(bool, reload);
    // The chart is that of channel 0 with slaves 1 and 2, so the row with keys -1, 0 and 1 lacks
    // slave 2 and needs a reload.
    QCOMPARE(chartNeedsReload(keys, 0, {1, 2}, ChannelMode(mode)), reload);
}

QTEST_MAIN(TestChartReloadPlan)
#include "tst_chartreloadplan.moc"
