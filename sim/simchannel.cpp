/*
 * Simulates a heating channel whose buttons, settings and results are symbols in a shared table,
 * while the object keeps the timers, the calibration copy and the part's true temperature.
 * servicePushButtons turns button flags into mode changes, starts and stops; advance then moves
 * timers, set point, output and lastly temperature. The set point comes from the recipe, the
 * manual ramp or, for a slave, followMaster. A thermostat or the percentage timer switches the
 * output, which decides whether the part heats or cools. logPoint copies the results into the
 * rings. The symbols must be published before the constructor runs.
 */
#include "sim/simchannel.h"

#include "sim/plcsymbols.h"
#include "sim/symboltable.h"

#include <cmath>

namespace {

constexpr double HeaterTimeConstant = 1800.0; // seconds for the part to close 63 % of the gap
constexpr double Hysteresis = 0.5;            // degrees around the set point
constexpr double PercentagePeriod = 60.0;     // seconds of one percentage-timer period
constexpr double OutputTestSeconds = 10.0;
constexpr double StartupTestSeconds = 30.0;
constexpr double FullLoadCurrent = 20.0;      // amperes at 100 % output scaling
// Lies above the highest channel number, 23, so masterChannel reports it as no master.
constexpr int NoMaster = 99;

// Where the part starts and what it cools towards while the output is off.
double ambient(bool fahrenheit)
{
    return fahrenheit ? 70.0 : 21.0;
}

// What the part approaches with the output on all the time. It lies above the default maximum of
// 1800 °F or 982 °C, so set points up to there can be reached.
double fullPower(bool fahrenheit)
{
    return fahrenheit ? 2000.0 : 1093.0;
}

// The order must match the values array in logPoint: actual, set point, upper limit, lower limit.
const char *const ringArrays[] = {
    "lr_arr_Heating_Points", "lr_arr_Set_Points", "lr_arr_Upper_Tollerance",
    "lr_arr_Lower_Tollerance",
};

} // namespace

