/*
 * Checks the arithmetic behind the chart's axes without drawing a chart. Whole series go in
 * through takeSeries() and live samples through takeSample(); from these the model keeps the time
 * bounds and the value range, holding sudden rises out of the maximum. timeScale() and
 * valueScale() then divide the axes, either automatically or by the forced record, which gives way
 * to the automatic scale when its step is unusable. The helpers above the class build the series
 * and the forced records for the data rows.
 */
#include <QtTest>

#include "charts/chartaxismodel.h"

// QtTest stores column values in QVariants, which need this declaration for a type of the
// program's own.
Q_DECLARE_METATYPE(ChartForcedInterval)

// Values as one series loaded into the chart, a second apart.
static QVector<DataPoint> seriesOf(const QVector<double> &values, qint64 startSecs = 1700000000)
{
    QVector<DataPoint> points;
    for (int i = 0; i < values.size(); ++i) {
        DataPoint point;
        // The points carry UTC times, while tracksTimeBounds() expects the bounds in local time.
        point.time = QDateTime::fromSecsSinceEpoch(startSecs + i, Qt::UTC);
        point.value = values.at(i);
        points.append(point);
    }
    return points;
}

static ChartForcedInterval forcedTime(qint64 seconds)
{
    // Only the time step is set; the temperature fields keep their defaults.
    ChartForcedInterval forced;
    forced.isForced = true;
    forced.interval = seconds;
    return forced;
}

static ChartForcedInterval forcedValues(qint64 minimum, qint64 maximum, qint64 step)
{
    // Only the value axis is set; the time step keeps its default.
    ChartForcedInterval forced;
    forced.isForced = true;
    forced.temperature_min = minimum;
    forced.temperature_max = maximum;
    forced.temperature_interval = step;
    return forced;
}

class TestChartAxisModel : public QObject
{
    Q_OBJECT
private slots:
    void scalesTimeAxis_data();
    void scalesTimeAxis();
    void scalesValueAxis_data();
    void scalesValueAxis();
    void writesIntervalTexts_data();
    void writesIntervalTexts();
    void writesGraduations();
    void filtersRisesWhenLoading_data();
    void filtersRisesWhenLoading();
    void filtersRisesOfLiveSamples_data();
    void filtersRisesOfLiveSamples();
    void tracksTimeBounds();
    void clearForgetsEverythingButTheForcedRecord();
};

void TestChartAxisModel::scalesTimeAxis_data()
{
    QTest::addColumn<qint64>("span");
    QTest::addColumn<ChartForcedInterval>("forced");
    QTest::addColumn<qint64>("intervals");
    QTest::addColumn<qint64>("step");
    QTest::addColumn<QString>("text");

    const ChartForcedInterval automatic;
    const qint64 week = 7 * 24 * 3600;
    // Whole steps are counted by integer division: 599 / 30 = 19. The remaining 29 s fall into one
    // further step, so the axis ends at 20 * 30 = 600 s.
    QTest::newRow("599 s: 30 s steps") << qint64(599) << automatic << qint64(19) << qint64(30)
                                       << "30s";
    QTest::newRow("2 h: 10 min steps") << qint64(7200) << automatic << qint64(12) << qint64(600)
                                       << "10m";
    // Even with no span the axis is one step long, as the further step is added to zero intervals.
    QTest::newRow("nothing: one 15 s step") << qint64(0) << automatic << qint64(0)
                                            << qint64(15) << "15s";
    // One second more than the 599 s row and the step grows from 30 s to 5 minutes.
    QTest::newRow("10 min: 5 min steps") << qint64(600) << automatic << qint64(2) << qint64(300)
                                         << "5m";
    // 604800 / 38400 gives 15 whole steps, and the axis ends after 16 of them, at 614400 s. The
    // text drops the fraction: 38400 s is 10.67 hours and reads 10h.
    QTest::newRow("a week: 38400 s steps") << week << automatic << qint64(15) << qint64(38400)
                                           << "10h";
    QTest::newRow("forced 1 h over 2 h") << qint64(7200) << forcedTime(3600) << qint64(2)
                                         << qint64(3600) << "60m";
    // 6000 / 60 is 100 intervals, the most a forced step may give. The next row has 6060 / 60 =
    // 101, so the forced step is dropped and the automatic 300 s gives 20.
    QTest::newRow("forced 100 intervals is kept")
        << qint64(6000) << forcedTime(60) << qint64(100) << qint64(60) << "60s";
    QTest::newRow("forced 101 intervals: automatic")
        << qint64(6060) << forcedTime(60) << qint64(20) << qint64(300) << "5m";
    QTest::newRow("forced 1 s over a week: automatic")
        << week << forcedTime(1) << qint64(15) << qint64(38400) << "10h";
    // A step of 0 can't divide the span, so it counts as not forced.
    QTest::newRow("forced 0 s: automatic") << qint64(7200) << forcedTime(0) << qint64(12)
                                           << qint64(600) << "10m";
    // The isForced flag decides, not the presence of a step: the record still holds 3600 s here.
    ChartForcedInterval notForced = forcedTime(3600);
    notForced.isForced = false;
    QTest::newRow("stored but not forced") << qint64(7200) << notForced << qint64(12)
                                           << qint64(600) << "10m";
}

