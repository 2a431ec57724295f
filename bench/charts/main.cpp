// Times populateChart on a history of one channel over 7 days at 10 s (60,480 points in each
// of the actual temperature, set point and the two tolerance lines), from the call to the
// first completed paint of the chart (offscreen), beside the bare database reads of the same
// rows. Prints both, the peak memory, and "ratio: X" = fill and paint / reads alone.

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>

#include <cstdio>
#include <vector>

#include "app/helpers/channelnametable.h"
#include "bench/support/benchrun.h"
#include "charts/chartwidget.h"
#include "charts/populatechart.h"
#include "storage/historydatabase.h"

QT_CHARTS_USE_NAMESPACE

namespace {

const int Channel = 0;
const qint64 SampleSeconds = 10;
const qint64 Samples = 7 * 24 * 3600 / SampleSeconds;
const int Rounds = 7;
const QString Base = QStringLiteral("bench");

// Counts the paints of the chart's viewport.
class PaintCounter : public QObject
{
public:
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// A week of a heat treatment: ramps, soaks and cooling, with the set point and the band.
bool writeWeek(HistoryDatabase &db)
{
    QSqlDatabase connection = QSqlDatabase::database(db.connectionName());
    if (!connection.transaction())
        return false;
    const QDateTime start = QDateTime::currentDateTime().addSecs(-Samples * SampleSeconds);
    for (qint64 i = 0; i < Samples; ++i) {
        const double phase = double(i % 8640) / 8640.0;   // one cycle a day
        const double setPoint = phase < 0.3 ? 20 + phase / 0.3 * 600 : phase < 0.7 ? 620 : 620
                                - (phase - 0.7) / 0.3 * 600;
        DataPoint point;
        point.time = start.addSecs(i * SampleSeconds);
        point.value = setPoint + (i * 7919 % 13) / 2.0 - 3;
        point.is_running = true;
        point.monitor_TC_ch = 99;
        if (!db.insertPoint(Channel, 0, point))
            return false;
        point.value = setPoint;
        if (!db.insertPoint(Channel, 1, point)
            || !db.insertTolerance(Channel, point.time, setPoint + 25, setPoint - 25))
            return false;
    }
    return connection.commit();
}

double readAll(HistoryDatabase &db, qint64 *rows)
{
    QElapsedTimer timer;
    timer.start();
    *rows = 0;
    for (int type = 0; type < 4; ++type)
        *rows += db.readSeries(Channel, type, QDateTime(), QDateTime()).size();
    return timer.nsecsElapsed() / 1e6;
}

// From the call to the end of the first paint that follows it.
double fillAndPaint(HistoryDatabase &db, ChartWidget &chart, PaintCounter &counter,
                    double *fillOnly)
{
    QList<ChannelTypeInfo> types;
    for (int c = 0; c < 30; ++c)
        types.append(ChannelTypeInfo());
    types[Channel].isOutput = true;
    ChannelNameTable names;
    names.setName(Channel, QStringLiteral("Furnace 1"));

    QElapsedTimer timer;
    timer.start();
    const int paintsBefore = counter.paints;
    populateChart(&db, &chart, &types, &names, Channel, 99, QDateTime(), QDateTime(), {}, {},
                  {}, true, true, true, Base, ChartForcedInterval(), 0, 0);
    *fillOnly = timer.nsecsElapsed() / 1e6;
    if (!waitUntil([&]() { return counter.paints > paintsBefore; }, 10000))
        return -1;
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid() || !QDir::setCurrent(dir.path()))
        return fail("no temporary folder");

    HistoryDatabase db(QStringLiteral("bench"));
    if (!db.openDatabase(Base))
        return fail("cannot create the history file");
    QElapsedTimer timer;
    timer.start();
    if (!writeWeek(db))
        return fail("cannot write the history");
    std::printf("history: 1 channel x 7 days at %lld s: %lld points per series, file %.0f MB, "
                "written in %.1f s\n",
                SampleSeconds, Samples, QFileInfo(Base + "-DB.db").size() / 1e6,
                timer.elapsed() / 1000.0);

    ChartWidget chart;
    chart.resize(1280, 720);
    chart.show();
    PaintCounter counter;
    chart.chartView()->viewport()->installEventFilter(&counter);
    if (!waitUntil([&]() { return counter.paints > 0; }, 10000))
        return fail("the chart is never painted");

    qint64 rows = 0;
    std::vector<double> reads;
    std::vector<double> fills;
    std::vector<double> populates;
    readAll(db, &rows);   // warm the page cache as a station that has been running
    for (int round = 0; round < Rounds; ++round) {
        reads.push_back(readAll(db, &rows));
        double populate = 0;
        const double fill = fillAndPaint(db, chart, counter, &populate);
        if (fill < 0)
            return fail("no paint after the fill");
        fills.push_back(fill);
        populates.push_back(populate);
    }
    const double read = median(reads);
    const double fill = median(fills);
    std::printf("rows read per fill: %lld (4 series)\n", rows);
    std::printf("median of %d rounds, ms:\n", Rounds);
    std::printf("  database reads alone           %8.1f\n", read);
    std::printf("  populateChart (reads included) %8.1f\n", median(populates));
    std::printf("  fill to first completed paint  %8.1f\n", fill);
    std::printf("points drawn of the actual temperature: %d of %d stored\n",
                chart.series(Channel)->count(), chart.seriesData(Channel).size());
    std::printf("peak memory: %.0f MB\n", peakMegabytes());
    std::printf("ratio: %.2f\n", fill / read);
    return 0;
}
