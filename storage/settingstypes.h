#pragma once

#include <QDataStream>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QMetaType>
#include <QSet>
#include <QString>

// One additional-information row of a report.
struct InfoRecord
{
    QString name;
    QString value;

    bool operator==(const InfoRecord &other) const
    {
        return name == other.name && value == other.value;
    }
    bool operator!=(const InfoRecord &other) const { return !(*this == other); }
};

// The report's additional-information rows, in row order.
using InfoRecords = QList<InfoRecord>;
// 0-based channel numbers.
using ChannelsSet = QSet<int>;
// For each channel chart (key), the further channels drawn on it.
using ChannelsMap = QMap<int, ChannelsSet>;

// The forced axis settings of one chart. from and to are never stored.
struct ChartForcedInterval
{
    bool isForced = false;
    qint64 interval = 0;   // time-axis graduation, seconds
    int comboIndex = 0;    // unit the graduation was entered in: 0 h, 1 min, 2 s
    qint64 temperature_interval = 0;
    qint64 temperature_min = 0;
    qint64 temperature_max = 0;
    QDateTime from;
    QDateTime to;
};

QDataStream &operator<<(QDataStream &out, const InfoRecord &record);
QDataStream &operator>>(QDataStream &in, InfoRecord &record);

// Registers InfoRecord, InfoRecords, ChannelsSet and ChannelsMap with the meta-type system,
// with stream operators for the three stored ones. The registered names are part of the
// values in the settings file. Must run before any of them is read or written; calling it
// again is harmless.
void registerSettingsTypes();

Q_DECLARE_METATYPE(InfoRecord)
Q_DECLARE_METATYPE(InfoRecords)
Q_DECLARE_METATYPE(ChannelsSet)
Q_DECLARE_METATYPE(ChannelsMap)
