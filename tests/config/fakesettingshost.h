/*
 * Lets tests open the settings dialogs without their real owner window. A test hands makeLogin's
 * user to the host, the dialog asks for it through currentUser, and what the dialog asks in return
 * is kept in two public lists for the test to compare.
 */
#pragma once

#include <QList>
#include <QStringList>

#include "app/helpers/settingshost.h"
#include "storage/user.h"

// The window that opens the settings dialogs, as far as they use it: the login, and what
// they asked of it, in order.
class FakeSettingsHost : public SettingsHost
{
public:
    explicit FakeSettingsHost(const User &user = User()) : m_user(user) {}

    User currentUser() const override { return m_user; }
    void setUser(const User &user) override
    {
        m_user = user;
        logins.append(user);
    }
    void setChartsColored() override { chartCalls.append(QStringLiteral("colored")); }
    void setChartsDark() override { chartCalls.append(QStringLiteral("dark")); }
    void setChartsPlain() override { chartCalls.append(QStringLiteral("plain")); }

    QList<User> logins;
    QStringList chartCalls;

private:
    User m_user;
};

enum class Login { Operator, Supervisor, Service, BuiltIn };

// An operator keeps User's default fields. The built-in login carries both flags, so a check of
// the service flag alone lets it through as well.
inline User makeLogin(Login kind)
{
    User user;
    switch (kind) {
    case Login::Operator:
        break;
    case Login::Supervisor:
        user.name = QStringLiteral("Alice");
        break;
    case Login::Service:
        user.name = QStringLiteral("Sam");
        user.is_service_ = true;
        break;
    case Login::BuiltIn:
        user.name = QStringLiteral("NVi");
        user.is_service_ = true;
        user.is_super_user_ = true;
        break;
    }
    return user;
}

Q_DECLARE_METATYPE(Login)
