#include "config/userpermissions.h"

bool UserPermissions::lists(const User &user) const
{
    return !user.is_service_ || m_current.is_service_;
}

bool UserPermissions::mayEdit(const User &user) const
{
    if (user.name == m_current.name)
        return true;
    return m_current.is_service_ && !user.is_service_;
}

bool UserPermissions::mayDelete(const User &user) const
{
    return user.name != m_current.name && m_current.is_service_;
}

QList<int> UserPermissions::listedIndexes(const QList<User> &users) const
{
    QList<int> indexes;
    for (int i = 0; i < users.size(); ++i) {
        if (lists(users.at(i)))
            indexes.append(i);
    }
    return indexes;
}

int UserPermissions::indexOfRow(const QList<User> &users, int row, const QString &name)
{
    if (row < 0)
        return -1;
    for (int i = row; i < users.size(); ++i) {
        if (users.at(i).name == name)
            return i;
    }
    return -1;
}
