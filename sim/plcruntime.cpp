/*
 * Runs the simulated PLC on a timer. Each cycle() takes the lock, measures the real time since the
 * last one, scales it by the speed and moves all channels forward in small steps, then refreshes
 * the thermocouples and the system time and gives the file recall its turn. The symbol table holds
 * the state shared with the outside; names are resolved to indices in the constructor, so the
 * symbols must be published before. Control commands arrive through command(), under the caller's
 * lock, and change the settings or flags that the next cycle acts on.
 */
#include "sim/plcruntime.h"

#include "sim/filerecall.h"
#include "sim/plcsymbols.h"
#include "sim/simchannel.h"
#include "sim/symboltable.h"

#include <QTimer>
#include <cmath>
#include <thread>

namespace {

constexpr double MaxStepSeconds = 1.0;
// Bounds the work of one cycle. Beyond 600 PLC seconds the steps grow longer instead: 1000 seconds
// become 600 steps of about 1.67 seconds.
constexpr int MaxSteps = 600;

// *value is written on failure too, as 0, so the result has to be tested before the number is
// used.
bool parseNumber(const QString &text, double *value)
{
    bool ok = false;
    *value = text.toDouble(&ok);
    return ok;
}

} // namespace

PlcRuntime::PlcRuntime(SymbolTable *symbols, std::mutex *plcLock, int channels, double speed,
                       int ringSlots, QObject *parent)
    : QObject(parent), m_s(symbols), m_lock(plcLock), m_speed(speed), m_ringSlots(ringSlots),
      m_timer(new QTimer(this))
{
    // All channels are modelled, also those beyond the reported count; ringSlotsOf() sets the ring
    // length of each.
    for (int c = 0; c < PlcSymbols::ChannelCount; ++c)
        m_channels.push_back(std::make_unique<SimChannel>(
            symbols, c, PlcSymbols::ringSlotsOf(c, channels, ringSlots)));
    m_recall = std::make_unique<FileRecall>(symbols);
    m_ack = sym(QStringLiteral("GVL_Faults.HMI_Fault_Ack_pb"));
    m_sysFaulted = sym(QStringLiteral("GVL_System.bSysFaulted"));
    m_ringSize = sym(QStringLiteral("GVL_System.ui_num_point_between_Log_writes"));
    m_fahrenheit = sym(QStringLiteral("GVL_System.Sys_Use_Fahrenheit"));
    m_systemTime = sym(QStringLiteral("GVL_System.s_System_Time"));
    for (const QString &flag : PlcSymbols::systemFaultFlags())
        m_systemFaults << sym(QStringLiteral("GVL_System.") + flag);
    for (int t = 0; t < PlcSymbols::ChannelCount; ++t) {
        const QString tc = QStringLiteral("GVL_Heating.Thermocouples[%1].").arg(t);
        m_displayTemps << sym(tc + QStringLiteral("Display_Temp"));
        m_assignments << sym(tc + QStringLiteral("Assigned_to_channel"));
    }
    // Has to follow the lookups above, as it writes through the cached indices and reads the
    // channels' temperatures.
    setDefaults(channels);
    m_timer->setInterval(CycleMs);
    connect(m_timer, &QTimer::timeout, this, &PlcRuntime::cycle);
}

// Defined here because the unique_ptr members need the complete FileRecall and SimChannel types,
// which the header only forward-declares.
PlcRuntime::~PlcRuntime() = default;

int PlcRuntime::sym(const QString &name) const
{
    const int index = m_s->indexOf(name);
    Q_ASSERT(index >= 0);
    return index;
}

