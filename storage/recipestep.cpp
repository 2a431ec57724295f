/*
 * Turns a step of a heating programme into translated text, on one line or several, and compares
 * steps.
 */
#include "storage/recipestep.h"

#include <QCoreApplication>

#include "storage/temperatureunit.h"

namespace {

// RecipeStep is no QObject, so the translation context is passed by name; translation files must
// list these texts under it.
QString tr(const char *text)
{
    return QCoreApplication::translate("RecipeStep", text);
}

} // namespace

QString RecipeStep::stepText(bool fahrenheit) const
{
    // Only the suffix follows the fahrenheit flag; the numbers are printed as stored.
    if (type == Rate) {
        return tr("Rate %1%2/h to %3%2")
            .arg(QString::number(rate), temperatureUnitSuffix(fahrenheit),
                 QString::number(endTemperature));
    }
    if (type == Soak) {
        // The largest non-zero unit picks the text and smaller ones show even when zero. Nothing
        // is carried over: 0 hours and 90 minutes reads "Soak for 90 minutes".
        if (holdDays > 0) {
            return tr("Soak for %1 days, %2 hours, %3 minutes")
                .arg(QString::number(holdDays), QString::number(holdHours),
                     QString::number(holdMinutes));
        }
        if (holdHours >= 1) {
            return tr("Soak for %1 hours, %2 minutes")
                .arg(QString::number(holdHours), QString::number(holdMinutes));
        }
        return tr("Soak for %1 minutes").arg(QString::number(holdMinutes));
    }
    return tr("New step");
}

QString RecipeStep::stepTextMultiLine(bool fahrenheit) const
{
    if (type != Soak)
        return stepText(fahrenheit);
    if (holdDays > 0) {
        return tr("Soak for \n%1 days,\n %2 hours,\n %3 minutes")
            .arg(QString::number(holdDays), QString::number(holdHours),
                 QString::number(holdMinutes));
    }
    if (holdHours >= 1) {
        return tr("Soak for \n%1 hours,\n %2 minutes")
            .arg(QString::number(holdHours), QString::number(holdMinutes));
    }
    return tr("Soak for \n%1 minutes").arg(QString::number(holdMinutes));
}

bool RecipeStep::operator==(const RecipeStep &other) const
{
    // Fields without meaning for the type count too.
    return type == other.type && rate == other.rate && endTemperature == other.endTemperature
        && holdDays == other.holdDays && holdHours == other.holdHours
        && holdMinutes == other.holdMinutes;
}
