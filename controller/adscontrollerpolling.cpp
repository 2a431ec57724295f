// The polling cycle of AdsController: one small step per call, six phases per cycle.
//
// Every lookup and store into the caches holds the mutex; no ADS request does. A step copies
// its position out under the mutex, makes its request, and stores the result only if no
// reset (a refresh from the GUI thread) came in between.

#include "controller/adscontroller.h"

#include <QDebug>
#include <QMetaObject>
#include <QMutexLocker>
#include <QTimer>
#include <QtEndian>

#include "controller/adsconnection.h"
#include "storage/settingsstore.h"

namespace {

// Phases 0 to 5 each have a case in onReadNext; 6 means that the last of them has finished. A new
// phase needs its own case there, and this constant must stay one above the highest phase.
constexpr int PhaseComplete = 6;
// Upper bound for channels in readChannelFaults. m_currentFaults and m_previousFaults must hold at
// least this many entries, since they are indexed there with no other size check.
constexpr int FaultListCount = 30;

// Whether a fault flag has a fault-ignore setting, and what it says now. The settings are
// read at every fault read, so a changed setting applies from the next fault poll.
bool hasIgnoreSetting(int flag, bool &ignored)
{
    SettingsStore &settings = SettingsStore::instance();
    switch (flag) {
    case AdsController::Fault_Thermocouple_Loose:
        ignored = settings.faultIgnoreTCLoose();
        return true;
    case AdsController::Fault_Contactor_Stuck_On:
        ignored = settings.faultIgnoreCTRStuckOnLoose();
        return true;
    case AdsController::Fault_Heating_Pad_Burnt:
        ignored = settings.faultIgnorePadBurnt();
        return true;
    // The four tolerance flags, upper and lower in ramp and hold, share one setting and so can
    // only be ignored together.
    case AdsController::Fault_Temperature_Tolerance_Upper_Ramp:
    case AdsController::Fault_Temperature_Tolerance_Lower_Ramp:
    case AdsController::Fault_Temperature_Tolerance_Upper_Hold:
    case AdsController::Fault_Temperature_Tolerance_Lower_Hold:
        ignored = settings.faultIgnoreTempTollerance();
        return true;
    case AdsController::Fault_Sudden_Temp_Drop:
        ignored = settings.faultIgnoreTempDrop();
        return true;
    case AdsController::Fault_No_Current_Output:
        ignored = settings.faultIgnoreNoCurrent();
        return true;
    case AdsController::Fault_Redundant_TC_Discrepancy:
        ignored = settings.faultIgnoreTCDiscrepancy();
        return true;
    case AdsController::Fault_Sudden_Power_Change:
        ignored = settings.faultIgnoreStrangePowerUsage();
        return true;
    // The false return tells readFaultFlags that no setting covers this flag, so it is polled even
    // when m_recorderOnly is set.
    default:
        ignored = false;
        return false;
    }
}

// Gives the zero the same QVariant content as readVariable gives a failed read: an int for UInt16,
// an unsigned int for Int32.
QVariant zeroOf(AdsController::Type type)
{
    switch (type) {
    case AdsController::Bool:
        return QVariant(false);
    case AdsController::UInt16:
        return QVariant(0);
    case AdsController::Int32:
        return QVariant(0u);
    case AdsController::Double:
        return QVariant(0.0);
    case AdsController::String:
        return QVariant(QString());
    }
    return QVariant();
}

} // namespace

// Takes all fields under one lock so that they belong to the same moment. A step works from this
// copy while it reads without the mutex, and hands it to positionStillValid before it moves the
// shared position on.
AdsController::PollPosition AdsController::pollPosition() const
{
    QMutexLocker locker(&m_mutex);
    PollPosition position;
    position.index = m_index;
    position.subIndex = m_subIndex;
    position.cycle = m_cycle;
    position.channelCount = m_channelCount;
    position.dataReady = m_dataReady;
    position.generation = m_resetGeneration;
    return position;
}

// Compares the reset generation alone, so a normal advance of the index does not make a position
// stale. Several callers already hold the mutex when they call this, so m_mutex has to be
// recursive; with a plain mutex they would deadlock.
bool AdsController::positionStillValid(const PollPosition &position) const
{
    QMutexLocker locker(&m_mutex);
    return position.generation == m_resetGeneration;
}