// Takes no lock: it runs in the constructor, before the timer has been started. The last calls
// need the channel defaults, the assignments and m_startTime to be in place.
void PlcRuntime::setDefaults(int channels)
{
    const auto setUInt = [this](const char *name, quint32 v) {
        m_s->setUInt(sym(QStringLiteral("GVL_System.") + QLatin1String(name)), v);
    };
    const auto setDouble = [this](const char *name, double v) {
        m_s->setDouble(sym(QStringLiteral("GVL_System.") + QLatin1String(name)), v);
    };
    const auto setText = [this](const char *name, const QString &v) {
        m_s->setString(sym(QStringLiteral("GVL_System.") + QLatin1String(name)), v);
    };
    setUInt("Num_Channels", quint32(channels));
    setUInt("Num_Thermocouples", PlcSymbols::ChannelCount);
    setUInt("ui_num_point_between_Log_writes", 60);
    m_s->setBool(m_fahrenheit, true);
    setText("PLC_Code_Version", QStringLiteral("3.1.7-sim"));
    setText("stDevIdent.strHardwareSerialNo", QStringLiteral("SIM-000001"));
    setDouble("lr_Serial_No", 100001);
    setDouble("Kp", 2.5);
    setDouble("Tn", 120);
    setDouble("Tv", 30);
    setDouble("lr_TC_Discrepancy_Allow", 25);
    setUInt("ui_seconds_to_close_TC_temp_Change", 30);
    setUInt("ui_seconds_for_TC_temp_Change", 60);
    setDouble("lr_TC_temp_change_startup_test", 5);
    m_s->setBool(sym(QStringLiteral("GVL_System.is_Ramp_control")), true);
    setUInt("ui_cool_spread_amount", 50);
    setUInt("st_Torrak_Controls.ui_OverTemp_Max_Dur", 10);
    setDouble("st_Torrak_Controls.lr_OverTemp_Max_Value", 1500);
    for (auto &channel : m_channels)
        channel->setDefaults(true);
    // Each thermocouple starts on the channel of its own number.
    for (int t = 0; t < PlcSymbols::ChannelCount; ++t)
        m_s->setUInt(m_assignments.at(t), quint32(t));
    m_startTime = QDateTime::currentDateTime();
    updateThermocouples();
    updateSystemTime();
}

void PlcRuntime::start()
{
    m_clock.start();
    m_lastCycleMs = 0;
    m_timer->start();
}

bool PlcRuntime::fahrenheit() const
{
    return m_s->boolAt(m_fahrenheit);
}

// The reported size may exceed the published slots: the default of 60 with only 40 slots gives 40
// here, so logging and reading back stay inside the arrays.
int PlcRuntime::ringSize() const
{
    return qMin(int(m_s->uintAt(m_ringSize)), m_ringSlots);
}

void PlcRuntime::cycle()
{
    // A unique_lock, because advance() lets go of it between its steps.
    std::unique_lock<std::mutex> locker(*m_lock);
    const qint64 now = m_clock.elapsed();
    // Uses the measured time, not CycleMs, so a late timer tick is made up for: 250 ms at speed 60
    // are 15 PLC seconds.
    const double seconds = (now - m_lastCycleMs) / 1000.0 * m_speed;
    // Updated at speed 0 as well; otherwise the whole pause would be caught up in one jump when
    // the clock is started again.
    m_lastCycleMs = now;
    if (m_s->boolAt(m_ack))
        acknowledgeFaults();
    // Buttons, acknowledgement and file recall are served even while the clock is stopped; only
    // the process model waits.
    for (auto &channel : m_channels)
        channel->servicePushButtons();
    if (seconds > 0)
        advance(seconds, locker);
    m_recall->cycle();
}

