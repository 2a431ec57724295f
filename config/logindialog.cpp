#include "config/logindialog.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "config/loginlockout.h"
#include "storage/settingsstore.h"

namespace {

// The built-in service logins; both log in under the first one's name.
const QString ServiceName = QStringLiteral("NVi");
const QString SecondServiceName = QStringLiteral("TUKA");

User serviceUser()
{
    User user;
    user.name = ServiceName;
    user.is_service_ = true;
    user.is_super_user_ = true;
    return user;
}

} // namespace

LoginDialog::LoginDialog(QWidget *parent) : QDialog(parent)
{
    m_userName = new QLineEdit(this);
    m_password = new QLineEdit(this);
    m_password->setEchoMode(QLineEdit::Password);
    m_loginButton = new QPushButton(tr("Log in"), this);
    // Return in a field runs the login itself; as a default button it would run it twice.
    m_loginButton->setAutoDefault(false);

    auto *form = new QFormLayout;
    form->addRow(tr("Username "), m_userName);
    form->addRow(tr("Password "), m_password);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_loginButton);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addStretch();
    layout->addLayout(buttons);

    m_unlockTimer = new QTimer(this);
    m_unlockTimer->setSingleShot(true);
    m_unlockTimer->setTimerType(Qt::PreciseTimer);
    connect(m_unlockTimer, &QTimer::timeout, this, &LoginDialog::onTimeout);
    connect(m_userName, &QLineEdit::returnPressed, this, &LoginDialog::onLoginClicked);
    connect(m_password, &QLineEdit::returnPressed, this, &LoginDialog::onLoginClicked);
    connect(m_loginButton, &QPushButton::clicked, this, &LoginDialog::onLoginClicked);

    m_userName->setFocus();
    // A lock-out from an earlier dialog runs on: reopening must not shorten it.
    const int remaining = LoginLockout::instance().remainingMs();
    if (remaining > 0)
        lockInput(remaining);
}

void LoginDialog::onLoginClicked()
{
    const QString name = m_userName->text().trimmed();
    if (name.isEmpty()) {
        m_userName->setFocus();
        return;
    }
    const QString password = m_password->text();
    User user;
    // Listed passwords are stored trimmed (UserEditDialog), so they are checked trimmed.
    if (findServiceLogin(name, password, &user)
        || findListedUser(name, password.trimmed(), &user)) {
        m_user = user;
        LoginLockout::instance().recordSuccess();
        accept();
        return;
    }
    lockInput(LoginLockout::instance().recordFailure());
}

void LoginDialog::onTimeout()
{
    // The lock-out's own clock decides: a timer may run out a little early.
    const int remaining = LoginLockout::instance().remainingMs();
    if (remaining > 0) {
        m_unlockTimer->start(remaining);
        return;
    }
    m_loginButton->setEnabled(true);
    m_userName->setEnabled(true);
    m_password->setEnabled(true);
    m_password->setFocus();
    m_password->selectAll();
}

void LoginDialog::lockInput(int milliseconds)
{
    m_userName->setEnabled(false);
    m_password->setEnabled(false);
    m_loginButton->setEnabled(false);
    m_unlockTimer->start(milliseconds);
}

bool LoginDialog::findServiceLogin(const QString &name, const QString &password, User *user)
{
    // Names first: each password check is a deliberately slow key derivation.
    const SettingsStore &store = SettingsStore::instance();
    if ((name == ServiceName && verifyPassword(store.nviPasswordHash(), password))
        || (name == SecondServiceName && verifyPassword(store.tukaPasswordHash(), password))) {
        *user = serviceUser();
        return true;
    }
    return false;
}

bool LoginDialog::findListedUser(const QString &name, const QString &password, User *user)
{
    for (const User &listed : SettingsStore::instance().users()) {
        if (listed.name == name && verifyPassword(listed.password, password)) {
            *user = listed;
            user->is_super_user_ = false;
            return true;
        }
    }
    return false;
}
