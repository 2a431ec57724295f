/*
 * Turns passwords into PBKDF2 fields and checks logins against them, streams accounts through
 * QDataStream, and masks a byte blob with a reversible XOR. A password field carries its own
 * iteration count and salt, which verifyPassword() feeds back into the same derivation that
 * hashPassword() used.
 */
#include "storage/user.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QStringList>

namespace {

const QString HashPrefix = QStringLiteral("pbkdf2-sha256$");
// Used for new fields only. Verification takes the count from the field, so existing fields still
// verify after a change here.
const int HashIterations = 100000;
const int SaltBytes = 16;
// Verification demands exactly this key length, so changing it makes existing fields fail.
const int KeyBytes = 32;
// A stored field is not trusted: its iteration count could make a login spin for minutes.
// Ten times the station's own count is the most a field may ask for.
const int MaxIterations = 1000000;
const int MaxSaltBytes = 1024;

QByteArray deriveKey(const QString &password, const QByteArray &salt, int iterations)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(),
                                              salt, iterations, KeyBytes);
}

// Collects all differences instead of stopping at the first, so the running time does not tell how
// many leading bytes match.
bool constantTimeEqual(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    unsigned char difference = 0;
    for (int i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a.at(i) ^ b.at(i));
    return difference == 0;
}

// Without the abort option Qt would skip invalid characters. Here they give false and leave *bytes
// untouched.
bool decodeBase64(const QString &text, QByteArray *bytes)
{
    const auto result = QByteArray::fromBase64Encoding(
        text.toLatin1(), QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!result)
        return false;
    *bytes = result.decoded;
    return true;
}

} // namespace

bool User::operator==(const User &other) const
{
    return name == other.name && password == other.password
        && is_service_ == other.is_service_ && is_super_user_ == other.is_super_user_;
}

QDataStream &operator<<(QDataStream &out, const User &user)
{
    return out << user.name << user.password << user.is_service_;
}

QDataStream &operator>>(QDataStream &in, User &user)
{
    return in >> user.name >> user.password >> user.is_service_;
}

QDataStream &operator<<(QDataStream &out, const QList<User> &users)
{
    out << quint32(users.size());
    for (const User &user : users)
        out << user;
    return out;
}

QDataStream &operator>>(QDataStream &in, QList<User> &users)
{
    // Element by element: the count comes from the settings file and is not trusted.
    users.clear();
    quint32 count = 0;
    in >> count;
    for (quint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
        // A new User per pass keeps is_super_user_ at false, since the element operator does not
        // set it.
        User user;
        in >> user;
        if (in.status() != QDataStream::Ok)
            break;
        users.append(user);
    }
    if (in.status() != QDataStream::Ok)
        users.clear();
    return in;
}

bool isHashedPasswordField(const QString &field)
{
    return field.startsWith(HashPrefix);
}

QString hashPassword(const QString &password)
{
    QByteArray salt(SaltBytes, Qt::Uninitialized);
    QRandomGenerator::system()->generate(salt.begin(), salt.end());
    const QByteArray key = deriveKey(password, salt, HashIterations);
    return HashPrefix + QString::number(HashIterations) + QLatin1Char('$')
        + QString::fromLatin1(salt.toBase64()) + QLatin1Char('$')
        + QString::fromLatin1(key.toBase64());
}

bool verifyPassword(const QString &field, const QString &password)
{
    if (!isHashedPasswordField(field))
        return false;
    // Base64 contains no '$', so a well-formed field splits into exactly count, salt and key.
    const QStringList parts = field.mid(HashPrefix.size()).split(QLatin1Char('$'));
    if (parts.size() != 3)
        return false;
    const QString &count = parts.at(0);
    // Nine digits give at most 999999999, which fits an int, so toInt() below cannot overflow.
    if (count.isEmpty() || count.size() > 9)
        return false;
    // toInt() alone would also accept a sign or surrounding blanks, such as "+5".
    for (const QChar c : count) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    const int iterations = count.toInt();
    if (iterations < 1 || iterations > MaxIterations)
        return false;
    QByteArray salt;
    QByteArray key;
    if (!decodeBase64(parts.at(1), &salt) || salt.isEmpty() || salt.size() > MaxSaltBytes)
        return false;
    if (!decodeBase64(parts.at(2), &key) || key.size() != KeyBytes)
        return false;
    return constantTimeEqual(deriveKey(password, salt, iterations), key);
}

QByteArray scrambleBytes(const QByteArray &blob)
{
    // The key travels with the data, so it needs no strength: it only keeps the names and
    // fields from being read straight out of the file.
    QRandomGenerator generator(quint32(QDateTime::currentSecsSinceEpoch()));
    const int n = blob.size();
    // The first half holds the masked bytes, the second the key bytes. 0x41 with key 0x0F is
    // stored as 0x4E and 0x0F, and 0x4E XOR 0x0F gives 0x41 back.
    QByteArray result(2 * n, Qt::Uninitialized);
    for (int i = 0; i < n; ++i) {
        const char key = char(generator.generate() & 0xFF);
        result[i] = char(blob.at(i) ^ key);
        result[n + i] = key;
    }
    return result;
}

QByteArray unscrambleBytes(const QByteArray &scrambled)
{
    // An odd trailing byte is ignored: 5 bytes give a half of 2, pairing bytes 0 and 1 with 2 and
    // 3.
    const int half = scrambled.size() / 2;
    QByteArray blob(half, Qt::Uninitialized);
    for (int i = 0; i < half; ++i)
        blob[i] = char(scrambled.at(i) ^ scrambled.at(i + half));
    return blob;
}
