#pragma once

#include <QList>
#include <QPair>
#include <QString>

// The pieces of a calibration certificate's HTML. Labels and values of htmlTable are HTML
// already; text that comes from the operator or the controller goes through
// QString::toHtmlEscaped before it gets there.

using HtmlRow = QPair<QString, QString>; // label, value

QString htmlStyleBlock();
// The title at the left, the image at the right, width / 5 pixels wide.
QString htmlTitleBar(const QString &title, const QString &image, int width);
// A titled two-column table; rows with an empty value are left out, and a table without
// rows is no table at all (an empty text).
QString htmlTable(const QString &title, const QList<HtmlRow> &rows);
// The notes in one cell, escaped, their line breaks kept.
QString htmlNotesTable(const QString &text);

// One row per channel with a done point: its offset (an em dash while the controller's
// offsets are unknown) and per nominal temperature the deviation of a done point or an em
// dash; then the statistics line. Per channel, entries 0 to nominals.size() - 1 of the
// deviations and done flags are read.
QString buildResultsTableHtml(const QList<double> &offsets,
                              const QList<QList<double>> &deviations,
                              const QList<QList<bool>> &done, bool fahrenheit,
                              const QList<double> &nominals);
// "Avg: ... Min: ... Max: ..." over the done points 0 to points - 1 of every channel, each
// signed and followed by the unit suffix; all three 0 when no point is done.
QString deviationStatistics(const QList<QList<double>> &deviations,
                            const QList<QList<bool>> &done, bool fahrenheit, int points);