// Expects the lock to be held and returns with it held, but drops it in between, so symbols can
// change from one step to the next.
void PlcRuntime::advance(double seconds, std::unique_lock<std::mutex> &locker)
{
    // The process moves in steps of at most a PLC second, so that a fast clock still gives
    // a smooth temperature and points logged at their proper moments.
    const int steps = int(qBound(1.0, std::ceil(seconds / MaxStepSeconds), double(MaxSteps)));
    const double step = seconds / steps;
    // Read once, so that all steps of this call use the same unit even if the flag changes while
    // the lock is free.
    const bool f = fahrenheit();
    for (int i = 0; i < steps; ++i) {
        if (i > 0) {
            // ADS requests waiting for the lock go between two steps of a long catch-up.
            locker.unlock();
            std::this_thread::yield();
            locker.lock();
        }
        // Goes by channel number: a slave sees a master with a lower number after its move in this
        // step, and one with a higher number before it.
        for (auto &channel : m_channels) {
            if (channel->isSlave())
                channel->followMaster(*m_channels[size_t(channel->masterChannel())]);
            channel->advance(step, f);
        }
        m_sinceLog += step;
        int points = 0;
        // Past a ring's worth of intervals in one cycle (a huge speed) the ring is
        // overwritten anyway.
        while (m_sinceLog >= m_logInterval && points < m_ringSlots) {
            // Subtracting keeps the remainder, so points do not drift: with an interval of 60 and
            // 61.5 seconds gathered, 1.5 count towards the next point.
            m_sinceLog -= m_logInterval;
            ++points;
            for (auto &channel : m_channels)
                channel->logPoint(ringSize());
        }
        // Drops the backlog once the limit is reached, as it would otherwise carry over into the
        // following steps. With 10 slots, an interval of 0.1 and a step of 5 seconds, 50 points
        // are due, 10 are logged and the rest is forgotten.
        if (points == m_ringSlots)
            m_sinceLog = 0;
    }
    // Display temperatures and system time move once per call, after the last step; a client that
    // reads between two steps still finds the former ones.
    updateThermocouples();
    m_plcMs += qint64(seconds * 1000.0);
    updateSystemTime();
}

void PlcRuntime::acknowledgeFaults()
{
    for (auto &channel : m_channels)
        channel->clearFaults();
    for (int flag : qAsConst(m_systemFaults))
        m_s->setBool(flag, false);
    m_s->setBool(m_sysFaulted, false);
    // The button is reset by the PLC, so one press acknowledges once.
    m_s->setBool(m_ack, false);
}

void PlcRuntime::updateThermocouples()
{
    for (int t = 0; t < PlcSymbols::ChannelCount; ++t) {
        // An assignment beyond the last channel means no channel, and the thermocouple then reads
        // ambient. Otherwise its offset is 0 to 0.4 degrees, for example 0.2 for number 7.
        const int channel = int(m_s->uintAt(m_assignments.at(t)));
        const double ambient = fahrenheit() ? 70.0 : 21.0;
        // Each thermocouple reads a little off the channel's own one, as real ones do.
        const double value = channel < PlcSymbols::ChannelCount
                                 ? m_channels[size_t(channel)]->actualTemperature() + 0.1 * (t % 5)
                                 : ambient;
        m_s->setDouble(m_displayTemps.at(t), value);
    }
}

void PlcRuntime::updateSystemTime()
{
    // Counts on from the wall clock at construction by PLC time, so it runs at the set speed and
    // stands still at speed 0.
    const QDateTime now = m_startTime.addMSecs(m_plcMs);
    m_s->setString(m_systemTime, now.toString(QStringLiteral("'DT#'yyyy-MM-dd-HH:mm:ss")));
}

// Checks the upper bound of the reported ring size and lets other symbols pass: with 60 slots, 60
// is accepted and 61 refused.
bool PlcRuntime::acceptsValue(int index, const QString &value, QString *error) const
{
    // The ring arrays of the reported channels have m_ringSlots slots; a larger reported size
    // would send the station after elements that do not exist.
    if (index == m_ringSize && value.trimmed().toInt() > m_ringSlots) {
        *error = QStringLiteral("the ring holds at most %1 points").arg(m_ringSlots);
        return false;
    }
    return true;
}

void PlcRuntime::symbolSet(int index)
{
    for (auto &channel : m_channels)
        channel->symbolSet(index);
}

// Accepts each modelled channel, not just the reported ones. *channel is valid only when the
// result is true.
bool PlcRuntime::parseChannel(const QString &text, int *channel, QString *error) const
{
    bool ok = false;
    *channel = text.toInt(&ok);
    if (ok && *channel >= 0 && *channel < PlcSymbols::ChannelCount)
        return true;
    *error = QStringLiteral("no channel %1").arg(text);
    return false;
}

