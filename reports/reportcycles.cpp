/*
 * Pairs a channel's stored run and stop edges into heat cycles, and lists the history files of the
 * working folder. load goes through the edges once and remembers only the start of the open cycle.
 */
#include "reports/reportcycles.h"

#include <QDir>

#include "storage/historydatabase.h"

namespace {

const QString HistorySuffix = QStringLiteral("-DB.db");

} // namespace

ReportCycles ReportCycles::load(HistoryDatabase &db, int channel)
{
    ReportCycles result;
    // A file that did not open has nothing to list (and its queries would only complain).
    if (db.isOpen())
        result.channelCount = db.channelCount();
    result.channel = channel >= 0 && channel < result.channelCount ? channel : 0;
    if (!db.isOpen())
        return result;
    QDateTime start;
    for (const RunStatePoint &edge : db.runTransitions(result.channel, true)) {
        // A repeated running edge moves the start: run at 10:00, run at 10:05 and stop at 11:00
        // give one cycle from 10:05.
        if (edge.is_running) {
            start = edge.time;
            continue;
        }
        if (start.isNull())
            continue;
        HeatCycle cycle;
        cycle.start = start;
        cycle.end = edge.time;
        cycle.modePoints = db.readModePoints(result.channel, start, edge.time);
        cycle.name = db.heatCycleNameAt(result.channel, start, edge.time);
        result.cycles.append(cycle);
        // Cleared so that a second stop in a row finds no start and is skipped.
        start = QDateTime();
    }
    return result;
}

HeatCycleGroups ReportCycles::groups() const
{
    if (cycles.isEmpty())
        return {};
    return {cycles};
}

QStringList listControllerDatabases()
{
    QStringList controllers;
    const QStringList files = QDir::current().entryList({QStringLiteral("*") + HistorySuffix},
                                                        QDir::Files, QDir::Name);
    // Cuts the 6 characters of the suffix, so "A-DB.db" becomes "A".
    for (const QString &file : files)
        controllers.append(file.left(file.size() - HistorySuffix.size()));
    return controllers;
}
