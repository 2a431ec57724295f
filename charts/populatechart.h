#pragma once

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVector>

#include "charts/channeltypeinfo.h"
#include "storage/settingstypes.h"

class ChannelNameTable;
class ChartWidget;
class HistoryDatabase;

// The colours of the history chart's lines.
QColor ownChannelColor();
QColor setPointColor();
QColor toleranceColor();
QColor monitoringChannelColor();
// The colour of a further channel: entry channel mod 24 of the palette.
QColor chartPaletteColor(int channel);

// Clears the chart and fills it from db for one channel and [from, to): the set point and the
// tolerance lines when asked for, the further channels (the slaves of additional channels
// when slave lines are drawn, the additional channels, the group channels; each output channel
// directly followed by its monitoring channel), the main channel's monitoring channel and the
// main channel last, drawn on top. Names come from names ("Ch<n>" when empty; "*" in front of
// a channel that is not an output channel; the monitoring and main channel in bold).
// skipFirst and skipLast points are dropped at each end of every series. dbBaseName is kept
// by the chart for its notes list (empty: the database's own base name). Neither the
// database nor the tables are kept.
void populateChart(HistoryDatabase *db, ChartWidget *chart, QList<ChannelTypeInfo> *channelTypes,
                   ChannelNameTable *names, int channel, int monitoringChannel,
                   const QDateTime &from, const QDateTime &to, ChannelsSet groupChannels,
                   ChannelsSet additionalChannels, ChannelsSet additionalSlaveChannels,
                   bool drawSetPoint, bool drawTolerance, bool drawSlaveLines,
                   QString dbBaseName, const ChartForcedInterval &interval, int skipFirst,
                   int skipLast);

// The channels reordered so that every output channel whose monitoring channel is in the list
// is directly followed by it; the other entries keep their order. Each monitoring channel is
// moved at most once, so a monitoring channel that backs several listed channels stays
// behind the first one that moved it.
QList<int> orderChartChannels(QList<int> channels, QList<ChannelTypeInfo> *channelTypes);
