/*
 * Shows modal message boxes built from a MessageBoxSpec, or hands the spec to a hook that answers
 * in place of the user. The warning, question and information helpers only fill a spec and pass it
 * to showMessageBox, so a hook sees their boxes too. The hook is one process-wide value.
 */
#include "app/helpers/messagebox.h"

#include <QAbstractButton>

namespace {

MessageBoxHook &hook()
{
    // Built on first use and returned by reference, so setMessageBoxHook can assign to it.
    static MessageBoxHook current;
    return current;
}

} // namespace

QMessageBox::StandardButton showMessageBox(QWidget *parent, const MessageBoxSpec &spec)
{
    if (hook())
        return hook()(spec);
    QMessageBox box(spec.icon, spec.title, spec.text, spec.buttons, parent);
    box.setTextFormat(spec.textFormat);
    if (!spec.iconPixmap.isNull())
        box.setIconPixmap(spec.iconPixmap);
    if (spec.defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(spec.defaultButton);
    for (const auto &buttonText : spec.buttonTexts) {
        // A text for a button that is not in spec.buttons finds no button here and is skipped.
        if (QAbstractButton *button = box.button(buttonText.first))
            button->setText(buttonText.second);
    }
    box.exec();
    // standardButton gives NoButton when no standard button was clicked; the escape button, if
    // there is one, then stands for the answer.
    const QMessageBox::StandardButton pressed = box.standardButton(box.clickedButton());
    if (pressed != QMessageBox::NoButton)
        return pressed;
    return box.escapeButton() ? box.standardButton(box.escapeButton()) : QMessageBox::NoButton;
}

void showWarning(QWidget *parent, const QString &title, const QString &text)
{
    MessageBoxSpec spec;
    spec.icon = QMessageBox::Warning;
    spec.title = title;
    spec.text = text;
    showMessageBox(parent, spec);
}

QMessageBox::StandardButton askQuestion(QWidget *parent, const QString &title,
                                        const QString &text,
                                        QMessageBox::StandardButtons buttons,
                                        QMessageBox::StandardButton defaultButton)
{
    MessageBoxSpec spec;
    spec.icon = QMessageBox::Question;
    spec.title = title;
    spec.text = text;
    spec.buttons = buttons;
    spec.defaultButton = defaultButton;
    return showMessageBox(parent, spec);
}

void showInformation(QWidget *parent, const QString &title, const QString &text)
{
    MessageBoxSpec spec;
    spec.icon = QMessageBox::Information;
    spec.title = title;
    spec.text = text;
    showMessageBox(parent, spec);
}

// An empty function makes showMessageBox show real boxes again.
void setMessageBoxHook(MessageBoxHook newHook)
{
    hook() = std::move(newHook);
}
