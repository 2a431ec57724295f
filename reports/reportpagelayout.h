#pragma once

#include <QRect>
#include <QSize>

// Where the parts of a report page sit, in pixels of the page image (x to the right, y down).
// The main area (the chart, or the additional information) takes the top left; under it two
// rows of three job cells and the footer line; on the right a column with the logo, the
// parameters and the notes. Every size is truncated from fractions of the page's width and
// height, so that the page keeps its proportions on any sheet.
struct ReportPageLayout
{
    explicit ReportPageLayout(const QSize &page);

    // One of the six job cells, 0 to 2 in the first row and 3 to 5 in the second; each is
    // drawn two pixels wider than its box, so that neighbours share their frame lines.
    QRect cellRect(int index) const;
    QRect mainRect() const;
    QRect logoRect() const;
    QRect parametersRect() const;
    QRect notesRect() const;
    QRect footerRect() const;

    QSize pageSize() const { return QSize(width, height); }
    QSize cellSize() const { return QSize(cellWidth, cellHeight); }
    QSize mainSize() const { return QSize(columnLeft, mainHeight); }
    QSize logoBoxSize() const { return QSize(width - 3 * cellWidth - 8, logoHeight - 8); }
    QSize parametersSize() const { return QSize(columnWidth, parametersHeight); }
    QSize notesSize() const { return QSize(columnWidth, notesHeight); }
    QSize footerSize() const { return QSize(footerWidth, footerHeight); }

    int width;
    int height;
    int cellWidth;
    int cellHeight;
    int firstRowTop;
    int secondRowTop;
    int footerTop;
    int columnLeft;
    int columnWidth;
    int columnRight;
    int parametersHeight;
    int notesHeight;
    int footerWidth;
    int footerHeight;
    int logoHeight;  // what the parameters, notes and footer leave of the page's height
    int mainHeight;
};
