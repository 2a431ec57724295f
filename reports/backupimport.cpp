/*
 * Turns a recalled cycle into rows of the backup database. The apply method checks the database
 * and the cycle first, then works inside one transaction: it looks for a cycle with the same
 * start, writes the mode point, the lead-in and the points, reads the new start back and ties the
 * parameters to it. The write helpers only return true or false; apply turns that into an outcome
 * with a text for the operator.
 */
#include "reports/backupimport.h"

#include <QCoreApplication>

#include "storage/historydatabase.h"
#include "storage/historytransaction.h"

namespace {

// The context string is part of the lookup key, so changing it would leave existing translations
// unfound and show the source text.
QString tr(const char *text)
{
    return QCoreApplication::translate("DeviceBackupUtil", text);
}

BackupImport::Result outcome(BackupImport::Outcome outcome, const QString &reason = QString())
{
    BackupImport::Result result;
    result.outcome = outcome;
    result.reason = reason;
    return result;
}

// A recalled cycle brings no monitor values, so the point is marked as having none and the two
// monitor fields get fixed placeholders.
DataPoint recalledPoint(const QDateTime &time, double value, bool running)
{
    DataPoint point;
    point.time = time;
    point.value = value;
    point.is_running = running;
    point.has_monitorTC = false;
    point.monitor_TC_ch = BackupImport::NoMonitoringChannel;
    point.monitor_TC_vl = BackupImport::NoMonitoringValue;
    return point;
}

} // namespace

CycleParams BackupImport::parameters(const Cycle &cycle, const CycleParams &controller)
{
    CycleParams params;
    params.serial = controller.serial;
    params.code_version = controller.code_version;
    params.ct_load = 0.0;
    params.kp = cycle.kp;
    params.tn = cycle.tn;
    params.tv = cycle.tv;
    // Copied through iterators because the source is a QVector and the target a QList, which are
    // different types in Qt 5.
    params.slaves = QList<int>(cycle.slaves.begin(), cycle.slaves.end());
    return params;
}

RunStatePoint BackupImport::findCycleStart(HistoryDatabase &db, int channel,
                                           const QDateTime &start)
{
    // Milliseconds since the epoch compare the instant itself, whatever time zone either value is
    // expressed in. The match is exact: a start one millisecond off counts as another cycle.
    const qint64 startMsecs = start.toMSecsSinceEpoch();
    for (const RunStatePoint &edge : db.runTransitions(channel, false)) {
        if (edge.is_running && edge.time.toMSecsSinceEpoch() == startMsecs)
            return edge;
    }
    return RunStatePoint();
}

BackupImport::Result BackupImport::apply(HistoryDatabase &db, const Cycle &cycle,
                                         const CycleParams &params)
{
    const QString file = db.baseName() + QStringLiteral("-DB.db");
    if (!db.isOpen())
        return outcome(Outcome::NotWritable,
                       tr("The backup database %1 is not open; nothing was stored.").arg(file));
    if (db.isReadOnly())
        return outcome(Outcome::NotWritable,
                       tr("The backup database %1 can only be read; nothing was stored.")
                           .arg(file));
    // Checked before any write, because writeLeadIn takes the first temperature and needs a list
    // that is not empty.
    const QString invalid = invalidReason(cycle);
    if (!invalid.isEmpty())
        return outcome(Outcome::Invalid, invalid);
    const QString writeFailed =
        tr("The backup database %1 did not take the recalled data; nothing was stored.")
            .arg(file);

    // Begun or nothing: a recall stored half-way would be reported as a whole cycle.
    HistoryTransaction transaction(db);
    if (!transaction.isActive())
        return outcome(Outcome::Failed, writeFailed);
    // Recalling the same file twice ends here, before the first insert, so its points are not
    // doubled.
    if (findCycleStart(db, cycle.channel, cycle.start).isFound())
        return outcome(Outcome::AlreadyStored);
    // The chain stops at the first failed write. An empty set point list writes no rows and counts
    // as success.
    if (!writeModePoint(db, cycle) || !writeLeadIn(db, cycle)
        || !writePoints(db, cycle, 0, cycle.temperatures)
        || !writePoints(db, cycle, 1, cycle.setPoints))
        return outcome(Outcome::Failed, writeFailed);
    Result result = outcome(Outcome::Imported);
    // The start can only be looked up now: it is a change from stopped to running, which exists
    // once the lead-in and the first point are in.
    result.cycleStart = findCycleStart(db, cycle.channel, cycle.start);
    if (!db.insertCycleParams(params, result.cycleStart) || !transaction.commit())
        return outcome(Outcome::Failed, writeFailed);
    return result;
}

QString BackupImport::invalidReason(const Cycle &cycle)
{
    if (!cycle.start.isValid())
        return tr("The recalled file has no valid start time; nothing was stored.");
    // An interval of 0 would put the points at one and the same time, and a negative one would run
    // them backwards.
    if (cycle.interval < 1)
        return tr("The recalled file states a logging interval of %1 minutes; nothing was "
                  "stored.")
            .arg(cycle.interval);
    if (cycle.temperatures.isEmpty())
        return tr("The recalled file holds no points; nothing was stored.");
    return QString();
}

bool BackupImport::writeModePoint(HistoryDatabase &db, const Cycle &cycle)
{
    Mode mode;
    mode.mode = cycle.mode;
    mode.recipe.setName(cycle.recipeName);
    mode.manualRateValue = cycle.manualRate;
    mode.manualRateTemperature = cycle.manualHold;
    mode.percentageValue = cycle.percentage;
    return db.insertModePoint(cycle.channel, cycle.start.addSecs(ModePointDelaySeconds), mode);
}

bool BackupImport::writeLeadIn(HistoryDatabase &db, const Cycle &cycle)
{
    // For a start at 10:00:00 the stop points stand at 09:59:59 and the mode point at 10:00:05.
    const QDateTime at = cycle.start.addSecs(-LeadInSeconds);
    const double temperature = cycle.temperatures.first();
    // Without set points the first temperature stands in, so that the second series also gets its
    // stop point.
    const double setPoint = cycle.setPoints.isEmpty() ? temperature : cycle.setPoints.first();
    return db.insertPoint(cycle.channel, 0, recalledPoint(at, temperature, false))
           && db.insertPoint(cycle.channel, 1, recalledPoint(at, setPoint, false));
}

bool BackupImport::writePoints(HistoryDatabase &db, const Cycle &cycle, int type,
                               const QList<double> &values)
{
    // The 60LL makes the arithmetic 64 bits wide. With an interval of 5 the spacing is 300 s, so
    // the point at index 3 lies 900 s after the start.
    const qint64 spacing = 60LL * cycle.interval;
    for (int i = 0; i < values.size(); ++i) {
        const QDateTime time = cycle.start.addSecs(spacing * i);
        if (!db.insertPoint(cycle.channel, type, recalledPoint(time, values.at(i), true)))
            return false;
    }
    return true;
}