void TestChartAxisModel::scalesTimeAxis()
{
    QFETCH(qint64, span);
    QFETCH(ChartForcedInterval, forced);
    QFETCH(qint64, intervals);
    QFETCH(qint64, step);
    QFETCH(QString, text);

    ChartAxisModel model;
    model.setForcedInterval(forced);
    const QDateTime from = QDateTime::fromSecsSinceEpoch(1700000000);
    const TimeAxisScale scale = model.timeScale(from, from.addSecs(span));
    QVERIFY(scale.valid);
    QCOMPARE(scale.intervals, intervals);
    QCOMPARE(scale.stepSeconds, step);
    // The axis has one step more than the whole intervals counted, and a tick at both ends: 12
    // intervals make 13 steps and 14 ticks.
    QCOMPARE(scale.tickCount(), int(intervals + 2));
    QCOMPARE(scale.min, from);
    QCOMPARE(scale.max, from.addSecs((intervals + 1) * step));
    // The further step makes up for the remainder lost in the division, so the end of the data is
    // always on the axis.
    QVERIFY(scale.max >= from.addSecs(span));
    QCOMPARE(ChartAxisModel::intervalText(scale.stepSeconds), text);
}

void TestChartAxisModel::scalesValueAxis_data()
{
    QTest::addColumn<QVector<double>>("values");
    QTest::addColumn<ChartForcedInterval>("forced");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<double>("min");
    QTest::addColumn<double>("max");
    QTest::addColumn<qint64>("intervals");

    const ChartForcedInterval automatic;
    // Ten degrees are added on each side, 20 - 10 and 400 + 10, and the 400 between them is split
    // into 20 steps of 20.
    QTest::newRow("20 to 400") << QVector<double>{20, 400} << automatic << true << 10.0
                               << 410.0 << qint64(20);
    QTest::newRow("empty chart") << QVector<double>{} << automatic << false << 0.0 << 0.0
                                 << qint64(0);
    // A single value still gets an axis with some height: 10 to 30 in four steps of 5.
    QTest::newRow("one value") << QVector<double>{20} << automatic << true << 10.0 << 30.0
                               << qint64(4);
    // 1000 is no multiple of 300, so the axis runs on to the next full step: four steps end at
    // 1200.
    QTest::newRow("forced 0-1000 by 300") << QVector<double>{20, 400}
                                          << forcedValues(0, 1000, 300) << true << 0.0
                                          << 1200.0 << qint64(4);
    // Limits the wrong way round, or equal as in the next row, give no scale at all. An unusable
    // step, as in the rows after those, falls back to the automatic scale instead.
    QTest::newRow("forced maximum below minimum")
        << QVector<double>{20, 400} << forcedValues(500, 100, 50) << false << 0.0 << 0.0
        << qint64(0);
    QTest::newRow("forced minimum = maximum") << QVector<double>{20, 400}
                                              << forcedValues(500, 500, 50) << false << 0.0
                                              << 0.0 << qint64(0);
    QTest::newRow("forced interval 0: automatic")
        << QVector<double>{20, 400} << forcedValues(0, 1000, 0) << true << 10.0 << 410.0
        << qint64(20);
    // A step of 1 would cut the axis into 3650 parts.
    QTest::newRow("forced 3650 ticks: automatic")
        << QVector<double>{20, 400} << forcedValues(0, 3650, 1) << true << 10.0 << 410.0
        << qint64(20);
    // Here the 450 degrees from -20 to 430 are split into ten steps of 45.
    QTest::newRow("below zero rounds down") << QVector<double>{-12, 400} << automatic << true
                                            << -20.0 << 430.0 << qint64(10);
    QTest::newRow("all below zero") << QVector<double>{-40, -20} << automatic << true << -50.0
                                    << 0.0 << qint64(10);
    QTest::newRow("fractional below zero") << QVector<double>{-15.5, 30} << automatic << true
                                           << -30.0 << 40.0 << qint64(14);
}

