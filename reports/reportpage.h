#pragma once

#include <QDateTime>
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>

#include "reports/reportpagelayout.h"
#include "reports/reporttexts.h"

class QPainter;
class QRect;

// What every page of a report shows around its main area. All texts are plain.
struct ReportPageFrame
{
    QString projectTitle;
    QString location;
    QString jobNumber;
    QString poNumber;
    QDateTime from;
    QDateTime to;
    QString footer;
    QString parameters;
    QList<ReportNoteText> notes;
    QImage logo;
};

// One page of a heat-treatment report: the frame and, in the main area, the chart image or
// the additional information. The page is composed at its own pixel size and then drawn by
// any painter into any rectangle, so that a PDF page and an image in a test get the same
// picture.
class ReportPage
{
public:
    static ReportPage chartPage(const QSize &size, const ReportPageFrame &frame,
                                const QImage &chart);
    static ReportPage infoPage(const QSize &size, const ReportPageFrame &frame,
                               const QString &information);

    // The logo a report prints: the file's picture, or the built-in logo when the file is
    // not given, does not load or is narrower than 33 pixels.
    static QImage logoFor(const QString &fileName);
    // A start or end cell's time: "yyyy-MMM-dd", two spaces and the 24-hour "hh:mm".
    static QString cellTime(const QDateTime &time);

    const ReportPageLayout &layout() const { return m_layout; }
    // The page at its own size.
    const QImage &image() const { return m_image; }
    // Draws the page scaled into target.
    void draw(QPainter &painter, const QRect &target) const;

private:
    explicit ReportPage(const QSize &size);

    void drawFrame(const ReportPageFrame &frame);
    void drawMain(const QImage &content);
    static QImage textCell(const QSize &size, const QString &label, const QString &value);
    static QImage notesBox(const QSize &size, const QList<ReportNoteText> &notes);
    static QImage logoBox(const QSize &size, const QImage &logo);
    static QImage footerBox(const QSize &size, const QString &text);
    static QImage chartBox(const QImage &chart);
    static QImage informationBox(const QSize &size, const QString &text);

    ReportPageLayout m_layout;
    QImage m_image;
};
