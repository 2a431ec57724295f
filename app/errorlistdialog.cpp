/*
 * Shows the faults as read-only text and reports the choice through the dialog result, leaving the
 * clearing itself to the caller.
 */
#include "app/errorlistdialog.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

ErrorListDialog::ErrorListDialog(QWidget *parent)
    : QDialog(parent), m_text(new QTextEdit(this)),
      m_clear(new QPushButton(QDialog::tr("Clear errors"), this)),
      m_ok(new QPushButton(QDialog::tr("Ok"), this))
{
    setWindowTitle(QDialog::tr("Error list"));
    setWindowFlags(windowFlags() | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint
                   | Qt::WindowCloseButtonHint);
    setMinimumSize(600, 400);
    m_text->setReadOnly(true);
    // Buttons in a QDialog are auto-default, so Enter on a focused "Clear errors" would
    // acknowledge the faults. With this off, Enter goes to "Ok".
    m_clear->setAutoDefault(false);
    m_ok->setDefault(true);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_clear);
    buttons->addWidget(m_ok);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_text, 1);
    layout->addSpacing(10);
    layout->addLayout(buttons);

    connect(m_clear, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::reject);
}

void ErrorListDialog::setErrorText(const QString &text)
{
    // Set as plain text, so that markup characters in a fault text appear as they are.
    m_text->setPlainText(text);
}

QString ErrorListDialog::errorText() const
{
    return m_text->toPlainText();
}