void TestChartAxisModel::scalesValueAxis()
{
    QFETCH(QVector<double>, values);
    QFETCH(ChartForcedInterval, forced);
    QFETCH(bool, valid);
    QFETCH(double, min);
    QFETCH(double, max);
    QFETCH(qint64, intervals);

    ChartAxisModel model;
    model.setForcedInterval(forced);
    model.takeSeries(seriesOf(values));
    const ValueAxisScale scale = model.valueScale();
    QCOMPARE(scale.valid, valid);
    // For an invalid scale only the flag counts; its other fields are not compared.
    if (!valid)
        return;
    QCOMPARE(scale.min, min);
    QCOMPARE(scale.max, max);
    QCOMPARE(scale.intervals, intervals);
    // Unlike the time axis, no further step is added, so there is just one tick more than
    // intervals: 20 intervals, 21 ticks.
    QCOMPARE(scale.tickCount(), int(intervals + 1));
    // A forced axis is left out of this check, as its limits come from the record and not from the
    // values.
    if (!model.valueAxisForced()) {
        // No value of the chart lies outside the axis.
        QVERIFY(scale.min <= *std::min_element(values.begin(), values.end()));
        QVERIFY(scale.max >= *std::max_element(values.begin(), values.end()));
    }
}

void TestChartAxisModel::writesIntervalTexts_data()
{
    QTest::addColumn<qint64>("step");
    QTest::addColumn<QString>("text");
    // Each unit includes its upper limit: 60 s is still written in seconds and 3600 s in minutes.
    // One second more moves on to the next unit, with the fraction cut off, so 61 s reads 1m.
    QTest::newRow("60 s") << qint64(60) << "60s";
    QTest::newRow("61 s") << qint64(61) << "1m";
    QTest::newRow("3600 s") << qint64(3600) << "60m";
    QTest::newRow("3601 s") << qint64(3601) << "1h";
    QTest::newRow("15 s") << qint64(15) << "15s";
}

void TestChartAxisModel::writesIntervalTexts()
{
    QFETCH(qint64, step);
    QFETCH(QString, text);
    QCOMPARE(ChartAxisModel::intervalText(step), text);
}

