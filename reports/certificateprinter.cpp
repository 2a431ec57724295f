/*
 * Draws HTML through a QTextDocument into a scratch PDF, checks the result and copies it to the
 * requested place. The one QPrinter is set up in the constructor and reused, so pageWidth()
 * measures the same page that print() fills.
 */
#include "reports/certificateprinter.h"

#include <QCoreApplication>
#include <QFile>
#include <QFont>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTextDocument>

namespace {

// Uses the dialog's translation context, since this class is no QObject with a tr() of its own.
QString tr(const char *text)
{
    return QCoreApplication::translate("CalibrationReportDialog", text);
}

} // namespace

CertificatePrinter::CertificatePrinter()
    : m_printer(std::make_unique<QPrinter>(QPrinter::ScreenResolution))
{
    m_printer->setOutputFormat(QPrinter::PdfFormat);
    m_printer->setFullPage(false);
    m_printer->setPageSize(QPageSize(QPageSize::Letter));
    m_printer->setPageOrientation(QPageLayout::Portrait);
    m_printer->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

// Defined here, where QPrinter is a complete type, as unique_ptr needs that to delete it.
CertificatePrinter::~CertificatePrinter() = default;

int CertificatePrinter::pageWidth() const
{
    return qRound(m_printer->pageRect(QPrinter::DevicePixel).width());
}

bool CertificatePrinter::print(const QString &html, const QString &fileName, QString *error)
{
    // The PDF engine says nothing when it cannot write its file, so the certificate is drawn
    // into a file of our own first and then saved to its place in one step that can fail.
    QTemporaryDir scratch;
    if (!scratch.isValid()) {
        *error = scratch.errorString();
        return false;
    }
    const QString drawn = scratch.filePath(QStringLiteral("certificate.pdf"));
    m_printer->setOutputFileName(drawn);
    QTextDocument document;
    document.setHtml(html);
    document.setDefaultFont(QFont(QStringLiteral("Arial"), 12));
    document.print(m_printer.get());

    QFile pdf(drawn);
    const QByteArray bytes = pdf.open(QIODevice::ReadOnly) ? pdf.readAll() : QByteArray();
    // A file that is missing or cannot be opened gives empty bytes, so it fails this test as well.
    if (!bytes.startsWith("%PDF")) {
        *error = tr("The certificate could not be drawn.");
        return false;
    }
    QSaveFile target(fileName);
    // QSaveFile writes to a temporary file and replaces the target only in commit(); returning
    // earlier discards it.
    if (!target.open(QIODevice::WriteOnly) || target.write(bytes) != bytes.size()
        || !target.commit()) {
        *error = target.errorString();
        return false;
    }
    return true;
}
