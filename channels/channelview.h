#pragma once

#include <QString>
#include <QVector>

// What a channel panel shows, as its model decides it: the widget draws this and nothing
// else. Kept as plain values so that the decisions can be checked without any widget.

struct DisplayView
{
    QString title;
    QString unit;
    int value = 0;
    bool visible = true;
    // Only the thermocouple displays change theirs ("NORMAL_TC_WIDGET", "OPEN_TC_WIDGET").
    QString objectName;

    bool operator==(const DisplayView &o) const
    {
        return title == o.title && unit == o.unit && value == o.value && visible == o.visible
               && objectName == o.objectName;
    }
    bool operator!=(const DisplayView &o) const { return !(*this == o); }
};

struct ButtonView
{
    bool visible = false;
    bool enabled = true;

    bool operator==(const ButtonView &o) const
    {
        return visible == o.visible && enabled == o.enabled;
    }
    bool operator!=(const ButtonView &o) const { return !(*this == o); }
};

struct ChannelView
{
    // Value column.
    QVector<DisplayView> thermocouples;
    DisplayView actual;
    DisplayView backup;
    DisplayView setPoint;
    DisplayView current;
    bool currentLed = false;
    bool displaysReady = false;

    // Title bar.
    QString statusText;
    bool titleReady = false;
    QString cycleName;
    int masterChannel = -1;
    QString faultsText;
    // Until the controller reports a name, the title keeps the one it took when it was built.
    bool channelNameReported = false;
    QString channelName;

    // Button column.
    ButtonView chart;
    ButtonView report;
    ButtonView settings{true, true};
    ButtonView start;
    ButtonView stop;
    ButtonView pause;
    ButtonView resume;
    ButtonView startTest;
    ButtonView multiSlave;
    ButtonView nameCycle;
    ButtonView makeMaster;
    ButtonView togglePower{true, true};
    QString chartButtonText;
    QString stepCaption;
    QString stepText;
    bool stepLabelsVisible = true;

    // Chart area.
    bool enlarged = false;
    bool miniBackupShown = true;
    bool miniPowerShown = false;

    // Dynamic properties of the panel for the style sheet. The panel is re-polished each time
    // polishSerial moves on; clearing the properties after a disconnect does not move it.
    bool connected = false;
    bool running = false;
    bool paused = false;
    bool faulted = false;
    bool starting = false;
    bool noTc = false;
    int polishSerial = 0;
};
