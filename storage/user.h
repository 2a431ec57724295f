#pragma once

#include <QDataStream>
#include <QList>
#include <QMetaType>
#include <QString>

// A login account of the station. A default-constructed User is the operator level without
// a login.
struct User
{
    QString name;
    QString password;             // hashed password field, see hashPassword()
    bool is_service_ = false;     // true "Service", false "Supervisor"
    bool is_super_user_ = false;  // built-in service logins only; never stored

    bool operator==(const User &other) const;
    bool operator!=(const User &other) const { return !(*this == other); }
};

// Stream form: name, password field, then is_service_ as one byte. is_super_user_ is not
// written, and reading leaves it unchanged.
QDataStream &operator<<(QDataStream &out, const User &user);
QDataStream &operator>>(QDataStream &in, User &user);
QDataStream &operator<<(QDataStream &out, const QList<User> &users);
// Reads the count, then that many users; on any stream error the list ends up empty.
QDataStream &operator>>(QDataStream &in, QList<User> &users);

// "pbkdf2-sha256$<iterations>$<salt base64>$<key base64>" for a fresh random salt.
QString hashPassword(const QString &password);
// True when field is a hashed password field and the password derives its key.
bool verifyPassword(const QString &field, const QString &password);
// True when field has the hashed form's prefix (as opposed to a legacy plain-text field).
bool isHashedPasswordField(const QString &field);

// The stored form of the users list: the blob XOR a random key, followed by the key.
QByteArray scrambleBytes(const QByteArray &blob);
QByteArray unscrambleBytes(const QByteArray &scrambled);

Q_DECLARE_METATYPE(User)
