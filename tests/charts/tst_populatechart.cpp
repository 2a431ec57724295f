/*
 * Fills a ChartWidget from a HistoryDatabase through populateChart and reads back the lines,
 * names, colours, time axis and points; the order of channels is checked apart from that, on plain
 * lists given to orderChartChannels. init() opens a new database before every test row and
 * cleanup() drops it, so no row sees another's samples. In between, a chart test stores samples
 * with writeChannel(), builds the channel types with types(), output() and monitoring(), and then
 * calls populateChart. Channel numbers count from 0 but the default names from 1, so channel 5
 * appears as Ch6.
 */
#include <QtCharts/QChart>
#include <QtCharts/QLegend>
#include <QtCharts/QLegendMarker>
#include <QtCharts/QLineSeries>
#include <QtCharts/QDateTimeAxis>
#include <QtTest>

#include "app/helpers/channelnametable.h"
#include "charts/chartwidget.h"
#include "charts/populatechart.h"
#include "storage/historydatabase.h"
#include "tests/support/screentest.h"

QT_CHARTS_USE_NAMESPACE

Q_DECLARE_METATYPE(QList<ChannelTypeInfo>)

namespace {

// A monitoring channel counts as present only from 0 to 23. The default 99 lies outside that
// range, so output() is a channel without a monitor, while output(9) has channel 9 as its monitor.
ChannelTypeInfo output(int monitoringChannel = 99)
{
    ChannelTypeInfo info;
    info.isOutput = true;
    info.hasMonitoringChannel = monitoringChannel >= 0 && monitoringChannel <= 23;
    info.monitoringChannel = monitoringChannel;
    return info;
}

// Leaves isOutput at the default of ChannelTypeInfo; the rows and legends below rely on that
// default not marking an output channel.
ChannelTypeInfo monitoring()
{
    ChannelTypeInfo info;
    info.monitoringChannel = 99;
    return info;
}

// 30 zero entries, as the main window keeps them, with the given ones filled in.
QList<ChannelTypeInfo> types(const QMap<int, ChannelTypeInfo> &entries)
{
    QList<ChannelTypeInfo> list;
    // Walks the positions and not the map, so position equals channel number. An entry for channel
    // 30 or above would be dropped without a word.
    for (int c = 0; c < 30; ++c)
        list.append(entries.value(c, ChannelTypeInfo()));
    return list;
}

// Built without a time spec, so it is local time; the axis check in fillsInLegendOrder() expects
// Qt::LocalTime back.
const QDateTime T0 = QDateTime(QDate(2024, 1, 10), QTime(10, 0));
const int Samples = 10;

} // namespace

class TestPopulateChart : public QObject
{
    Q_OBJECT
private slots:
    void ordersChannels_data();
    void ordersChannels();
    void init();
    void cleanup();
    void fillsInLegendOrder();
    void leavesOutWhatIsNotAsked();
    void givesRepeatedChannelsAFurtherLine();
    void trimsSeries_data();
    void trimsSeries();

private:
    void writeChannel(int channel, double first, double step);
    // Declared before m_db, so that even without cleanup() the database object would be destroyed
    // first.
    std::unique_ptr<WorkingFolder> m_folder;
    std::unique_ptr<HistoryDatabase> m_db;
};

// The rule behind the rows: a listed monitoring channel moves to the place right after the output
// channel that names it, and the other channels keep their order.
void TestPopulateChart::ordersChannels_data()
{
    QTest::addColumn<QList<int>>("channels");
    // A test data column needs a type known to QMetaType, which the Q_DECLARE_METATYPE near the
    // top provides for this list.
    QTest::addColumn<QList<ChannelTypeInfo>>("channelTypes");
    QTest::addColumn<QList<int>>("ordered");

    QTest::newRow("monitor moved behind its channel")
        << QList<int>{2, 5, 9} << types({{2, output(9)}}) << QList<int>{2, 9, 5};
    QTest::newRow("already behind") << QList<int>{2, 9, 5} << types({{2, output(9)}})
                                    << QList<int>{2, 9, 5};
    // Channel 1 is met before channel 2 but is its monitor, so it has to be held back until 2 has
    // been placed: 1, 2, 5 becomes 2, 1, 5.
    QTest::newRow("monitor from before") << QList<int>{1, 2, 5} << types({{2, output(1)}})
                                         << QList<int>{2, 1, 5};
    QTest::newRow("output channel last") << QList<int>{1, 2} << types({{2, output(1)}})
                                         << QList<int>{2, 1};
    QTest::newRow("monitor not listed") << QList<int>{2, 5} << types({{2, output(9)}})
                                        << QList<int>{2, 5};
    QTest::newRow("not an output channel") << QList<int>{2, 5, 9}
                                           << types({{2, monitoring()}}) << QList<int>{2, 5, 9};
    // Both 4 and 2 name channel 9. The one listed first, 4, gets it, and 9 is not repeated behind
    // 2.
    QTest::newRow("two channels share a monitor")
        << QList<int>{4, 2, 9} << types({{2, output(9)}, {4, output(9)}})
        << QList<int>{4, 9, 2};
    QTest::newRow("two pairs") << QList<int>{1, 3, 5, 7}
                               << types({{1, output(7)}, {3, output(5)}})
                               << QList<int>{1, 7, 3, 5};
    QTest::newRow("one entry") << QList<int>{2} << types({{2, output(9)}}) << QList<int>{2};
    QTest::newRow("empty") << QList<int>{} << types({}) << QList<int>{};
    // The type list ends at channel 29, so 40 has no entry to look up. It is kept and treated as a
    // channel without a monitor.
    QTest::newRow("channel beyond the type list")
        << QList<int>{2, 40, 9} << types({{2, output(9)}}) << QList<int>{2, 9, 40};
    // Repeated channels must not be merged: each 2 is followed by a 9 of its own, and the list
    // keeps its four entries.
    QTest::newRow("duplicates") << QList<int>{2, 9, 2, 9} << types({{2, output(9)}})
                                << QList<int>{2, 9, 2, 9};
}

