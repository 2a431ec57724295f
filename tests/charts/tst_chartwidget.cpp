/*
 * Drives a real, shown ChartWidget with made-up temperature samples and checks what it stores,
 * what it hands to its Qt Charts series and what reaches the screen. A new working folder and
 * widget are set up before each test function, so no state passes from one test to the next. The
 * usual path is addSeries, then setSeriesPoints or appendPoint, then a redraw, after which series,
 * axes, scene items or a screenshot are read back. Drawing is separate from storing: some tests
 * force it with redrawNow, others let the event loop bring it, and signal spies count the redraws.
 */
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QDateTimeAxis>
#include <QtCharts/QLineSeries>
#include <QtCharts/QScatterSeries>
#include <QtCharts/QValueAxis>
#include <QtTest>

#include "charts/chartwidget.h"
#include "tests/support/plcsim.h"
#include "tests/support/screentest.h"

QT_CHARTS_USE_NAMESPACE

namespace {

const qint64 Start = 1700000000;   // seconds since the epoch of the first sample

// count samples 10 s apart from value f(i).
QVector<DataPoint> samples(int count, const std::function<double(int)> &f)
{
    // Index i lies 10 * i seconds after Start, so sample 3 is at Start + 30. The LL suffix keeps
    // the offset in 64 bits, and UTC leaves the times free of daylight saving jumps.
    QVector<DataPoint> points;
    points.reserve(count);
    for (int i = 0; i < count; ++i) {
        DataPoint point;
        point.time = QDateTime::fromSecsSinceEpoch(Start + 10LL * i, Qt::UTC);
        point.value = f(i);
        points.append(point);
    }
    return points;
}

ChartNote note(qint64 secs, double value)
{
    // The time in seconds doubles as the id, so notes made here need different times to have
    // different ids.
    ChartNote n;
    n.id = secs;
    n.time = QDateTime::fromSecsSinceEpoch(secs);
    n.value = value;
    return n;
}

QStringList numberLabels(ChartWidget &chart)
{
    // Reads the note numbers as they stand in the scene. It takes simple text items other than the
    // interval label, so another item of that kind in the scene would end up in the result too.
    QStringList texts;
    for (QGraphicsItem *item : chart.chartView()->scene()->items()) {
        auto *text = dynamic_cast<QGraphicsSimpleTextItem *>(item);
        if (text && !text->text().startsWith(QStringLiteral("Interval")))
            texts << text->text();
    }
    // The scene returns items in stacking order, which says nothing about the numbering. Sorting
    // makes the result comparable; it sorts as text, so "10" would come before "2".
    texts.sort();
    return texts;
}

// The share of pixels in the series colour in the band of values [low, high] of the plot.
double shareInBand(ChartWidget &chart, const QImage &image, const QColor &colour, double low,
                   double high, int tolerance = 40)
{
    // Series 0 supplies the axes for the mapping, so it must have been added before this is
    // called.
    QLineSeries *series = chart.series(0);
    // Screen y grows downwards, so the high value gives the top edge and the low value the bottom
    // edge. The band spans the whole visible time range.
    const QPointF top = chart.chart()->mapToPosition(
        QPointF(chart.timeAxis()->min().toMSecsSinceEpoch(), high), series);
    const QPointF bottom = chart.chart()->mapToPosition(
        QPointF(chart.timeAxis()->max().toMSecsSinceEpoch(), low), series);
    // The mapping ends in coordinates of the view's viewport. Adding the view's position turns
    // them into coordinates of the widget, which is what the screenshot shows.
    const QPoint from = chart.chartView()->mapFromScene(top) + chart.chartView()->pos();
    const QPoint to = chart.chartView()->mapFromScene(bottom) + chart.chartView()->pos();
    const qreal ratio = image.devicePixelRatio();
    // The image is measured in device pixels. At a ratio of 2, a widget position of x = 100 is
    // pixel column 200.
    const QRect band(QPoint(int(from.x() * ratio), int(from.y() * ratio)),
                     QPoint(int(to.x() * ratio), int(to.y() * ratio)));
    return colourShare(image.copy(band.normalized()), colour, tolerance);
}

} // namespace

