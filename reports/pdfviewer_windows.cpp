#include "reports/pdfviewer.h"

#include <QDir>

#include <string>

#include <windows.h>
#include <shellapi.h>

// The shell opens the file with the program registered for ".pdf".
bool openPdfWithDesktop(const QString &fileName)
{
    const std::wstring file = QDir::toNativeSeparators(fileName).toStdWString();
    const HINSTANCE result =
        ShellExecuteW(nullptr, L"open", file.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    // ShellExecute reports success as a value above 32.
    return reinterpret_cast<INT_PTR>(result) > 32;
}