// Goes through the event loop instead of calling onReadNext directly, so other calls queued to
// this object, such as a file recall, get their turn between two steps. At most one step is queued
// at a time.
void AdsController::queueNextStep()
{
    if (m_stepQueued)
        return;
    m_stepQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this]() {
            // Cleared before the step runs, because onReadNext queues its successor through
            // queueNextStep. If it were still set then, that call would return at once and the
            // cycle would stop after one step.
            m_stepQueued = false;
            onReadNext();
        },
        Qt::QueuedConnection);
}

// Drops the tick while a step is queued, as the running cycle carries itself on.
void AdsController::readOnTimer()
{
    if (!m_stepQueued)
        onReadNext();
}

// Runs one step of the current phase. The step moves m_phase and the indexes itself; this method
// only picks the step, handles a failed one and closes the cycle. A false result means a failed
// read and goes to linkFailed, whereas a step overtaken by a reset returns true and polling simply
// goes on.
void AdsController::onReadNext()
{
    // Without a connection no further step is queued, so the chain ends here until this method or
    // readOnTimer is called again.
    if (m_connection == nullptr || !m_connection->isConnected())
        return;
    int phase = 0;
    {
        QMutexLocker locker(&m_mutex);
        // With no backup request pending, phase 4 is passed over within the same call and the step
        // of phase 5 runs at once. This also spares the receivers the done signals that
        // readBackupPoints sends for channels with nothing to read.
        if (m_phase == 4 && !m_backupPending.contains(true)) {
            m_phase = 5;
            m_index = 0;
            m_subIndex = 0;
        }
        phase = m_phase;
    }
    bool ok = true;
    switch (phase) {
    case 0:
        ok = readSystemVariables();
        break;
    case 1:
        ok = readRecipes();
        break;
    case 2:
        ok = readModesAndFaults();
        break;
    case 3:
        ok = readChannelVariables();
        break;
    case 4:
        ok = readBackupPoints();
        break;
    case 5:
        ok = readTcVariables();
        break;
    default:
        break;
    }
    if (!ok) {
        linkFailed();
        return;
    }
    bool complete = false;
    bool firstComplete = false;
    {
        QMutexLocker locker(&m_mutex);
        // The step that finishes phase 5 sets PhaseComplete, so the same call that read the last
        // value also ends the cycle here. The position returns to the start under the lock, and
        // firstComplete notes whether this was the first full cycle.
        complete = m_phase >= PhaseComplete;
        if (complete) {
            m_phase = 0;
            m_index = 0;
            m_subIndex = 0;
            ++m_cycle;
            firstComplete = !m_dataReady;
            m_dataReady = true;
        }
    }
    // In the middle of a cycle the next step follows at once. After the last step none is queued;
    // the timers are started instead, which leaves a pause between cycles.
    if (!complete) {
        queueNextStep();
        return;
    }
    m_readTimer->start();
    m_watchdogTimer->start();
    // Emitted after the mutex is released, so a receiver can call back into this object from
    // another thread without blocking on it.
    if (firstComplete)
        emit dataReady();
}

// ---- phase 0: controller settings, one system variable per step ----

bool AdsController::readSystemVariables()
{
    const PollPosition position = pollPosition();
    const QVector<Variable> &list = systemVariables();
    // The settings are read only until the first full cycle has set m_dataReady; afterwards this
    // phase costs one step without a request.
    if (position.dataReady || position.subIndex >= list.size()) {
        QMutexLocker locker(&m_mutex);
        m_phase = 1;
        m_index = 0;
        m_subIndex = 0;
        return true;
    }
    const Variable var = list.at(position.subIndex);
    QVariant value;
    if (!readSystemVariable(var, value))
        return false;
    if (!positionStillValid(position))
        return true;
    // Sent only once the first variable has really been read, so an open connection that does not
    // answer is not announced. A pass that starts again at the first variable sends it again.
    if (position.subIndex == 0)
        emit connected();
    bool changed = false;
    {
        QMutexLocker locker(&m_mutex);
        const QVariant cached = m_systemValues.value(var);
        // An empty cache entry counts as a change, so the first value is announced even if it is
        // 0, false or an empty string.
        changed = !(cached.isValid() && cached == value);
        if (changed)
            m_systemValues.insert(var, value);
    }
    if (changed)
        emit systemVariableChanged(var, value);
    // Called for an unchanged value too: its signals go out at each read, not only when the cache
    // changes. The mutex is not held here, as the receivers may run code of their own.
    const bool countReset = actOnSystemVariable(var, value);
    QMutexLocker locker(&m_mutex);
    // A refresh while the signals went out has put the position back to the start; this
    // step must not move it on.
    if (!countReset && !positionStillValid(position))
        return true;
    // A changed count resets the position to the start of phase 0; advancing from there
    // goes on with the item after Num_Channels, or reads Num_Thermocouples again.
    if (++m_subIndex >= list.size()) {
        m_phase = 1;
        m_index = 0;
        m_subIndex = 0;
    }
    return true;
}

