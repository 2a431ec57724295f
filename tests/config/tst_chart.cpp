/*
 * Feeds time and temperature lists into a chart widget and checks the drawn line, the ranges of
 * both axes and the zoom. Each test builds its own Chart, so no state passes between tests or data
 * rows. Values go in through setSeriesData() under a series key and are read back from the series
 * and the axes; the zoom test also reaches the view and the reload button through findChild().
 */
#include <QToolButton>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>
#include <QtTest>

#include "config/chart.h"

using namespace QtCharts;

class TestChart : public QObject
{
    Q_OBJECT
private slots:
    void startsEmpty();
    void fitsAxesToData_data();
    void fitsAxesToData();
    void ignoresBadData_data();
    void ignoresBadData();
    void reloadResetsZoom();
};

void TestChart::startsEmpty()
{
    Chart chart;
    QVERIFY(chart.series(1));
    QCOMPARE(chart.series(1)->name(), QStringLiteral("Heat Profile"));
    QCOMPARE(chart.series(1)->pen().color(), QColor(Qt::blue));
    QCOMPARE(chart.series(1)->count(), 0);
    // With no data yet the axes already have a range, up to 12 and up to 100.
    QCOMPARE(chart.timeAxis()->max(), 12.0);
    QCOMPARE(chart.temperatureAxis()->max(), 100.0);
    auto *reload = chart.findChild<QToolButton *>();
    QVERIFY(reload);
    QVERIFY(!reload->icon().isNull());
}

void TestChart::fitsAxesToData_data()
{
    QTest::addColumn<QVector<double>>("times");
    QTest::addColumn<QVector<double>>("temperatures");
    QTest::addColumn<int>("points");
    QTest::addColumn<QPointF>("timeRange");
    QTest::addColumn<QPointF>("temperatureRange");

    QTest::newRow("start point alone") << QVector<double>{0} << QVector<double>{60} << 1
                                       << QPointF(0, 0) << QPointF(0, 125);
    // Below a positive minimum the axis starts at half of it, 60 / 2 = 30, and it ends 50 above
    // the maximum, 600 + 50 = 650. The lone start point above is a case of its own, with 0 to 125.
    QTest::newRow("60 to 600") << QVector<double>{0, 5.6, 8} << QVector<double>{60, 600, 600}
                               << 3 << QPointF(0, 8) << QPointF(30, 650);
    // Equal consecutive times draw one point; the skipped value still counts for the axis.
    QTest::newRow("soak of nothing") << QVector<double>{0, 2, 2, 3}
                                     << QVector<double>{60, 100, 900, 100} << 3
                                     << QPointF(0, 3) << QPointF(30, 950);
    // The axis holds a negative minimum: half its distance from 0 below it.
    QTest::newRow("below zero") << QVector<double>{0, 1, 2} << QVector<double>{60, -100, 60}
                                << 3 << QPointF(0, 2) << QPointF(-150, 110);
    // The time axis spans the largest time, even when the line bends back.
    QTest::newRow("bends back in time") << QVector<double>{0, 6, 4}
                                        << QVector<double>{60, 600, 600} << 3 << QPointF(0, 6)
                                        << QPointF(30, 650);
    // The start point is the largest time here, so the axis runs from -5.4 to 0, and the maximum
    // temperature 610 gives 610 + 50 = 660.
    QTest::newRow("starts before zero") << QVector<double>{0, -5.4, -5.2}
                                        << QVector<double>{60, 610, 600} << 3
                                        << QPointF(-5.4, 0) << QPointF(30, 660);
}

void TestChart::fitsAxesToData()
{
    QFETCH(QVector<double>, times);
    QFETCH(QVector<double>, temperatures);
    QFETCH(int, points);
    QFETCH(QPointF, timeRange);
    QFETCH(QPointF, temperatureRange);

    Chart chart;
    chart.setSeriesData(1, times, temperatures);
    QCOMPARE(chart.series(1)->count(), points);
    QCOMPARE(chart.series(1)->at(0), QPointF(times.first(), temperatures.first()));
    QCOMPARE(QPointF(chart.timeAxis()->min(), chart.timeAxis()->max()), timeRange);
    QCOMPARE(QPointF(chart.temperatureAxis()->min(), chart.temperatureAxis()->max()),
             temperatureRange);
    QVERIFY(chart.timeAxis()->isVisible());

    // New data replaces the old.
    chart.setSeriesData(1, {0, 1}, {60, 70});
    // Appending instead would leave the points of the first call in the line as well.
    QCOMPARE(chart.series(1)->count(), 2);
}

void TestChart::ignoresBadData_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QVector<double>>("times");
    QTest::addColumn<QVector<double>>("temperatures");
    QTest::newRow("sizes differ") << 1 << QVector<double>{0, 1} << QVector<double>{60};
    QTest::newRow("empty") << 1 << QVector<double>{} << QVector<double>{};
    QTest::newRow("unknown key") << 2 << QVector<double>{0, 1} << QVector<double>{60, 70};
}

void TestChart::ignoresBadData()
{
    QFETCH(int, key);
    QFETCH(QVector<double>, times);
    QFETCH(QVector<double>, temperatures);
    Chart chart;
    // Good data goes in first, so that an ignored call can be told from one that clears or redraws
    // the line: taking {0, 1} would pull the time maximum from 5 to 1.
    chart.setSeriesData(1, {0, 5}, {60, 600});
    chart.setSeriesData(key, times, temperatures);
    QCOMPARE(chart.series(1)->count(), 2);
    QCOMPARE(chart.timeAxis()->max(), 5.0);
    QCOMPARE(chart.temperatureAxis()->max(), 650.0);
}

void TestChart::reloadResetsZoom()
{
    Chart chart;
    chart.resize(800, 500);
    chart.show();
    // The zoom rectangle is in pixels of the chart, so the window is shown and laid out before
    // zooming.
    QVERIFY(QTest::qWaitForWindowExposed(&chart));
    chart.setSeriesData(1, {0, 5}, {60, 600});
    auto *view = chart.findChild<QChartView *>();
    QVERIFY(view);
    view->chart()->zoomIn(QRectF(10, 10, 50, 50));
    QVERIFY(view->chart()->isZoomed());
    QVERIFY(chart.timeAxis()->max() < 5.0);
    // click() runs the connected slots before it returns, so the result can be checked at once.
    chart.findChild<QToolButton *>()->click();
    QVERIFY(!view->chart()->isZoomed());
    QCOMPARE(chart.timeAxis()->max(), 5.0);
    QCOMPARE(view->rubberBand(), QChartView::RectangleRubberBand);
}

QTEST_MAIN(TestChart)
#include "tst_chart.moc"
