#pragma once

#include <QList>
#include <QMessageBox>
#include <QPair>
#include <QPixmap>
#include <QString>

#include <functional>

// Every message box of the station is described by one of these and shown by showMessageBox,
// so that a test can state which boxes it expects and answer them (setMessageBoxHook).
struct MessageBoxSpec
{
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString title;
    QString text;
    Qt::TextFormat textFormat = Qt::AutoText;
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    // Standard buttons shown with a text of their own ("Stop all channels" on Yes).
    QList<QPair<QMessageBox::StandardButton, QString>> buttonTexts;
    QPixmap iconPixmap; // replaces the icon when set
};

// Shows the box modally over parent and returns the button the user pressed (the escape
// button when the box was closed otherwise).
QMessageBox::StandardButton showMessageBox(QWidget *parent, const MessageBoxSpec &spec);

// A warning with a single Ok button: how the station reports a failure to the user.
void showWarning(QWidget *parent, const QString &title, const QString &text);
// A question; Yes or No unless other buttons are given.
QMessageBox::StandardButton askQuestion(
    QWidget *parent, const QString &title, const QString &text,
    QMessageBox::StandardButtons buttons = QMessageBox::Yes | QMessageBox::No,
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
void showInformation(QWidget *parent, const QString &title, const QString &text);

// While a hook is set, boxes are not shown: the hook answers them. Tests only.
using MessageBoxHook = std::function<QMessageBox::StandardButton(const MessageBoxSpec &)>;
void setMessageBoxHook(MessageBoxHook hook);