// The private slots are run by Qt Test in the order declared, with init and cleanup around each
// function and each data row.
class TestChartWidget : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void drawsLongSeriesReducedWithEveryPeak();
    void redrawsDetailOnZoom();
    void coalescesLiveSamples();
    void keepsLiveRisesOffTheAxis();
    void writesIntervalLabel();
    void capsForcedTicks();
    void showsNegativeTemperatures();
    void reloadsAfterAnEmptyFill();
    void numbersNotesAndClearsThem();
    void picksTimeOnce();
    void namesSeries_data();
    void namesSeries();
    void themesKeepLineColours();

private:
    // Declared before the chart so that it is also destroyed after it, the same order that cleanup
    // uses.
    std::unique_ptr<WorkingFolder> m_folder;
    std::unique_ptr<ChartWidget> m_chart;
};

void TestChartWidget::init()
{
    m_folder = std::make_unique<WorkingFolder>();
    m_chart = std::make_unique<ChartWidget>();
    // A known size keeps the plot wide enough for the pixel and tick checks, whatever the
    // desktop's default would be.
    m_chart->resize(1000, 600);
    m_chart->show();
    // Plot area and screenshots depend on a laid-out, visible window, so nothing may start before
    // it is exposed. A failure here makes Qt Test skip the test function.
    QVERIFY(QTest::qWaitForWindowExposed(m_chart.get()));
}

void TestChartWidget::cleanup()
{
    // The chart goes first, while the working folder it was created in still exists.
    m_chart.reset();
    m_folder.reset();
}

void TestChartWidget::drawsLongSeriesReducedWithEveryPeak()
{
    // A week at 10 s, steady at 100 with a little noise, and one sample of 450.
    const int count = 60000;
    const int spikeAt = 41234;
    // The noise runs from 0.0 to 1.0: for i = 3, 21 % 11 is 10, giving 101.0. The spike is
    // therefore far above every other sample.
    QVector<DataPoint> points = samples(count, [](int i) { return 100.0 + (i * 7 % 11) / 10.0; });
    points[spikeAt].value = 450.0;
    m_chart->addSeries(-1, QStringLiteral("Set Point"), Qt::blue, Qt::DotLine);
    m_chart->addSeries(0, QStringLiteral("<b>Furnace</b>"), Qt::red, Qt::SolidLine);
    // The spies are attached before the fill, so they see whatever setSeriesPoints and redrawNow
    // do together.
    QSignalSpy replaced(m_chart->series(0), &QLineSeries::pointsReplaced);
    QSignalSpy added(m_chart->series(0), &QLineSeries::pointAdded);
    m_chart->setSeriesPoints(-1, samples(count, [](int) { return 150.0; }));
    m_chart->setSeriesPoints(0, points);
    m_chart->redrawNow();

    // One bulk replacement and no single additions: adding 60000 points one by one would signal,
    // and update the chart, for each of them.
    QCOMPARE(replaced.count(), 1);
    QCOMPARE(added.count(), 0);
    QCOMPARE(m_chart->seriesData(0).size(), count + 1);   // the data and its lead-in point
    // Counted in device pixels, because a high-resolution screen has more columns to fill than the
    // logical width says.
    const int columns = int(m_chart->chart()->plotArea().width() * m_chart->devicePixelRatioF());
    // Allows two points per column and four spare. With 900 columns that is at most 1804 drawn
    // points for 60001 stored ones.
    QVERIFY2(m_chart->series(0)->count() <= 2 * columns + 4,
             qPrintable(QString::number(m_chart->series(0)->count())));
    // The reduction has to keep the original sample with its exact time and value; an average over
    // the column would lose the peak.
    QVERIFY(m_chart->series(0)->pointsVector().contains(
        QPointF(double(points[spikeAt].time.toMSecsSinceEpoch()), 450.0)));

    // Gives the event loop time to paint the new points before the picture is taken.
    QTest::qWait(50);
    const QImage image = grabScreenshot(m_chart.get(), QStringLiteral("chart-60000-points"));
    QVERIFY(!isBlank(image));
    QVERIFY(colourShare(image, Qt::red, 40) > 0.001);
    // The set point's fine dots, blended into the background, around 150.
    QVERIFY(shareInBand(*m_chart, image, Qt::blue, 145, 155, 120) > 0.01);
    // The spike shows as red up to its top, far above the rest of the line.
    QVERIFY2(shareInBand(*m_chart, image, Qt::red, 400, 445) > 0.0,
             "the one-sample spike is not drawn");
    // No red pixel may lie above the spike. The band begins 5 degrees over 450, which leaves room
    // for the width of the line.
    QCOMPARE(shareInBand(*m_chart, image, Qt::red, 455, 500), 0.0);
}

