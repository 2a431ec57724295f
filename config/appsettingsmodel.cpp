/*
 * Turns the stored settings and the controller's over-temperature limits into a form, then turns
 * the edited form back into stored settings and controller writes. The constructor keeps the
 * limits as text, and accept() compares against that text to tell an edit from an untouched field.
 * Ramp control and cool spread are compared with the settings store instead. Controller writes are
 * collected first and sent only once the input has parsed and the link is up.
 */
#include "config/appsettingsmodel.h"

#include <QtGlobal>

#include "storage/settingsstore.h"

namespace {

constexpr int ChannelsPerShunt = 6;
constexpr double LowestTemperature = -200.0;
constexpr double HighestTemperature = 2000.0;
constexpr int LongestDuration = 2000;

struct Write
{
    AdsController::Variable var;
    QVariant value;
};

} // namespace

AppSettingsModel::AppSettingsModel(AdsController *controller, int outputChannels)
    : m_controller(controller), m_outputChannels(outputChannels)
{
    const SettingsStore &settings = SettingsStore::instance();
    m_recorderOnly = settings.recorderOnly();
    m_torrak = settings.torrak();
    // A stored interval outside the list is replaced by a listed one here, so 45 opens as 60.
    m_loaded.sampleInterval = sampleIntervals().at(intervalIndex(settings.samplingInterval()));
    m_loaded.rampControl = settings.rampControl();
    m_loaded.coolSpread = settings.coolAmountControl();
    if (!m_torrak || m_controller == nullptr)
        return;
    bool valueOk = false;
    bool durationOk = false;
    const double value = m_controller->overTempMaxValue(&valueOk);
    const int duration = m_controller->overTempMaxDuration(&durationOk);
    // Both reads must succeed; if either fails, both texts stay empty and accept() skips the
    // limits.
    m_overTemperatureRead = valueOk && durationOk;
    if (m_overTemperatureRead) {
        m_loaded.maxTemperature = QString::number(value, 'g', 6);
        m_loaded.maxDuration = QString::number(duration);
    }
}

const QList<int> &AppSettingsModel::sampleIntervals()
{
    static const QList<int> intervals = {10, 30, 60, 120, 300};
    return intervals;
}

int AppSettingsModel::intervalIndex(int storedSeconds)
{
    const QList<int> &intervals = sampleIntervals();
    for (int i = 0; i < intervals.size(); ++i) {
        if (intervals.at(i) >= storedSeconds)
            return i;
    }
    // Longer than every choice: 500 falls back to the last entry, 300.
    return intervals.size() - 1;
}

int AppSettingsModel::shuntTripsShown() const
{
    if (m_recorderOnly)
        return 0;
    int shown = 1;
    // With 12 channels 12 > 6 holds but 12 > 12 does not, giving 2; a 13th channel gives 3. Zero
    // channels still give 1.
    for (int i = 1; i < ShuntTrips; ++i) {
        if (m_outputChannels > i * ChannelsPerShunt)
            shown = i + 1;
    }
    return shown;
}

AppSettingsModel::Outcome AppSettingsModel::accept(const Form &now)
{
    SettingsStore &settings = SettingsStore::instance();
    settings.setSamplingInterval(now.sampleInterval);

    QList<Write> writes;
    // A limit is written only when the person changed it; an untouched field must not put
    // back a value that was never read.
    const bool temperatureChanged = now.maxTemperature.trimmed() != m_loaded.maxTemperature;
    // Text is compared, not numbers: with 60 loaded, 060 counts as changed, but surrounding spaces
    // do not.
    const bool durationChanged = now.maxDuration.trimmed() != m_loaded.maxDuration;
    if (m_torrak && m_overTemperatureRead && (temperatureChanged || durationChanged)) {
        bool temperatureOk = false;
        bool durationOk = false;
        const double temperature = now.maxTemperature.trimmed().toDouble(&temperatureOk);
        const int duration = now.maxDuration.trimmed().toInt(&durationOk, 10);
        if (!temperatureOk || !durationOk)
            return IncorrectOverTemperature;
        if (temperatureChanged) {
            // Out-of-range input is limited rather than refused: 2500 is queued as 2000.
            writes.append({AdsController::st_Torrak_Controls_lr_OverTemp_Max_Value,
                           qBound(LowestTemperature, temperature, HighestTemperature)});
        }
        if (durationChanged) {
            writes.append({AdsController::st_Torrak_Controls_ui_OverTemp_Max_Dur,
                           qBound(0, duration, LongestDuration)});
        }
    }
    const bool rampChanged = now.loggedIn && now.rampControl != settings.rampControl();
    const bool spreadChanged = now.loggedIn && now.coolSpread != settings.coolAmountControl();
    if (rampChanged)
        writes.append({AdsController::is_Ramp_control, now.rampControl});
    if (spreadChanged)
        writes.append({AdsController::ui_cool_spread_amount, now.coolSpread});

    // With nothing queued, OK succeeds even without a controller.
    if (writes.isEmpty())
        return Accepted;
    if (m_controller == nullptr || !m_controller->isDataReady())
        return NotConnected;
    for (const Write &write : qAsConst(writes))
        m_controller->setSystemVariable(write.var, write.value);
    // Stored only after sending: storing before a NotConnected return would make the next OK see
    // no change and skip the write.
    if (rampChanged)
        settings.setRampControl(now.rampControl);
    if (spreadChanged)
        settings.setCoolAmountControl(now.coolSpread);
    return Accepted;
}

bool AppSettingsModel::tripShunt(int index)
{
    if (m_controller == nullptr || !m_controller->isDataReady())
        return false;
    m_controller->setShuntOn(index, true);
    return true;
}
