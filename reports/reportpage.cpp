/*
 * Builds a report page as a single picture. A page starts as a white sheet; the job cells, logo,
 * parameters, notes and footer are placed on it first, then the main area, which holds either the
 * chart or the additional information. The parts are drawn as small images of their own and then
 * scaled into rectangles that the layout derives from the page size, so two pages of equal size
 * line up. The finished picture is either taken as an image or painted onto a caller's painter,
 * which is how it reaches the PDF.
 */
#include "reports/reportpage.h"

#include <QCoreApplication>
#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QRect>

#include "app/helpers/helpers.h"

namespace {

const int MinimumLogoWidth = 33;
const QString BuiltInLogo = QStringLiteral(":/images/logo.png");
// Long values wrap at the width of their rectangle; what exceeds its height is clipped.
const int TextFlags = Qt::AlignLeft | Qt::TextWordWrap;

// These functions are outside the dialog class, so the context is named explicitly to find the
// texts among the dialog's translations.
QString tr(const char *text)
{
    return QCoreApplication::translate("ReportDialog", text);
}

QFont arial(int pointSize, bool bold = false)
{
    QFont font(QStringLiteral("Arial"), pointSize);
    // 75 is the value of QFont::Bold on the weight scale from 0 to 99.
    if (bold)
        font.setWeight(75);
    return font;
}

// White, with a one-pixel black outline along its edge.
QImage blankBox(const QSize &size)
{
    QImage box(size, QImage::Format_RGB32);
    // A new QImage has undefined pixels until it is filled.
    box.fill(Qt::white);
    QPainter painter(&box);
    // A one-pixel pen draws the right and bottom lines at x + width and y + height, hence the
    // minus one: a box 100 wide gets its lines at 0 and 99.
    painter.drawRect(0, 0, size.width() - 1, size.height() - 1);
    return box;
}

// Four black lines of width 4 just inside the box's edge.
void frame(QImage &box)
{
    const int w = box.width();
    const int h = box.height();
    QPainter painter(&box);
    // A pen of width 4 centred on 2 covers 0 to 4, so the lines reach the edge and hide the thin
    // outline. Contents of framed boxes have to start further in.
    painter.setPen(QPen(Qt::black, 4));
    painter.drawLine(2, 2, w - 2, 2);
    painter.drawLine(2, 2, 2, h - 2);
    painter.drawLine(2, h - 2, w - 2, h - 2);
    painter.drawLine(w - 2, 2, w - 2, h - 2);
}

QImage framedBox(const QSize &size)
{
    QImage box = blankBox(size);
    frame(box);
    return box;
}

// Every part is drawn scaled into its place, whatever its own proportions.
void place(QPainter &painter, const QRect &target, const QImage &part)
{
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, part);
}

} // namespace

ReportPage::ReportPage(const QSize &size) : m_layout(size), m_image(blankBox(size))
{
}

ReportPage ReportPage::chartPage(const QSize &size, const ReportPageFrame &frame,
                                 const QImage &chart)
{
    ReportPage page(size);
    page.drawFrame(frame);
    page.drawMain(chartBox(chart));
    return page;
}

ReportPage ReportPage::infoPage(const QSize &size, const ReportPageFrame &frame,
                                const QString &information)
{
    ReportPage page(size);
    page.drawFrame(frame);
    page.drawMain(informationBox(page.m_layout.mainSize(), information));
    return page;
}

// A file that cannot be read gives a null image of width 0 and so falls back to the built-in logo,
// as does an empty name. A logo 32 pixels wide is replaced, one of 33 is kept; the height is not
// looked at.
QImage ReportPage::logoFor(const QString &fileName)
{
    if (!fileName.isEmpty()) {
        const QImage logo(fileName);
        if (logo.width() >= MinimumLogoWidth)
            return logo;
    }
    return QImage(BuiltInLogo);
}

QString ReportPage::cellTime(const QDateTime &time)
{
    // Converted once, before date and time are split, so that the date moves along when the
    // conversion crosses midnight.
    const QDateTime local = shownTime(time);
    return local.date().toString(QStringLiteral("yyyy-MMM-dd")) + QStringLiteral("  ")
        + local.time().toString(QStringLiteral("hh:mm"));
}

// The picture is stretched to the target. writeReport insets it by 50 on each side, so a page of
// 1000 by 800 is painted at 900 by 700.
void ReportPage::draw(QPainter &painter, const QRect &target) const
{
    painter.drawImage(target, m_image);
}

