/*
 * Sends a finished report to the hook held in a function-local static, or else to the desktop.
 */
#include "reports/pdfviewer.h"

namespace {

PdfViewerHook &viewerHook()
{
    static PdfViewerHook hook;
    return hook;
}

} // namespace

bool openPdfInViewer(const QString &fileName)
{
    if (viewerHook())
        return viewerHook()(fileName);
    return openPdfWithDesktop(fileName);
}

void setPdfViewerHook(PdfViewerHook hook)
{
    viewerHook() = std::move(hook);
}
