/*
 * Rebuilds a history chart from the database and settles the order, names and colours of its
 * lines. populateChart clears the chart and then adds the series from back to front, ending with
 * the main channel. A Filler carries the query shared by these series, reads each one and trims
 * its ends. The further channels are merged and sorted first, then passed through
 * orderChartChannels, which puts monitoring channels next to their output channels.
 */
#include "charts/populatechart.h"

#include <QObject>
#include <QSet>

#include <algorithm>

#include "app/helpers/channelnametable.h"
#include "charts/chartwidget.h"
#include "storage/historydatabase.h"

namespace {

const int PaletteSize = 24;
// Lines that are not a channel's own readings have negative keys, so they cannot clash with
// channel numbers, which start at 0.
const int SetPointKey = -1;
const int UpperToleranceKey = -5;
const int LowerToleranceKey = -6;

// A missing table or a channel outside it gives a default ChannelTypeInfo, so callers need no
// range check before asking.
ChannelTypeInfo typeOf(const QList<ChannelTypeInfo> *types, int channel)
{
    if (!types || channel < 0 || channel >= types->size())
        return ChannelTypeInfo();
    return types->at(channel);
}

// A count larger than what is left is ignored instead of emptying the series: with 5 points,
// skipFirst 2 and skipLast 4, the first cut leaves 3 points and the second does nothing.
void trim(QVector<DataPoint> &series, int skipFirst, int skipLast)
{
    if (skipFirst > 0 && skipFirst <= series.size())
        series.remove(0, skipFirst);
    if (skipLast > 0 && skipLast <= series.size())
        series.remove(series.size() - skipLast, skipLast);
}

// Holds the arguments that the reads of one populateChart call have in common. It owns none of its
// pointers and must not outlive that call.
struct Filler
{
    HistoryDatabase *db;
    ChartWidget *chart;
    QList<ChannelTypeInfo> *types;
    ChannelNameTable *names;
    QDateTime from;
    QDateTime to;
    int skipFirst;
    int skipLast;

    // type selects the stored series: populateChart asks for 0 for a channel's own line, 1 for the
    // set point, 2 for the upper and 3 for the lower tolerance.
    QVector<DataPoint> read(int channel, int type) const
    {
        QVector<DataPoint> series = db->readSeries(channel, type, from, to);
        trim(series, skipFirst, skipLast);
        return series;
    }

    QString nameOf(int channel) const
    {
        QString name = names ? names->name(channel) : QString();
        // The fallback counts from 1: channel 4 without a name becomes Ch5, or *Ch5 if it is not
        // an output channel.
        if (name.isEmpty())
            name = QStringLiteral("Ch") + QString::number(channel + 1);
        if (!typeOf(types, channel).isOutput)
            name.prepend(QLatin1Char('*'));
        return name;
    }

    void addChannel(int channel, const QString &name, const QColor &color) const
    {
        chart->addSeries(channel, name, color, Qt::SolidLine);
        chart->setSeriesPoints(channel, read(channel, 0));
    }

    void addBold(int channel, const QColor &color) const
    {
        addChannel(channel, QStringLiteral("<b>") + nameOf(channel) + QStringLiteral("</b>"),
                   color);
    }
};

QList<int> furtherChannels(const ChannelsSet &groupChannels,
                           const ChannelsSet &additionalChannels,
                           const ChannelsSet &additionalSlaveChannels, bool drawSlaveLines)
{
    QList<int> channels;
    if (drawSlaveLines)
        channels += additionalSlaveChannels.values();
    channels += additionalChannels.values();
    channels += groupChannels.values();
    // Sorting makes the order independent of the set a channel came from. A channel found in two
    // sets is listed twice.
    std::sort(channels.begin(), channels.end());
    return channels;
}

} // namespace

QColor ownChannelColor()
{
    return QColor(Qt::red);
}

QColor setPointColor()
{
    return QColor(Qt::blue);
}

QColor toleranceColor()
{
    return QColor(Qt::black);
}

QColor monitoringChannelColor()
{
    return QColor(255, 69, 219);
}

QColor chartPaletteColor(int channel)
{
    static const QColor palette[PaletteSize] = {
        Qt::black, Qt::darkGray, Qt::cyan, Qt::magenta, Qt::yellow, Qt::darkRed,
        Qt::darkGreen, Qt::darkBlue, Qt::darkCyan, Qt::darkMagenta, Qt::darkYellow, Qt::gray,
        Qt::green, QColor(Qt::green).lighter(150), QColor(Qt::cyan).lighter(150),
        QColor(Qt::magenta).lighter(150), QColor(Qt::green).darker(200),
        QColor(Qt::cyan).darker(200), QColor(Qt::magenta).darker(200),
        QColor(Qt::yellow).darker(200), Qt::black, QColor(Qt::blue).darker(200), Qt::darkCyan,
        Qt::darkMagenta};
    // The remainder of a negative number is negative or zero in C++, so the size is added and the
    // remainder taken again: -1 gives 23, and 25 gives 1.
    const int index = ((channel % PaletteSize) + PaletteSize) % PaletteSize;
    return palette[index];
}