// Passes one value on to the signal or setting that belongs to it. Returns true only if a changed
// count made this step reset the position itself; readSystemVariables then advances from the new
// position instead of taking the reset for a foreign one and giving up.
bool AdsController::actOnSystemVariable(Variable var, const QVariant &value)
{
    // Relies on the 24 assignment ids being consecutive in the enum. The difference is the
    // channel: TC_Assigned_to_channel_5 minus TC_Assigned_to_channel_0 gives 5.
    if (var >= TC_Assigned_to_channel_0 && var <= TC_Assigned_to_channel_23) {
        reportTcAssignment(var - TC_Assigned_to_channel_0, value.toInt());
        return false;
    }
    switch (var) {
    case Num_Channels: {
        // Only this thread changes the count, so a difference means this step reset.
        const int before = numChannels();
        // The count is compared before and after, not with the value read, so a value that
        // setChannelsNumber does not take over unchanged is not mistaken for a reset.
        setChannelsNumber(value.toInt());
        return numChannels() != before;
    }
    case Num_Thermocouples: {
        QMutexLocker locker(&m_mutex);
        // Capped like the channel count: the thermocouple vectors are of fixed size.
        const int count = qMin(value.toInt(), 24);
        // A count of zero or less is ignored and the old one kept. A reading of 30 is cut to 24,
        // so it causes no reset if m_tcCount is 24 already.
        if (count > 0 && count != m_tcCount) {
            m_tcCount = count;
            resetCaches();
            emit TCcountChanged(count);
            return true;
        }
        break;
    }
    case i_Lock_Code:
        emit event_lock_code_changed(value.toString());
        break;
    case b_System_is_SAFE_CONTROLLER:
        emit SafeSystemSelected(value.toBool());
        break;
    case Sys_Use_Fahrenheit:
        emit fahrenheitChanged(value.toBool());
        break;
    case lr_TC_Discrepancy_Allow:
        emit Discrepancy_Allowance_Change(value.toDouble());
        break;
    case ui_seconds_to_close_TC_temp_Change:
        emit event_startup_hold_contactor_close(value.toInt());
        break;
    case ui_seconds_for_TC_temp_Change:
        emit event_startup_time_after_contactor_for_temp_change(value.toInt());
        break;
    case b_Enable_startup_tests:
        emit event_startup_enable(value.toBool());
        break;
    case lr_TC_temp_change_startup_test:
        emit event_startup_temp_Change_for_pass(value.toDouble());
        break;
    case is_Ramp_control:
        emit event_ramp_control(value.toBool());
        break;
    case ui_cool_spread_amount:
        emit event_cool_control_spread(value.toInt());
        break;
    case s_System_Time:
        emit event_Systime_changed(value.toString());
        break;
    case ui_num_point_between_Log_writes:
        emit event_Log_Points_write_changed(value.toInt());
        break;
    default:
        break;
    }
    return false;
}

// ---- phase 1: recipes, one channel per step ----

bool AdsController::readRecipes()
{
    const PollPosition position = pollPosition();
    // Like the settings, recipes are read only before the first full cycle. The second condition
    // also covers a channel count of zero.
    if (position.dataReady || position.index >= position.channelCount) {
        QMutexLocker locker(&m_mutex);
        m_phase = 2;
        m_index = 0;
        m_subIndex = 0;
        return true;
    }
    // Only the name, curve and step count fail the step. A step entry the controller cannot
    // serve (a Num_Steps beyond its array, say) would otherwise drop the link at every cycle
    // and the station would never become data-ready; it shows among the failed variables.
    Recipe recipe;
    if (!readRecipeFromPlc(position.index, recipe))
        return false;
    if (!positionStillValid(position))
        return true;
    emit recipeChanged(position.index, recipe);
    // The position is checked a second time because a reset may have come while recipeChanged was
    // being delivered. Check and advance share one lock, so no reset can slip in between them.
    QMutexLocker locker(&m_mutex);
    if (!positionStillValid(position))
        return true;
    if (++m_index >= m_channelCount) {
        m_phase = 2;
        m_index = 0;
    }
    m_subIndex = 0;
    return true;
}

