/*
 * Keeps a compact tile in step with one channel panel along two paths. A status update makes
 * onNewData pull the badges, style properties and display values from the panel's model, provided
 * that model is data-ready. Between status updates the value signals push a single number or LED
 * state without checking readiness. Type, mode, unit and monitoring-channel signals decide which
 * displays are visible and how they are labelled; other pushed values are just held for the
 * settings dialog. showUnits and updateBackupVisibility read fields instead of taking arguments,
 * so a slot must store its new value before calling them.
 */
#include "channels/channelsummarywidget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "channels/channelmodel.h"
#include "channels/channelwidget.h"
#include "channels/valuedispthinwidget.h"
#include "config/channelsettingsdialog.h"
#include "controller/adscontroller.h"
#include "storage/temperatureunit.h"

namespace {

// Lies outside the 0 to 23 that isChannel accepts, so it never equals a real channel number. The
// header initialises m_masterChannel with the same number as a literal; change both together.
constexpr int NoMaster = 99;

QLabel *namedLabel(const QString &objectName, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(objectName);
    return label;
}

// Channels are 0-based inside and 1-based on screen: channel 0 reads "CH 1".
QString numberLabel(int channel)
{
    return QStringLiteral("CH ") + QString::number(channel + 1);
}

// Accepts 0 to 23. The initial m_monitoringChannel of 99 fails here, which keeps the backup
// display hidden.
bool isChannel(int channel)
{
    return channel >= 0 && channel <= 23;
}

} // namespace

// The child widgets are created with this tile as parent, so Qt deletes them with it. They must
// all exist before buildLayout, connectPanel and showUnits run, as those use them unchecked.
ChannelSummaryWidget::ChannelSummaryWidget(int channel, bool fahrenheit, ChannelWidget *panel,
                                           AdsController *controller, QWidget *parent)
    : QFrame(parent),
      m_channel(channel),
      m_fahrenheit(fahrenheit),
      m_panel(panel),
      m_controller(controller),
      m_settingsButton(new QPushButton(QStringLiteral("Settings"), this)),
      m_temperature(new ValueDispThinWidget(false, this)),
      m_backup(new ValueDispThinWidget(false, this)),
      m_setPoint(new ValueDispThinWidget(false, this)),
      m_current(new ValueDispThinWidget(true, this)),
      m_channelLabel(namedLabel(QStringLiteral("channelName"), this)),
      m_heatCycleName(namedLabel(QStringLiteral("heatCycleName"), this)),
      m_slaveBadge(namedLabel(QStringLiteral("slave"), this)),
      m_faultsBadge(namedLabel(QStringLiteral("faults"), this))
{
    m_channelLabel->setText(numberLabel(m_channel));
    m_setPoint->setObjectName(QStringLiteral("SET_POINT_WIDGET"));
    m_current->setObjectName(QStringLiteral("CURRENT_WIDGET"));
    m_temperature->setTitle(tr("Temperature: "));
    m_backup->setTitle(tr("Backup: "));
    m_setPoint->setTitle(tr("Set Point: "));
    m_current->setTitle(tr("Current: "));
    m_current->setUnit(QStringLiteral(" A"));
    buildLayout();
    connectPanel();

    // The style properties start out false, so style rules that depend on them have a defined
    // value before the first status update.
    setProperty("connected", false);
    setProperty("faulted", false);
    setProperty("running", false);
    setProperty("paused", false);
    showUnits();
}

void ChannelSummaryWidget::buildLayout()
{
    auto *nameRow = new QHBoxLayout;
    m_channelLabel->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    nameRow->addWidget(m_channelLabel);
    nameRow->addStretch();
    nameRow->addWidget(m_heatCycleName);

    auto *badgeRow = new QHBoxLayout;
    badgeRow->setSpacing(5);
    m_slaveBadge->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    m_slaveBadge->setVisible(false);
    badgeRow->addWidget(m_slaveBadge, 0, Qt::AlignLeft);
    m_faultsBadge->setVisible(false);
    badgeRow->addWidget(m_faultsBadge, 1, Qt::AlignCenter);
    // An empty third cell after the faults badge; with stretch 0 it leaves the spare width to the
    // badge, which has stretch 1.
    badgeRow->addWidget(new QWidget(this));

    // Hidden explicitly, so showing the tile does not reveal these two. The button waits for a
    // status update with data, the backup display for a valid monitoring channel.
    m_settingsButton->setVisible(false);
    m_backup->setVisible(false);

    auto *displays = new QHBoxLayout;
    displays->addWidget(m_temperature);
    displays->addWidget(m_backup);
    displays->addWidget(m_setPoint);
    displays->addWidget(m_current);

    auto *rows = new QVBoxLayout;
    rows->addLayout(nameRow);
    rows->addLayout(badgeRow);
    auto *head = new QHBoxLayout;
    head->addLayout(rows);
    head->addWidget(m_settingsButton);

    auto *layout = new QHBoxLayout(this);
    layout->addLayout(head);
    layout->addLayout(displays);
}

