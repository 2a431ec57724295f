/*
 * Turns a filled-in form into an ordered list of controller writes, or into the reason why nothing
 * was written. The constructor takes a snapshot of the controller's cache and the caller's values.
 * save() then checks the typed text, plans the writes, tests the connection and only after that
 * sends anything. Sent ratios go back into the snapshot and a sent lock code into the caller's
 * string, so a further save() compares with the new values. Station mode, chart style and
 * push-buttons bypass the form and act at once.
 */
#include "config/advancedsettingsmodel.h"

#include <QtGlobal>

#include "app/helpers/helpers.h"
#include "storage/settingsstore.h"

namespace {

// Inclusive limit: 65535 passes, 65536 makes its row a bad one.
constexpr int RatioMaximum = 65535;

} // namespace

// The user and the allowance are copied, but save() reads through the pointers again, so what they
// point to has to outlive the model. A null pointer leaves its fields at the form's defaults.
AdvancedSettingsModel::AdvancedSettingsModel(AdsController *controller, const User &user,
                                             bool *safeSystem, double discrepancyAllowance,
                                             StartupTestParameters *startup, QString *lockCode)
    : m_controller(controller),
      m_user(user),
      m_safeSystem(safeSystem),
      m_discrepancyAllowance(discrepancyAllowance),
      m_startup(startup),
      m_lockCode(lockCode)
{
    load();
}

// save() uses this same test, so moving a page to another flag also changes what a Save may write.
// The two flags are independent: a super user without the service flag gets Dev Setup but not
// Machine.
bool AdvancedSettingsModel::isShownTo(Page page, const User &user)
{
    switch (page) {
    case FaultControl:
    case Users:
        return true;
    case Machine:
    case Calibration:
        return user.is_service_;
    case DevSetup:
    case CommunicationFault:
    case SystemSetting:
        return user.is_super_user_;
    }
    return false;
}

void AdvancedSettingsModel::load()
{
    AdvancedSettingsForm &form = m_loaded;
    if (m_safeSystem != nullptr)
        form.redundantController = *m_safeSystem;
    form.discrepancyAllowance = qRound(m_discrepancyAllowance);
    if (m_startup != nullptr) {
        form.startupEnabled = m_startup->enabled;
        form.startupHoldSeconds = m_startup->holdSeconds;
        form.startupChangeSeconds = m_startup->changeSeconds;
        form.startupPassTemperatureChange = m_startup->passTemperatureChange;
    }
    if (m_lockCode != nullptr)
        form.lockCode = *m_lockCode;
    if (m_controller == nullptr)
        return;
    const AdsController &controller = *m_controller;
    // Kept as it was at load time. A link that comes up later does not make the values read below
    // any truer, and save() refuses them on this flag.
    m_loadedConnected = controller.isDataReady();
    form.channelCount = qBound(1, controller.numChannels(), RatioRows);
    form.tcCount = qBound(1, controller.tcCount(), RatioRows);
    // Here the lower limit is 0, not 1. With 0 channels reported the count field starts at 1 but
    // no ratio row is writable; a report of 30 gives 24 for both.
    m_controllerChannels = qBound(0, controller.numChannels(), RatioRows);
    CycleParams params;
    controller.fillCycleParams(params);
    form.kp = formatNumber(params.kp, 8);
    form.tn = formatNumber(params.tn, 8);
    form.tv = formatNumber(params.tv, 8);
    for (int row = 0; row < RatioRows; ++row) {
        // A channel not read yet (or not on the controller) has no ratio to show: a zero
        // shown there would be written back as if it were the controller's.
        const QVariant upper = controller.channelValue(row, AdsController::CT_Upper_Ratio);
        const QVariant lower = controller.channelValue(row, AdsController::CT_Lower_Ratio);
        form.upperRatios[row] = upper.isValid() ? QString::number(upper.toInt()) : QString();
        form.lowerRatios[row] = lower.isValid() ? QString::number(lower.toInt()) : QString();
    }
}

bool AdvancedSettingsModel::isRatioRowWritable(int row) const
{
    return row >= 0 && row < m_controllerChannels;
}