void ReportPage::drawFrame(const ReportPageFrame &frame)
{
    const ReportPageLayout &l = m_layout;
    // The index ties label, value and cell together: a new field needs an entry at the same
    // position in both lists and a rectangle from cellRect for it.
    const QStringList labels{tr("Weld Title: "), tr("Start Date/Time: "),
                             tr("End Date/Time: "), tr("Location: "), tr("Job Number: "),
                             tr("P.O. Number: ")};
    const QStringList values{frame.projectTitle, cellTime(frame.from), cellTime(frame.to),
                             frame.location,     frame.jobNumber,      frame.poNumber};
    // An image takes one active painter at a time. This one ends with the method, which lets
    // drawMain open its own afterwards.
    QPainter painter(&m_image);
    for (int i = 0; i < labels.size(); ++i)
        place(painter, l.cellRect(i), textCell(l.cellSize(), labels.at(i), values.at(i)));
    place(painter, l.logoRect(), logoBox(l.logoBoxSize(), frame.logo));
    place(painter, l.parametersRect(),
          textCell(l.parametersSize(), tr("Parameters: "), frame.parameters));
    place(painter, l.notesRect(), notesBox(l.notesSize(), frame.notes));
    place(painter, l.footerRect(), footerBox(l.footerSize(), frame.footer));
}

void ReportPage::drawMain(const QImage &content)
{
    QPainter painter(&m_image);
    place(painter, m_layout.mainRect(), content);
}

// The label's point is its baseline, at 24, while the value's rectangle starts with its top at 37.
// QRect from two points includes both, so the text may use columns up to width - 5, just before
// the frame.
QImage ReportPage::textCell(const QSize &size, const QString &label, const QString &value)
{
    QImage box = framedBox(size);
    QPainter painter(&box);
    painter.setFont(arial(10, true));
    painter.drawText(QPoint(6, 24), label);
    painter.setFont(arial(9));
    painter.drawText(QRect(QPoint(6, 37), QPoint(size.width() - 5, size.height() - 5)),
                     TextFlags, value);
    return box;
}

// Each note takes three lines: its number and time in bold, its channel's name and its
// label. Notes that do not fit are cut off at the box's edge.
QImage ReportPage::notesBox(const QSize &size, const QList<ReportNoteText> &notes)
{
    QImage box = framedBox(size);
    QPainter painter(&box);
    painter.setFont(arial(10, true));
    painter.drawText(QPoint(6, 24), tr("Notes: "));
    int y = 37;
    // For the first line this ends at height - 5: 37 plus height - 41, less one. Later lines keep
    // the size and start lower, so they may run past the bottom.
    const QSize lineSize(size.width() - 10, size.height() - 41);
    auto drawLine = [&](const QString &text, bool bold) {
        painter.setFont(arial(9, bold));
        const QRect rect(QPoint(6, y), lineSize);
        painter.drawText(rect, TextFlags, text);
        // Advances by the height the wrapped text really took in the font just set, so a label
        // that breaks into two lines pushes the next note down by two.
        y += painter.fontMetrics().boundingRect(rect, TextFlags, text).height();
    };
    for (const ReportNoteText &note : notes) {
        drawLine(note.heading, true);
        drawLine(note.channelName, false);
        drawLine(note.label, false);
    }
    return box;
}

QImage ReportPage::logoBox(const QSize &size, const QImage &logo)
{
    // The inner block ends the first painter before frame opens another on the same image. The
    // logo fills the space between the margins whatever its shape: a box of 112 by 72 stretches it
    // to 100 by 60.
    QImage box = blankBox(size);
    {
        QPainter painter(&box);
        place(painter, QRect(QPoint(6, 6), QPoint(size.width() - 7, size.height() - 7)), logo);
    }
    frame(box);
    return box;
}

QImage ReportPage::footerBox(const QSize &size, const QString &text)
{
    QImage box = blankBox(size);
    QPainter painter(&box);
    painter.setFont(arial(8));
    painter.drawText(QRect(QPoint(0, 0), QPoint(size.width() - 5, size.height() - 5)),
                     TextFlags, text);
    return box;
}

QImage ReportPage::chartBox(const QImage &chart)
{
    const int w = chart.width();
    const int h = chart.height();
    // Leaves room for the frame around the chart, so that it does not cover the plot: a chart of
    // 800 by 600 gets a box of 808 by 608.
    QImage box = framedBox(QSize(w + 8, h + 8));
    QPainter painter(&box);
    place(painter, QRect(QPoint(4, 4), QPoint(w + 5, h + 3)), chart);
    return box;
}

QImage ReportPage::informationBox(const QSize &size, const QString &text)
{
    QImage box = framedBox(size);
    QPainter painter(&box);
    painter.setFont(arial(10, true));
    painter.drawText(QPoint(9, 18), tr("Additional Information: "));
    painter.setFont(arial(9));
    // Text that does not fit below the heading is clipped; it does not continue on another page.
    painter.drawText(QRect(QPoint(9, 31), QPoint(size.width() - 5, size.height() - 5)),
                     TextFlags, text);
    return box;
}
