// "Make Report": the report's pages and the PDF they are written to.

#include "reports/reportdialog.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLayout>
#include <QtCharts/QChart>
#include <QLabel>
#include <QLineEdit>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>

#include "app/helpers/messagebox.h"
#include "charts/chartwidget.h"
#include "charts/noteslistwidget.h"
#include "reports/pdfviewer.h"
#include "storage/historydatabase.h"

namespace {

// The page is drawn this far inside the sheet's edges.
const int PageMargin = 50;

} // namespace

void ReportDialog::onReportButtonClicked()
{
    const QString fileName =
        QFileDialog::getSaveFileName(this, tr("Save report as PDF file"), QString(),
                                     tr("PDF files (*.pdf);;All files (*.*)"));
    if (fileName.isEmpty())
        return;
    QString why;
    if (!writeReport(fileName, &why)) {
        showWarning(this, tr("Make Report"), why);
        return;
    }
    if (!openPdfInViewer(fileName))
        showWarning(this, tr("Make Report"),
                    tr("The report is saved as %1, but no PDF viewer could be opened for it.")
                        .arg(fileName));
    accept();
}

// A file that cannot be written leaves nothing behind and is said; nothing else changes.
bool ReportDialog::writeReport(const QString &fileName, QString *why)
{
    setUpPdfPrinter(fileName);
    const QSize size(m_printer->width(), m_printer->height());
    const QRect target(PageMargin, PageMargin, size.width() - 2 * PageMargin,
                       size.height() - 2 * PageMargin);
    const QString failed = tr("The report could not be written to %1.").arg(fileName);
    QPainter painter;
    if (!painter.begin(m_printer.get())) {
        if (why)
            *why = failed;
        return false;
    }
    firstPage(size).draw(painter, target);
    bool written = true;
    if (ReportTexts::hasInfoPage(infoTableRows())) {
        const ReportPage information = infoPage(size);
        written = m_printer->newPage();
        if (written)
            information.draw(painter, target);
    }
    written = painter.end() && written && QFileInfo(fileName).size() > 0;
    if (!written) {
        QFile::remove(fileName);
        if (why)
            *why = failed;
    }
    return written;
}

void ReportDialog::setUpPdfPrinter(const QString &fileName)
{
    m_printer->setOutputFormat(QPrinter::PdfFormat);
    m_printer->setOutputFileName(fileName);
    m_printer->setPageSize(QPageSize(QPageSize::LetterExtra));
    m_printer->setPageOrientation(QPageLayout::Landscape);
}

QImage ReportDialog::renderFirstPage(int width, int height)
{
    return firstPage(QSize(width, height)).image();
}

QImage ReportDialog::renderInfoPage(int width, int height) const
{
    return infoPage(QSize(width, height)).image();
}

ReportPage ReportDialog::firstPage(const QSize &size)
{
    const ReportPageLayout layout(size);
    return ReportPage::chartPage(size, pageFrame(), chartImage(layout.mainSize()));
}

ReportPage ReportDialog::infoPage(const QSize &size) const
{
    return ReportPage::infoPage(size, pageFrame(), ReportTexts::infoPageText(infoTableRows()));
}

ReportPageFrame ReportDialog::pageFrame() const
{
    ReportPageFrame frame;
    frame.projectTitle = m_projectTitle->text();
    frame.location = m_location->text();
    frame.jobNumber = m_jobNumber->text();
    frame.poNumber = m_poNumber->text();
    frame.from = m_from;
    frame.to = m_to;
    frame.footer = footerText();
    frame.parameters = parametersText();
    HistoryDatabase *db = m_currentDatabase;
    const QDateTime from = m_from;
    const QDateTime to = m_to;
    frame.notes = ReportTexts::noteTexts(m_notesList->notes(), [db, from, to](int channel) {
        bool isOutput = true;
        qint64 id = -1;
        return db->channelNameAt(channel, from, to, &isOutput, &id);
    });
    frame.logo = ReportPage::logoFor(m_logoLabel->text());
    return frame;
}

// The chart is laid out at its size on the page, titled and without its buttons, for the
// picture. It leaves the dialog's layout meanwhile, which would otherwise give it its place
// in the dialog back before the picture is taken.
QImage ReportDialog::chartImage(const QSize &size)
{
    m_chart->setTitle(m_chartTitle->text().toHtmlEscaped());
    m_chart->setButtonsVisible(false);
    m_grid->removeWidget(m_chart);
    m_chart->resize(size);
    if (QLayout *layout = m_chart->layout())
        layout->activate();
    // A chart in a hidden dialog gets its resize events only when it is painted.
    if (!m_chart->isVisible())
        m_chart->grab();
    QApplication::sendPostedEvents(m_chart->chart(), QEvent::LayoutRequest);
    m_chart->updateNoteLabels();
    m_chart->redrawNow();
    const QImage image = m_chart->grab().toImage();
    m_chart->setButtonsVisible(true);
    m_grid->addWidget(m_chart, 1, 1, 1, -1);
    return image;
}

QString ReportDialog::parametersText() const
{
    return ReportTexts::parametersText(m_modePoints, m_fahrenheit);
}

QString ReportDialog::footerText() const
{
    return ReportTexts::footerText(m_cycleParams);
}