// ---- phase 2: modes and, on even cycles, faults; two sub-steps per channel ----

bool AdsController::readModesAndFaults()
{
    const PollPosition position = pollPosition();
    const int channel = position.index;
    if (channel >= position.channelCount) {
        QMutexLocker locker(&m_mutex);
        m_phase = 3;
        m_index = 0;
        m_subIndex = 0;
        return true;
    }
    // Cycles 0, 2, 4 and so on read faults. In odd cycles the second sub-step of a channel makes
    // no request and just advances.
    const bool faultCycle = position.cycle % 2 == 0;
    // System faults do not belong to a channel, so they are read once per fault cycle, ahead of
    // the mode of channel 0.
    if (channel == 0 && position.subIndex == 0 && faultCycle) {
        QVariant faults;
        {
            // Copied out and later stored back, because readSystemFaults makes requests and must
            // run without the mutex.
            QMutexLocker locker(&m_mutex);
            faults = m_systemFaults;
        }
        bool changed = false;
        if (!readSystemFaults(faults, changed))
            return false;
        if (!positionStillValid(position))
            return true;
        if (changed) {
            {
                QMutexLocker locker(&m_mutex);
                m_systemFaults = faults;
            }
            emit systemFaultsChanged(faults.toInt());
        }
    }
    if (position.subIndex == 0) {
        QVariant mode;
        {
            QMutexLocker locker(&m_mutex);
            mode = m_channelModes.value(channel);
        }
        bool changed = false;
        if (!readChannelMode(channel, mode, changed))
            return false;
        if (!positionStillValid(position))
            return true;
        if (changed) {
            {
                QMutexLocker locker(&m_mutex);
                // value() above tolerates a channel beyond the vector and returns an invalid
                // QVariant, but operator[] does not, so the store needs its own check.
                if (channel < m_channelModes.size())
                    m_channelModes[channel] = mode;
            }
            emit channelModeChanged(channel, ChannelMode(mode.toInt()));
        }
    } else if (faultCycle) {
        bool changed = false;
        if (!readChannelFaults(channel, changed))
            return false;
        if (changed) {
            QVector<int> faults;
            {
                QMutexLocker locker(&m_mutex);
                faults = m_currentFaults.value(channel);
            }
            emit channelFaultsChanged(channel, faults);
        }
    }
    QMutexLocker locker(&m_mutex);
    if (!positionStillValid(position))
        return true;
    // Sub-step 0 reads the mode, sub-step 1 the faults. With two channels the order is 0/0, 0/1,
    // 1/0, 1/1, then phase 3.
    if (++m_subIndex > 1) {
        m_subIndex = 0;
        if (++m_index >= m_channelCount) {
            m_phase = 3;
            m_index = 0;
        }
    }
    return true;
}

// Asks for the flag of the cached mode first, so an unchanged mode costs one request. With Manual
// cached and its flag clear, Automatic and then PercentageTimer are asked. The argument mode is
// overwritten only when a different flag is found set.
bool AdsController::readChannelMode(int channel, QVariant &mode, bool &changed)
{
    changed = false;
    auto flagSet = [this, channel](Variable flag, bool &set) {
        QVariant value;
        if (!readVariable(channelVariableName(flag, channel), Bool, value))
            return false;
        set = value.toBool();
        return true;
    };
    static const struct
    {
        ChannelMode mode;
        Variable flag;
    } order[] = {
        {Automatic, Mode_Automatic},
        {Manual, Mode_Manual},
        {PercentageTimer, Mode_Percentage_Timer},
    };
    const bool cached = mode.isValid();
    // The value -1 is meant to match no entry, so without a cached mode the first loop asks
    // nothing and the second tries all three flags.
    const int cachedMode = cached ? mode.toInt() : -1;
    for (const auto &entry : order) {
        if (entry.mode == cachedMode) {
            bool set = false;
            if (!flagSet(entry.flag, set))
                return false;
            if (set)
                return true;
        }
    }
    for (const auto &entry : order) {
        if (entry.mode == cachedMode)
            continue;
        bool set = false;
        if (!flagSet(entry.flag, set))
            return false;
        if (set) {
            mode = QVariant(int(entry.mode));
            changed = true;
            return true;
        }
    }
    // No mode flag set: a controller answer the receivers cannot show (they expect a mode).
    // Taken as a failed read, which closes the link.
    qDebug() << "No mode flag set for channel" << channel;
    return false;
}