// Tries the verbs one by one, case-sensitively. Failed comes with a text in *error; Unknown leaves
// *error untouched, so the caller can tell a foreign verb from a bad argument.
PlcRuntime::CommandResult PlcRuntime::command(const QString &verb, const QStringList &args,
                                              QStringList *, QString *error)
{
    using R = CommandResult;
    double number = 0;
    int channel = 0;
    if (verb == QLatin1String("speed")) {
        if (args.size() != 1 || !parseNumber(args[0], &number) || number < 0) {
            *error = QStringLiteral("usage: speed <factor, 0 stops the clock>");
            return R::Failed;
        }
        // The next cycle applies the new factor to all the time since the previous one.
        m_speed = number;
        return R::Done;
    }
    if (verb == QLatin1String("loginterval")) {
        if (args.size() != 1 || !parseNumber(args[0], &number) || number <= 0) {
            *error = QStringLiteral("usage: loginterval <seconds>");
            return R::Failed;
        }
        // The time already gathered in m_sinceLog is kept: cutting the interval from 60 to 10
        // seconds with 50 gathered makes five points due at the next step.
        m_logInterval = number;
        return R::Done;
    }
    if (verb == QLatin1String("fault")) {
        if (args.size() != 2) {
            *error = QStringLiteral("usage: fault <channel> <flag>");
            return R::Failed;
        }
        if (!parseChannel(args[0], &channel, error))
            return R::Failed;
        if (!m_channels[size_t(channel)]->raiseFault(args[1])) {
            *error = QStringLiteral("no channel fault flag %1").arg(args[1]);
            return R::Failed;
        }
        return R::Done;
    }
    if (verb == QLatin1String("sysfault")) {
        // The index is -1 for a wrong number of arguments. The lookup in m_systemFaults turns that
        // down along with unknown names and GVL_System symbols that are no fault flags.
        const int index = args.size() == 1 ? m_s->indexOf(QStringLiteral("GVL_System.") + args[0])
                                           : -1;
        if (!m_systemFaults.contains(index)) {
            *error = QStringLiteral("usage: sysfault <system fault flag>");
            return R::Failed;
        }
        m_s->setBool(index, true);
        m_s->setBool(m_sysFaulted, true);
        return R::Done;
    }
    if (verb == QLatin1String("logpoints"))
        return logPoints(args, error);
    if (verb == QLatin1String("addfile"))
        return addFile(args, error);
    if (verb == QLatin1String("recall")) {
        static const QHash<QString, FileRecall::Behaviour> behaviours{
            {"normal", FileRecall::Behaviour::Normal},
            {"fault", FileRecall::Behaviour::Fault},
            {"stall", FileRecall::Behaviour::Stall},
        };
        if (args.size() != 1 || !behaviours.contains(args[0])) {
            *error = QStringLiteral("usage: recall normal|fault|stall");
            return R::Failed;
        }
        // Also affects a transfer under way, from the next cycle on.
        m_recall->setBehaviour(behaviours.value(args[0]));
        return R::Done;
    }
    return R::Unknown;
}

PlcRuntime::CommandResult PlcRuntime::logPoints(const QStringList &args, QString *error)
{
    int channel = 0;
    bool ok = false;
    // With a wrong number of arguments ok stays false, so the one test below covers that case too.
    const int n = args.size() == 2 ? args[1].toInt(&ok) : 0;
    if (!ok || n < 0) {
        *error = QStringLiteral("usage: logpoints <channel> <n>");
        return CommandResult::Failed;
    }
    if (!parseChannel(args[0], &channel, error))
        return CommandResult::Failed;
    // The points are logged at once, with no model step between them; PLC time and m_sinceLog stay
    // as they are.
    for (int i = 0; i < n; ++i)
        m_channels[size_t(channel)]->logPoint(ringSize());
    return CommandResult::Done;
}