// Sizes both vectors to 24 entries, so they may come in empty, and lists a bad row once even if
// both its cells are wrong. Rows beyond the controller's channels are not read and stay at -1,
// which planRatioWrites and save() skip.
bool AdvancedSettingsModel::readRatios(const AdvancedSettingsForm &now, QVector<int> &upper,
                                       QVector<int> &lower, QList<int> &badRows) const
{
    // -1: a cell that was empty and still is (nothing known, nothing to write).
    upper.fill(-1, RatioRows);
    lower.fill(-1, RatioRows);
    // What was shown decides what an empty cell means. Empty before and after leaves -1, but a
    // cell that showed 100 and was cleared fails toInt and makes the row bad. Text such as -5
    // parses and then fails the range test.
    const auto read = [](const QString &text, const QString &shown, int &value) {
        const QString trimmed = text.trimmed();
        if (trimmed.isEmpty() && shown.isEmpty())
            return true;
        bool ok = false;
        value = trimmed.toInt(&ok, 10);
        return ok && value >= 0 && value <= RatioMaximum;
    };
    for (int row = 0; row < RatioRows; ++row) {
        if (!isRatioRowWritable(row))
            continue;
        const bool upperOk = read(now.upperRatios.value(row), m_loaded.upperRatios.at(row),
                                  upper[row]);
        const bool lowerOk = read(now.lowerRatios.value(row), m_loaded.lowerRatios.at(row),
                                  lower[row]);
        if (!upperOk || !lowerOk)
            badRows.append(row);
    }
    return badRows.isEmpty();
}

void AdvancedSettingsModel::planRatioWrites(const QVector<int> &upper,
                                            const QVector<int> &lower,
                                            QList<Write> &writes) const
{
    // An empty string converts to 0, so without the isEmpty test a 0 typed into an unknown cell
    // would look unchanged and not be written. Known ratios are compared as numbers: 0100 typed
    // over 100 writes nothing.
    const auto changed = [](int value, const QString &shown) {
        return value >= 0 && (shown.isEmpty() || shown.toInt() != value);
    };
    for (int row = 0; row < RatioRows; ++row) {
        if (changed(upper.at(row), m_loaded.upperRatios.at(row)))
            writes.append({row, AdsController::CT_Upper_Ratio, upper.at(row)});
        if (changed(lower.at(row), m_loaded.lowerRatios.at(row)))
            writes.append({row, AdsController::CT_Lower_Ratio, lower.at(row)});
    }
}

void AdvancedSettingsModel::planDevSetupWrites(const AdvancedSettingsForm &now,
                                               QList<Write> &writes) const
{
    if (double(now.discrepancyAllowance) != m_discrepancyAllowance) {
        writes.append({-1, AdsController::lr_TC_Discrepancy_Allow,
                       double(now.discrepancyAllowance)});
    }
    const StartupTestParameters record = m_startup != nullptr ? *m_startup
                                                              : StartupTestParameters();
    if (now.startupEnabled != record.enabled)
        writes.append({-1, AdsController::b_Enable_startup_tests, now.startupEnabled});
    // With the tests switched off, the times and the temperature are not compared or sent; at most
    // the enable flag goes out.
    if (!now.startupEnabled)
        return;
    if (now.startupHoldSeconds != record.holdSeconds) {
        writes.append({-1, AdsController::ui_seconds_to_close_TC_temp_Change,
                       now.startupHoldSeconds});
    }
    if (now.startupChangeSeconds != record.changeSeconds) {
        writes.append({-1, AdsController::ui_seconds_for_TC_temp_Change,
                       now.startupChangeSeconds});
    }
    if (now.startupPassTemperatureChange != record.passTemperatureChange) {
        writes.append({-1, AdsController::lr_TC_temp_change_startup_test,
                       now.startupPassTemperatureChange});
    }
}

