/*
 * Checks the two steps that thin out a chart line before drawing. reduceForColumns cuts a long
 * line down to about two points per plot column without losing a low or a high, and
 * simplifyForPixels drops points whose absence would not show at a given pixel tolerance. Both
 * take and return plain point vectors, so the tests build their input with line() and compare
 * results directly, without a chart or an application object.
 */
#include <QtTest>

#include <cmath>

#include "charts/seriesreduction.h"

namespace {

// x = 0, 1, 2, ...; y from f.
QVector<QPointF> line(int count, const std::function<double(int)> &f)
{
    // x equals the index, so a range of x values can be compared with a slice of the vector.
    QVector<QPointF> points;
    for (int i = 0; i < count; ++i)
        points.append(QPointF(i, f(i)));
    return points;
}

double highest(const QVector<QPointF> &points)
{
    // Lies below any value used here, so the first point replaces it; an empty vector would return
    // it unchanged.
    double y = -1e300;
    for (const QPointF &p : points)
        y = qMax(y, p.y());
    return y;
}

double lowest(const QVector<QPointF> &points)
{
    double y = 1e300;
    for (const QPointF &p : points)
        y = qMin(y, p.y());
    return y;
}

} // namespace

class TestSeriesReduction : public QObject
{
    Q_OBJECT
private slots:
    void drawsShortLinesWhole_data();
    void drawsShortLinesWhole();
    void keepsEveryExtremeOfLongLines_data();
    void keepsEveryExtremeOfLongLines();
    void reducesTheVisibleRangeOnly();
    void simplifiesWhatLooksStraight_data();
    void simplifiesWhatLooksStraight();
};

void TestSeriesReduction::drawsShortLinesWhole_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("columns");
    QTest::addColumn<double>("xMin");
    QTest::addColumn<double>("xMax");
    // 200 points on 100 columns is the most that still counts as short: a low and a high per
    // column would take as many points.
    QTest::newRow("two per column") << 200 << 100 << 0.0 << 199.0;
    // Zero columns and, in the next row, a range of zero width leave no column width to divide by,
    // so 5000 points have to come back untouched.
    QTest::newRow("no columns yet") << 5000 << 0 << 0.0 << 4999.0;
    QTest::newRow("empty range") << 5000 << 100 << 10.0 << 10.0;
    QTest::newRow("empty line") << 0 << 100 << 0.0 << 1.0;
}

void TestSeriesReduction::drawsShortLinesWhole()
{
    QFETCH(int, count);
    QFETCH(int, columns);
    QFETCH(double, xMin);
    QFETCH(double, xMax);
    const QVector<QPointF> points = line(count, [](int i) { return std::sin(i / 7.0); });
    QCOMPARE(reduceForColumns(points, xMin, xMax, columns), points);
}

void TestSeriesReduction::keepsEveryExtremeOfLongLines_data()
{
    QTest::addColumn<int>("spikeAt");
    QTest::addColumn<double>("spike");
    // The first and last rows put the spike on an end point, which is kept anyway; the middle rows
    // need the search for extremes to find it.
    QTest::newRow("peak at the start") << 0 << 900.0;
    QTest::newRow("peak in the middle") << 31234 << 900.0;
    QTest::newRow("dip in the middle") << 31234 << -900.0;
    QTest::newRow("peak at the end") << 59999 << 900.0;
}

void TestSeriesReduction::keepsEveryExtremeOfLongLines()
{
    QFETCH(int, spikeAt);
    QFETCH(double, spike);
    // 60000 points on 800 columns are 75 per column, far beyond the limit for drawing a line
    // whole.
    const int columns = 800;
    // Noise, so that each column has its own extremes.
    quint32 seed = 12345;
    QVector<QPointF> points = line(60000, [&seed](int) {
        // The fixed seed gives the same noise on each run, and the unsigned product wraps by
        // definition. The upper bits, taken modulo 1000, give values from 100.00 to 109.99, so a
        // spike of 900 or -900 stands clear of them.
        seed = seed * 1664525u + 1013904223u;
        return 100.0 + (seed >> 16) % 1000 / 100.0;
    });
    points[spikeAt].setY(spike);
    const QVector<QPointF> drawn = reduceForColumns(points, 0, 59999, columns);

    // A low and a high for each of the 800 columns plus the two ends: at most 1602 points.
    QVERIFY2(drawn.size() <= 2 * columns + 2, qPrintable(QString::number(drawn.size())));
    QVERIFY(drawn.contains(points[spikeAt]));
    QCOMPARE(highest(drawn), highest(points));
    QCOMPARE(lowest(drawn), lowest(points));
    // Every column still spans the values it covers: each drawn point is a stored one, in
    // order, and the ends are kept.
    QCOMPARE(drawn.first(), points.first());
    QCOMPARE(drawn.last(), points.last());
    // Strictly rising x shows that no point is drawn twice and that a column's low and high come
    // in the order they were stored.
    for (int i = 1; i < drawn.size(); ++i)
        QVERIFY(drawn[i - 1].x() < drawn[i].x());
    // Each column of the plot still shows the lowest and highest value it covers.
    const auto columnOf = [&](double x) { return qMin(columns - 1, int(x * columns / 59999.0)); };
    QVector<double> low(columns, 1e300), high(columns, -1e300);
    for (const QPointF &p : points) {
        low[columnOf(p.x())] = qMin(low[columnOf(p.x())], p.y());
        high[columnOf(p.x())] = qMax(high[columnOf(p.x())], p.y());
    }
    QVector<double> drawnLow(columns, 1e300), drawnHigh(columns, -1e300);
    for (const QPointF &p : drawn) {
        drawnLow[columnOf(p.x())] = qMin(drawnLow[columnOf(p.x())], p.y());
        drawnHigh[columnOf(p.x())] = qMax(drawnHigh[columnOf(p.x())], p.y());
    }
    QCOMPARE(drawnLow, low);
    QCOMPARE(drawnHigh, high);
}