void TestChartWidget::redrawsDetailOnZoom()
{
    const int count = 60000;
    m_chart->addSeries(0, QStringLiteral("Ch1"), Qt::red, Qt::SolidLine);
    // A saw that climbs from 100 to 149 in 50 samples and drops back, so 60000 samples hold 1200
    // teeth.
    m_chart->setSeriesPoints(0, samples(count, [](int i) { return 100.0 + i % 50; }));
    m_chart->redrawNow();
    // Created after the first redraw, so it counts the redraws caused by the zoom and not the
    // initial one.
    QSignalSpy replaced(m_chart->series(0), &QLineSeries::pointsReplaced);

    // A rubber-band zoom to about 1/50 of the plot's width.
    const QRectF plot = m_chart->chart()->plotArea();
    // The rectangle keeps the full plot height and narrows the time. One fiftieth of the width
    // shows about 1200 samples, or some 24 teeth.
    m_chart->chart()->zoomIn(QRectF(plot.left() + plot.width() / 2, plot.top(),
                                    plot.width() / 50, plot.height()));
    QVERIFY(m_chart->chart()->isZoomed());
    // The redraw follows the zoom from the event loop, so it has to be waited for. More than one
    // is accepted here.
    QTRY_VERIFY_WITH_TIMEOUT(replaced.count() >= 1, testTimeout(2000));
    const QVector<QPointF> drawn = m_chart->series(0)->pointsVector();
    const double xMin = m_chart->timeAxis()->min().toMSecsSinceEpoch();
    const double xMax = m_chart->timeAxis()->max().toMSecsSinceEpoch();
    // Only the visible stretch and one point beyond each edge, with every tooth of the saw.
    QVERIFY(drawn.size() > 2);
    // The outer point on each side carries the line to the edge of the plot; without it the line
    // would stop short. The second check of each pair shows that there is just one such point.
    QVERIFY(drawn.first().x() < xMin && drawn[1].x() >= xMin);
    QVERIFY(drawn.last().x() > xMax && drawn[drawn.size() - 2].x() <= xMax);
    const QVector<QPointF> stored = m_chart->seriesData(0);
    for (const QPointF &p : stored) {
        // Picks the lowest and highest sample of each visible tooth. Comparing doubles for
        // equality works because the values are whole numbers.
        if (p.x() >= xMin && p.x() <= xMax && (p.y() == 100.0 || p.y() == 149.0))
            QVERIFY2(drawn.contains(p), "a tooth of the saw is missing");
    }
    // About 1200 samples are visible, so fewer than 200 drawn points proves that the zoomed
    // stretch is still reduced.
    QVERIFY(drawn.size() < 200);
    // Zooming changes what is drawn, not what is stored.
    QCOMPARE(m_chart->seriesData(0).size(), count + 1);
}

