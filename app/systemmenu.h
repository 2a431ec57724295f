#pragma once

#include <QByteArray>

class QString;

class QWidget;

// The entry "About <application>..." in the window's system menu, one source per platform
// (systemmenu_windows.cpp, systemmenu_other.cpp). Elsewhere than on Windows there is no such
// menu: the About box stays on the logo's double click.
namespace SystemMenu {

// Command identifier of the entry (its low four bits are free, as the system requires).
constexpr unsigned AboutCommand = 16;

// Appends a separator and the entry to the window's system menu, when it has one.
void addAboutEntry(QWidget *window, const QString &applicationName);
// True when the native message is the choice of the entry; *result is then set.
bool isAboutCommand(const QByteArray &eventType, void *message, long *result);

} // namespace SystemMenu
