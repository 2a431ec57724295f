#pragma once

#include <QString>

#include "storage/channelmode.h"

// What the editable controls of the channel settings dialog hold. The dialog keeps the form
// as it was shown and compares the form at confirmation with it: only what the operator
// changed is written, so a value the controller never reported (or one a control had to
// round or limit to show it) never goes back as if it had been entered.
struct ChannelSettingsForm
{
    ChannelMode mode = Automatic; // the checked run-mode radio button
    double curvePercent = 0.0;    // pre-heat curve percent
    double manualRate = 0.0;
    double manualEndTemperature = 0.0;
    int percentage = 0;

    bool slave = false; // "Slave to"
    int master = -1;    // the chosen master channel; -1 when none is chosen

    int ctUpperRatio = 0;
    int ctLowerRatio = 0;
    double currentScaling = 0.0;

    int rampUpperTolerance = 0;
    int rampLowerTolerance = 0;
    int soakUpperTolerance = 0;
    int soakLowerTolerance = 0;

    QString channelName;
    bool outputChannel = false; // "Output channel"
    int backupThermocouple = 0; // as shown: the controller's value plus 1 below 98
    int maxTemperature = 0;
    int contactorCount = 0; // "Reset Count TOO: "
    int machineNumber = 0;
};