// The table is borrowed and must outlive the channel. ringSlots has to be the size the ring arrays
// were published with, as logPoint relies on it to stay inside them.
SimChannel::SimChannel(SymbolTable *symbols, int channel, int ringSlots)
    : m_s(symbols), m_channel(channel),
      m_prefix(QStringLiteral("GVL_Heating.Ch[%1].").arg(channel)),
      m_noise(quint32(channel) * 7919u + 17u) // fixed seeds: runs repeat exactly
{
    m_modeAutomatic = sym("Mode_Automatic");
    m_modeManual = sym("Mode_Manual");
    m_modePercentage = sym("Mode_Percentage_Timer");
    m_modeTest = sym("Mode_Output_Test");
    m_reqAutomatic = sym("Mode_Automatic_Req");
    m_reqManual = sym("Mode_Manual_Req");
    m_reqPercentage = sym("Mode_Percentage_Timer_Req");
    m_reqTest = sym("Mode_Test_Req");
    m_start = sym("Start");
    m_restart = sym("Restart");
    m_pause = sym("Pause");
    m_paused = sym("Paused");
    m_unpause = sym("Unpause");
    m_stopButton = sym("Stop");
    m_running = sym("Running");
    m_skipNext = sym("Skip_Next");
    m_skipPrev = sym("Skip_Prev");
    m_promote = sym("PROMOTE_TO_MASTER");
    m_setAsSlave = sym("b_Set_as_slave");
    m_startTestReq = sym("b_Start_Test_Req");
    m_isSlave = sym("IsSlave");
    m_slaveTo = sym("SlaveToChannel");
    m_slaveRunning = sym("IsSlaveChannelRunning");
    m_manualRate = sym("Manual_Step.Rate");
    m_manualEnd = sym("Manual_Step.Rate_End_Temperature");
    m_percent = sym("Percentage_Timer_Percent");
    m_desired = sym("Desired_Temperature");
    m_actual = sym("Actual_Temperature");
    m_upper = sym("Actual_Upper_Toll");
    m_lower = sym("Actual_Lower_Toll");
    m_redundant = sym("Redundant_Temperature");
    m_current = sym("Actual_Current");
    m_output = sym("Output");
    m_pid = sym("PID_output");
    m_contactorCount = sym("lr_Contactor_count");
    m_scaling = sym("Power_Output_Scaling");
    m_maxTemperature = sym("lr_Maximum_allowable_Temperature");
    m_tolUpperRamp = sym("Temperature_Tolerance_Upper_Ramp");
    m_tolLowerRamp = sym("Temperature_Tolerance_Lower_Ramp");
    m_tolUpperHold = sym("Temperature_Tolerance_Upper_Hold");
    m_tolLowerHold = sym("Temperature_Tolerance_Lower_Hold");
    m_faulted = sym("Faulted");
    m_noRecipe = sym("Fault_No_Recipe_present");
    m_noManual = sym("Fault_No_Manual_values");
    m_startupRunning = sym("b_Start_up_test_running");
    m_startupPassed = sym("b_Startup_test_Passed");
    m_runCalib = sym("pb_Run_Calib");
    m_clearCalib = sym("pb_Clear_Calib");
    m_calib1 = sym("Calib_deviation[1]"); // the elements are published one after the other
    // The offset belongs to GVL_System, so its full name is looked up without the channel prefix
    // that sym adds.
    m_offset = m_s->indexOf(
        QStringLiteral("GVL_System.lr_arr_Calibration_Offset_Ch[%1]").arg(channel));
    m_numSteps = sym("Recipe.Num_Steps");
    m_currentStep = sym("Recipe.Current_Step");
    m_minutesLeft = m_s->indexOf(
        QStringLiteral("GVL_Heating.Ch_data[%1].ui_minutes_left_in_step").arg(channel));
    m_index = sym("idx_Data_Point");
    m_rollOver = sym("ui_roll_over_count");
    m_logged = sym("ui_num_logged_points");
    for (int a = 0; a < 4; ++a)
        m_ring[a] = sym(QStringLiteral("%1[1]").arg(QLatin1String(ringArrays[a])));
    m_ringSlots = ringSlots;
    // Looking the steps up here spares runRecipe from building and searching names on each call.
    for (int s = 0; s < PlcSymbols::RecipeSteps; ++s) {
        const QString entry = QStringLiteral("Recipe.Steps[%1].").arg(s);
        m_steps.append(Step{sym(entry + "is_Rate"), sym(entry + "Rate"),
                            sym(entry + "Rate_End_Temperature"), sym(entry + "is_Hold"),
                            sym(entry + "Hold_Time_Days"), sym(entry + "Hold_Time_Hours"),
                            sym(entry + "Hold_Time_Minutes")});
    }
    for (const QString &flag : PlcSymbols::channelFaultFlags())
        m_faultFlags << sym(flag);
}

int SimChannel::sym(const QString &suffix) const
{
    const int index = m_s->indexOf(m_prefix + suffix);
    // A negative index means that the name is not published; in debug builds this catches a
    // misspelt suffix at construction.
    Q_ASSERT(index >= 0);
    return index;
}

// Expects a stopped channel. The temperature is set first because three symbols below are filled
// from it.
void SimChannel::setDefaults(bool fahrenheit)
{
    m_temperature = ambient(fahrenheit);
    m_s->setBool(m_modeAutomatic, true);
    m_s->setString(sym("Channel_Name"), QStringLiteral("Channel %1").arg(m_channel + 1));
    m_s->setBool(sym("channel_type_output"), true);
    m_s->setUInt(sym("ui_monitoring_channel"), NoMaster);
    m_s->setUInt(m_slaveTo, NoMaster);
    m_s->setUInt(sym("ui_machine_number"), 1);
    m_s->setUInt(sym("CT_Upper_Ratio"), 100);
    m_s->setUInt(sym("CT_Lower_Ratio"), 5);
    m_s->setDouble(sym("CT_Load_Resistor"), 10.0);
    m_s->setDouble(sym("Power_Output_Scaling"), 100.0);
    m_s->setDouble(m_maxTemperature, fahrenheit ? 1800.0 : 982.0);
    for (int tolerance : {m_tolUpperRamp, m_tolLowerRamp, m_tolUpperHold, m_tolLowerHold})
        m_s->setDouble(tolerance, 25.0);
    m_s->setDouble(m_actual, m_temperature);
    m_s->setDouble(m_redundant, m_temperature);
    m_s->setDouble(m_desired, m_temperature);
    m_s->setUInt(m_index, 1);
    // Zero seconds leave timers and temperature where they are but fill in the derived symbols. It
    // follows the tolerances because it computes the band: a set point of 70 with 25 either way
    // gives 95 and 45.
    advance(0, fahrenheit);
}

