#pragma once

#include <QString>

// One step of a heating programme. Only the fields of the step's type are meaningful.
struct RecipeStep
{
    enum Type { Rate = 0, Soak = 1, New = 2 };

    int type = New;
    int rate = 0;           // degrees per hour (rate step)
    int endTemperature = 0; // degrees (rate step)
    int holdDays = 0;       // soak step
    int holdHours = 0;
    int holdMinutes = 0;

    QString stepText(bool fahrenheit) const;
    QString stepTextMultiLine(bool fahrenheit) const;

    bool operator==(const RecipeStep &other) const;
    bool operator!=(const RecipeStep &other) const { return !(*this == other); }
};
