#pragma once

#include <QString>

#include "storage/recipe.h"
#include "storage/user.h"

// What the caller hands the channel settings dialog for one channel: the values its panel
// keeps and the current login. The recipe is a copy: the dialog never edits the caller's.
struct ChannelSettingsInput
{
    int channel = 0;
    bool fahrenheit = false;
    Recipe recipe;
    bool outputChannel = false;
    User user;
    double maxTemperature = 0.0;
    double contactorCount = 0.0;
    int machineNumber = 0;
    double curvePercent = 0.0;
    double loadResistor = 0.0;
    QString channelName;
};