void TestPopulateChart::ordersChannels()
{
    QFETCH(QList<int>, channels);
    QFETCH(QList<ChannelTypeInfo>, channelTypes);
    QFETCH(QList<int>, ordered);
    QCOMPARE(orderChartChannels(channels, &channelTypes), ordered);
    // Without type information there is nothing to order by, so each row's list must come back
    // unchanged.
    QCOMPARE(orderChartChannels(channels, nullptr), channels);
}

// Runs before every data row as well as every plain test. If the database does not open, the
// failed check here keeps the test function from being run.
void TestPopulateChart::init()
{
    m_folder = std::make_unique<WorkingFolder>();
    m_db = std::make_unique<HistoryDatabase>(QStringLiteral("populate"));
    QVERIFY(m_db->openDatabase(QStringLiteral("10.0.0.5")));
}

// Releases in the reverse order of init(), so the database object does not outlive the folder
// object made before it.
void TestPopulateChart::cleanup()
{
    m_db.reset();
    m_folder.reset();
}

// Samples a minute apart: actual temperatures first, first + step, ...; set point and
// tolerance rows for every sample, the tolerance band of zero width from the second on.
void TestPopulateChart::writeChannel(int channel, double first, double step)
{
    for (int i = 0; i < Samples; ++i) {
        DataPoint point;
        point.time = T0.addSecs(60 * i);
        // With first 200 and step 1 the ten values run from 200 to 209, so a value tells which
        // sample it came from.
        point.value = first + step * i;
        point.is_running = true;
        point.monitor_TC_ch = 99;
        QVERIFY(m_db->insertPoint(channel, 0, point));
        // The same point is used again with its time unchanged, so set point and actual value
        // share each time stamp.
        point.value = 500;
        QVERIFY(m_db->insertPoint(channel, 1, point));
        // The first row spans 475 to 525, the later ones 500 to 500. A test that skips one sample
        // therefore meets equal bounds from its first row on.
        const double band = i == 0 ? 25 : 0;
        QVERIFY(m_db->insertTolerance(channel, point.time, 500 + band, 500 - band));
    }
}

