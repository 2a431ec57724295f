/*
 * Computes the report page's geometry from its size alone. The constructor turns fixed fractions
 * of width and height into whole-pixel sizes once, and the rectangle methods only combine those
 * stored numbers. The rectangles overlap by a few pixels where parts meet, so changing one offset
 * moves a shared frame line.
 */
#include "reports/reportpagelayout.h"

namespace {

// A rectangle given by its two corner pixels, both inside it.
QRect corners(int x1, int y1, int x2, int y2)
{
    return QRect(QPoint(x1, y1), QPoint(x2, y2));
}

} // namespace

ReportPageLayout::ReportPageLayout(const QSize &page)
    : width(page.width()), height(page.height())
{
    const double w = width;
    const double h = height;
    cellWidth = int(0.85 * w / 3);
    cellHeight = int((h - 0.85 * h - 0.02 * h) * 0.5);
    // On a 1000 by 1000 page the main area is 850 high, the rows start at 844 and 907, and the
    // footer at 972.
    firstRowTop = int(0.85 * h - 6);
    secondRowTop = firstRowTop + cellHeight - 2;
    footerTop = secondRowTop + cellHeight;
    columnLeft = int(0.85 * w);
    columnWidth = int(w - 0.85 * w);
    columnRight = columnLeft + columnWidth - 1;
    parametersHeight = int(0.38 * h - 2);
    notesHeight = int(0.53 * h - 2);
    footerWidth = int(0.85 * w);
    footerHeight = int(0.02 * h);
    logoHeight = height - (parametersHeight + notesHeight + footerHeight);
    mainHeight = int(0.85 * h);
}

QRect ReportPageLayout::cellRect(int index) const
{
    const int x = (index % 3) * cellWidth;
    const int y = index < 3 ? firstRowTop : secondRowTop;
    // With cells 283 wide, cell 1 covers 283 to 567 and cell 2 starts at 566.
    return corners(x, y, x + cellWidth + 1, y + cellHeight - 1);
}

QRect ReportPageLayout::mainRect() const
{
    return corners(0, 0, columnLeft - 1, mainHeight - 1);
}

QRect ReportPageLayout::logoRect() const
{
    return corners(columnLeft, 0, columnRight, logoHeight - 2);
}

QRect ReportPageLayout::parametersRect() const
{
    return corners(columnLeft, logoHeight - 4, columnRight, logoHeight + parametersHeight - 5);
}

QRect ReportPageLayout::notesRect() const
{
    const int top = logoHeight + parametersHeight - 5;
    return corners(columnLeft, top, columnRight, top + notesHeight - 4);
}

QRect ReportPageLayout::footerRect() const
{
    return corners(0, footerTop, footerWidth - 1, footerTop + footerHeight - 1);
}