// Every return before the write loop leaves the controller, its cache and the caller's variables
// untouched. Typing mistakes are reported first, even while disconnected.
AdvancedSettingsModel::SaveResult AdvancedSettingsModel::save(const AdvancedSettingsForm &now)
{
    SaveResult result;
    const bool machine = isShown(Machine);
    const bool devSetup = isShown(DevSetup);
    double kp = 0.0;
    double tn = 0.0;
    double tv = 0.0;
    QVector<int> upper;
    QVector<int> lower;
    if (machine) {
        bool kpOk = false;
        bool tnOk = false;
        bool tvOk = false;
        kp = now.kp.trimmed().toDouble(&kpOk);
        tn = now.tn.trimmed().toDouble(&tnOk);
        tv = now.tv.trimmed().toDouble(&tvOk);
        if (!kpOk || !tnOk || !tvOk) {
            result.outcome = SaveResult::IncorrectPid;
            return result;
        }
        if (!readRatios(now, upper, lower, result.badRatioRows)) {
            result.outcome = SaveResult::IncorrectRatios;
            return result;
        }
    }

    // The list is sent front to back, so the order of the blocks below is the order of the writes:
    // ratios, counts, redundancy flag, PID, remaining Dev Setup values, lock code.
    QList<Write> writes;
    if (machine)
        planRatioWrites(upper, lower, writes);
    const bool redundantChanged =
        m_safeSystem != nullptr && now.redundantController != *m_safeSystem;
    if (devSetup) {
        // Both counts go out whether changed or not, like the PID values below. That is why values
        // loaded without a connection have to be stopped before the loop.
        writes.append({-1, AdsController::Num_Thermocouples, now.tcCount});
        writes.append({-1, AdsController::Num_Channels, now.channelCount});
        if (redundantChanged) {
            writes.append({-1, AdsController::b_System_is_SAFE_CONTROLLER,
                           now.redundantController});
        }
    }
    if (machine) {
        writes.append({-1, AdsController::Kp, kp});
        writes.append({-1, AdsController::Tn, tn});
        writes.append({-1, AdsController::Tv, tv});
    }
    if (devSetup)
        planDevSetupWrites(now, writes);
    const QString lockCode = now.lockCode;
    // No page test is needed, as the Users page is shown to every login. An empty field keeps the
    // present code.
    const bool lockCodeChanged =
        !lockCode.isEmpty() && (m_lockCode == nullptr || lockCode != *m_lockCode);
    if (lockCodeChanged)
        writes.append({-1, AdsController::i_Lock_Code, lockCode});

    // Having nothing to write counts as Saved, even without a connection. Only a login with
    // neither Machine nor Dev Setup gets here with an empty list.
    if (writes.isEmpty())
        return result;
    if (m_controller == nullptr || !m_controller->isDataReady()) {
        result.outcome = SaveResult::NotConnected;
        return result;
    }
    // Values loaded while the link was down may be no more than zeros and defaults: written
    // back they would set the PID parameters to 0 and the channel count to 1.
    if ((machine || devSetup) && !m_loadedConnected) {
        result.outcome = SaveResult::NotRead;
        return result;
    }
    for (const Write &write : qAsConst(writes)) {
        if (write.channel < 0)
            m_controller->setSystemVariable(write.var, write.value);
        else
            m_controller->setChannelVariable(write.channel, write.var, write.value);
    }

    // The controller reads its system variables only in the first cycle after a connection,
    // so its cache takes what was written.
    if (machine) {
        // The sent ratios become the shown ones, so the next Save on this model writes only rows
        // changed since. Entries of -1 keep the text they had.
        for (int row = 0; row < RatioRows; ++row) {
            if (upper.at(row) >= 0)
                m_loaded.upperRatios[row] = QString::number(upper.at(row));
            if (lower.at(row) >= 0)
                m_loaded.lowerRatios[row] = QString::number(lower.at(row));
        }
        m_controller->setSystemValue(AdsController::Kp, kp);
        m_controller->setSystemValue(AdsController::Tn, tn);
        m_controller->setSystemValue(AdsController::Tv, tv);
    }
    if (devSetup)
        applyDevSetup(now);
    if (lockCodeChanged && m_lockCode != nullptr)
        *m_lockCode = lockCode;
    return result;
}

// Relies on save() having tested m_controller for null. The caller's redundancy flag is updated
// too; otherwise the next Save would find the same change again.
void AdvancedSettingsModel::applyDevSetup(const AdvancedSettingsForm &now)
{
    m_controller->setSystemValue(AdsController::Num_Thermocouples, now.tcCount);
    m_controller->setSystemValue(AdsController::Num_Channels, now.channelCount);
    if (m_safeSystem != nullptr)
        *m_safeSystem = now.redundantController;
    SettingsStore::instance().setSafeSystem(now.redundantController);
    if (m_startup != nullptr)
        m_startup->enabled = now.startupEnabled;
}

// Does not ask for m_loadedConnected, since it sends a fixed true and nothing that was loaded.
bool AdvancedSettingsModel::pushButton(AdsController::Variable var)
{
    if (m_controller == nullptr || !m_controller->isDataReady())
        return false;
    m_controller->setSystemVariable(var, true);
    return true;
}

void AdvancedSettingsModel::setStationMode(StationMode mode, bool checked)
{
    SettingsStore &settings = SettingsStore::instance();
    switch (mode) {
    case RecorderOnly:
        settings.setRecorderOnly(checked);
        break;
    case Torrak:
        settings.setTorrak(checked);
        break;
    case StandardMode:
        settings.setStandardMode(checked);
        break;
    }
    // Switching a mode off touches only its own key, so all three may be off. It also means that a
    // call with false for one mode cannot clear another that was just set.
    if (!checked)
        return;
    if (mode != RecorderOnly)
        settings.setRecorderOnly(false);
    if (mode != Torrak)
        settings.setTorrak(false);
    if (mode != StandardMode)
        settings.setStandardMode(false);
}

void AdvancedSettingsModel::setChartStyle(ChartStyle style, bool checked)
{
    SettingsStore &settings = SettingsStore::instance();
    switch (style) {
    case PlainChart:
        settings.setChartTypePlain(checked);
        break;
    case ColoredChart:
        settings.setChartTypeColored(checked);
        break;
    case DarkChart:
        settings.setChartTypeDark(checked);
        break;
    }
}