void TestSeriesReduction::reducesTheVisibleRangeOnly()
{
    // Neighbours alternate between 10 and 20, so no run of points could be dropped as flat.
    const QVector<QPointF> points = line(60000, [](int i) { return i % 2 ? 10.0 : 20.0; });
    // Zoomed in to 2000 points on 100 columns: only they, and one neighbour on each side.
    QVector<QPointF> drawn = reduceForColumns(points, 10000, 11999, 100);
    // The neighbours at 9999 and 12000 lie just outside the range, so the line runs on to both
    // edges of the plot.
    QCOMPARE(drawn.first().x(), 9999.0);
    QCOMPARE(drawn.last().x(), 12000.0);
    QVERIFY(drawn.size() <= 2 * 100 + 4);
    // Zoomed in to 200 points: they are few enough to draw whole.
    drawn = reduceForColumns(points, 10000, 10199, 100);
    // 202 points for 100 columns: the 200 in range plus a neighbour on each side, which do not
    // push the line over the limit.
    QCOMPARE(drawn, points.mid(9999, 202));
    // A range past the end keeps the last point so the line reaches the plot.
    drawn = reduceForColumns(points, 70000, 80000, 100);
    QCOMPARE(drawn, QVector<QPointF>{points.last()});
}

void TestSeriesReduction::simplifiesWhatLooksStraight_data()
{
    QTest::addColumn<QVector<QPointF>>("points");
    QTest::addColumn<QVector<QPointF>>("drawn");

    // One pixel per unit in both directions.
    QTest::newRow("a ramp") << line(100, [](int i) { return 2.0 * i; })
                            << QVector<QPointF>{{0, 0}, {99, 198}};
    // 4 * 49 is 196, the soak value, so the corner is at index 49 and must survive between the two
    // ends.
    QTest::newRow("ramp and soak")
        << line(100, [](int i) { return i < 50 ? 4.0 * i : 196.0; })
        << QVector<QPointF>{{0, 0}, {49, 196}, {99, 196}};
    // The middle point is 0.2 off the straight line, below the tolerance of 0.33 used in the test.
    QTest::newRow("a bump of a fifth of a pixel")
        << QVector<QPointF>{{0, 10}, {5, 10.2}, {10, 10}} << QVector<QPointF>{{0, 10}, {10, 10}};
    // The points at 36 and 38 have to stay as well. Without them the spike would turn into long
    // slopes from 0 and to 99.
    QTest::newRow("a one-sample spike")
        << line(100, [](int i) { return i == 37 ? 60.0 : 10.0; })
        << QVector<QPointF>{{0, 10}, {36, 10}, {37, 60}, {38, 10}, {99, 10}};
    QTest::newRow("two points") << QVector<QPointF>{{0, 1}, {1, 1}}
                                << QVector<QPointF>{{0, 1}, {1, 1}};
}

void TestSeriesReduction::simplifiesWhatLooksStraight()
{
    QFETCH(QVector<QPointF>, points);
    QFETCH(QVector<QPointF>, drawn);
    // One pixel per unit for x and for y, then the tolerance in pixels, so the rows' values can be
    // read as pixels.
    QCOMPARE(simplifyForPixels(points, 1.0, 1.0, 0.33), drawn);
}

// Nothing here needs an application object or an event loop, so none is created.
QTEST_APPLESS_MAIN(TestSeriesReduction)
#include "tst_seriesreduction.moc"
