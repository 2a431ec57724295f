/*
 * Builds a report's wording as strings, without drawing anything. Mode texts come in a rich and a
 * plain form; for both, the first point of the interval picks the recipe branch or the shared
 * branch for pre-heat and percentage timer. The public methods deal with an empty list before they
 * call the private builders, which read the first point unchecked. Footer, information and note
 * texts are built independently, and nothing is kept between calls.
 */
#include "reports/reporttexts.h"

#include <QCoreApplication>
#include <QLocale>

#include "app/helpers/helpers.h"

namespace {

// Looks the text up under the "ReportDialog" context, so translations must be filed there; a text
// without one comes back unchanged.
QString tr(const char *text)
{
    return QCoreApplication::translate("ReportDialog", text);
}

QString shortDate(const QDateTime &time)
{
    return QLocale::system().toString(shownTime(time).date(), QLocale::ShortFormat);
}

QString shortTime(const QDateTime &time)
{
    return shownTime(time).time().toString(shortTimeFormat());
}

// A null previous counts as a difference, so the first point of an interval is printed whatever
// its values are.
bool manualValuesDiffer(const Mode &mode, const Mode *previous)
{
    return !previous || mode.manualRateValue != previous->manualRateValue
        || mode.manualRateTemperature != previous->manualRateTemperature;
}

bool percentageDiffers(const Mode &mode, const Mode *previous)
{
    return !previous || mode.percentageValue != previous->percentageValue;
}

QString controllerNumber(double value)
{
    // Pads with spaces to eight characters with two decimals: 1.5 becomes four spaces and "1.50".
    // A longer number is not cut.
    return QStringLiteral("%1").arg(value, 8, 'f', 2, QLatin1Char(' '));
}

} // namespace

QString ReportTexts::modeTitle(const QList<ModePoint> &points)
{
    if (points.isEmpty())
        return QString();
    switch (points.first().params.mode) {
    case Automatic:
        return tr("Post Weld - Recipe:");
    case Manual:
        return tr("Pre-Heat Mode");
    default:
        return QStringLiteral("Percentage Timer");
    }
}

QString ReportTexts::modeBoxHtml(const QList<ModePoint> &points, bool fahrenheit)
{
    QString parameters;
    if (!points.isEmpty()) {
        parameters = points.first().params.mode == Automatic
            ? recipeHtml(points.first().params.recipe, fahrenheit)
            : manualAndTimerHtml(points, fahrenheit);
    }
    // Only the title is escaped here. The parameters already contain tags, and their builders
    // escape the recipe's own texts.
    return QStringLiteral("<h3>") + modeTitle(points).toHtmlEscaped() + QStringLiteral("</h3>")
        + parameters;
}

QString ReportTexts::parametersText(const QList<ModePoint> &points, bool fahrenheit)
{
    if (points.isEmpty())
        return QString();
    if (points.first().params.mode == Automatic)
        return recipeText(points.first().params.recipe, fahrenheit);
    return manualAndTimerText(points, fahrenheit);
}

QString ReportTexts::pointPrefix(const ModePoint &point, bool rich)
{
    // The plain form ends in a line break, so the values stand below the date; the rich form keeps
    // them on the same line.
    const QString pattern = rich ? QStringLiteral("<b>%1 -> %2</b>: ")
                                 : QStringLiteral("%1 -> %2: \n");
    return pattern.arg(shortDate(point.time), shortTime(point.time));
}

QString ReportTexts::recipeHtml(const Recipe &recipe, bool fahrenheit)
{
    QString text = QStringLiteral("POST WELD HEAT TREAT: <br>");
    if (!recipe.name().isEmpty())
        text += QStringLiteral("<b>Recipe name: ") + recipe.name().toHtmlEscaped()
            + QStringLiteral("</b><br>");
    // Both strings go into one arg() call, which fills them in a single pass: a "%1" inside a
    // step's text stays as it is.
    for (int i = 0; i < recipe.steps().size(); ++i)
        text += QStringLiteral("%1: %2<br>")
                    .arg(QString::number(i + 1),
                         recipe.steps().at(i).stepText(fahrenheit).toHtmlEscaped());
    return text;
}

QString ReportTexts::recipeText(const Recipe &recipe, bool fahrenheit)
{
    QString text = QStringLiteral("POST WELD HEAT TREAT: \n");
    if (!recipe.name().isEmpty())
        text += QStringLiteral("Recipe name: ") + recipe.name() + QStringLiteral("\n");
    for (int i = 0; i < recipe.steps().size(); ++i)
        text += QStringLiteral(" -> %1: %2\n")
                    .arg(QString::number(i + 1),
                         recipe.steps().at(i).stepTextMultiLine(fahrenheit));
    // A curve percentage outside 1 to 100 is left out. Six significant digits without trailing
    // zeros print 12.5 as "12.5" and 80 as "80".
    if (recipe.curvePercent() >= 1 && recipe.curvePercent() <= 100)
        text += QString::number(recipe.curvePercent(), 'g', 6);
    return text;
}

