#pragma once

#include <QMetaType>

// How a channel heats: by recipe (post-weld), by one manual rate (pre-heat), or by
// switching its output for a percentage of the time.
enum ChannelMode : int {
    Automatic = 0,
    Manual = 1,
    PercentageTimer = 2,
};

Q_DECLARE_METATYPE(ChannelMode)
