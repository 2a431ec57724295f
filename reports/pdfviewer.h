#pragma once

#include <QString>

#include <functional>

// Opens a finished report in the desktop's default PDF viewer. False when the desktop could
// not be asked to (no viewer, no desktop session).
bool openPdfInViewer(const QString &fileName);

// While a hook is set no viewer is started: the hook gets the file instead. Tests only.
using PdfViewerHook = std::function<bool(const QString &fileName)>;
void setPdfViewerHook(PdfViewerHook hook);

// The platform's own way, one source per platform (pdfviewer_unix.cpp, pdfviewer_windows.cpp).
bool openPdfWithDesktop(const QString &fileName);
