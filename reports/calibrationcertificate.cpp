/*
 * Builds the HTML pieces of a calibration certificate as strings: style block, title bar,
 * two-column tables, notes and the results table. The results table and its statistics line go by
 * the same done flags and the same channel limit, so the average, minimum and maximum cover just
 * the points shown with a value in the rows. The number of nominal temperatures sets how many
 * points are read per channel and how wide the table is.
 */
#include "reports/calibrationcertificate.h"

#include <QCoreApplication>

#include <algorithm>

#include "app/helpers/helpers.h"

namespace {

// Channels are counted from 0 to 23 here and printed as 1 to 24; entries for further channels in
// the lists are ignored.
constexpr int CertificateChannels = 24;
const QChar EmDash(0x2014);

// Leaves the table open; the caller has to append the closing tag.
QString tableStart()
{
    return QStringLiteral(
        "<table width=\"100%\" cellpadding=\"5\" cellspacing=\"0\" border=\"1\">\n");
}

QString signedNumber(double value)
{
    return formatNumber(value, 2, true);
}

QString centredCell(const QString &text)
{
    return QStringLiteral("<td align=\"center\">%1</td>").arg(text);
}

// QList::value returns a default when the index is out of range, so a channel or point absent from
// the lists counts as not done, and short lists need no check by the callers.
bool isDone(const QList<QList<bool>> &done, int channel, int point)
{
    return done.value(channel).value(point, false);
}

bool channelHasDonePoint(const QList<QList<bool>> &done, int channel, int points)
{
    for (int p = 0; p < points; ++p) {
        if (isDone(done, channel, p))
            return true;
    }
    return false;
}

// Two fixed columns and one per nominal; resultsRow must produce the same number of cells in the
// same order.
QString resultsHeader(bool fahrenheit, const QList<double> &nominals)
{
    QString header = QStringLiteral("<tr><th>Channel</th><th>Offset</th>");
    for (double nominal : nominals) {
        header += QStringLiteral("<th>%1%2</th>")
                      .arg(formatNumber(nominal, 1), temperatureUnitSuffix(fahrenheit));
    }
    return header + QStringLiteral("</tr>");
}

QString resultsRow(const QList<double> &offsets, const QList<QList<double>> &deviations,
                   const QList<QList<bool>> &done, int channel, int points)
{
    QString row = QStringLiteral("<tr>") + centredCell(QString::number(channel + 1));
    // The offsets list may be shorter than the channel count, and at() must not be called beyond
    // its end, so a dash stands in.
    row += centredCell(channel < offsets.size() ? signedNumber(offsets.at(channel))
                                                : QString(EmDash));
    for (int p = 0; p < points; ++p) {
        row += centredCell(isDone(done, channel, p)
                               ? signedNumber(deviations.value(channel).value(p))
                               : QString(EmDash));
    }
    return row + QStringLiteral("</tr>");
}

} // namespace

QString htmlStyleBlock()
{
    return QStringLiteral("<style>\n#vspacer {\n\tmargin-top:0px;\n\tmargin-bottom:0px;\n}\n"
                          "#footer {\n\tposition:fixed;\n\tbottom:0px;\n}\n</style>\n");
}

// The spacer paragraph at the end gets its zero margins from the rule in htmlStyleBlock, so the
// page needs that block as well. The image takes a fifth of the given width in whole pixels: 724
// gives 144.
QString htmlTitleBar(const QString &title, const QString &image, int width)
{
    return QStringLiteral(
               "<div>\n<table width=\"100%\" cellpadding=\"0\" cellspacing=\"0\" border=\"0\">\n"
               "\t<tr>\n\t\t<td valign=\"middle\" ><h2>%1</h2></td>\n"
               "\t\t<td align=\"right\"><img src=\"%2\" width=\"%3\" /></td>\n\t</tr>\n"
               "</table>\n</div>\n<hr>\n<p id=\"vspacer\">&nbsp;</p>\n")
        .arg(title, image)
        .arg(width / 5);
}

