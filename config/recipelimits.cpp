/*
 * Checks a recipe against the controller's limits, step count before name length, and returns the
 * message for the first one exceeded.
 */
#include "config/recipelimits.h"

#include <QCoreApplication>

#include "storage/recipe.h"

namespace RecipeLimits {

namespace {

int storedSteps(const Recipe &recipe)
{
    int count = 0;
    // Other step types add nothing: 30 Rate and Soak steps plus 5 of another type give 30, which
    // still passes.
    for (const RecipeStep &step : recipe.steps())
        count += step.type == RecipeStep::Rate || step.type == RecipeStep::Soak ? 1 : 0;
    return count;
}

QString tr(const char *text)
{
    return QCoreApplication::translate("RecipeLimits", text);
}

} // namespace

QString writeRefusal(const Recipe &recipe)
{
    const int steps = storedSteps(recipe);
    if (steps > MaxSteps) {
        return tr("The controller holds at most %1 recipe steps; this recipe has %2.")
            .arg(MaxSteps)
            .arg(steps);
    }
    // Bytes are counted, not characters: 41 letters of two bytes each make 82 and are refused.
    if (recipe.name().toUtf8().size() > MaxNameBytes) {
        return tr("The recipe name is too long for the controller: it holds %1 characters "
                  "(fewer with letters outside A to Z).")
            .arg(MaxNameBytes);
    }
    return QString();
}

} // namespace RecipeLimits