void TestPopulateChart::fillsInLegendOrder()
{
    // Channel 2 starts at 200, channel 5 at 500 and so on, which keeps the lines far apart on the
    // plot.
    for (int c : {2, 5, 7, 9})
        writeChannel(c, 100 * c, 1);
    // Two pairs, 2 with monitor 7 and 5 with monitor 9. They match the channels passed to
    // populateChart below: 2 and 7 as the main pair, 5 and 9 in the first two sets.
    QList<ChannelTypeInfo> channelTypes =
        types({{2, output(7)}, {5, output(9)}, {7, monitoring()}, {9, monitoring()}});
    // Channel 5 gets no name here, which is why the legend shows the fallback Ch6 for it.
    ChannelNameTable names;
    names.setName(2, QStringLiteral("Furnace"));
    names.setName(7, QStringLiteral("Mon"));
    names.setName(9, QStringLiteral("Backup nine"));
    ChartWidget chart;
    chart.resize(900, 500);
    chart.show();
    // The null times put no limit on the range, and the last two arguments skip one sample at the
    // start and none at the end.
    populateChart(m_db.get(), &chart, &channelTypes, &names, 2, 7, QDateTime(), QDateTime(),
                  ChannelsSet{5}, ChannelsSet{9}, ChannelsSet{}, true, true, true,
                  QStringLiteral("10.0.0.5"), ChartForcedInterval(), 1, 0);

    QStringList legend;
    for (QLegendMarker *marker : chart.chart()->legend()->markers())
        legend << marker->label();
    // Read from the end, the channels are 2, 7, 5, 9: each output channel with its monitor next to
    // it, the main pair last and in bold. The star stands before the two channels typed as
    // monitoring().
    QCOMPARE(legend, (QStringList{"Set Point", "Tollerance Upper", "Tollerance Lower",
                                  "*Backup nine", "Ch6", "<b>*Mon</b>", "<b>Furnace</b>"}));
    // Keys below zero are lines that are not channels: -1 is the set point, -5 the upper and -6
    // the lower tolerance. The keys come back in ascending order, not in legend order.
    QCOMPARE(chart.seriesKeys(), (QList<int>{-6, -5, -1, 2, 5, 7, 9}));
    const QMap<int, QColor> colours{{-6, Qt::black},          {-5, Qt::black},
                                    {-1, Qt::blue},           {2, Qt::red},
                                    {5, QColor(Qt::darkRed)}, {7, QColor(255, 69, 219)},
                                    {9, Qt::darkMagenta}};
    for (auto it = colours.constBegin(); it != colours.constEnd(); ++it) {
        QCOMPARE(chart.series(it.key())->pen().color(), it.value());
        // The sign of the key decides the style: dotted for set point and tolerance, solid for
        // measured channels.
        QCOMPARE(chart.series(it.key())->pen().style(),
                 it.key() < 0 ? Qt::DotLine : Qt::SolidLine);
    }
    QCOMPARE(chart.databaseBaseName(), QStringLiteral("10.0.0.5"));

    // The main channel's points, the first skipped, after a lead-in 10 s before them.
    const QVector<QPointF> own = chart.seriesData(2);
    // Ten samples, less the one skipped, plus the lead-in point, make ten again.
    QCOMPARE(own.size(), Samples - 1 + 1);
    // The lead-in repeats the value of the first kept sample: 201 at 10:00:50, then 201 at
    // 10:01:00.
    QCOMPARE(own[0], QPointF(T0.addSecs(60 - 10).toMSecsSinceEpoch(), 201));
    QCOMPARE(own[1], QPointF(T0.addSecs(60).toMSecsSinceEpoch(), 201));
    // The first rows of the band have equal bounds: the lower line starts 5 below.
    QCOMPARE(chart.seriesData(-5)[1].y(), 500.0);
    // Index 0 is the lead-in, so index 1 is the first kept row: 495 in place of 500. From index 2
    // on the stored 500 returns.
    QCOMPARE(chart.seriesData(-6)[1].y(), 495.0);
    QCOMPARE(chart.seriesData(-6)[2].y(), 500.0);
    // The axis starts at the lead-in, 10 s before the sample at 10:01:00, and not at the skipped
    // sample.
    QCOMPARE(chart.timeAxis()->min(), T0.addSecs(50));
    QCOMPARE(chart.timeAxis()->min().timeSpec(), Qt::LocalTime);
    // The drawn line runs from the first point to the last (a straight one needs no more).
    QCOMPARE(chart.series(2)->pointsVector().first(), own.first());
    QCOMPARE(chart.series(2)->pointsVector().last(), own.last());

    // Lets the event loop run so the shown widget can lay itself out and paint before it is
    // grabbed.
    QTest::qWait(50);
    const QImage image = grabScreenshot(&chart, QStringLiteral("populated-chart"));
    QVERIFY(!isBlank(image));
    // In an image of 900 by 500 pixels, a share of 0.0005 is 225 pixels, which a thin line across
    // the plot exceeds.
    QVERIFY(colourShare(image, Qt::red, 40) > 0.0005);
    QVERIFY(colourShare(image, QColor(255, 69, 219), 40) > 0.0005);
}

