#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <optional>

#include "storage/cycleparams.h"
#include "storage/historyrecords.h"

// One row of the report's Additional Info table: a cell without an item has no text at all.
struct InfoTableRow
{
    std::optional<QString> name;
    std::optional<QString> value;
};

// One note as the report's notes box lists it.
struct ReportNoteText
{
    QString heading;      // "<n> -> <date> - <time>"
    QString channelName;  // the name stored for the note's channel, may be empty
    QString label;        // line breaks as "\n"
};

// The texts of a report made from an interval's mode points and cycle parameters. Every
// text taken from users or files is escaped where it goes into rich text.
class ReportTexts
{
public:
    // "Post Weld - Recipe:", "Pre-Heat Mode" or "Percentage Timer" by the first mode point;
    // empty without one.
    static QString modeTitle(const QList<ModePoint> &points);
    // The rich text of the dialog's mode box: the title as a heading, then the parameters.
    static QString modeBoxHtml(const QList<ModePoint> &points, bool fahrenheit);
    // The plain text of the page's "Parameters: " box.
    static QString parametersText(const QList<ModePoint> &points, bool fahrenheit);
    static QString footerText(const CycleParams &params);
    // The text of the Additional Information page: a line for every row that has a name
    // cell, with ":" and its value when it has a value cell.
    static QString infoPageText(const QList<InfoTableRow> &rows);
    // True when a row has a name that is not empty: the report then has a second page.
    static bool hasInfoPage(const QList<InfoTableRow> &rows);
    // The notes numbered from 1 in the given order; channelName gives a channel's name.
    static QList<ReportNoteText> noteTexts(const QList<ChartNote> &notes,
                                           const std::function<QString(int)> &channelName);

    // The address the footer points readers to.
    static QString productWebAddress();

private:
    static QString pointPrefix(const ModePoint &point, bool rich);
    static QString recipeHtml(const Recipe &recipe, bool fahrenheit);
    static QString recipeText(const Recipe &recipe, bool fahrenheit);
    static QString manualAndTimerHtml(const QList<ModePoint> &points, bool fahrenheit);
    static QString manualAndTimerText(const QList<ModePoint> &points, bool fahrenheit);
};
