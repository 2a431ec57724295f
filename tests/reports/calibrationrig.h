#pragma once

#include <QString>
#include <QStringList>

#include <memory>

#include "tests/support/livecontroller.h"

// What the calibration tests share: a simulator whose PLC clock stands still, so that a
// reading set from the control channel stays as set, and the symbols the calibration writes.

inline QStringList stoppedClock(int channels)
{
    return {QStringLiteral("--channels"), QString::number(channels), QStringLiteral("--speed"),
            QStringLiteral("0")};
}

// A controller whose simulator reports Celsius, not yet connected: its unit is unknown until
// connectAndWait.
inline std::unique_ptr<LiveController> unpolledCelsiusController(QString *why)
{
    auto live = std::make_unique<LiveController>(stoppedClock(2), 2, 2);
    if (!live->startIdle(why))
        return nullptr;
    if (!live->sim().set(QStringLiteral("GVL_System.Sys_Use_Fahrenheit"), "false")) {
        *why = QStringLiteral("the simulator did not take Celsius");
        return nullptr;
    }
    return live;
}

inline QString offsetSymbol(int channel)
{
    return QStringLiteral("GVL_System.lr_arr_Calibration_Offset_Ch[%1]").arg(channel);
}

inline QString channelSymbol(int channel, const QString &member)
{
    return QStringLiteral("GVL_Heating.Ch[%1].%2").arg(channel).arg(member);
}
