/*
 * Prompts for one line of text and hands it back through a string pointer that the caller owns and
 * must keep alive while OK can still be clicked.
 */
#include "channels/cyclenamedialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

CycleNameDialog::CycleNameDialog(QString *result, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint
                          | Qt::WindowCloseButtonHint),
      m_result(result),
      m_name(new QLineEdit(this))
{
    setWindowTitle(tr("NAME HEAT CYCLE"));
    auto *nameRow = new QHBoxLayout;
    nameRow->addWidget(new QLabel(tr("Enter heat cycle's name: "), this));
    nameRow->addWidget(m_name);

    auto *ok = new QPushButton(tr("OK"), this);
    ok->setAutoDefault(true);
    ok->setDefault(true);
    auto *cancel = new QPushButton(tr("CANCEL"), this);
    // With auto-default off, Enter pressed while CANCEL has the focus still goes to OK.
    cancel->setAutoDefault(false);
    auto *buttonRow = new QHBoxLayout;
    buttonRow->addStretch();
    buttonRow->addWidget(ok);
    buttonRow->addWidget(cancel);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(nameRow);
    layout->addLayout(buttonRow);

    connect(ok, &QPushButton::clicked, this, &CycleNameDialog::onOkClicked);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void CycleNameDialog::onOkClicked()
{
    // A null result is allowed: the dialog still accepts, and nameEdit() holds the text. The text
    // is stored as typed, so it may be empty.
    if (m_result != nullptr)
        *m_result = m_name->text();
    accept();
}
