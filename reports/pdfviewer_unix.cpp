#include "reports/pdfviewer.h"

#include <QDesktopServices>
#include <QUrl>

// The desktop's file associations (xdg-open on a Linux desktop) choose the viewer.
bool openPdfWithDesktop(const QString &fileName)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(fileName));
}
