/*
 * Drives the login dialog through its own fields and button, and checks who is let in and how long
 * failures lock the input. init() gives each test and data row a fresh working folder and clears
 * the failure count, because SettingsStore and LoginLockout are singletons that outlive a dialog.
 * Tests store a user list where they need one, build the dialog, fill it in through LoginForm and
 * read the outcome from dialog.result(), dialog.user() and the lock-out.
 */
#include <QApplication>
#include <QLineEdit>
#include <QPasswordDigestor>
#include <QPushButton>
#include <QtTest>

#include <memory>

#include "config/logindialog.h"
#include "config/loginlockout.h"
#include "storage/settingsstore.h"
#include "tests/support/plcsim.h"
#include "tests/support/screentest.h"

namespace {

// A password field of few iterations: the table logs in dozens of times, and the station's
// own 100000 iterations cost a fifth of a second each. verifyPassword takes any count.
QString quickField(const QString &password)
{
    const QByteArray salt("fixed-test-salt!");
    const QByteArray key = QPasswordDigestor::deriveKeyPbkdf2(
        QCryptographicHash::Sha256, password.toUtf8(), salt, 1000, 32);
    // The four parts are scheme, iteration count, salt and key, divided by dollar signs. Base64
    // has no dollar sign in its alphabet, so the parts can be told apart. With the fixed salt a
    // given password gives the same field in each run.
    return QStringLiteral("pbkdf2-sha256$1000$") + QString::fromLatin1(salt.toBase64())
        + QLatin1Char('$') + QString::fromLatin1(key.toBase64());
}

User listedUser(const QString &name, const QString &password, bool service)
{
    User user;
    user.name = name;
    user.password = quickField(password);
    user.is_service_ = service;
    return user;
}

// The login dialog's parts as a person finds them.
struct LoginForm
{
    // The fields are told apart by echo mode and the button by its text, so a changed caption
    // leaves login null. Should several widgets match, the last one found wins. Check complete()
    // before any other method, since those use the pointers unchecked.
    explicit LoginForm(LoginDialog *dialog)
    {
        for (QLineEdit *edit : dialog->findChildren<QLineEdit *>())
            (edit->echoMode() == QLineEdit::Password ? password : userName) = edit;
        for (QPushButton *button : dialog->findChildren<QPushButton *>()) {
            if (button->text() == QStringLiteral("Log in"))
                login = button;
        }
    }
    bool complete() const { return userName && password && login; }
    // Not the opposite of inputDisabled(): when only some of the three are enabled both return
    // false, so a half-locked form fails either check.
    bool inputEnabled() const
    {
        return userName->isEnabled() && password->isEnabled() && login->isEnabled();
    }
    bool inputDisabled() const
    {
        return !userName->isEnabled() && !password->isEnabled() && !login->isEnabled();
    }
    void enter(const QString &name, const QString &secret)
    {
        userName->setText(name);
        password->setText(secret);
    }

    // The dialog owns these widgets; a form must not be used after its dialog is gone.
    QLineEdit *userName = nullptr;
    QLineEdit *password = nullptr;
    QPushButton *login = nullptr;
};

// Tells logsIn() whether to store users first; Empty stores none, so such a row needs the clean
// start that init() provides.
enum class UsersList { Listed, Empty };

// The default supervisor, with a quick field, for the tests that only need one login.
void storeOperator()
{
    SettingsStore::instance().setUsers({listedUser(QStringLiteral("Operator"), QString(), false)});
}

} // namespace

Q_DECLARE_METATYPE(UsersList)

class TestLoginDialog : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs init() and cleanup() around each test and also around each row of a data table.
    void init();
    void cleanup();

    void logsIn_data();
    void logsIn();
    void returnLogsIn();
    void emptyNameOnlyMovesFocus();
    void lockOutGrowsAcrossDialogs();
    void successEndsTheCount();

private:
    std::unique_ptr<WorkingFolder> m_folder;
};

void TestLoginDialog::init()
{
    m_folder = std::make_unique<WorkingFolder>();
    LoginLockout::instance().recordSuccess();
}

void TestLoginDialog::cleanup()
{
    // Runs even when a check has ended the test early, so a lock-out still counting there cannot
    // disable the next dialog.
    LoginLockout::instance().recordSuccess();
    m_folder.reset();
}

