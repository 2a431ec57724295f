/*
 * Feeds points to a ChannelChartMini and checks what its lines and axes make of them. Lines are
 * addressed by key: 1 for the primary, 2 for the backup and -1 for the power profile, which starts
 * hidden along with its own axis. Adding points moves the time and temperature axes, clearing a
 * line makes its old points stop counting, and the last test looks for the line colours in a
 * screenshot.
 */
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>
#include <QtTest>

#include "charts/channelchartmini.h"
#include "tests/support/screentest.h"

QT_CHARTS_USE_NAMESPACE

class TestChannelChartMini : public QObject
{
    Q_OBJECT
private slots:
    void startsWithPowerHidden();
    void keepsTheLast300Points();
    void scalesTemperatureOnly_data();
    void scalesTemperatureOnly();
    void clearsAndToggles();
    void drawsTheLines();
};

void TestChannelChartMini::startsWithPowerHidden()
{
    ChannelChartMini mini;
    QCOMPARE(mini.series(1)->name(), QStringLiteral("Primary"));
    QCOMPARE(mini.series(2)->name(), QStringLiteral("Backup"));
    QCOMPARE(mini.series(-1)->name(), QStringLiteral("Power Profile"));
    QCOMPARE(mini.series(1)->pen().color(), QColor(Qt::red));
    QCOMPARE(mini.series(2)->pen().color(), QColor(Qt::magenta));
    QCOMPARE(mini.series(-1)->pen().color(), QColor(Qt::blue));
    QVERIFY(mini.series(1)->isVisible());
    QVERIFY(!mini.series(-1)->isVisible());
    QVERIFY(!mini.powerAxis()->isVisible());
    QVERIFY(!mini.timeAxis()->isVisible());
    QCOMPARE(mini.timeAxis()->min(), 0.0);
    QCOMPARE(mini.timeAxis()->max(), 12.0);
    QCOMPARE(mini.temperatureAxis()->max(), 100.0);
}

void TestChannelChartMini::keepsTheLast300Points()
{
    ChannelChartMini mini;
    // One point more than the line holds, so the point for i = 0 drops out and the first one left
    // is i = 1, with value 101. The time axis follows, from 1/600 to 300/600.
    for (int i = 0; i < 301; ++i)
        mini.addPoint(1, QPointF(i / 600.0, 100 + i));
    QCOMPARE(mini.series(1)->count(), 300);
    QCOMPARE(mini.series(1)->at(0), QPointF(1 / 600.0, 101));
    QCOMPARE(mini.timeAxis()->min(), 1 / 600.0);
    QCOMPARE(mini.timeAxis()->max(), 300 / 600.0);
    // The axis moves by its range, not by zooming the chart.
    QVERIFY(!mini.chartView()->chart()->isZoomed());
    mini.addPoint(7, QPointF(1, 1));   // no such line
    QCOMPARE(mini.series(1)->count(), 300);
}

void TestChannelChartMini::scalesTemperatureOnly_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("min");
    QTest::addColumn<double>("max");
    // The axis leaves 5 degrees on either side of the points of both lines: 80 - 5 = 75 and 200 +
    // 5 = 205.
    QTest::newRow("backup below primary") << 2 << 80.0 << 75.0 << 205.0;
    QTest::newRow("backup above primary") << 2 << 450.0 << 145.0 << 455.0;
    // The power value of 1000 changes neither axis: temperature keeps 150 - 5 and 200 + 5, and the
    // power axis still ends at 100.
    QTest::newRow("power leaves the axis") << -1 << 1000.0 << 145.0 << 205.0;
}

void TestChannelChartMini::scalesTemperatureOnly()
{
    QFETCH(int, key);
    QFETCH(double, value);
    QFETCH(double, min);
    QFETCH(double, max);
    ChannelChartMini mini;
    mini.addPoint(1, QPointF(0.01, 150));
    mini.addPoint(1, QPointF(0.02, 200));
    mini.addPoint(key, QPointF(0.03, value));
    QCOMPARE(mini.temperatureAxis()->min(), min);
    QCOMPARE(mini.temperatureAxis()->max(), max);
    QCOMPARE(mini.powerAxis()->max(), 100.0);
}

void TestChannelChartMini::clearsAndToggles()
{
    ChannelChartMini mini;
    mini.addPoint(1, QPointF(0.01, 150));
    mini.addPoint(1, QPointF(0.02, 160));
    mini.clearSeries(1);
    QCOMPARE(mini.series(1)->count(), 0);
    mini.addPoint(1, QPointF(0.5, 300));
    mini.addPoint(1, QPointF(0.6, 310));
    // Both axes start from the new points alone: 0.5 rather than 0.01, and 300 - 5 = 295 rather
    // than 145.
    QCOMPARE(mini.timeAxis()->min(), 0.5);
    QCOMPARE(mini.temperatureAxis()->min(), 295.0);
    // A key without a line; the call only has to return.
    mini.clearSeries(99);

    mini.showSeries(-1);
    QVERIFY(mini.series(-1)->isVisible());
    QVERIFY(mini.powerAxis()->isVisible());
    mini.hideSeries(2);
    QVERIFY(!mini.series(2)->isVisible());
    // The power axis follows line -1 only, so hiding the backup leaves it in place.
    QVERIFY(mini.powerAxis()->isVisible());
    mini.hideSeries(-1);
    QVERIFY(!mini.powerAxis()->isVisible());
}

void TestChannelChartMini::drawsTheLines()
{
    WorkingFolder folder;
    ChannelChartMini mini;
    mini.resize(500, 350);
    mini.show();
    QVERIFY(QTest::qWaitForWindowExposed(&mini));
    // Without this the blue line would not be drawn.
    mini.showSeries(-1);
    for (int i = 0; i < 120; ++i) {
        mini.addPoint(1, QPointF(i / 600.0, 100 + i));
        // Ten degrees below the primary, so neither line covers the other.
        mini.addPoint(2, QPointF(i / 600.0, 90 + i));
        mini.addPoint(-1, QPointF(i / 600.0, 50));
    }
    QTest::qWait(50);
    const QImage image = grabScreenshot(&mini, QStringLiteral("mini-chart"));
    QVERIFY(!isBlank(image));
    QVERIFY(colourShare(image, Qt::red, 40) > 0.001);
    QVERIFY(colourShare(image, Qt::magenta, 40) > 0.001);
    QVERIFY(colourShare(image, Qt::blue, 40) > 0.001);
}

QTEST_MAIN(TestChannelChartMini)
#include "tst_channelchartmini.moc"