void ChannelSummaryWidget::connectPanel()
{
    // Without a panel the tile stays static. Nothing is read from the panel here, so type, mode
    // and monitoring channel keep their initial values until the panel first emits the matching
    // signal.
    if (m_panel != nullptr) {
        using P = ChannelWidget;
        using T = ChannelSummaryWidget;
        connect(m_panel, &P::Event_Status_Updated, this, &T::onNewData);
        connect(m_panel, &P::event_temperature_change, this, &T::onTempChange);
        connect(m_panel, &P::event_backup_temperature_change, this, &T::onBackupTempChange);
        connect(m_panel, &P::event_setpoint_change, this, &T::onSetpointChange);
        connect(m_panel, &P::event_current_change, this, &T::onCurrentChange);
        connect(m_panel, &P::event_current_output_change, this, &T::onCurrentOutputChange);
        connect(m_panel, &P::event_maximum_channel_temp, this, &T::onMaxChannelTemp);
        connect(m_panel, &P::event_name_change, this, &T::onNameChange);
        connect(m_panel, &P::event_channel_type_change, this, &T::onChannelTypeChange);
        connect(m_panel, &P::event_machine_num_change, this, &T::onMachineNumber);
        connect(m_panel, &P::event_monitoring_ch_change, this, &T::onMonitoringChChange);
        connect(m_panel, &P::event_temperature_units_changed, this,
                &T::onTemperatureUnitsChange);
        connect(m_panel, &P::event_mode_change, this, &T::onModeChange);
        connect(m_panel, &P::event_manual_percent_curve_change, this,
                &T::onManualPercentCurveChange);
    }
    connect(m_settingsButton, &QPushButton::clicked, this,
            &ChannelSummaryWidget::onChannelSettingsClicked);
}

// A missing panel counts as not ready. The null test must come first, because the model is reached
// through the panel.
bool ChannelSummaryWidget::isPanelDataReady() const
{
    return m_panel != nullptr && m_panel->model()->isDataReady();
}

// ---- the panel's status update ----

void ChannelSummaryWidget::onNewData()
{
    if (!isPanelDataReady()) {
        showNotDataReady();
        return;
    }
    const ChannelModel *panel = m_panel->model();
    if (panel->isSlave()) {
        showMaster(panel->slaveToChannel());
    } else {
        m_masterChannel = NoMaster;
        m_slaveBadge->setVisible(false);
    }
    const QVector<int> &faults = panel->faults();
    if (faults.isEmpty())
        m_faultsBadge->setVisible(false);

    // These must be set before repolish, which is what makes the style sheet look at them again.
    setProperty("running", panel->isRunning());
    setProperty("paused", panel->isPaused());
    setProperty("faulted", !faults.isEmpty());
    repolish();

    setDisplaysReady(true);
    m_temperature->setValue(panel->actualTemperature());
    m_backup->setValue(panel->backupTemperature());
    m_setPoint->setValue(panel->setPoint());
    m_current->setValue(panel->current());
    m_current->setLedOn(panel->isOutputOn());

    showChannelName(panel->channelName());
    if (!faults.isEmpty()) {
        // Several faults share the one badge, separated by commas. The text is set before the
        // badge is shown, so an old list does not appear.
        m_faultsBadge->setText(AdsController::faultStrings(faults).join(QStringLiteral(", ")));
        m_faultsBadge->setVisible(true);
    }
    m_settingsButton->setVisible(true);
}

void ChannelSummaryWidget::showNotDataReady()
{
    // Not re-polished: the colours change with the next status update that has data.
    setProperty("connected", false);
    setProperty("running", false);
    setProperty("paused", false);
    setProperty("faulted", false);
    setDisplaysReady(false);
    m_faultsBadge->setVisible(false);
    m_slaveBadge->setVisible(false);
    m_settingsButton->setVisible(false);
}

void ChannelSummaryWidget::setDisplaysReady(bool ready)
{
    m_temperature->setDataReady(ready);
    m_backup->setDataReady(ready);
    m_setPoint->setDataReady(ready);
    m_current->setDataReady(ready);
}

// A negative master, or a panel without data, clears the master and hides the badge, so
// onNewHeatCycleName then matches the tile's own channel alone.
void ChannelSummaryWidget::showMaster(int master)
{
    if (master < 0 || !isPanelDataReady()) {
        m_masterChannel = NoMaster;
        m_slaveBadge->setVisible(false);
        return;
    }
    m_masterChannel = master;
    // The number is 1-based and padded to two digits: master 4 gives "Slave 05", master 11 gives
    // "Slave 12".
    m_slaveBadge->setText(tr("Slave %1").arg(master + 1, 2, 10, QLatin1Char('0')));
    m_slaveBadge->setVisible(true);
}

