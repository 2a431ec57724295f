/*
 * Turns the controller's cached values and the panel's state into history rows for one channel.
 * The multi-row writes share a pattern: check that the file is open, open a transaction, try each
 * insert whatever became of the earlier ones, commit, and report success only if every insert and
 * the commit succeeded. A refused row therefore does not keep the others out of the file, but the
 * caller still hears of it. The object keeps no state between calls; the clock of the catch-up
 * points belongs to the caller.
 */
#include "channels/channelhistorywriter.h"

#include <QDebug>

#include "controller/adscontroller.h"
#include "storage/cycleparams.h"
#include "storage/historydatabase.h"
#include "storage/historytransaction.h"

namespace {

// Stored as the monitoring channel when there is none. It must stay outside 0 to
// LastMonitoringChannel, the range point() accepts as real channels.
constexpr int NoMonitoringChannel = 99;
constexpr int LastMonitoringChannel = 23;
constexpr qint64 BackupStepSeconds = 60;

// Tells insertPoint() which of the channel's two curves a row belongs to.
enum PointType { ActualTemperature = 0, SetPoint = 1 };

} // namespace

ChannelHistoryWriter::ChannelHistoryWriter(HistoryDatabase *database, AdsController *controller,
                                           int channel)
    : m_database(database), m_controller(controller), m_channel(channel)
{
}

bool ChannelHistoryWriter::isOpen() const
{
    return m_database != nullptr && m_database->isOpen();
}

bool ChannelHistoryWriter::lastIsRunning() const
{
    return isOpen() && m_database->lastIsRunning(m_channel);
}

QString ChannelHistoryWriter::currentHeatCycleName() const
{
    return isOpen() ? m_database->currentHeatCycleName(m_channel) : QString();
}

bool ChannelHistoryWriter::isHeatCycleNameUnused(const QString &name) const
{
    // With no file open there is nothing to clash with, so the name passes here and
    // writeHeatCycleName() then reports that it was not stored.
    return !isOpen() || m_database->isHeatCycleNameUnused(name);
}

DataPoint ChannelHistoryWriter::point(const QDateTime &time, bool running,
                                      int monitoringChannel) const
{
    DataPoint p;
    p.time = time;
    p.is_running = running;
    p.monitor_TC_ch = NoMonitoringChannel;
    // Without a controller the point keeps its time and run state, but its value stays at the
    // default of DataPoint.
    if (m_controller == nullptr)
        return p;
    p.value = m_controller->actualTemperature(m_channel);
    if (monitoringChannel >= 0 && monitoringChannel <= LastMonitoringChannel) {
        p.has_monitorTC = true;
        p.monitor_TC_ch = monitoringChannel;
        p.monitor_TC_vl = m_controller->actualTemperature(monitoringChannel);
    }
    return p;
}

bool ChannelHistoryWriter::hasSetPoint(ChannelMode mode) const
{
    return mode == Automatic || mode == Manual;
}

ChannelHistoryWriter::Sample ChannelHistoryWriter::writeSample(const QDateTime &time,
                                                               const PanelState &state)
{
    Sample sample;
    sample.actual = point(time, state.running, state.monitoringChannel);
    sample.hasSetPoint = hasSetPoint(state.mode.mode);
    if (sample.hasSetPoint && m_controller != nullptr) {
        // While the channel is idle the set point is the measured temperature, so both curves
        // coincide until a run starts.
        sample.setPoint = state.running ? m_controller->desiredTemperature(m_channel)
                                        : sample.actual.value;
        sample.upper = m_controller->actualUpperTolerance(m_channel);
        sample.lower = m_controller->actualLowerTolerance(m_channel);
    }
    // Checked only after the sample is filled: the display and the chart get their values even
    // when nothing can be stored.
    if (!isOpen())
        return sample;
    HistoryTransaction tick(*m_database);
    bool stored = m_database->insertPoint(m_channel, ActualTemperature, sample.actual);
    // The insert stands left of && so that it runs even when an earlier one failed; the other way
    // round it would be skipped.
    stored = m_database->insertChannelName(sample.actual, m_channel, state.channelName,
                                           state.isOutput)
             && stored;
    if (sample.hasSetPoint) {
        // Copied from the actual point so that both rows carry the same time, run state and
        // monitoring values.
        DataPoint setPoint = sample.actual;
        setPoint.value = sample.setPoint;
        stored = m_database->insertPoint(m_channel, SetPoint, setPoint) && stored;
        stored = m_database->insertTolerance(m_channel, time, sample.upper, sample.lower)
                 && stored;
    }
    // commit() comes first for the same reason: the rows that went in are kept though stored ends
    // up false.
    sample.stored = tick.commit() && stored;
    return sample;
}

