#pragma once

#include <QList>
#include <QString>

#include "storage/user.h"

// Who may see, edit and delete which entry of the users list. A supervisor sees the
// supervisors only and may change his own password alone; a service user sees everybody, may
// edit himself and every supervisor, and may delete everybody but himself.
class UserPermissions
{
public:
    explicit UserPermissions(const User &current) : m_current(current) {}

    bool lists(const User &user) const;
    bool mayEdit(const User &user) const;
    bool mayDelete(const User &user) const;
    // The users the table shows, as indexes into the list, in the list's order.
    QList<int> listedIndexes(const QList<User> &users) const;

    // The list index of the user shown in `row` under `name`: the first user of that name at
    // or after the row (the table never shows a user above his place in the list); -1 when
    // none matches or no row is selected.
    static int indexOfRow(const QList<User> &users, int row, const QString &name);

private:
    User m_current;
};
