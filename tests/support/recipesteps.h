#pragma once

#include "storage/recipestep.h"

// Recipe steps as the tests write them: a rate step and a soak step in one call each.

inline RecipeStep rateStep(int rate, int endTemperature)
{
    RecipeStep step;
    step.type = RecipeStep::Rate;
    step.rate = rate;
    step.endTemperature = endTemperature;
    return step;
}

inline RecipeStep soakStep(int days, int hours, int minutes)
{
    RecipeStep step;
    step.type = RecipeStep::Soak;
    step.holdDays = days;
    step.holdHours = hours;
    step.holdMinutes = minutes;
    return step;
}
