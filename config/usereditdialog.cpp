/*
 * Runs a modal form with a name, a password and a role, both for adding a user and for changing a
 * password. The static functions create the dialog, fill it through setUser, and copy the entries
 * out with readUser only after it was accepted. Ok passes through refusal first, so readUser can
 * rely on entries that were checked there. The m_isNew flag set by setUser picks the rules in both
 * places.
 */
#include "config/usereditdialog.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/helpers/messagebox.h"
#include "storage/user.h"

UserEditDialog::UserEditDialog(QWidget *parent) : QDialog(parent)
{
    setWindowFlags(windowFlags() | Qt::WindowCloseButtonHint);
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("shortLineEdit"));
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("shortLineEdit"));
    m_password->setEchoMode(QLineEdit::Password);
    m_service = new QCheckBox(tr("Service"), this);
    auto *ok = new QPushButton(tr("Ok"), this);
    ok->setObjectName(QStringLiteral("pageButton"));
    ok->setDefault(true);
    auto *cancel = new QPushButton(tr("Cancel"), this);
    cancel->setObjectName(QStringLiteral("pageButton"));

    auto *form = new QFormLayout;
    form->addRow(tr("Name: "), m_name);
    form->addRow(tr("Password: "), m_password);
    form->addRow(tr("Role: "), m_service);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addStretch();
    layout->addSpacing(20);
    layout->addLayout(buttons);

    connect(ok, &QPushButton::clicked, this, &UserEditDialog::onOkClicked);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void UserEditDialog::setUser(bool isNew, const QString &name, const QString &password,
                             bool isService, bool roleEditable,
                             const QStringList &existingNames)
{
    m_isNew = isNew;
    m_name->setText(name);
    m_name->setReadOnly(!isNew);
    // The stored field is never put into the entry: readUser hashes whatever stands there, so an
    // untouched field would be hashed a second time.
    m_password->clear();
    m_previousPassword = password;
    m_service->setChecked(isService);
    m_service->setEnabled(roleEditable);
    m_existingNames = existingNames;
    setWindowTitle(isNew ? tr("Add New User") : tr("Edit User"));
}

void UserEditDialog::readUser(QString &name, QString &password, bool &isService) const
{
    name = m_name->text().trimmed();
    const QString entry = m_password->text().trimmed();
    // The previous field is returned as it is because it is already in stored form. A new user has
    // no such field to fall back on, and refusal keeps an empty entry from getting this far.
    password = entry.isEmpty() && !m_isNew ? m_previousPassword : hashPassword(entry);
    isService = m_service->isChecked();
}

bool UserEditDialog::addUser(QWidget *parent, QString &name, QString &password,
                             bool &isService, const QStringList &existingNames,
                             bool roleEditable)
{
    UserEditDialog dialog(parent);
    dialog.setUser(true, QString(), QString(), false, roleEditable, existingNames);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    dialog.readUser(name, password, isService);
    return true;
}

bool UserEditDialog::editUser(QWidget *parent, QString &name, QString &password,
                              bool &isService)
{
    UserEditDialog dialog(parent);
    // With the role box disabled, isService comes back as it was passed in. The list of names can
    // stay empty because refusal looks for duplicates only when adding.
    dialog.setUser(false, name, password, isService, false, QStringList());
    if (dialog.exec() != QDialog::Accepted)
        return false;
    dialog.readUser(name, password, isService);
    return true;
}

void UserEditDialog::onOkClicked()
{
    // An empty text means no objection. Otherwise the dialog stays open with its entries, so the
    // operator can correct them.
    const QString problem = refusal();
    if (problem.isEmpty())
        accept();
    else
        showWarning(this, tr("Incorrect data"), problem);
}

QString UserEditDialog::refusal() const
{
    if (m_name->text().trimmed().isEmpty())
        return tr("Enter user name");
    // The password is stored trimmed: an entry of blanks alone would be the empty password.
    const QString entry = m_password->text();
    const bool blanksOnly = !entry.isEmpty() && entry.trimmed().isEmpty();
    // Blanks alone are refused in an edit too, since readUser would trim them to nothing and
    // quietly keep the old password.
    if (!m_isNew)
        return blanksOnly ? tr("Enter password") : QString();
    // The trimmed name is compared because that is the form readUser returns. Case matters, so
    // "Anna" and "anna" are different users.
    if (m_existingNames.contains(m_name->text().trimmed()))
        return tr("This user name is already exists");
    return entry.trimmed().isEmpty() ? tr("Enter password") : QString();
}
