#pragma once

#include <QDialog>

#include "storage/user.h"

class QLineEdit;
class QPushButton;
class QTimer;

// Asks for a user name and a password and yields the logged-in user: one of the users list,
// or one of the built-in service logins, which are in no list and shown nowhere. A failed
// login locks the input for a while (LoginLockout); nothing else is shown.
class LoginDialog : public QDialog
{
    Q_OBJECT
public:
    explicit LoginDialog(QWidget *parent = nullptr);

    // The accepted login; an empty user until a login succeeded.
    User user() const { return m_user; }

private slots:
    void onLoginClicked();
    void onTimeout();

private:
    void lockInput(int milliseconds);
    static bool findServiceLogin(const QString &name, const QString &password, User *user);
    static bool findListedUser(const QString &name, const QString &password, User *user);

    QLineEdit *m_userName = nullptr;
    QLineEdit *m_password = nullptr;
    QPushButton *m_loginButton = nullptr;
    QTimer *m_unlockTimer = nullptr;
    User m_user;
};