// Reads and clears the flag, so one press acts once. Callers put it first in their conditions, so
// that a press is used up even when the rest of the condition refuses it.
bool SimChannel::takeButton(int index)
{
    if (!m_s->boolAt(index))
        return false;
    m_s->setBool(index, false);
    return true;
}

// Keeps the three run modes exclusive. The output test has its own flag and leaves the chosen mode
// in place.
void SimChannel::setMode(int modeFlag)
{
    for (int flag : {m_modeAutomatic, m_modeManual, m_modePercentage})
        m_s->setBool(flag, flag == modeFlag);
}

void SimChannel::servicePushButtons()
{
    // Read once, so a Stop in the same pass does not yet free the mode. If several modes are
    // requested together, the last one tested wins.
    const bool running = m_s->boolAt(m_running);
    // A running channel keeps its mode; the request is taken and dropped.
    if (takeButton(m_reqAutomatic) && !running)
        setMode(m_modeAutomatic);
    if (takeButton(m_reqManual) && !running)
        setMode(m_modeManual);
    if (takeButton(m_reqPercentage) && !running)
        setMode(m_modePercentage);
    if (takeButton(m_reqTest) && !running) {
        m_testLeft = OutputTestSeconds;
        m_s->setBool(m_modeTest, true);
    }
    // A request during a start-up test is dropped and does not lengthen it.
    if (takeButton(m_startTestReq) && m_startupLeft <= 0) {
        m_startupLeft = StartupTestSeconds;
        m_s->setBool(m_startupRunning, true);
        m_s->setBool(m_startupPassed, false);
    }
    // Stop is handled before Start, and Start reads the running flag afresh, so both together
    // restart a running channel.
    if (takeButton(m_stopButton))
        stop();
    if (takeButton(m_start) && !m_s->boolAt(m_running))
        start();
    if (takeButton(m_restart)) {
        stop();
        start();
    }
    if (takeButton(m_pause) && m_s->boolAt(m_running))
        m_s->setBool(m_paused, true);
    if (takeButton(m_unpause))
        m_s->setBool(m_paused, false);
    // Read after Start and Stop, so a skip acts on the state they left behind.
    const bool automatic = m_s->boolAt(m_modeAutomatic) && m_s->boolAt(m_running);
    const int step = int(m_s->uintAt(m_currentStep));
    if (takeButton(m_skipNext) && automatic)
        beginStep(step + 1);
    // On step 0 this begins the same step again, with its hold time back at zero.
    if (takeButton(m_skipPrev) && automatic)
        beginStep(qMax(0, step - 1));
    if (takeButton(m_promote)) {
        m_s->setBool(m_isSlave, false);
        m_s->setUInt(m_slaveTo, NoMaster);
    }
    // Sets only the flag. isSlave stays false until SlaveToChannel also names a valid master.
    if (takeButton(m_setAsSlave))
        m_s->setBool(m_isSlave, true);
    serviceCalibration();
}

void SimChannel::serviceCalibration()
{
    if (takeButton(m_clearCalib)) {
        for (int k = 0; k < PlcSymbols::CalibrationPoints; ++k)
            m_s->setDouble(m_calib1 + k, 0.0);
        m_calibration.clear();
    }
    // Takes a copy, so later edits to Calib_deviation change no reading until the next run. With
    // both buttons pressed the copy holds zeros and corrects nothing.
    if (takeButton(m_runCalib)) {
        m_calibration.clear();
        for (int k = 0; k < PlcSymbols::CalibrationPoints; ++k)
            m_calibration.append(m_s->doubleAt(m_calib1 + k));
    }
}

// The input reads the part plus the channel's offset; a calibrated channel then takes off
// the deviation recorded near that reading, interpolated between the calibration points.
double SimChannel::calibratedReading(double raw, bool fahrenheit) const
{
    const double reading = raw + m_s->doubleAt(m_offset);
    if (m_calibration.isEmpty())
        return reading;
    QVector<double> points;
    for (int k = 0; k < PlcSymbols::CalibrationPoints; ++k) {
        // The twelve points are 0 to 2000 °F in steps of 250, then 2100, 2200 and 2300. In Celsius
        // they are the same temperatures converted, ending at 1260.
        const double f = k <= 8 ? k * 250.0 : 2000.0 + (k - 8) * 100.0;
        points.append(fahrenheit ? f : (f - 32) * 5 / 9);
    }
    // Outside the calibrated range the deviation of the nearest end point applies unchanged.
    if (reading <= points.first())
        return reading - m_calibration.first();
    for (int k = 1; k < points.size(); ++k) {
        if (reading <= points.at(k)) {
            // A reading of 300 °F lies 0.2 of the way from 250 to 500. With deviations of 1 and 2
            // there, 1.2 is taken off, which gives 298.8.
            const double share = (reading - points.at(k - 1)) / (points.at(k) - points.at(k - 1));
            const double before = m_calibration.at(k - 1);
            return reading - (before + share * (m_calibration.at(k) - before));
        }
    }
    return reading - m_calibration.last();
}

