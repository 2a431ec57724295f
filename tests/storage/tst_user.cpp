/*
 * Tests the functions of storage/user.h: checking and making password fields, streaming a User and
 * a list of users, and scrambling bytes. A slot ending in _data fills a table, and Qt Test then
 * runs the slot of the same name once per row, where QFETCH picks the columns up by name. The two
 * helpers that build password fields start from known PBKDF2 results, so the expected keys do not
 * depend on the code being tested.
 */
#include <QRegularExpression>
#include <QtTest>

#include "storage/user.h"

namespace {

// RFC 7914, section 11: PBKDF2-HMAC-SHA256 test vectors (dkLen 64; the station keeps the
// first 32 bytes).
const char *const PasswdSalt1 =
    "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc";
const char *const PasswordNaCl80000 =
    "4ddcd8f60b98be21830cee5ef22701f9641a4418d04c0414aeff08876b34ab56";

// The count is text rather than a number so that rows can pass forms like "+1", " 1" or nothing at
// all. With "1" and the salt "salt" the result starts with pbkdf2-sha256$1$c2FsdA==$ and ends with
// the key in base64.
QString field(const QString &iterations, const QByteArray &salt, const QByteArray &key)
{
    return QStringLiteral("pbkdf2-sha256$") + iterations + QLatin1Char('$')
        + QString::fromLatin1(salt.toBase64()) + QLatin1Char('$')
        + QString::fromLatin1(key.toBase64());
}

QString vectorField()
{
    return field(QStringLiteral("1"), "salt", QByteArray::fromHex(PasswdSalt1));
}

QByteArray streamed(const User &user)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << user;
    return bytes;
}

} // namespace

class TestUser : public QObject
{
    Q_OBJECT

private slots:
    void knownAnswer_data();
    void knownAnswer();
    void malformedFieldNeverVerifies_data();
    void malformedFieldNeverVerifies();
    void hashPasswordMakesFreshSaltedFields();
    void streamForm();
    void listStreamErrorsEmptyTheList_data();
    void listStreamErrorsEmptyTheList();
    void scrambling();
};

void TestUser::knownAnswer_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("entered");
    QTest::addColumn<bool>("verifies");

    const QString passwd = vectorField();
    const QString nacl = field(QStringLiteral("80000"), "NaCl",
                               QByteArray::fromHex(PasswordNaCl80000));
    QTest::newRow("passwd/salt/1") << passwd << "passwd" << true;
    QTest::newRow("passwd with trailing blank") << passwd << "passwd " << false;
    QTest::newRow("other case") << passwd << "Passwd" << false;
    QTest::newRow("empty entry") << passwd << "" << false;
    QTest::newRow("Password/NaCl/80000") << nacl << "Password" << true;
    QTest::newRow("NaCl vector, wrong password") << nacl << "passwd" << false;
}

void TestUser::knownAnswer()
{
    QFETCH(QString, stored);
    QFETCH(QString, entered);
    QFETCH(bool, verifies);
    QCOMPARE(verifyPassword(stored, entered), verifies);
}

void TestUser::malformedFieldNeverVerifies_data()
{
    QTest::addColumn<QString>("stored");

    const QByteArray key = QByteArray::fromHex(PasswdSalt1);
    const QString one = QStringLiteral("1");
    // Every row keeps the password "passwd" and breaks one thing about the field.
    QTest::newRow("plain text") << "passwd";
    QTest::newRow("empty") << "";
    QTest::newRow("prefix only") << "pbkdf2-sha256$";
    QTest::newRow("other algorithm") << QString(vectorField()).replace("sha256", "sha1");
    QTest::newRow("key missing") << "pbkdf2-sha256$1$c2FsdA==";
    QTest::newRow("extra part") << vectorField() + "$AAAA";
    QTest::newRow("zero iterations") << field("0", "salt", key);
    QTest::newRow("negative iterations") << field("-1", "salt", key);
    QTest::newRow("iterations just above cap") << field("1000001", "salt", key);
    QTest::newRow("iterations far above cap") << field("20000000", "salt", key);
    QTest::newRow("iterations overflow") << field("99999999999999999999", "salt", key);
    // A lenient number parser reads both " 1" and "+1" as 1, and the key is right for one
    // iteration, so this row and the next would verify unless the digits are checked strictly.
    QTest::newRow("iterations with blank") << field(" 1", "salt", key);
    QTest::newRow("iterations with sign") << field("+1", "salt", key);
    QTest::newRow("iterations empty") << field("", "salt", key);
    QTest::newRow("empty salt") << field(one, "", key);
    // Without the '*' this is c2FsdA==, the right salt. A base64 decoder that skips foreign
    // characters would therefore let the field verify.
    QTest::newRow("salt not base64")
        << "pbkdf2-sha256$1$c2F*sdA==$" + QString::fromLatin1(key.toBase64());
    // The 31 bytes are the right ones, and so are the first 32 of the next row, so comparing just
    // the common length would accept both.
    QTest::newRow("key cut to 31 bytes") << field(one, "salt", key.left(31));
    QTest::newRow("key of 64 bytes") << field(one, "salt", key + key);
    QTest::newRow("key not base64") << "pbkdf2-sha256$1$c2FsdA==$%%%%";
}