void TestPopulateChart::leavesOutWhatIsNotAsked()
{
    for (int c : {2, 5, 9})
        writeChannel(c, 100 * c, 1);
    QList<ChannelTypeInfo> channelTypes = types({{2, output()}, {5, output()}, {9, output()}});
    ChartWidget chart;
    // 99 stands for no monitoring channel, and a null name table makes populateChart fall back to
    // default names.
    populateChart(m_db.get(), &chart, &channelTypes, nullptr, 2, 99, QDateTime(), QDateTime(),
                  ChannelsSet{}, ChannelsSet{5}, ChannelsSet{9}, false, false, false, QString(),
                  ChartForcedInterval(), 0, 0);
    // Channel 9 has stored rows too, but it is passed in the third set and gets no line.
    QCOMPARE(chart.seriesKeys(), (QList<int>{2, 5}));
    QCOMPARE(chart.series(5)->name(), QStringLiteral("Ch6"));
    QCOMPARE(chart.series(2)->name(), QStringLiteral("<b>Ch3</b>"));
    // The base name of the database it came from, when none is given.
    QCOMPARE(chart.databaseBaseName(), QStringLiteral("10.0.0.5"));

    // A range without rows leaves the lines empty and the time axis where it was.
    const QDateTime axisMin = chart.timeAxis()->min();
    // The samples end nine minutes after T0, so a range that starts a day later finds none.
    populateChart(m_db.get(), &chart, &channelTypes, nullptr, 2, 99, T0.addDays(1),
                  T0.addDays(2), ChannelsSet{}, ChannelsSet{}, ChannelsSet{}, true, true, true,
                  QString(), ChartForcedInterval(), 0, 0);
    // Channel 5 from the first call is gone: filling a chart again replaces its lines. The set
    // point and tolerance lines exist although they have no rows.
    QCOMPARE(chart.seriesKeys(), (QList<int>{-6, -5, -1, 2}));
    QCOMPARE(chart.seriesData(2).size(), 0);
    QCOMPARE(chart.timeAxis()->min(), axisMin);
    // Reloading the empty chart must not move the axis either.
    chart.onReloadClicked();
    QCOMPARE(chart.timeAxis()->min(), axisMin);
}

void TestPopulateChart::givesRepeatedChannelsAFurtherLine()
{
    for (int c : {2, 5})
        writeChannel(c, 100 * c, 1);
    QList<ChannelTypeInfo> channelTypes = types({{2, output()}, {5, output()}});
    ChartWidget chart;
    // Of the three flags only the last is set, and it adds no set point or tolerance line by
    // itself.
    populateChart(m_db.get(), &chart, &channelTypes, nullptr, 2, 99, QDateTime(), QDateTime(),
                  ChannelsSet{2, 5}, ChannelsSet{5}, ChannelsSet{}, false, false, true,
                  QString(), ChartForcedInterval(), 0, 0);
    // 5 twice, 2 as a further channel and as the main one: four lines, keyed by the last.
    QCOMPARE(chart.chart()->series().size(), 4);
    QCOMPARE(chart.seriesKeys(), (QList<int>{2, 5}));
    // The main line is added last, so it is the one its key finds; the bold name below confirms
    // it.
    QCOMPARE(chart.series(2), qobject_cast<QLineSeries *>(chart.chart()->series().last()));
    QCOMPARE(chart.series(2)->name(), QStringLiteral("<b>Ch3</b>"));
}

void TestPopulateChart::trimsSeries_data()
{
    QTest::addColumn<int>("skipFirst");
    QTest::addColumn<int>("skipLast");
    QTest::addColumn<double>("firstValue");
    QTest::addColumn<int>("count");
    QTest::newRow("nothing skipped") << 0 << 0 << 200.0 << 10;
    QTest::newRow("last three") << 0 << 3 << 200.0 << 7;
    // Ten samples less two and one leave seven, and the first kept value is 200 + 2 = 202.
    QTest::newRow("first two, last one") << 2 << 1 << 202.0 << 7;
    // Skipping 11 of 10 samples at the start is ignored and the whole line stays, whereas skipping
    // all ten at the end, in the next row, empties it.
    QTest::newRow("more than there are at the start") << 11 << 0 << 200.0 << 10;
    QTest::newRow("all at the end") << 0 << 10 << 0.0 << 0;
}

void TestPopulateChart::trimsSeries()
{
    QFETCH(int, skipFirst);
    QFETCH(int, skipLast);
    QFETCH(double, firstValue);
    QFETCH(int, count);
    writeChannel(2, 200, 1);
    QList<ChannelTypeInfo> channelTypes = types({{2, output()}});
    ChartWidget chart;
    populateChart(m_db.get(), &chart, &channelTypes, nullptr, 2, 99, QDateTime(), QDateTime(),
                  {}, {}, {}, false, false, false, QString(), ChartForcedInterval(), skipFirst,
                  skipLast);
    const QVector<QPointF> points = chart.seriesData(2);
    // The lead-in adds one point, but an empty line gets none.
    QCOMPARE(points.size(), count ? count + 1 : 0);
    // Index 1 is the first stored sample, after the lead-in. The check on count keeps at() from
    // being called on an empty vector.
    if (count)
        QCOMPARE(points.at(1).y(), firstValue);
}

// The charts are widgets, so a QApplication has to exist, and this macro creates it. The moc file
// is included below because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestPopulateChart)
#include "tst_populatechart.moc"