// Falls back to the channel number when the name is empty or the panel has no data yet, so the
// label is never blank.
void ChannelSummaryWidget::showChannelName(const QString &name)
{
    m_channelLabel->setText(!name.isEmpty() && isPanelDataReady() ? name
                                                                   : numberLabel(m_channel));
}

// Qt does not re-evaluate property selectors when a dynamic property changes; removing and
// reapplying the style forces it.
void ChannelSummaryWidget::repolish()
{
    style()->unpolish(this);
    style()->polish(this);
}

// ---- the panel's values ----

void ChannelSummaryWidget::onTempChange(int temp)
{
    m_temperature->setValue(temp);
}

void ChannelSummaryWidget::onBackupTempChange(int temp)
{
    m_backup->setValue(temp);
}

void ChannelSummaryWidget::onSetpointChange(int temp)
{
    m_setPoint->setValue(temp);
}

void ChannelSummaryWidget::onCurrentChange(int current)
{
    m_current->setValue(current);
}

void ChannelSummaryWidget::onCurrentOutputChange(bool on_off)
{
    m_current->setLedOn(on_off);
}

// Kept for the settings dialog; the tile does not display it.
void ChannelSummaryWidget::onMaxChannelTemp(double max_channel_temp)
{
    m_maxChannelTemperature = max_channel_temp;
}

void ChannelSummaryWidget::onNameChange(QString in)
{
    showChannelName(in);
    repolish();
}

// Set point and current are shown for an output channel alone; the type is also handed to the
// settings dialog.
void ChannelSummaryWidget::onChannelTypeChange(bool type)
{
    m_outputChannel = type;
    updateBackupVisibility();
    m_setPoint->setVisible(m_outputChannel);
    m_current->setVisible(m_outputChannel);
}

void ChannelSummaryWidget::onMachineNumber(int machine_number)
{
    m_machineNumber = machine_number;
}

void ChannelSummaryWidget::onMonitoringChChange(int channel_num)
{
    m_monitoringChannel = channel_num;
    updateBackupVisibility();
}

// Depends on the monitoring channel alone: 0 to 23 shows the display, anything else, such as 99,
// hides it.
void ChannelSummaryWidget::updateBackupVisibility()
{
    m_backup->setVisible(isChannel(m_monitoringChannel));
}

void ChannelSummaryWidget::onTemperatureUnitsChange(bool fahrenheit)
{
    m_fahrenheit = fahrenheit;
    showUnits();
}

void ChannelSummaryWidget::onModeChange(Mode mode)
{
    m_mode = mode;
    showUnits();
    m_setPoint->setTitle(m_mode.mode == PercentageTimer ? QStringLiteral("Percent:")
                                                        : QStringLiteral("Set Point:"));
}

// Changes suffixes, not numbers: nothing is converted here, so values in the new unit have to come
// from the panel. In PercentageTimer mode the set point is a percentage and keeps "%" whichever
// temperature unit is chosen.
void ChannelSummaryWidget::showUnits()
{
    const QString suffix = temperatureUnitSuffix(m_fahrenheit);
    m_temperature->setUnit(suffix);
    m_backup->setUnit(suffix);
    m_setPoint->setUnit(m_mode.mode == PercentageTimer ? QStringLiteral("%") : suffix);
}

void ChannelSummaryWidget::onManualPercentCurveChange(double percent)
{
    m_manualPercentCurve = percent;
}

// ---- heat-cycle names, login, settings ----

void ChannelSummaryWidget::onNewHeatCycleName(int channel, const QString &name)
{
    // A slave follows its master's name as well as its own. With channel 2 and master 0,
    // announcements for 0 and 2 both land here and the latest one stays.
    if (channel == m_masterChannel || channel == m_channel)
        m_heatCycleName->setText(name);
}

// Held until the settings dialog opens, which receives the user as an argument.
void ChannelSummaryWidget::onLoginLevelChange(User user)
{
    m_user = user;
}

void ChannelSummaryWidget::onChannelSettingsClicked()
{
    // The recipe is read through the panel below, so without one there is nothing to open.
    if (m_panel == nullptr)
        return;
    // A null controller gives a count of 0 here, but the null pointer itself is still passed on to
    // the dialog.
    const double contactors = m_controller ? m_controller->contactorCount(m_channel) : 0.0;
    ChannelSettingsDialog dialog(m_controller, m_channel, m_fahrenheit,
                                 m_panel->model()->currentRecipe(), m_outputChannel, m_user,
                                 m_maxChannelTemperature, contactors, m_machineNumber,
                                 m_manualPercentCurve, this);
    // Blocks this slot in a nested event loop until the dialog closes; panel signals still arrive
    // meanwhile and keep updating the tile. The result is not used.
    dialog.exec();
}