void SimChannel::start()
{
    // A refused start raises a fault and leaves the channel stopped. Percentage mode has no such
    // check.
    if (m_s->boolAt(m_modeAutomatic) && m_s->uintAt(m_numSteps) == 0) {
        raise(m_noRecipe);
        return;
    }
    if (m_s->boolAt(m_modeManual) && m_s->doubleAt(m_manualRate) <= 0) {
        raise(m_noManual);
        return;
    }
    m_s->setBool(m_running, true);
    m_s->setBool(m_paused, false);
    // Ramps start from where the part is, not from a stale set point.
    m_s->setDouble(m_desired, m_s->doubleAt(m_actual));
    // The percentage timer begins a new period, so its on phase comes first.
    m_periodElapsed = 0;
    if (m_s->boolAt(m_modeAutomatic))
        beginStep(0);
}

// Does not touch the output; the next advance switches it off once no output test is running.
void SimChannel::stop()
{
    m_s->setBool(m_running, false);
    m_s->setBool(m_paused, false);
    m_s->setUInt(m_minutesLeft, 0);
    m_holding = true;
}

void SimChannel::beginStep(int step)
{
    m_holdElapsed = 0;
    // Num_Steps is limited to the 30 steps that were looked up.
    const int last = qMin(int(m_s->uintAt(m_numSteps)), PlcSymbols::RecipeSteps);
    // The range test comes first because it guards the access to m_steps. A step that is neither
    // ramp nor hold ends the recipe even if Num_Steps counts further.
    const bool valid = step < last
                       && (m_s->boolAt(m_steps[step].isRate) || m_s->boolAt(m_steps[step].isHold));
    if (!valid) {
        stop(); // the recipe is done
        return;
    }
    m_s->setUInt(m_currentStep, quint32(step));
}

// Moves the set point up or down and returns true once it is at the target. At 360 degrees an
// hour, 10 seconds move it by 1 degree. A last stretch no longer than that lands exactly on the
// target, and a rate of zero or less jumps there at once.
bool SimChannel::rampTowards(double target, double ratePerHour, double seconds)
{
    const double desired = m_s->doubleAt(m_desired);
    const double delta = ratePerHour * seconds / 3600.0;
    if (ratePerHour <= 0 || qAbs(target - desired) <= delta) {
        m_s->setDouble(m_desired, target);
        return true;
    }
    m_s->setDouble(m_desired, desired + (target > desired ? delta : -delta));
    return false;
}

void SimChannel::runRecipe(double seconds)
{
    const int step = int(m_s->uintAt(m_currentStep));
    // The current step is a symbol and can be set from outside, so it is checked before it is used
    // as an index.
    if (step >= PlcSymbols::RecipeSteps) {
        stop();
        return;
    }
    const Step &refs = m_steps[step];
    // A step marked as both ramp and hold runs as a ramp.
    if (m_s->boolAt(refs.isRate)) {
        m_holding = false;
        const double rate = m_s->doubleAt(refs.rate);
        const double end = m_s->doubleAt(refs.end);
        const bool reached = rampTowards(end, rate, seconds);
        // Uses the set point just moved: 100 degrees left at 200 an hour are 30 minutes. The
        // result is rounded up and capped at what 16 bits hold.
        const double left = rate > 0 ? qAbs(end - m_s->doubleAt(m_desired)) / rate * 60.0 : 0;
        m_s->setUInt(m_minutesLeft, quint32(qMin(65535.0, std::ceil(left))));
        // Follows the write of the minutes, because ending the recipe sets them to zero. The next
        // step starts moving with the next call.
        if (reached)
            beginStep(step + 1);
        return;
    }
    m_holding = true;
    m_holdElapsed += seconds;
    // One hour and 30 minutes give 5400 seconds. The factor 24.0 makes the sum floating point, so
    // large entries cannot overflow an integer.
    const double total = ((m_s->uintAt(refs.days) * 24.0 + m_s->uintAt(refs.hours)) * 60
                          + m_s->uintAt(refs.minutes)) * 60;
    const double left = total - m_holdElapsed;
    m_s->setUInt(m_minutesLeft, quint32(qBound(0.0, std::ceil(left / 60.0), 65535.0)));
    if (left <= 0)
        beginStep(step + 1);
}