bool ChannelHistoryWriter::writeTransition(const QDateTime &time, const PanelState &state,
                                           double *setPoint)
{
    if (!isOpen())
        return false;
    HistoryTransaction transition(*m_database);
    DataPoint p = point(time, state.running, state.monitoringChannel);
    bool stored = m_database->insertPoint(m_channel, ActualTemperature, p);
    if (hasSetPoint(state.mode.mode)) {
        // Starting, the line begins at the set point; stopping, it ends on the part.
        if (state.running && m_controller != nullptr)
            p.value = m_controller->desiredTemperature(m_channel);
        *setPoint = p.value;
        stored = m_database->insertPoint(m_channel, SetPoint, p) && stored;
    }
    // Unlike in writeSample(), the tolerances are written in every mode, as zeros without a
    // controller.
    const double upper = m_controller ? m_controller->actualUpperTolerance(m_channel) : 0.0;
    const double lower = m_controller ? m_controller->actualLowerTolerance(m_channel) : 0.0;
    stored = m_database->insertTolerance(m_channel, time, upper, lower) && stored;
    stored = m_database->insertModePoint(m_channel, time, state.mode) && stored;
    return transition.commit() && stored;
}

int ChannelHistoryWriter::writeBackupPoints(QDateTime *clock, const QVector<double> &temperature,
                                            const QVector<double> &setPoint,
                                            const QVector<double> &upper,
                                            const QVector<double> &lower)
{
    const int n = temperature.size();
    // All the refusals come before the loop, so a dropped read leaves *clock where it was.
    if (setPoint.size() != n || upper.size() != n || lower.size() != n)
        return 0;
    if (!isOpen()) {
        qWarning().nospace() << n << " catch-up points of channel " << m_channel + 1
                             << " not stored: the history file is not open";
        return 0;
    }
    if (!clock->isValid()) {
        qDebug().nospace() << "Backup points of channel " << m_channel
                           << " not stored: no time to stamp them with";
        return 0;
    }
    HistoryTransaction read(*m_database);
    int stored = 0;
    // The clock moves before each stamp: from 10:00:00, three points get 10:01:00, 10:02:00 and
    // 10:03:00, and the clock stays at the last. It moves for a refused point too, so the later
    // ones keep their place in time.
    for (int i = 0; i < n; ++i) {
        *clock = clock->addSecs(BackupStepSeconds);
        DataPoint p;
        p.time = *clock;
        p.is_running = true;
        p.monitor_TC_ch = NoMonitoringChannel;
        p.value = temperature.at(i);
        bool ok = m_database->insertPoint(m_channel, ActualTemperature, p);
        p.value = setPoint.at(i);
        ok = m_database->insertPoint(m_channel, SetPoint, p) && ok;
        ok = m_database->insertTolerance(m_channel, *clock, upper.at(i), lower.at(i)) && ok;
        // A point counts only when its temperature, set point and tolerance rows all went in.
        stored += ok ? 1 : 0;
        qDebug() << "Channel: " << m_channel;
        qDebug() << "     Tempread ::: " << temperature.at(i);
        qDebug() << "add point to time and date: " << *clock;
    }
    // Without the commit none of the rows are in the file, whatever the inserts returned. The
    // clock keeps its advance.
    if (!read.commit())
        stored = 0;
    if (stored < n)
        qWarning().nospace() << stored << " of " << n << " catch-up points of channel "
                             << m_channel + 1 << " stored in the history file";
    return stored;
}

bool ChannelHistoryWriter::writeModePoint(const QDateTime &time, const Mode &mode)
{
    return isOpen() && m_database->insertModePoint(m_channel, time, mode);
}

bool ChannelHistoryWriter::writeCycleParams()
{
    if (!isOpen() || m_controller == nullptr)
        return false;
    CycleParams params;
    m_controller->fillCycleParams(params);
    // Set after fillCycleParams(), which is not told the channel and so cannot look up this
    // channel's slaves.
    params.slaves = m_controller->slaveChannels(m_channel);
    return m_database->saveCycleParams(m_channel, params);
}

bool ChannelHistoryWriter::writeHeatCycleName(const QDateTime &time, const QString &name)
{
    if (!isOpen())
        return false;
    // Only the time is filled in; the other fields keep their defaults.
    DataPoint at;
    at.time = time;
    return m_database->insertHeatCycleName(at, m_channel, name);
}
