#pragma once

#include <QFrame>
#include <QString>

#include "storage/historyrecords.h"
#include "storage/user.h"

class AdsController;
class ChannelWidget;
class QLabel;
class QPushButton;
class ValueDispThinWidget;

// The compact tile of one channel on the summary page: its name or number, the heat-cycle
// name, a slave badge and a faults badge, four thin value displays and a "Settings" button.
// It has no link of its own to the controller's values: it mirrors its channel panel through
// the panel's signals and reads the panel's state on each status update. The style sheet
// colours it by the dynamic properties connected, running, paused and faulted and selects its
// labels by the object names "channelName", "heatCycleName", "slave" and "faults".
class ChannelSummaryWidget : public QFrame
{
    Q_OBJECT
    // Set by the style sheet and kept; the tile's layout does not use them.
    Q_PROPERTY(int horizontalSpacing READ horizontalSpacing WRITE setHorizontalSpacing)
    Q_PROPERTY(int verticalSpacing READ verticalSpacing WRITE setVerticalSpacing)
    Q_PROPERTY(int margin READ margin WRITE setMargin)
public:
    // channel is 0-based. Neither the panel nor the controller is owned; the panel must be
    // the one of the same channel and live as long as the tile.
    ChannelSummaryWidget(int channel, bool fahrenheit, ChannelWidget *panel,
                         AdsController *controller, QWidget *parent = nullptr);

    int channel() const { return m_channel; }
    // The master of the channel while it is a slave and data-ready, else 99.
    int masterChannel() const { return m_masterChannel; }

    // A heat-cycle name announced by the panel of `channel`: shown on the tile of that
    // channel and on every tile whose master it is. The main window calls it on every tile.
    void onNewHeatCycleName(int channel, const QString &name);

    int horizontalSpacing() const { return m_horizontalSpacing; }
    void setHorizontalSpacing(int spacing) { m_horizontalSpacing = spacing; }
    int verticalSpacing() const { return m_verticalSpacing; }
    void setVerticalSpacing(int spacing) { m_verticalSpacing = spacing; }
    int margin() const { return m_margin; }
    void setMargin(int margin) { m_margin = margin; }

    // The parts a person looks at, for the owner's tests.
    ValueDispThinWidget *temperatureDisplay() const { return m_temperature; }
    ValueDispThinWidget *backupDisplay() const { return m_backup; }
    ValueDispThinWidget *setPointDisplay() const { return m_setPoint; }
    ValueDispThinWidget *currentDisplay() const { return m_current; }
    QPushButton *settingsButton() const { return m_settingsButton; }

public slots:
    void onNewData();
    void onTempChange(int temp);
    void onBackupTempChange(int temp);
    void onSetpointChange(int temp);
    void onCurrentChange(int current);
    void onCurrentOutputChange(bool on_off);
    void onMaxChannelTemp(double max_channel_temp);
    void onNameChange(QString in);
    void onChannelTypeChange(bool type);
    void onMachineNumber(int machine_number);
    void onMonitoringChChange(int channel_num);
    void onTemperatureUnitsChange(bool fahrenheit);
    void onModeChange(Mode mode);
    void onManualPercentCurveChange(double percent);
    void onChannelSettingsClicked();
    void onLoginLevelChange(User user);

private:
    void buildLayout();
    void connectPanel();
    void showNotDataReady();
    void showMaster(int master);
    void showChannelName(const QString &name);
    void showUnits();
    void setDisplaysReady(bool ready);
    void updateBackupVisibility();
    bool isPanelDataReady() const;
    void repolish();

    const int m_channel;
    bool m_fahrenheit;
    ChannelWidget *const m_panel;
    AdsController *const m_controller;
    int m_masterChannel = 99;
    bool m_outputChannel = false;
    int m_monitoringChannel = 99;
    double m_maxChannelTemperature = 0.0;
    int m_machineNumber = 0;
    double m_manualPercentCurve = 0.0;
    Mode m_mode;
    User m_user;

    int m_horizontalSpacing = 0;
    int m_verticalSpacing = 0;
    int m_margin = 0;

    QPushButton *m_settingsButton;
    ValueDispThinWidget *m_temperature;
    ValueDispThinWidget *m_backup;
    ValueDispThinWidget *m_setPoint;
    ValueDispThinWidget *m_current;
    QLabel *m_channelLabel;
    QLabel *m_heatCycleName;
    QLabel *m_slaveBadge;
    QLabel *m_faultsBadge;
};
