/*
 * Turns a double click of any mouse button into doubleClicked().
 */
#include "channels/clickablelabel.h"

ClickableLabel::ClickableLabel(QWidget *parent, Qt::WindowFlags flags) : QLabel(parent, flags)
{
}

void ClickableLabel::mouseDoubleClickEvent(QMouseEvent *)
{
    emit doubleClicked();
}