void TestLoginDialog::logsIn_data()
{
    // A refused row expects an empty name and both roles false, which is what user() holds when
    // nobody logged in.
    QTest::addColumn<UsersList>("users");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("loggedInAs");
    QTest::addColumn<bool>("service");
    QTest::addColumn<bool>("superUser");

    const auto L = UsersList::Listed;
    const auto E = UsersList::Empty;
    // Built-in service logins: exact names and passwords, both as the first one's name; the
    // list holds a user "NVi" of its own with another password.
    QTest::newRow("NVi") << L << "NVi" << "Vrk8143" << true << "NVi" << true << true;
    QTest::newRow("TUKA is NVi") << L << "TUKA" << "Mfy2978" << true << "NVi" << true << true;
    QTest::newRow("NVi, empty list") << E << "NVi" << "Vrk8143" << true << "NVi" << true << true;
    QTest::newRow("NVi name blanks") << L << "  NVi " << "Vrk8143" << true << "NVi" << true
                                     << true;
    // Built-in passwords are compared untrimmed, unlike those of listed users further down; the
    // list's own NVi does not match either, so the login fails.
    QTest::newRow("NVi password blanks") << L << "NVi" << "Vrk8143 " << false << "" << false
                                         << false;
    QTest::newRow("NVi name case") << L << "nvi" << "Vrk8143" << false << "" << false << false;
    QTest::newRow("NVi with TUKA's password") << L << "NVi" << "Mfy2978" << false << ""
                                              << false << false;
    QTest::newRow("TUKA password case") << L << "TUKA" << "mfy2978" << false << "" << false
                                        << false;
    // Listed users: case-sensitive names, trimmed name and password, the list's own roles.
    QTest::newRow("listed NVi") << L << "NVi" << "listed" << true << "NVi" << false << false;
    // Anna and anna differ in case alone but have their own password and role, so a lookup that
    // ignores case would show up in the rows below.
    QTest::newRow("supervisor") << L << "Anna" << "secret" << true << "Anna" << false << false;
    QTest::newRow("service") << L << "anna" << "other" << true << "anna" << true << false;
    QTest::newRow("name is case-sensitive") << L << "anna" << "secret" << false << "" << false
                                            << false;
    QTest::newRow("name blanks") << L << " Anna\t" << "secret" << true << "Anna" << false
                                 << false;
    QTest::newRow("password blanks") << L << "Anna" << "  secret " << true << "Anna" << false
                                     << false;
    QTest::newRow("inner blanks count") << L << "Anna" << "sec ret" << false << "" << false
                                        << false;
    QTest::newRow("wrong password") << L << "Anna" << "Secret" << false << "" << false << false;
    QTest::newRow("unknown name") << L << "Bert" << "secret" << false << "" << false << false;
    QTest::newRow("defaults gone with a list") << L << "Operator" << "" << false << "" << false
                                               << false;
    // No list: the default accounts.
    QTest::newRow("Operator, empty password") << E << "Operator" << "" << true << "Operator"
                                              << false << false;
    // Three blanks trim to the empty password of the default account.
    QTest::newRow("Operator, blanks") << E << "Operator" << "   " << true << "Operator"
                                      << false << false;
    QTest::newRow("admin without installed password") << E << "admin" << "" << false << ""
                                                       << false << false;
}

void TestLoginDialog::logsIn()
{
    QFETCH(UsersList, users);
    QFETCH(QString, name);
    QFETCH(QString, password);
    QFETCH(bool, accepted);
    QFETCH(QString, loggedInAs);
    QFETCH(bool, service);
    QFETCH(bool, superUser);

    if (users == UsersList::Listed) {
        SettingsStore::instance().setUsers({listedUser("Anna", "secret", false),
                                            listedUser("anna", "other", true),
                                            listedUser("NVi", "listed", false)});
    }
    LoginDialog dialog;
    LoginForm form(&dialog);
    QVERIFY(form.complete());
    form.enter(name, password);
    // The dialog is not shown here and has no event loop: click() calls the login code directly,
    // and the result is there when it returns.
    form.login->click();

    // A dialog that was never finished has result 0, the value of QDialog::Rejected, so a refusal
    // reads as not accepted.
    QCOMPARE(dialog.result() == QDialog::Accepted, accepted);
    QCOMPARE(dialog.user().name, loggedInAs);
    QCOMPARE(dialog.user().is_service_, service);
    QCOMPARE(dialog.user().is_super_user_, superUser);
    // A first failure already locks all three widgets.
    QCOMPARE(form.inputDisabled(), !accepted);
    QCOMPARE(LoginLockout::instance().failures(), accepted ? 0 : 1);
    if (superUser)
        QVERIFY(dialog.user().password.isEmpty());
}

void TestLoginDialog::returnLogsIn()
{
    storeOperator();
    // Return in either field logs in, once: a failure counts one, not two.
    for (const bool inPassword : {false, true}) {
        // Ends the lock-out of the previous round; the next dialog would otherwise open with its
        // input disabled.
        LoginLockout::instance().recordSuccess();
        LoginDialog dialog;
        LoginForm form(&dialog);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        form.enter(QStringLiteral("Operator"), QStringLiteral("wrong"));
        // Return can act through the field's returnPressed signal and through the dialog's default
        // button, which is how one key press could count twice.
        QTest::keyClick(inPassword ? form.password : form.userName, Qt::Key_Return);
        QCOMPARE(LoginLockout::instance().failures(), 1);
        QVERIFY(dialog.isVisible());
    }
    LoginLockout::instance().recordSuccess();
    LoginDialog dialog;
    LoginForm form(&dialog);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    form.enter(QStringLiteral("Operator"), QString());
    QTest::keyClick(form.password, Qt::Key_Return);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.user().name, QStringLiteral("Operator"));
}

