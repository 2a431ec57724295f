#pragma once

#include <QDateTime>
#include <QDialog>

#include "storage/settingstypes.h"

class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QGroupBox;
class QListWidget;
class QSpinBox;

// The chart settings of one channel's chart: further channels to draw (stored in the settings
// at once on Ok), whether the tolerance, set-point and slave lines are hidden, and the forced
// axis values. Nothing of the caller's changes until Ok; then the flags, the forced record and
// its time range are written through the pointers given.
class ChartSettingsDialog : public QDialog
{
public:
    // from and to: the chart's current time range, the limits of the record's time range.
    ChartSettingsDialog(int channel, bool *hideToleranceLines, bool *hideSetpointLine,
                        bool *hideSlaveLines, bool showLineOptions, bool showTimeRange,
                        ChartForcedInterval *interval, QDateTime *from, QDateTime *to,
                        QWidget *parent = nullptr);

private:
    QWidget *buildChannelList();
    QGroupBox *buildIntervalGroup();
    void fillTimeRange();
    void onOkClicked();
    void storeAdditionalChannels();
    void storeInterval();

    int m_channel;
    bool *m_hideToleranceLines;
    bool *m_hideSetpointLine;
    bool *m_hideSlaveLines;
    bool m_showLineOptions;
    bool m_showTimeRange;
    ChartForcedInterval *m_interval;
    QDateTime *m_from;
    QDateTime *m_to;

    QListWidget *m_channels = nullptr;
    QCheckBox *m_hideTolerance = nullptr;
    QCheckBox *m_hideSetpoint = nullptr;
    QCheckBox *m_hideSlaves = nullptr;
    QCheckBox *m_forced = nullptr;
    QComboBox *m_unit = nullptr;
    QSpinBox *m_timeStep = nullptr;
    QSpinBox *m_temperatureStep = nullptr;
    QSpinBox *m_temperatureMin = nullptr;
    QSpinBox *m_temperatureMax = nullptr;
    QDateTimeEdit *m_fromEdit = nullptr;
    QDateTimeEdit *m_toEdit = nullptr;
};