// Reads the summary flag first; if it is clear, the list is empty and the single flags are not
// asked. That is how faults that have gone away are cleared with one request.
bool AdsController::readChannelFaults(int channel, bool &changed)
{
    changed = false;
    QVariant faulted;
    if (!readVariable(channelVariableName(Faulted, channel), Bool, faulted))
        return false;
    QVector<int> codes;
    if (faulted.toBool() && !readFaultFlags(channel, codes))
        return false;
    // Such a channel has no list to store into. The step still counts as read, so the link stays
    // up and no change is reported.
    if (channel < 0 || channel >= FaultListCount)
        return true;
    QMutexLocker locker(&m_mutex);
    // The old list has to be saved before it is overwritten, as the comparison below uses it. This
    // happens at each fault read, so after an unchanged one both lists are equal.
    m_previousFaults[channel] = m_currentFaults.at(channel);
    m_currentFaults[channel] = codes;
    changed = m_previousFaults.at(channel) != codes;
    return true;
}

bool AdsController::readFaultFlags(int channel, QVector<int> &codes)
{
    const QMap<int, int> &faultCodes = channelFaultCodes();
    // QMap iterates in key order, so the same set of flags gives the same list each time. The
    // comparison in readChannelFaults depends on that order.
    for (auto it = faultCodes.constBegin(); it != faultCodes.constEnd(); ++it) {
        const Variable flag = Variable(it.key());
        bool ignored = false;
        // In recorder-only operation a flag that has an ignore setting is skipped even if the
        // setting is off. Skipped flags are not requested and never reach the list.
        if (hasIgnoreSetting(flag, ignored) && (ignored || m_recorderOnly))
            continue;
        QVariant value;
        if (!readVariable(channelVariableName(flag, channel), Bool, value))
            return false;
        if (value.toBool())
            codes.append(it.value());
    }
    return true;
}

// Combines the set flags into one number: flags with the bits 1 and 4 give 5. The single flags are
// asked only if the summary flag is set; otherwise the mask is 0.
bool AdsController::readSystemFaults(QVariant &faults, bool &changed)
{
    changed = false;
    QVariant faulted;
    if (!readSystemVariable(bSysFaulted, faulted))
        return false;
    int mask = 0;
    if (faulted.toBool()) {
        const QMap<int, int> &bits = systemFaultBits();
        for (auto it = bits.constBegin(); it != bits.constEnd(); ++it) {
            QVariant value;
            if (!readSystemVariable(Variable(it.key()), value))
                return false;
            if (value.toBool())
                mask |= it.value();
        }
    }
    // An invalid value means nothing has been read yet, so even a first mask of 0 is reported as a
    // change.
    if (!faults.isValid() || faults.toInt() != mask) {
        faults = QVariant(mask);
        changed = true;
    }
    return true;
}

// ---- phase 3: channel variables, one per step ----

bool AdsController::readChannelVariables()
{
    const PollPosition position = pollPosition();
    const QVector<Variable> &list = channelVariables();
    const int channel = position.index;
    // Covers a channel count of zero and an empty variable list, either of which would otherwise
    // lead to a read beyond the end.
    if (channel >= position.channelCount || position.subIndex >= list.size()) {
        QMutexLocker locker(&m_mutex);
        m_phase = 4;
        m_index = 0;
        m_subIndex = 0;
        return true;
    }
    const Variable var = list.at(position.subIndex);
    QVariant value;
    if (!readVariable(channelVariableName(var, channel), variableType(var), value))
        return false;
    bool changed = false;
    {
        QMutexLocker locker(&m_mutex);
        // Checked under the same lock as the store, so a reset cannot empty the cache between the
        // two and then find an old value in it.
        if (!positionStillValid(position))
            return true;
        m_alive = true;
        QMap<int, QVariant> &values = m_channelValues[channel];
        const QVariant cached = values.value(var);
        changed = !(cached.isValid() && cached == value);
        if (changed)
            values.insert(var, value);
    }
    if (changed)
        emit channelVariableChanged(channel, var, value);
    QMutexLocker locker(&m_mutex);
    if (!positionStillValid(position))
        return true;
    // Goes through all variables of one channel before the next channel. With 3 variables and 2
    // channels the phase takes 6 steps.
    if (++m_subIndex >= list.size()) {
        m_subIndex = 0;
        if (++m_index >= m_channelCount) {
            m_phase = 4;
            m_index = 0;
        }
    }
    return true;
}

