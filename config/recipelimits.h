#pragma once

#include <QString>

class Recipe;

// What the controller's recipe memory holds: the station refuses a recipe beyond it before
// any of it is written, since the controller would take a cut or failed copy of it.
namespace RecipeLimits {

// Steps of a recipe in the controller (steps not yet edited take no entry).
constexpr int MaxSteps = 30;
// Bytes of the recipe name in the controller (a STRING(80)), in UTF-8.
constexpr int MaxNameBytes = 80;

// Why the controller cannot take the recipe, as a message for the operator; empty when it
// can.
QString writeRefusal(const Recipe &recipe);

} // namespace RecipeLimits
