/*
 * Fills a history database with made-up runs for the report tests, through the same insert calls
 * of HistoryDatabase that other code can use. The writers turn a minute into a time with at(), and
 * script() feeds points() one minute at a time. cycleParams() looks its cycle up in what is
 * already stored, so the running points must be written first. A QVERIFY that fails in a writer
 * returns from that writer only, and the calling test carries on.
 */
#include "tests/reports/reporthistory.h"

#include <QtTest>

#include "storage/historytransaction.h"

ReportHistory::ReportHistory(const QString &baseName, const QString &connection)
    : m_db(std::make_unique<HistoryDatabase>(connection))
{
    // A failed open is only logged here; callers learn of it from isOpen().
    if (!m_db->openDatabase(baseName))
        qWarning("history fixture %s: %s", qPrintable(baseName), qPrintable(m_db->lastError()));
}

QDateTime ReportHistory::at(int minute, int second)
{
    return QDateTime(QDate(2024, 3, 4), QTime(8, 0)).addSecs(minute * 60 + second);
}

void ReportHistory::points(int channel, int first, int last, bool running, double value,
                           int monitor)
{
    HistoryTransaction transaction(*m_db);
    for (int m = first; m <= last; ++m) {
        DataPoint point;
        point.time = at(m);
        // The temperature rises with the minute number, not with the distance from first: value
        // 100 from minute 5 starts at 105. The set point below stays at 100.
        point.value = value + m;
        point.is_running = running;
        point.has_monitorTC = monitor >= 0;
        point.monitor_TC_ch = monitor >= 0 ? monitor : 99;
        point.monitor_TC_vl = monitor >= 0 ? value - 1 : 0.0;
        QVERIFY(m_db->insertPoint(channel, 0, point));
        point.value = value;
        QVERIFY(m_db->insertPoint(channel, 1, point));
        QVERIFY(m_db->insertTolerance(channel, point.time, value + 25, value - 25));
    }
    QVERIFY(transaction.commit());
}

void ReportHistory::script(int channel, const QString &states)
{
    for (int m = 0; m < states.size(); ++m) {
        if (states.at(m) == QLatin1Char('R') || states.at(m) == QLatin1Char('S'))
            points(channel, m, m, states.at(m) == QLatin1Char('R'));
    }
}

void ReportHistory::modePoint(int channel, int minute, const Mode &mode)
{
    QVERIFY(m_db->insertModePoint(channel, at(minute), mode));
}

void ReportHistory::cycleParams(int channel, int cycleStartMinute, const CycleParams &params)
{
    RunStatePoint start;
    // Only the exact minute at which running begins matches. A minute inside a run is no
    // transition, so start stays unfound and the check below fails.
    for (const RunStatePoint &edge : m_db->runTransitions(channel, false)) {
        if (edge.is_running && edge.time == at(cycleStartMinute))
            start = edge;
    }
    QVERIFY2(start.isFound(), "no cycle starts at that minute");
    QVERIFY(m_db->insertCycleParams(params, start));
}

void ReportHistory::channelName(int channel, int minute, const QString &name, bool isOutput)
{
    DataPoint point;
    point.time = at(minute);
    QVERIFY(m_db->insertChannelName(point, channel, name, isOutput));
}

void ReportHistory::cycleName(int channel, int minute, const QString &name)
{
    DataPoint point;
    point.time = at(minute);
    QVERIFY(m_db->insertHeatCycleName(point, channel, name));
}

qint64 ReportHistory::note(int channel, int minute, const QString &label, double value)
{
    ChartNote note;
    note.channel = channel;
    note.time = at(minute);
    note.value = value;
    note.label = label;
    const qint64 id = m_db->insertNote(note);
    if (id == 0)
        qWarning("history fixture: note not stored");
    return id;
}

Mode ReportHistory::manual(int rate, int temperature, int percentage)
{
    Mode mode;
    mode.mode = Manual;
    mode.manualRateValue = rate;
    mode.manualRateTemperature = temperature;
    mode.percentageValue = percentage;
    return mode;
}

Mode ReportHistory::timer(int percentage)
{
    Mode mode;
    mode.mode = PercentageTimer;
    mode.percentageValue = percentage;
    return mode;
}