void TestUser::malformedFieldNeverVerifies()
{
    QFETCH(QString, stored);
    QVERIFY(!verifyPassword(stored, QStringLiteral("passwd")));
    QVERIFY(!verifyPassword(stored, stored));
    // In the "empty" row both sides are empty, and that must not count as a match.
    QVERIFY(!verifyPassword(stored, QString()));
}

void TestUser::hashPasswordMakesFreshSaltedFields()
{
    const QString first = hashPassword(QStringLiteral("s3cret \u00e9"));
    const QString second = hashPassword(QStringLiteral("s3cret \u00e9"));
    // Sixteen salt bytes make 22 base64 characters and two '=', 32 key bytes make 43 and one '=',
    // so the pattern fixes both lengths.
    const QRegularExpression form(
        QStringLiteral("^pbkdf2-sha256\\$100000\\$[A-Za-z0-9+/]{22}==\\$[A-Za-z0-9+/]{43}=$"));
    QVERIFY2(form.match(first).hasMatch(), qPrintable(first));
    QVERIFY(first != second);
    QVERIFY(verifyPassword(first, QStringLiteral("s3cret \u00e9")));
    QVERIFY(verifyPassword(second, QStringLiteral("s3cret \u00e9")));
    QVERIFY(!verifyPassword(first, QStringLiteral("s3cret e")));
    QVERIFY(verifyPassword(hashPassword(QString()), QString()));
}

void TestUser::streamForm()
{
    User user;
    user.name = QStringLiteral("ab");
    user.is_service_ = true;
    user.is_super_user_ = true;
    // Name "ab", a null password field, the role byte; the super-user flag is not written.
    const QByteArray expected = QByteArray::fromHex("00000004" "00610062" "ffffffff" "01");
    // QDataStream writes a string as a big-endian 32-bit byte count and UTF-16 units, so "ab" is 4
    // and then 0061 0062; the count ffffffff marks a null string.
    QCOMPARE(streamed(user), expected);

    User read;
    // Set beforehand so that the last check shows reading leaves this flag alone, as the bytes
    // hold no value for it.
    read.is_super_user_ = true;
    QDataStream in(expected);
    in >> read;
    QCOMPARE(in.status(), QDataStream::Ok);
    QCOMPARE(read.name, QStringLiteral("ab"));
    QVERIFY(read.password.isNull());
    QVERIFY(read.is_service_);
    QVERIFY(read.is_super_user_);
}

void TestUser::listStreamErrorsEmptyTheList_data()
{
    QTest::addColumn<QByteArray>("bytes");

    // A complete user: the name "A" in two bytes, an empty password and a role byte of 0.
    const QByteArray one = QByteArray::fromHex("00000002" "0041" "00000000" "00");
    QTest::newRow("count but no users") << QByteArray::fromHex("00000001");
    QTest::newRow("second user missing") << QByteArray::fromHex("00000002") + one;
    QTest::newRow("cut inside a name") << QByteArray::fromHex("00000001" "00000004" "0041");
    QTest::newRow("odd string length") << QByteArray::fromHex("00000001" "00000003" "004100");
    QTest::newRow("role byte missing") << QByteArray::fromHex("00000001" "00000002" "0041"
                                                               "00000000");
    QTest::newRow("absurd count") << QByteArray::fromHex("fffffff0") + one;
    // 7ffffffe is 2147483646, an even length, so it is the missing data and not the odd-length
    // rule that must stop it.
    QTest::newRow("absurd name length") << QByteArray::fromHex("00000001" "7ffffffe");
}

void TestUser::listStreamErrorsEmptyTheList()
{
    QFETCH(QByteArray, bytes);
    // The list starts with one user, so finding it empty proves that the failed read cleared it.
    QList<User> users{User()};
    QDataStream in(bytes);
    in >> users;
    QVERIFY(in.status() != QDataStream::Ok);
    QVERIFY(users.isEmpty());
}

void TestUser::scrambling()
{
    const QByteArray blob = QByteArray::fromHex("000000010000000400610062ffffffff01");
    const QByteArray scrambled = scrambleBytes(blob);
    QCOMPARE(scrambled.size(), 2 * blob.size());
    QCOMPARE(unscrambleBytes(scrambled), blob);
    // The key is the second half: XOR of both halves gives the blob back.
    for (int i = 0; i < blob.size(); ++i)
        QCOMPARE(char(scrambled.at(i) ^ scrambled.at(blob.size() + i)), blob.at(i));
    // 35 bytes still halve to 17 in integer division, so the extra byte belongs to neither half.
    QCOMPARE(unscrambleBytes(scrambled + 'x'), blob);
    QVERIFY(unscrambleBytes(QByteArray()).isEmpty());
    QVERIFY(scrambleBytes(QByteArray()).isEmpty());
}

QTEST_GUILESS_MAIN(TestUser)
#include "tst_user.moc"
