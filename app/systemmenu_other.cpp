/*
 * Stubs that add nothing and claim no message, so calls stay harmless.
 */
#include "app/systemmenu.h"

#include <QString>

namespace SystemMenu {

void addAboutEntry(QWidget *, const QString &)
{
}

bool isAboutCommand(const QByteArray &, void *, long *)
{
    return false;
}

} // namespace SystemMenu
