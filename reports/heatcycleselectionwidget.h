#pragma once

#include <QDateTime>
#include <QGroupBox>
#include <QString>
#include <QStringList>

#include "reports/heatcycle.h"

class QComboBox;
class QPushButton;
class QRadioButton;
class QSpinBox;

// The "Heat cycle" box of the report dialog: the controller (by its history file), the
// channel, one cycle or a range of cycles of one group, the points left off at the chart's
// ends and the set-point and tolerance line options. Every cycle is addressed by its global
// index: its position when the groups are read one after the other.
class HeatCycleSelectionWidget : public QGroupBox
{
    Q_OBJECT
public:
    explicit HeatCycleSelectionWidget(QWidget *parent = nullptr);

    // Neither emits a signal.
    void setControllers(const QStringList &addresses, const QString &current);
    void setChannels(int count, int current);
    // Lists the cycles and, when there is one, applies the newest at once.
    void setHeatCycles(const HeatCycleGroups &groups);

    QString controllerIp() const;
    void pointsToIgnore(int *begin, int *end) const;
    bool setpointLineOn() const;
    bool toleranceLinesOn() const;
    // The start (start true) or end of the cycle with that global index; null when none.
    QDateTime cycleTime(int index, bool start) const;

    QComboBox *controllerBox() const { return m_controller; }
    QComboBox *channelBox() const { return m_channel; }
    QComboBox *oneCycleBox() const { return m_oneCycle; }
    QComboBox *fromBox() const { return m_from; }
    QComboBox *toBox() const { return m_to; }
    QRadioButton *oneCycleButton() const { return m_oneCycleButton; }
    QRadioButton *multipleCyclesButton() const { return m_multipleButton; }
    QRadioButton *setpointOnButton() const { return m_setpointOn; }
    QRadioButton *toleranceOnButton() const { return m_toleranceOn; }
    QSpinBox *ignoreBeginBox() const { return m_ignoreBegin; }
    QSpinBox *ignoreEndBox() const { return m_ignoreEnd; }
    QPushButton *applyButton() const { return m_apply; }

signals:
    void controllerIpSelected(QString ip);
    void channelSelected(int channel);
    void intervalSelected(QDateTime from, QDateTime to);

public slots:
    void onControllerCurrentIndexChanged(int row);
    void onChannelCurrentIndexChanged(int row);
    void onMultiFromCurrentIndexChanged(int row);
    void onRadioButtonToggled();
    void onApplyButton();

private:
    void buildLayout();
    QGroupBox *buildLineGroup(const QString &title, QRadioButton *off, QRadioButton *on);
    const HeatCycle *cycleAt(int index) const;

    QRadioButton *m_oneCycleButton;
    QRadioButton *m_multipleButton;
    QPushButton *m_apply;
    QComboBox *m_controller;
    QComboBox *m_channel;
    QComboBox *m_oneCycle;
    QComboBox *m_from;
    QComboBox *m_to;
    QSpinBox *m_ignoreBegin;
    QSpinBox *m_ignoreEnd;
    QRadioButton *m_setpointOff;
    QRadioButton *m_setpointOn;
    QRadioButton *m_toleranceOff;
    QRadioButton *m_toleranceOn;
    HeatCycleGroups m_groups;
};
