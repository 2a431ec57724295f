#pragma once

#include <QVector>

class Recipe;

// The temperature profile a recipe describes, for the recipe editor's preview: hours from
// the start against degrees in the controller's unit.
struct RecipePreview
{
    QVector<double> times;
    QVector<double> temperatures;
};

// Appends the points of one ramp whose two corners are rounded by `percent` (0 to 100) of
// the bend width: a quadratic Bezier bend leaving the start temperature level, the straight
// part at `rate` degrees per hour (signed, not sampled) and a bend arriving level at the end
// temperature. Bends are sampled every `stepSeconds`; with percent 0 only the start and the
// end point are appended. A rate of 0 or a step that is not positive appends nothing.
void appendRoundedRamp(QVector<double> *times, QVector<double> *temperatures, double startTime,
                       double stepSeconds, double startTemperature, double endTemperature,
                       double rate, bool fahrenheit, double percent);

// The profile of the recipe with its ramps rounded by `percent`, from 60 degrees at 0 hours.
// A positive rate towards a lower temperature is drawn as cooling; a rate of 0 draws nothing
// but its end temperature starts the next ramp; steps not yet edited draw nothing.
RecipePreview recipePreview(const Recipe &recipe, bool fahrenheit, double percent);