void TestLoginDialog::emptyNameOnlyMovesFocus()
{
    LoginDialog dialog;
    LoginForm form(&dialog);
    dialog.show();
    // Focus is only reported for widgets in the active window.
    QApplication::setActiveWindow(&dialog);
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QTRY_VERIFY(form.userName->hasFocus());
    // The password is one that would be accepted, so the blank name alone stops the login.
    form.enter(QStringLiteral("   "), QStringLiteral("Vrk8143"));
    // Focus is taken away from the name first, so that its return proves something.
    form.password->setFocus();
    form.login->click();
    QTRY_VERIFY(form.userName->hasFocus());
    QVERIFY(form.inputEnabled());
    QCOMPARE(LoginLockout::instance().failures(), 0);
    QVERIFY(dialog.isVisible());
}

void TestLoginDialog::lockOutGrowsAcrossDialogs()
{
    storeOperator();
    // Short lock-outs last up to 1000 ms, so a wait of 3000 leaves room for a slow machine.
    const int unlockWait = testTimeout(3000);
    LoginLockout &lockout = LoginLockout::instance();
    auto failOnce = [&](LoginForm &form) {
        form.enter(QStringLiteral("Operator"), QStringLiteral("wrong"));
        form.login->click();
    };

    auto first = std::make_unique<LoginDialog>();
    LoginForm firstForm(first.get());
    first->show();
    QApplication::setActiveWindow(first.get());
    QVERIFY(QTest::qWaitForWindowActive(first.get()));
    failOnce(firstForm);
    QVERIFY(firstForm.inputDisabled());
    QVERIFY(lockout.remainingMs() > 0 && lockout.remainingMs() <= 1000);
    QTRY_VERIFY_WITH_TIMEOUT(firstForm.inputEnabled(), unlockWait);
    // Unlocked: ready for the password to be typed again.
    QVERIFY(firstForm.password->hasFocus());
    // With the text selected, typing replaces it.
    QCOMPARE(firstForm.password->selectedText(), QStringLiteral("wrong"));
    failOnce(firstForm);
    QVERIFY(lockout.remainingMs() <= 1000);
    QTRY_VERIFY_WITH_TIMEOUT(firstForm.inputEnabled(), unlockWait);
    first.reset();

    // A new dialog goes on counting: the third failure is still short, the fourth long.
    auto second = std::make_unique<LoginDialog>();
    LoginForm secondForm(second.get());
    QVERIFY(secondForm.inputEnabled());
    QCOMPARE(lockout.failures(), 2);
    failOnce(secondForm);
    QVERIFY(lockout.remainingMs() > 0 && lockout.remainingMs() <= 1000);
    QTRY_VERIFY_WITH_TIMEOUT(secondForm.inputEnabled(), unlockWait);
    failOnce(secondForm);
    QCOMPARE(lockout.failures(), 4);
    // A long lock-out is at most 5000 ms; the lower bound allows for up to a second passed since
    // the click.
    QVERIFY2(lockout.remainingMs() > 4000 && lockout.remainingMs() <= 5000,
             qPrintable(QString::number(lockout.remainingMs())));
    second.reset();

    // Reopened during a lock-out, the input stays locked for what is left of it.
    LoginDialog third;
    LoginForm thirdForm(&third);
    QVERIFY(thirdForm.inputDisabled());
    // More than 4000 ms were left a moment ago, so 200 ms more cannot end the lock-out.
    QTest::qWait(200);
    QVERIFY(thirdForm.inputDisabled());
}

void TestLoginDialog::successEndsTheCount()
{
    storeOperator();
    LoginDialog dialog;
    LoginForm form(&dialog);
    form.enter(QStringLiteral("Operator"), QStringLiteral("wrong"));
    form.login->click();
    QCOMPARE(LoginLockout::instance().failures(), 1);
    // click() does nothing on a disabled button, so the right password has to wait until the input
    // is enabled again.
    QTRY_VERIFY_WITH_TIMEOUT(form.inputEnabled(), testTimeout(3000));
    form.enter(QStringLiteral("Operator"), QString());
    form.login->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(LoginLockout::instance().failures(), 0);
    QCOMPARE(LoginLockout::instance().remainingMs(), 0);
}

QTEST_MAIN(TestLoginDialog)
#include "tst_logindialog.moc"