void TestChartAxisModel::writesGraduations()
{
    ChartAxisModel model;
    // The graduation is the range divided by the intervals: (410 - 10) / 20 = 20. With true as the
    // first argument the first pair of limits is used instead: (200 - 100) / 20 = 5.
    QCOMPARE(model.graduationText(false, 0, 0, 10, 410, 20), QStringLiteral("20"));
    QCOMPARE(model.graduationText(true, 100, 200, 10, 410, 20), QStringLiteral("5"));
    // With no intervals there is nothing to divide by, so dashes take the number's place.
    QCOMPARE(model.graduationText(false, 0, 0, 0, 500, 0), QStringLiteral("--"));
    QCOMPARE(model.graduationText(false, 0, 0, 0, 100, 3), QStringLiteral("33.3333"));
    model.setForcedInterval(forcedValues(0, 1000, 300));
    QCOMPARE(model.graduationText(false, 0, 0, 0, 1200, 4), QStringLiteral("300"));
    QCOMPARE(ChartAxisModel::intervalLabel(QStringLiteral("30s"), QStringLiteral("20")),
             QStringLiteral("Interval = 30s    ||    Graduations = 20 deg"));
}

void TestChartAxisModel::filtersRisesWhenLoading_data()
{
    QTest::addColumn<QList<QVector<double>>>("series");
    QTest::addColumn<double>("yMax");

    // 700 lies 550 above 150 and starts a rise, so it and 720 stay out of the maximum. 160 is back
    // near 150 and counts again.
    QTest::newRow("rise and return") << QList<QVector<double>>{{100, 150, 700, 720, 160}}
                                     << 160.0;
    // A first sample has nothing before it to be measured against. 2500 enters the maximum as
    // 2010, while 1999 in the next row enters unchanged.
    QTest::newRow("first sample 2500") << QList<QVector<double>>{{2500}} << 2010.0;
    QTest::newRow("first sample 1999") << QList<QVector<double>>{{1999}} << 1999.0;
    QTest::newRow("499 up is kept") << QList<QVector<double>>{{100, 599}} << 599.0;
    // A step of exactly 500 already is a rise; 499 in the row above is not.
    QTest::newRow("500 up is kept out") << QList<QVector<double>>{{100, 600}} << 100.0;
    // During a rise, samples are measured against the last value before it, here 100: 640 is 540
    // above and stays out, 590 is 490 above and ends the rise.
    QTest::newRow("back within 500 of the reference")
        << QList<QVector<double>>{{100, 700, 640, 590}} << 590.0;
    // The rise begun by 700 carries over into the next series: its first value, 650, counts, but
    // 660 does not. After clear() the same second series gives 660, as the last test shows.
    QTest::newRow("a later series starts inside the rise")
        << QList<QVector<double>>{{100, 700}, {650, 660}} << 650.0;
}

void TestChartAxisModel::filtersRisesWhenLoading()
{
    QFETCH(QList<QVector<double>>, series);
    QFETCH(double, yMax);
    ChartAxisModel model;
    for (const QVector<double> &values : series)
        model.takeSeries(seriesOf(values));
    QCOMPARE(model.yMax(), yMax);
    // The range's maximum starts at -10, so it never falls below that.
    QCOMPARE(model.rangeMax(), qMax(yMax, -10.0));
}

void TestChartAxisModel::filtersRisesOfLiveSamples_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QVector<double>>("loaded");
    QTest::addColumn<QVector<double>>("appended");
    QTest::addColumn<double>("yMax");

    QTest::newRow("600 up on a line of two") << 3 << QVector<double>{100, 100}
                                             << QVector<double>{700} << 100.0;
    // 700 and 650 lie 600 and 550 above 100 and stay out; 580 is 480 above, so it ends the rise
    // and becomes the maximum.
    QTest::newRow("rise then back") << 3 << QVector<double>{100, 100}
                                    << QVector<double>{700, 650, 580} << 580.0;
    QTest::newRow("set point never raises") << -1 << QVector<double>{100, 100}
                                            << QVector<double>{150} << 100.0;
    // The samples arrive at a line of no points and then of one point, too short to raise the
    // maximum, which therefore stays at its starting value, the lowest double.
    QTest::newRow("line of one point never raises") << 3 << QVector<double>{}
                                                    << QVector<double>{100, 120}
                                                    << -std::numeric_limits<double>::max();
    QTest::newRow("key 29 has no filter") << 29 << QVector<double>{100, 100}
                                          << QVector<double>{150} << 100.0;
}