PlcRuntime::CommandResult PlcRuntime::addFile(const QStringList &args, QString *error)
{
    const QString usage = QStringLiteral(
        "usage: addfile <channel> <slot 1-9> <name> <points|history> [mode 0|1|2 "
        "[slaves n,n,...]]");
    // The flags of required arguments start false and those of optional ones true, so a missing
    // optional argument passes and a missing required one does not. For example, "addfile 3 2 run1
    // 120 1 4,5" puts 120 points in mode 1 into slot 2 of channel 3, with slaves 4 and 5.
    int channel = 0;
    bool slotOk = false;
    bool modeOk = true;
    bool pointsOk = false;
    bool slavesOk = true;
    const int slot = args.size() >= 4 ? args[1].toInt(&slotOk) : 0;
    const int mode = args.size() >= 5 ? args[4].toInt(&modeOk) : 0;
    const bool history = args.size() >= 4 && args[3] == QLatin1String("history");
    const int points = args.size() >= 4 && !history ? args[3].toInt(&pointsOk) : 0;
    const QVector<int> slaves =
        args.size() == 6 ? parseSlaves(args[5], &slavesOk) : QVector<int>();
    if (args.size() < 4 || args.size() > 6 || !slotOk || slot < 1 || slot > PlcSymbols::FileSlots
        || !modeOk || mode < 0 || mode > 2 || !slavesOk
        || (!history && (!pointsOk || points < 0))) {
        *error = usage;
        return CommandResult::Failed;
    }
    if (!parseChannel(args[0], &channel, error))
        return CommandResult::Failed;
    const QDateTime now = m_startTime.addMSecs(m_plcMs);
    // The PLC logs its files at its logging interval and states it in whole minutes.
    const int interval = int(qBound<qint64>(1, qRound64(m_logInterval / 60.0), 65535));
    // For history the synthetic file has 0 points and supplies just the header fields of the mode;
    // the ring then fills in the data.
    FileRecall::File file = FileRecall::syntheticFile(args[2], history ? 0 : points, mode,
                                                      interval, now);
    if (history)
        fillFromRing(channel, mode, &file.temperatures, &file.setPoints);
    // Worked out again because the number of points taken from the ring is known only now.
    file.start = now.addSecs(-60 * qint64(interval) * qMax(0, file.temperatures.size() - 1));
    file.start = file.start.addMSecs(-file.start.time().msec());
    file.slaves = slaves;
    m_recall->addFile(channel, slot, file);
    return CommandResult::Done;
}

// The channel's logged ring, oldest point first.
void PlcRuntime::fillFromRing(int channel, int mode, QVector<double> *temperatures,
                              QVector<double> *setPoints) const
{
    const SimChannel &ch = *m_channels[size_t(channel)];
    // The channel's own ring may be shorter than the reported size, so the smaller one sets the
    // wrap.
    const int size = qMin(ringSize(), ch.ringSlots());
    const QString prefix = QStringLiteral("GVL_Heating.Ch[%1].").arg(channel);
    const int logged = qMin(size, int(m_s->uintAt(sym(prefix + "ui_num_logged_points"))));
    const int next = int(m_s->uintAt(sym(prefix + "idx_Data_Point")));
    for (int k = 0; k < logged && size > 0; ++k) {
        // next - 1 is the newest slot; walk from the oldest one, wrapping at the ring end.
        const int slotIndex = ((next - 1 - logged + k) % size + size) % size + 1;
        *temperatures << m_s->doubleAt(ch.ringSymbol(0, slotIndex));
        // Leaves the set points empty in mode 2, just as syntheticFile() does.
        if (mode != 2)
            *setPoints << m_s->doubleAt(ch.ringSymbol(1, slotIndex));
    }
}

// "3,5": slave channels 0-23, at most one per channel.
QVector<int> PlcRuntime::parseSlaves(const QString &text, bool *ok)
{
    // A bad part only clears *ok and the loop goes on, so the list counts only if *ok is still
    // true. "3,3", "3,24" and an empty text are all refused.
    QVector<int> slaves;
    *ok = true;
    for (const QString &part : text.split(QLatin1Char(','))) {
        bool partOk = false;
        const int slave = part.toInt(&partOk);
        if (!partOk || slave < 0 || slave >= PlcSymbols::ChannelCount || slaves.contains(slave))
            *ok = false;
        else
            slaves << slave;
    }
    return slaves;
}