QString htmlTable(const QString &title, const QList<HtmlRow> &rows)
{
    QString body;
    for (const HtmlRow &row : rows) {
        // Rows without a value are left out, label included.
        if (!row.second.isEmpty())
            body += QStringLiteral("<tr><td>%1</td>\n<td>%2</td></tr>\n").arg(row.first,
                                                                              row.second);
    }
    // With no row left, the title is dropped too, so the certificate shows no heading over an
    // empty table.
    if (body.isEmpty())
        return QString();
    return tableStart()
           + QStringLiteral("<tr><th colspan=\"2\" bgcolor=\"#CECECE\" >%1</th></tr>").arg(title)
           + body + QStringLiteral("</table><br>\n");
}

QString htmlNotesTable(const QString &text)
{
    // Escaping has to come first, or the line break tags added below would be escaped as well and
    // appear as text. The text "a<b", a line break and "c" become "a&lt;b<br>c".
    QString notes = text.toHtmlEscaped();
    // Windows line ends are reduced first, so that no carriage return is left before the break
    // tag.
    notes.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    notes.replace(QStringLiteral("\n"), QStringLiteral("<br>"));
    return tableStart() + QStringLiteral("<tr><td>") + notes
           + QStringLiteral("</td></tr></table><br>\n");
}

QString buildResultsTableHtml(const QList<double> &offsets,
                              const QList<QList<double>> &deviations,
                              const QList<QList<bool>> &done, bool fahrenheit,
                              const QList<double> &nominals)
{
    const int points = nominals.size();
    // The title and the deviation line span the whole table: 3 nominals make 5 columns, with
    // channel and offset.
    const QString columns = QString::number(points + 2);
    QString html = tableStart();
    html += QStringLiteral("<tr><th colspan=\"%1\" bgcolor=\"#CECECE\" >CALIBRATION RESULTS"
                           "</th></tr>")
                .arg(columns);
    html += resultsHeader(fahrenheit, nominals);
    for (int channel = 0; channel < CertificateChannels; ++channel) {
        // A channel without a single done point gets no row instead of a row of dashes.
        if (channelHasDonePoint(done, channel, points))
            html += resultsRow(offsets, deviations, done, channel, points);
    }
    // The header cell stays open here; the statistics go inside it and the last line closes it.
    html += QStringLiteral("<tr><th colspan=\"%1\" align=\"left\">Total Deviation: "
                           "&nbsp;&nbsp;&nbsp;")
                .arg(columns);
    return html + deviationStatistics(deviations, done, fahrenheit, points)
           + QStringLiteral("</th></tr></table><br>\n");
}

QString deviationStatistics(const QList<QList<double>> &deviations,
                            const QList<QList<bool>> &done, bool fahrenheit, int points)
{
    double sum = 0;
    double minimum = 0;
    double maximum = 0;
    int count = 0;
    for (int channel = 0; channel < CertificateChannels; ++channel) {
        for (int p = 0; p < points; ++p) {
            if (!isDone(done, channel, p))
                continue;
            const double deviation = deviations.value(channel).value(p);
            // The first done point sets both limits. Starting from 0 instead would report a
            // minimum of 0 for deviations of 0.3 and 0.5, though no point had it.
            minimum = count == 0 ? deviation : std::min(minimum, deviation);
            maximum = count == 0 ? deviation : std::max(maximum, deviation);
            sum += deviation;
            ++count;
        }
    }
    // Guards the division when no point is done; average, minimum and maximum then read as zero.
    // Deviations of 0.3, -0.1 and 0.4 sum to 0.6 and give a mean of 0.2.
    const double mean = count > 0 ? sum / count : 0.0;
    const QString unit = temperatureUnitSuffix(fahrenheit);
    return QCoreApplication::translate("CalibrationReportDialog",
                                       "Avg: %1&nbsp;&nbsp;&nbsp; Min: %2&nbsp;&nbsp;&nbsp; "
                                       "Max: %3")
               .arg(signedNumber(mean) + unit, signedNumber(minimum) + unit,
                    signedNumber(maximum) + unit);
}