void SimChannel::runManual(double seconds)
{
    // There is no end to a manual run: once the target is reached the set point holds there until
    // a stop, and a changed target starts a new ramp.
    m_holding = rampTowards(m_s->doubleAt(m_manualEnd), m_s->doubleAt(m_manualRate), seconds);
}

void SimChannel::runPercentageTimer(double seconds)
{
    m_periodElapsed = std::fmod(m_periodElapsed + seconds, PercentagePeriod);
    // 25 % keeps the output on for the first 15 of 60 seconds. At 0 the comparison below is never
    // true, at 100 it always is.
    const double onFor = qBound(0.0, m_s->doubleAt(m_percent), 100.0) / 100.0 * PercentagePeriod;
    driveOutput(m_periodElapsed < onFor);
}

void SimChannel::driveOutput(bool on)
{
    // Counts only changes from off to on, so the old output must be read before it is overwritten.
    // Output is switched nowhere else in this class, which keeps the count right.
    if (on && !m_s->boolAt(m_output))
        m_s->setDouble(m_contactorCount, m_s->doubleAt(m_contactorCount) + 1);
    m_s->setBool(m_output, on);
}

void SimChannel::advance(double seconds, bool fahrenheit)
{
    const bool running = m_s->boolAt(m_running);
    const bool paused = m_s->boolAt(m_paused);
    // Runs beside whatever the channel is doing and passes when its time is up.
    if (m_startupLeft > 0) {
        m_startupLeft -= seconds;
        if (m_startupLeft <= 0) {
            m_s->setBool(m_startupRunning, false);
            m_s->setBool(m_startupPassed, true);
        }
    }
    // An output test comes before a run: a channel started meanwhile keeps its recipe and timers
    // still until the test is over.
    if (m_testLeft > 0) {
        m_testLeft -= seconds;
        driveOutput(m_testLeft > 0);
        m_s->setBool(m_modeTest, m_testLeft > 0);
    } else if (running && m_s->boolAt(m_modePercentage)) {
        if (!paused)
            runPercentageTimer(seconds);
        else
            driveOutput(false);
    } else if (running) {
        // A pause freezes the set point while the thermostat below goes on holding it. A slave
        // skips this part because followMaster supplies its set point.
        if (!paused && !isSlave()) {
            if (m_s->boolAt(m_modeAutomatic))
                runRecipe(seconds);
            else
                runManual(seconds);
        }
        const double error = m_s->doubleAt(m_desired) - m_temperature;
        // For a set point of 500 the output comes on below 499.5 and stays on until 500.5. It uses
        // the true temperature, so noise and calibration cannot make it chatter.
        const bool on = m_s->boolAt(m_output) ? error > -Hysteresis : error > Hysteresis;
        // The running flag is read again because runRecipe may just have ended the recipe.
        driveOutput(on && m_s->boolAt(m_running));
    } else {
        driveOutput(false);
    }
    moveTemperature(seconds, fahrenheit);
}