void TestChartWidget::coalescesLiveSamples()
{
    m_chart->addSeries(0, QStringLiteral("Ch1"), Qt::red, Qt::SolidLine);
    m_chart->addSeries(-1, QStringLiteral("Set Point"), Qt::blue, Qt::DotLine);
    m_chart->setSeriesPoints(0, samples(10, [](int) { return 100.0; }));
    m_chart->redrawNow();
    QSignalSpy replaced(m_chart->series(0), &QLineSeries::pointsReplaced);
    QSignalSpy setPointReplaced(m_chart->series(-1), &QLineSeries::pointsReplaced);
    // The ten stored samples end at Start + 90, so the live ones continue at the same 10 s
    // spacing.
    const QDateTime first = QDateTime::fromSecsSinceEpoch(Start + 100);
    for (int i = 0; i < 20; ++i) {
        m_chart->appendPoint(0, first.addSecs(10 * i), 110.0 + i);
        m_chart->appendPoint(-1, first.addSecs(10 * i), 150.0);
    }
    // The loop never returned to the event loop, so 40 appended points have not caused a redraw
    // yet.
    QCOMPARE(replaced.count(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(replaced.count(), 1, testTimeout(2000));
    // Both lines are brought up to date in the same pass, with one replacement for each.
    QCOMPARE(setPointReplaced.count(), 1);
    // Ten loaded samples, one lead-in point and 20 live samples.
    QCOMPARE(m_chart->seriesData(0).size(), 31);
    // The last live sample is i = 19: 190 s after the first, at 110 + 19 = 129.
    QCOMPARE(m_chart->series(0)->pointsVector().last(),
             QPointF(first.addSecs(190).toMSecsSinceEpoch(), 129));
    // The axis begins at the lead-in point, 10 s before the first sample.
    QCOMPARE(m_chart->timeAxis()->min(), QDateTime::fromSecsSinceEpoch(Start - 10));
    QVERIFY(m_chart->timeAxis()->max() >= first.addSecs(190));
}

void TestChartWidget::keepsLiveRisesOffTheAxis()
{
    m_chart->addSeries(0, QStringLiteral("Ch1"), Qt::red, Qt::SolidLine);
    m_chart->addSeries(-1, QStringLiteral("Set Point"), Qt::blue, Qt::DotLine);
    m_chart->setSeriesPoints(0, samples(10, [](int i) { return 100.0 + i; }));
    // Taken while the highest value is 109, as the mark that the two following points must not
    // move.
    const double top = m_chart->valueAxis()->max();
    const QDateTime next = QDateTime::fromSecsSinceEpoch(Start + 100);
    m_chart->appendPoint(0, next, 709.0);   // 600 above the last point: drawn, not scaled to
    m_chart->appendPoint(-1, next, 900.0);  // a set point never raises the axis
    QCOMPARE(m_chart->valueAxis()->max(), top);
    // The jump is left out of the scaling but stays in the data.
    QCOMPARE(m_chart->seriesData(0).last().y(), 709.0);
    // One outlier must not block later scaling: 300 lies below the jump but above the old values,
    // and the axis has to make room for it.
    m_chart->appendPoint(0, next.addSecs(10), 300.0);
    QVERIFY(m_chart->valueAxis()->max() >= 300.0);
}

void TestChartWidget::writesIntervalLabel()
{
    // 599 s of values from 20 to 400 (lead-in included).
    m_chart->addSeries(0, QStringLiteral("Ch1"), Qt::red, Qt::SolidLine);
    QVector<DataPoint> points = samples(2, [](int i) { return i ? 400.0 : 20.0; });
    // Moves the second sample from 10 s to 589 s. With the 10 s of lead-in, the line covers 599 s.
    points[1].time = points[0].time.addSecs(589);
    m_chart->setSeriesPoints(0, points);
    // 21 ticks bound 20 intervals, and 20 intervals of 30 s make 600 s, enough for the 599 s.
    QCOMPARE(m_chart->timeAxis()->tickCount(), 21);
    // The range reaches 10 below the lowest and 10 above the highest value: 10 to 410 is 400
    // degrees, or 20 steps of 20.
    QCOMPARE(m_chart->valueAxis()->min(), 10.0);
    QCOMPARE(m_chart->valueAxis()->max(), 410.0);
    QCOMPARE(m_chart->valueAxis()->tickCount(), 21);
    QCOMPARE(m_chart->intervalLabelText(),
             QStringLiteral("Interval = 30s    ||    Graduations = 20 deg"));
}

void TestChartWidget::capsForcedTicks()
{
    ChartForcedInterval forced;
    forced.isForced = true;
    // Far too fine for the data: one-degree steps from 0 to 3000 alone would need 3001 ticks.
    forced.interval = 1;
    forced.temperature_interval = 1;
    forced.temperature_min = 0;
    forced.temperature_max = 3000;
    m_chart->setForcedInterval(forced);
    m_chart->addSeries(0, QStringLiteral("Ch1"), Qt::red, Qt::SolidLine);
    // 60480 samples at 10 s make seven days.
    m_chart->setSeriesPoints(0, samples(60480, [](int) { return 400.0; }));
    // An axis has one tick more than it has intervals. The time axis is allowed one further tick.
    QVERIFY(m_chart->timeAxis()->tickCount() <= ChartAxisModel::MaxForcedIntervals + 2);
    QVERIFY(m_chart->valueAxis()->tickCount() <= ChartAxisModel::MaxForcedIntervals + 1);
    QVERIFY(m_chart->valueAxis()->max() >= 400.0);
}

void TestChartWidget::showsNegativeTemperatures()
{
    m_chart->addSeries(0, QStringLiteral("Ch1"), Qt::red, Qt::SolidLine);
    // The values run from -27.5 to 1.5, so the range has to cross zero and hold both ends.
    m_chart->setSeriesPoints(0, samples(30, [](int i) { return -27.5 + i; }));
    QVERIFY(m_chart->valueAxis()->min() <= -27.5);
    QVERIFY(m_chart->valueAxis()->max() >= 1.5);
}

void TestChartWidget::reloadsAfterAnEmptyFill()
{
    // With no samples there is nothing to compute a range from, so the range of the untouched
    // chart is kept for comparison.
    const QDateTime minBefore = m_chart->timeAxis()->min();
    const QDateTime maxBefore = m_chart->timeAxis()->max();
    m_chart->clearChart();
    m_chart->addSeries(0, QStringLiteral("Ch1"), Qt::red, Qt::SolidLine);
    m_chart->setSeriesPoints(0, {});
    // Reloading must cope with a series that exists but holds no points.
    m_chart->onReloadClicked();
    QCOMPARE(m_chart->timeAxis()->min(), minBefore);
    QCOMPARE(m_chart->timeAxis()->max(), maxBefore);
    // Equal before and after is not enough: an axis needs a start before its end to be usable.
    QVERIFY(m_chart->timeAxis()->min() < m_chart->timeAxis()->max());
}

void TestChartWidget::numbersNotesAndClearsThem()
{
    m_chart->addSeries(0, QStringLiteral("Ch1"), Qt::red, Qt::SolidLine);
    m_chart->setSeriesPoints(0, samples(100, [](int) { return 100.0; }));
    m_chart->setNotes({note(Start + 100, 100), note(Start + 500, 100)});
    // Searches again at each call, because setNotes and clearChart may remove the series and a
    // kept pointer would then dangle.
    const auto notesSeries = [this]() -> QScatterSeries * {
        for (QAbstractSeries *s : m_chart->chart()->series()) {
            if (s->name() == QLatin1String("Notes"))
                return qobject_cast<QScatterSeries *>(s);
        }
        return nullptr;
    };
    QVERIFY(notesSeries());
    QCOMPARE(notesSeries()->count(), 2);
    QCOMPARE(numberLabels(*m_chart), (QStringList{"1", "2"}));

    // A shorter list has to take the surplus number off the scene as well as the point.
    m_chart->setNotes({note(Start + 100, 100)});
    QCOMPARE(numberLabels(*m_chart), QStringList{"1"});
    // An empty list removes the whole series, not just its points.
    m_chart->setNotes({});
    QVERIFY(!notesSeries());
    QCOMPARE(numberLabels(*m_chart), QStringList());

    // Puts notes back so that clearChart has a series and numbers to remove.
    m_chart->setNotes({note(Start + 100, 100), note(Start + 500, 100)});
    m_chart->clearChart();
    QVERIFY(!notesSeries());
    QCOMPARE(numberLabels(*m_chart), QStringList());
    QVERIFY(m_chart->chart()->series().isEmpty());
}

void TestChartWidget::picksTimeOnce()
{
    m_chart->addSeries(0, QStringLiteral("Ch1"), Qt::red, Qt::SolidLine);
    m_chart->setSeriesPoints(0, samples(100, [](int) { return 100.0; }));
    QSignalSpy picked(m_chart.get(), &ChartWidget::timeSelected);
    // The x of a chart point is milliseconds since the epoch. The extra 300 ms show whether the
    // time is passed on without rounding to seconds.
    const QPointF click(double((Start + 200) * 1000 + 300), 123.5);
    // Emitting the series' own signal replaces a real mouse click. Outside a pick it must have no
    // effect.
    emit m_chart->series(0)->clicked(click);
    QCOMPARE(picked.count(), 0);

    m_chart->startTimePick();
    // While a time is being picked, dragging must not open a zoom rectangle.
    QCOMPARE(m_chart->chartView()->rubberBand(), QChartView::NoRubberBand);
    emit m_chart->series(0)->clicked(click);
    // The first click ends the pick, so this second one adds no signal.
    emit m_chart->series(0)->clicked(click);
    QCOMPARE(picked.count(), 1);
    const QList<QVariant> args = picked.first();
    QCOMPARE(args.at(0).toDateTime(), QDateTime::fromMSecsSinceEpoch((Start + 200) * 1000 + 300));
    QCOMPARE(args.at(1).toDouble(), 123.5);
    // The visible time range travels with the pick, so that the receiver can limit the note's time
    // to it.
    QCOMPARE(args.at(2).toDateTime(), m_chart->timeAxis()->min());
    QCOMPARE(args.at(3).toDateTime(), m_chart->timeAxis()->max());
    // Rubber-band zooming returns, even though the pick has already been used up.
    m_chart->stopTimePick();
    QCOMPARE(m_chart->chartView()->rubberBand(), QChartView::RectangleRubberBand);
}

void TestChartWidget::namesSeries_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("shown");
    QTest::newRow("named") << 3 << "Furnace" << "Furnace";
    // Channel keys count from zero and the shown names from one: key 3 becomes "Ch 4".
    QTest::newRow("channel without name") << 3 << "" << "Ch 4";
    // A negative key has no channel number to fall back on, so the earlier name stays.
    QTest::newRow("set point without name") << -1 << "" << "before";
    QTest::newRow("no such line") << 7 << "Furnace" << "";
}

void TestChartWidget::namesSeries()
{
    QFETCH(int, key);
    QFETCH(QString, name);
    QFETCH(QString, shown);
    m_chart->addSeries(3, QStringLiteral("before"), Qt::red, Qt::SolidLine);
    m_chart->addSeries(-1, QStringLiteral("before"), Qt::blue, Qt::DotLine);
    m_chart->setSeriesName(key, name);
    QList<int> keys;
    QStringList names;
    m_chart->seriesKeysAndNames(keys, names);
    // The keys come back in ascending order although 3 was added before -1.
    QCOMPARE(keys, (QList<int>{-1, 3}));
    // Key 7 has no series, so the null result is turned into the empty string that its row
    // expects.
    QCOMPARE(m_chart->series(key) ? m_chart->series(key)->name() : QString(), shown);
}

void TestChartWidget::themesKeepLineColours()
{
    m_chart->addSeries(0, QStringLiteral("Ch1"), Qt::red, Qt::SolidLine);
    m_chart->addSeries(-5, QStringLiteral("Tollerance Upper"), Qt::black, Qt::DotLine);
    m_chart->setSeriesPoints(0, samples(100, [](int i) { return 100.0 + i; }));
    // Setting a Qt Charts theme recolours the series already in the chart, so the widget has to
    // restore each line's own pen afterwards.
    m_chart->setThemeDark();
    QCOMPARE(m_chart->chart()->theme(), QChart::ChartThemeDark);
    QCOMPARE(m_chart->series(0)->pen().color(), QColor(Qt::red));
    // The dotted style must survive too, not just the colour.
    QCOMPARE(m_chart->series(-5)->pen().style(), Qt::DotLine);
    m_chart->setThemeColored();
    QCOMPARE(m_chart->chart()->theme(), QChart::ChartThemeHighContrast);
    QCOMPARE(m_chart->series(0)->pen().color(), QColor(Qt::red));
    m_chart->setThemePlain();
    QCOMPARE(m_chart->chart()->theme(), QChart::ChartThemeLight);
    grabScreenshot(m_chart.get(), QStringLiteral("chart-plain-theme"));
}

// Supplies main with an application object. The include after it is needed because the Q_OBJECT
// class is declared in a .cpp file.
QTEST_MAIN(TestChartWidget)
#include "tst_chartwidget.moc"
