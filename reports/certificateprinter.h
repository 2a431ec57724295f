#pragma once

#include <QString>

#include <memory>

class QPrinter;

// Prints a certificate's HTML into a PDF file: US Letter, portrait, no margins, laid out at
// screen resolution. The file is written whole or not at all, and a failure is told, so that
// a certificate that was not written is never taken for one that was.
class CertificatePrinter
{
public:
    CertificatePrinter();
    ~CertificatePrinter();
    CertificatePrinter(const CertificatePrinter &) = delete;
    CertificatePrinter &operator=(const CertificatePrinter &) = delete;

    // The page width in the printer's device pixels, which the HTML scales its logo by.
    int pageWidth() const;
    // False, with the reason in *error, when the file could not be written; an existing file
    // is then left as it was.
    bool print(const QString &html, const QString &fileName, QString *error);

private:
    std::unique_ptr<QPrinter> m_printer;
};