void SimChannel::moveTemperature(double seconds, bool fahrenheit)
{
    const bool on = m_s->boolAt(m_output);
    const double target = on ? fullPower(fahrenheit) : ambient(fahrenheit);
    // The exponential makes the result independent of how time is divided: two steps of 10 seconds
    // equal one of 20. From 70 °F, 1800 seconds of heating lead to about 1290.
    m_temperature = target + (m_temperature - target) * std::exp(-seconds / HeaterTimeConstant);
    // The noise stays within 0.15 degrees either way and enters the reading only, never the stored
    // temperature.
    const double reading = calibratedReading(
        m_temperature + (m_noise.generateDouble() - 0.5) * 0.3, fahrenheit);
    const double desired = m_s->doubleAt(m_desired);
    m_s->setDouble(m_actual, reading);
    m_s->setDouble(m_redundant, reading + 0.3);
    // A stopped channel uses the hold tolerances, whatever it was doing before.
    const bool hold = m_holding || !m_s->boolAt(m_running);
    m_s->setDouble(m_upper, desired + m_s->doubleAt(hold ? m_tolUpperHold : m_tolUpperRamp));
    m_s->setDouble(m_lower, desired - m_s->doubleAt(hold ? m_tolLowerHold : m_tolLowerRamp));
    const double scaling = m_s->doubleAt(m_scaling) / 100.0;
    m_s->setDouble(m_current, on ? FullLoadCurrent * scaling + m_noise.generateDouble() * 0.2 : 0);
    // For display only, since the thermostat decides the output. It shows 50 at the set point and
    // reaches 100 from 25 degrees below it.
    m_s->setDouble(m_pid, on ? qBound(0.0, (desired - m_temperature) * 2.0 + 50.0, 100.0) : 0);
}

// Copies the master's state as it is at the call, so advancing the master first passes on its
// newest set point. Output and temperature remain the slave's own.
void SimChannel::followMaster(const SimChannel &master)
{
    const SymbolTable *s = master.m_s;
    m_s->setBool(m_running, s->boolAt(master.m_running));
    m_s->setBool(m_paused, s->boolAt(master.m_paused));
    m_s->setBool(m_slaveRunning, s->boolAt(master.m_running));
    m_s->setDouble(m_desired, s->doubleAt(master.m_desired));
    m_holding = master.m_holding;
}

void SimChannel::logPoint(int ringSize)
{
    ringSize = qMin(ringSize, m_ringSlots);
    if (ringSize < 1)
        return;
    // The index names the slot to write next. A value outside the ring, set from outside or left
    // from a larger ring, starts again at 1.
    int slot = int(m_s->uintAt(m_index));
    if (slot < 1 || slot > ringSize)
        slot = 1;
    const int values[] = {m_actual, m_desired, m_upper, m_lower};
    for (int a = 0; a < 4; ++a)
        m_s->setDouble(m_ring[a] + slot - 1, m_s->doubleAt(values[a]));
    ++slot;
    // In a ring of 100, writing slot 100 sends the index back to 1 and counts one roll-over; the
    // mask wraps that count from 65535 to 0.
    if (slot > ringSize) {
        slot = 1;
        m_s->setUInt(m_rollOver, (m_s->uintAt(m_rollOver) + 1) & 0xFFFF);
    }
    m_s->setUInt(m_index, quint32(slot));
    // Grows until the ring is full, then stays at its size.
    m_s->setUInt(m_logged, quint32(qMin(int(m_s->uintAt(m_logged)) + 1, ringSize)));
}

int SimChannel::ringSymbol(int array, int slot) const
{
    // Relies on the elements having consecutive indexes: slot 5 lies four after slot 1.
    return m_ring[array] + slot - 1;
}

void SimChannel::clearFaults()
{
    for (int flag : m_faultFlags)
        m_s->setBool(flag, false);
    m_s->setBool(m_faulted, false);
}

// Sets the summary flag together with the single one, as clearFaults clears them together. It does
// not stop the channel.
void SimChannel::raise(int flag)
{
    m_s->setBool(flag, true);
    m_s->setBool(m_faulted, true);
}

bool SimChannel::raiseFault(const QString &flagSuffix)
{
    const int index = m_s->indexOf(m_prefix + flagSuffix);
    // Refuses unknown names and also real symbols that are no fault flags, such as Running.
    if (!m_faultFlags.contains(index))
        return false;
    raise(index);
    return true;
}

// The flag alone is not enough: the master must be a valid channel other than this one, or the
// channel runs by itself.
bool SimChannel::isSlave() const
{
    const int master = masterChannel();
    return m_s->boolAt(m_isSlave) && master >= 0 && master != m_channel;
}

int SimChannel::masterChannel() const
{
    const int master = int(m_s->uintAt(m_slaveTo));
    return master < PlcSymbols::ChannelCount ? master : -1;
}

double SimChannel::actualTemperature() const
{
    return m_s->doubleAt(m_actual);
}

void SimChannel::symbolSet(int index)
{
    // Without this the next advance would overwrite the value from the old model state. Other
    // symbols need nothing here, as they are read from the table when used.
    if (index == m_actual)
        m_temperature = m_s->doubleAt(m_actual);
}