// ---- phase 5: thermocouple display temperatures, thermocouples below the channel count ----

bool AdsController::readTcVariables()
{
    const PollPosition position = pollPosition();
    const int thermocouple = position.index;
    // The limit is the channel count, not m_tcCount, so thermocouples with higher numbers are not
    // read here.
    if (thermocouple >= position.channelCount) {
        QMutexLocker locker(&m_mutex);
        m_phase = PhaseComplete;
        m_index = 0;
        m_subIndex = 0;
        return true;
    }
    // Unlike phase 3, this reads the whole list in one step, so a long tcVariables() holds up
    // other queued calls for longer.
    for (const Variable var : tcVariables()) {
        QVariant value;
        if (!readVariable(channelVariableName(var, thermocouple), variableType(var), value))
            return false;
        bool changed = false;
        {
            QMutexLocker locker(&m_mutex);
            if (!positionStillValid(position))
                return true;
            // Shares its cache with phase 3. A variable in both lists would be announced only by
            // the phase that first sees the new value, since the other then finds it cached.
            QMap<int, QVariant> &values = m_channelValues[thermocouple];
            const QVariant cached = values.value(var);
            changed = !(cached.isValid() && cached == value);
            if (changed)
                values.insert(var, value);
        }
        if (changed)
            emit channelTCVariableChanged(thermocouple, var, value);
    }
    QMutexLocker locker(&m_mutex);
    if (!positionStillValid(position))
        return true;
    if (++m_index >= m_channelCount) {
        m_phase = PhaseComplete;
        m_index = 0;
    }
    m_subIndex = 0;
    return true;
}

// ---- reading one symbol ----

bool AdsController::readVariable(const QString &symbol, Type type, QVariant &value)
{
    bool ok = false;
    switch (type) {
    case Bool: {
        quint8 byte = 0;
        ok = m_connection != nullptr && m_connection->read(symbol, &byte, sizeof byte);
        // Any byte other than 0 counts as true.
        value = QVariant(ok && byte != 0);
        return ok;
    }
    case UInt16: {
        quint16 word = 0;
        ok = m_connection != nullptr && m_connection->read(symbol, &word, sizeof word);
        // Widened to int, which holds the full range: the bytes 2C 01 become 300, and FF FF
        // becomes 65535, not -1.
        value = QVariant(ok ? int(qFromLittleEndian(word)) : 0);
        return ok;
    }
    case Int32: {
        quint32 dword = 0;
        ok = m_connection != nullptr && m_connection->read(symbol, &dword, sizeof dword);
        // Despite the name of the type the value is unsigned: four bytes FF become 4294967295.
        value = QVariant(ok ? uint(qFromLittleEndian(dword)) : 0u);
        return ok;
    }
    case Double: {
        double real = 0.0;
        ok = m_connection != nullptr && m_connection->read(symbol, &real, sizeof real);
        value = QVariant(ok ? qFromLittleEndian(real) : 0.0);
        return ok;
    }
    case String: {
        QString text;
        ok = m_connection != nullptr && m_connection->readString(symbol, text);
        value = QVariant(ok ? text : QString());
        return ok;
    }
    }
    return false;
}

bool AdsController::readSystemVariable(Variable var, QVariant &value)
{
    const QString symbol = systemVariableName(var);
    // Reported as a failed read without a request. An id without a symbol in systemVariables()
    // would therefore make phase 0 fail and end in linkFailed.
    if (symbol.isEmpty()) {
        // The reserved id has no symbol on the controller.
        value = zeroOf(variableType(var));
        return false;
    }
    return readVariable(symbol, variableType(var), value);
}