void populateChart(HistoryDatabase *db, ChartWidget *chart, QList<ChannelTypeInfo> *channelTypes,
                   ChannelNameTable *names, int channel, int monitoringChannel,
                   const QDateTime &from, const QDateTime &to, ChannelsSet groupChannels,
                   ChannelsSet additionalChannels, ChannelsSet additionalSlaveChannels,
                   bool drawSetPoint, bool drawTolerance, bool drawSlaveLines,
                   QString dbBaseName, const ChartForcedInterval &interval, int skipFirst,
                   int skipLast)
{
    if (!db || !chart)
        return;
    chart->clearChart();
    chart->setForcedInterval(interval);
    chart->setDatabaseBaseName(dbBaseName.isEmpty() ? db->baseName() : dbBaseName);
    const Filler fill{db, chart, channelTypes, names, from, to, skipFirst, skipLast};

    if (drawSetPoint) {
        chart->addSeries(SetPointKey, QObject::tr("Set Point"), setPointColor(), Qt::DotLine);
        chart->setSeriesPoints(SetPointKey, fill.read(channel, 1));
    }
    if (drawTolerance) {
        // Both series are read before either reaches the chart, because the first lower point may
        // still be shifted: if both lines start at 20, the lower one starts at 15 and its later
        // points stay as stored.
        const QVector<DataPoint> upper = fill.read(channel, 2);
        QVector<DataPoint> lower = fill.read(channel, 3);
        chart->addSeries(UpperToleranceKey, QObject::tr("Tollerance Upper"), toleranceColor(),
                         Qt::DotLine);
        chart->addSeries(LowerToleranceKey, QObject::tr("Tollerance Lower"), toleranceColor(),
                         Qt::DotLine);
        // A band of zero width would hide the lower line under the upper one.
        if (!upper.isEmpty() && !lower.isEmpty() && lower.first().value == upper.first().value)
            lower.first().value -= 5;
        chart->setSeriesPoints(UpperToleranceKey, upper);
        chart->setSeriesPoints(LowerToleranceKey, lower);
    }

    const QList<int> further = orderChartChannels(
        furtherChannels(groupChannels, additionalChannels, additionalSlaveChannels,
                        drawSlaveLines),
        channelTypes);
    // Going backwards draws the first entry last, so an output channel lies above the monitoring
    // channel that follows it in the list.
    for (int i = further.size() - 1; i >= 0; --i) {
        const int c = further.at(i);
        fill.addChannel(c, fill.nameOf(c), chartPaletteColor(c));
    }
    // A monitoring channel outside 0 to 23, such as -1, is left out.
    if (monitoringChannel >= 0 && monitoringChannel <= 23)
        fill.addBold(monitoringChannel, monitoringChannelColor());
    fill.addBold(channel, ownChannelColor());
    chart->redrawNow();
}

// Works on its own copy and pulls monitoring channels to the place behind their output channel.
// The scan ends because each restart from 0 adds a channel to moved, and a channel in moved is not
// moved again.
QList<int> orderChartChannels(QList<int> channels, QList<ChannelTypeInfo> *channelTypes)
{
    if (channels.size() < 2)
        return channels;
    const int typeCount = channelTypes ? channelTypes->size() : 0;
    QSet<int> moved;
    int i = 0;
    // Every position is looked at, the last one too, so that an output channel at the end of
    // the list gets its monitoring channel behind it as well.
    while (i < channels.size()) {
        const int c = channels.at(i);
        const ChannelTypeInfo type = typeOf(channelTypes, c);
        if (c < 0 || c >= typeCount || i >= typeCount || !type.isOutput
            || !type.hasMonitoringChannel) {
            ++i;
            continue;
        }
        const int m = type.monitoringChannel;
        if (i + 1 < channels.size() && channels.at(i + 1) == m) {
            ++i;
            continue;
        }
        const int j = channels.indexOf(m);
        if (j < 0 || moved.contains(m)) {
            ++i;
            continue;
        }
        moved.insert(m);
        channels.insert(i + 1, m);
        // Removing an entry ahead of i shifts the following ones left, so the scan starts over. If
        // 3 monitors 8, [3, 8] becomes [3, 8, 3] and then [8, 3].
        if (j < i) {
            channels.removeAt(j);
            i = 0;
        } else {
            // The insert has pushed the old entry one place on, hence j + 1. If 7 monitors 2, [2,
            // 5, 7] becomes [2, 7, 5, 7] and then [2, 7, 5].
            channels.removeAt(j + 1);
            ++i;
        }
    }
    return channels;
}
