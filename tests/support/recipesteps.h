#pragma once

#include <QList>
#include <QString>

#include "storage/recipe.h"
#include "storage/recipestep.h"

// Recipes as the tests write them: a rate step, a soak step and a whole recipe in one call
// each.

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

inline Recipe makeRecipe(const QString &name, double curve, const QList<RecipeStep> &steps)
{
    Recipe recipe;
    recipe.setName(name);
    recipe.setCurvePercent(curve);
    recipe.steps() = steps;
    return recipe;
}
