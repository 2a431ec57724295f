/*
 * Appends the entry under AboutCommand, then recognises its choice by that same identifier in
 * WM_SYSCOMMAND messages.
 */
#include "app/systemmenu.h"

#include <QString>
#include <QWidget>

#include <windows.h>

namespace SystemMenu {

void addAboutEntry(QWidget *window, const QString &applicationName)
{
    HMENU menu = GetSystemMenu(reinterpret_cast<HWND>(window->winId()), FALSE);
    if (menu == nullptr)
        return;
    const QByteArray text = QStringLiteral("About %1...").arg(applicationName).toUtf8();
    AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(menu, MF_STRING, AboutCommand, text.constData());
}

bool isAboutCommand(const QByteArray &eventType, void *message, long *result)
{
    // Only this event type carries a MSG, so the cast below depends on it.
    if (eventType != "windows_generic_MSG")
        return false;
    const MSG *msg = static_cast<const MSG *>(message);
    // Windows uses the low four bits of wParam internally; masked, 0x0012 still gives 16.
    if (msg->message != WM_SYSCOMMAND || (msg->wParam & 0xfff0) != AboutCommand)
        return false;
    *result = 0;
    return true;
}

} // namespace SystemMenu