// Every point is read by the first point's mode: a pre-heat interval lists each change of
// rate or temperature, a percentage timer interval only its last percentage.
QString ReportTexts::manualAndTimerHtml(const QList<ModePoint> &points, bool fahrenheit)
{
    // The list must not be empty here, as first() needs an element; modeBoxHtml() checks that.
    const ChannelMode mode = points.first().params.mode;
    const QString unit = temperatureUnitSuffix(fahrenheit);
    QString text = QStringLiteral("PRE-HEAT VALS: <br>");
    const Mode *previous = nullptr;
    for (const ModePoint &point : points) {
        // With a single point there is nothing to tell apart, so its date is dropped.
        const QString prefix = points.size() == 1 ? QString() : pointPrefix(point, true);
        const Mode &values = point.params;
        // Rate and temperature pairs of 50/300, 50/300 and 80/300 give two lines, for the first
        // and third points.
        if (mode == Manual && manualValuesDiffer(values, previous)) {
            text += prefix
                + QStringLiteral("Rate: %1%3/h to Temperature: %2%3<br>")
                      .arg(values.manualRateValue)
                      .arg(values.manualRateTemperature)
                      .arg(unit);
        } else if (mode == PercentageTimer && percentageDiffers(values, previous)) {
            // Assigning instead of appending drops the pre-heat heading and any earlier
            // percentage. With 40, 60 and 60 the text keeps the second point's date, because the
            // third changes nothing.
            text = prefix + QStringLiteral("PERCENTAGE TIMER MODE: <br>") + prefix
                + QStringLiteral("Percentage: %1%<br>").arg(values.percentageValue);
        }
        // Moves on even when nothing was printed, so each point is compared with its direct
        // neighbour. The pointer stays valid because the loop refers to the list's own elements.
        previous = &values;
    }
    return text;
}

QString ReportTexts::manualAndTimerText(const QList<ModePoint> &points, bool fahrenheit)
{
    // As in the rich form, parametersText() has to rule out an empty list first.
    const ChannelMode mode = points.first().params.mode;
    const QString unit = temperatureUnitSuffix(fahrenheit);
    QString text = QStringLiteral("PRE-HEAT VALS: \n");
    const Mode *previous = nullptr;
    for (const ModePoint &point : points) {
        const QString prefix = points.size() == 1 ? QString() : pointPrefix(point, false);
        const Mode &values = point.params;
        if (mode == Manual) {
            text += prefix;
            // Each change ends its line, so that the next point's date starts a line of its
            // own instead of running into the percentage.
            if (manualValuesDiffer(values, previous))
                text += QStringLiteral("Rate %1%3/h to %2%3 \n")
                            .arg(values.manualRateValue)
                            .arg(values.manualRateTemperature)
                            .arg(unit)
                    + QStringLiteral("Percent curve: %1%\n").arg(values.percentageValue);
        } else if (mode == PercentageTimer && percentageDiffers(values, previous)) {
            // Replaces the whole text, pre-heat heading included, so only the last change of
            // percentage remains.
            text = prefix + QStringLiteral("PERCENTAGE TIMER MODE: \n")
                + QStringLiteral("Percentage: %1%").arg(values.percentageValue);
        }
        previous = &values;
    }
    return text;
}

QString ReportTexts::footerText(const CycleParams &params)
{
    // Each arg() works on its own short literal, so a percent sign in the serial or version is
    // never taken for a placeholder.
    return QStringLiteral("Serial: ") + params.serial + QStringLiteral(",  firmware: ")
        + params.code_version + QStringLiteral(",  Kp:%1").arg(controllerNumber(params.kp))
        + QStringLiteral(",  Ki:%1").arg(controllerNumber(params.tn))
        + QStringLiteral(",  Kd:%1").arg(controllerNumber(params.tv))
        + QStringLiteral(",  CT:%1").arg(controllerNumber(params.ct_load))
        + QStringLiteral(". --- Created by a QUELLMAR system. Checkout ") + productWebAddress()
        + QStringLiteral(" ---");
}

QString ReportTexts::productWebAddress()
{
    return QStringLiteral("www.quellmar.com");
}

QString ReportTexts::infoPageText(const QList<InfoTableRow> &rows)
{
    QString text;
    for (const InfoTableRow &row : rows) {
        // A row without a name cell is skipped even if it has a value; a name that is present but
        // empty still produces a line.
        if (!row.name)
            continue;
        text += *row.name;
        if (row.value)
            text += QStringLiteral(":") + QString(13, QLatin1Char(' ')) + *row.value;
        // A row without a value still ends its line: the next name must not run into it.
        text += QLatin1Char('\n');
    }
    return text;
}

bool ReportTexts::hasInfoPage(const QList<InfoTableRow> &rows)
{
    for (const InfoTableRow &row : rows) {
        // Stricter than infoPageText(): rows whose names are all empty give that method line ends
        // to return, but do not count as a page here.
        if (row.name && !row.name->isEmpty())
            return true;
    }
    return false;
}

QList<ReportNoteText> ReportTexts::noteTexts(const QList<ChartNote> &notes,
                                             const std::function<QString(int)> &channelName)
{
    QList<ReportNoteText> texts;
    for (int n = 0; n < notes.size(); ++n) {
        const ChartNote &note = notes.at(n);
        ReportNoteText text;
        text.heading = QString::number(n + 1) + QStringLiteral(" -> ")
            + QStringLiteral("%1 - %2").arg(shortDate(note.time), shortTime(note.time));
        // Calling an empty std::function would throw, so without a lookup the channel name stays
        // empty.
        text.channelName = channelName ? channelName(note.channel) : QString();
        // replace() edits in place, so it works on a copy and leaves the caller's note alone.
        text.label = QString(note.label).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        texts.append(text);
    }
    return texts;
}