void TestChartAxisModel::filtersRisesOfLiveSamples()
{
    QFETCH(int, key);
    QFETCH(QVector<double>, loaded);
    QFETCH(QVector<double>, appended);
    QFETCH(double, yMax);

    ChartAxisModel model;
    QVector<double> line = loaded;
    if (!loaded.isEmpty()) {
        model.takeSeries(seriesOf(loaded));
        line.prepend(loaded.first());   // the lead-in point the chart draws
    }
    QDateTime time = QDateTime::fromSecsSinceEpoch(1800000000);
    for (double value : appended) {
        // The model gets the line's size and last value as they are before the new sample, so the
        // append has to come after this call. With a loaded pair and the lead-in point the first
        // size passed is 3.
        model.takeSample(key, line.size(), line.isEmpty() ? 0.0 : line.last(), time, value);
        line.append(value);
        time = time.addSecs(10);
    }
    QCOMPARE(model.yMax(), yMax);
    // The filter is for the maximum only: no point, filtered or not, may lie below the minimum.
    QVERIFY(model.yMin() <= *std::min_element(line.begin(), line.end()));
}

void TestChartAxisModel::tracksTimeBounds()
{
    ChartAxisModel model;
    // With no data both bounds are null, and so no scale comes out.
    QVERIFY(!model.timeScale(model.from(), model.to()).valid);
    const QVector<DataPoint> points = seriesOf({20, 30, 40}, 1700000000);
    model.takeSeries(points);
    // The start lies ten seconds before the first loaded point; the end is the last point itself.
    QCOMPARE(model.from(), QDateTime::fromSecsSinceEpoch(1700000000 - 10));
    QCOMPARE(model.to(), QDateTime::fromSecsSinceEpoch(1700000002));
    // QDateTime compares instants whatever their time zone, so the comparisons above would pass
    // for UTC too; the time spec needs its own check.
    QCOMPARE(model.from().timeSpec(), Qt::LocalTime);
    model.takeSample(0, 4, 40, QDateTime::fromSecsSinceEpoch(1700000100), 50);
    QCOMPARE(model.to(), QDateTime::fromSecsSinceEpoch(1700000100));
    // A live sample older than the start moves it back to that sample's own time, without the ten
    // seconds.
    model.takeSample(0, 5, 50, QDateTime::fromSecsSinceEpoch(1600000000), 50);
    QCOMPARE(model.from(), QDateTime::fromSecsSinceEpoch(1600000000));
}

void TestChartAxisModel::clearForgetsEverythingButTheForcedRecord()
{
    ChartAxisModel model;
    model.setForcedInterval(forcedTime(60));
    model.takeSeries(seriesOf({100, 700}));
    model.clear();
    QVERIFY(model.from().isNull());
    QVERIFY(model.to().isNull());
    // The empty range has its minimum above its maximum, and the value scale is invalid until a
    // value comes in.
    QCOMPARE(model.rangeMin(), 10000.0);
    QCOMPARE(model.rangeMax(), -10.0);
    QVERIFY(!model.valueScale().valid);
    QCOMPARE(model.forcedInterval().interval, qint64(60));
    // The rise state went too: 600 after 100 is a rise again only when it is 500 above.
    model.takeSeries(seriesOf({650, 660}));
    QCOMPARE(model.yMax(), 660.0);
}

// The model needs no application object, so none is created.
QTEST_APPLESS_MAIN(TestChartAxisModel)
#include "tst_chartaxismodel.moc"
