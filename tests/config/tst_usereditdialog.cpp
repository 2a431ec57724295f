/*
 * Drives the user editing dialog through its own widgets and checks what it accepts, refuses and
 * hands back. One test fills a dialog object directly and clicks its button; the others go through
 * the static addUser() and editUser() calls, with a callback given to whenModal() beforehand that
 * fills and closes the dialog while the call is waiting. Results travel back through reference
 * parameters, which the tests compare with the values passed in. The adding test goes on to store
 * the user, reopen the settings and log in with the same password.
 */
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <memory>

#include "config/logindialog.h"
#include "config/loginlockout.h"
#include "config/usereditdialog.h"
#include "storage/settingsstore.h"
#include "tests/support/screentest.h"

namespace {

// The users dialog's parts as a person finds them (the name field comes first).
struct UserForm
{
    explicit UserForm(QWidget *dialog)
    {
        const QList<QLineEdit *> edits = dialog->findChildren<QLineEdit *>();
        // The echo mode, not the position, tells the two fields apart. The conditional yields a
        // reference to one of the two members, so the assignment sets that member.
        for (QLineEdit *edit : edits)
            (edit->echoMode() == QLineEdit::Password ? password : name) = edit;
        service = dialog->findChild<QCheckBox *>();
        // A button whose text is not exactly "Ok" is taken as cancel, so a changed caption leaves
        // ok null and complete() returns false.
        for (QPushButton *button : dialog->findChildren<QPushButton *>())
            (button->text() == QStringLiteral("Ok") ? ok : cancel) = button;
    }
    bool complete() const { return name && password && service && ok && cancel; }

    QLineEdit *name = nullptr;
    QLineEdit *password = nullptr;
    QCheckBox *service = nullptr;
    QPushButton *ok = nullptr;
    QPushButton *cancel = nullptr;
};

// A dialog the test cannot drive is closed, so that the call under test returns.
bool closeIfIncomplete(QWidget *modal, const UserForm &form)
{
    // Callers must return at once on false, because the form then holds at least one null pointer.
    if (form.complete())
        return true;
    qWarning("the users dialog lacks a field or button");
    if (auto *dialog = qobject_cast<QDialog *>(modal))
        dialog->reject();
    return false;
}

} // namespace

class TestUserEditDialog : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void checksEntries_data();
    void checksEntries();
    void addsUser();
    void cancelAddsNothing();
    void editsPassword_data();
    void editsPassword();

private:
    // Replaced for every test function and every data row, since Qt Test runs init() and cleanup()
    // around each of them.
    std::unique_ptr<WorkingFolder> m_folder;
};

void TestUserEditDialog::init()
{
    m_folder = std::make_unique<WorkingFolder>();
}

void TestUserEditDialog::cleanup()
{
    m_folder.reset();
}

void TestUserEditDialog::checksEntries_data()
{
    QTest::addColumn<bool>("isNew");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("warning"); // empty: accepted

    QTest::newRow("add") << true << "Bert" << "pw" << "";
    QTest::newRow("add, no name") << true << "" << "pw" << "Enter user name";
    QTest::newRow("add, blank name") << true << "   " << "pw" << "Enter user name";
    QTest::newRow("add, name in use") << true << "Anna" << "pw"
                                      << "This user name is already exists";
    // Blanks around the name are ignored in the comparison, while the next row shows that letter
    // case counts: "anna" is accepted beside "Anna".
    QTest::newRow("add, name in use with blanks") << true << " Anna " << "pw"
                                                  << "This user name is already exists";
    QTest::newRow("add, name differs in case") << true << "anna" << "pw" << "";
    QTest::newRow("add, no password") << true << "Bert" << "" << "Enter password";
    QTest::newRow("add, blanks only") << true << "Bert" << "   " << "Enter password";
    QTest::newRow("add, password with blanks") << true << "Bert" << " pw " << "";
    QTest::newRow("edit, new password") << false << "Anna" << "new" << "";
    // When editing, an empty password is accepted but one made of blanks is refused, so the two
    // cases must stay distinct.
    QTest::newRow("edit, keep password") << false << "Anna" << "" << "";
    QTest::newRow("edit, blanks only") << false << "Anna" << "  " << "Enter password";
}

void TestUserEditDialog::checksEntries()
{
    QFETCH(bool, isNew);
    QFETCH(QString, name);
    QFETCH(QString, password);
    QFETCH(QString, warning);

    UserEditDialog dialog;
    // The list contains "Anna", the very name the edit rows use. Their acceptance shows that a
    // user being edited does not clash with their own entry.
    dialog.setUser(isNew, isNew ? QString() : name, hashPassword(QStringLiteral("old")), false,
                   true, {QStringLiteral("Anna"), QStringLiteral("Carl")});
    UserForm form(&dialog);
    QVERIFY(form.complete());
    if (isNew)
        form.name->setText(name);
    form.password->setText(password);

    MessageBoxScript boxes;
    // The click below runs the dialog's handler before it returns, so the expected box has to be
    // registered first.
    if (!warning.isEmpty())
        boxes.expect(warning);
    form.ok->click();
    QVERIFY2(boxes.problems().isEmpty(), qPrintable(boxes.problems()));
    // The dialog is never executed, so its result starts as Rejected and stays so when an entry is
    // refused. Only an accepted entry may change it.
    QCOMPARE(dialog.result() == QDialog::Accepted, warning.isEmpty());
    if (!warning.isEmpty()) {
        QCOMPARE(boxes.shown().first().title, QStringLiteral("Incorrect data"));
        QCOMPARE(boxes.shown().first().text, warning);
    }
}

void TestUserEditDialog::addsUser()
{
    // A user added with blanks around name and password, stored, and read back by the next
    // run of the station, which also lets the user in with the password as it was typed.
    QString title;
    // These start at the opposite of what is checked later, so the test fails if the callback
    // never runs or gives up early.
    bool roleEnabled = false;
    bool startsEmpty = false;
    // Has to be set up before addUser(), which returns only once the dialog is closed. The
    // captured locals outlive the callback's use because that call is made from this same
    // function.
    whenModal([&](QWidget *modal) {
        UserForm form(modal);
        if (!closeIfIncomplete(modal, form))
            return;
        title = modal->windowTitle();
        roleEnabled = form.service->isEnabled();
        startsEmpty = form.name->text().isEmpty() && !form.name->isReadOnly()
                      && !form.service->isChecked();
        form.name->setText(QStringLiteral(" Bert "));
        form.password->setText(QStringLiteral(" abc "));
        form.service->setChecked(true);
        form.ok->click();
    });
    QString name;
    QString field;
    bool service = false;
    QVERIFY(UserEditDialog::addUser(nullptr, name, field, service, {QStringLiteral("Anna")},
                                    true));
    QCOMPARE(title, QStringLiteral("Add New User"));
    QVERIFY(startsEmpty);
    QVERIFY(roleEnabled);
    QCOMPARE(name, QStringLiteral("Bert"));
    QVERIFY(service);
    // The field holds a hash, so it is checked with verifyPassword() instead of being compared
    // with text. " abc " was typed and "abc" verifies, so the blanks were removed before hashing.
    QVERIFY(verifyPassword(field, QStringLiteral("abc")));

    User bert;
    bert.name = name;
    bert.password = field;
    bert.is_service_ = service;
    SettingsStore::instance().setUsers({bert});
    SettingsStore::instance().reopen();
    const QList<User> users = SettingsStore::instance().users();
    QCOMPARE(users.size(), 1);
    QCOMPARE(users.first().name, QStringLiteral("Bert"));
    QCOMPARE(users.first().password, field);
    QVERIFY(users.first().is_service_);

    LoginLockout::instance().recordSuccess();
    LoginDialog login;
    const QList<QLineEdit *> edits = login.findChildren<QLineEdit *>();
    for (QLineEdit *edit : edits) {
        edit->setText(edit->echoMode() == QLineEdit::Password ? QStringLiteral(" abc ")
                                                              : QStringLiteral("Bert"));
    }
    // The slot is called by name, so renaming it still compiles; the result then stays Rejected
    // and the next check fails.
    QMetaObject::invokeMethod(&login, "onLoginClicked");
    QCOMPARE(login.result(), int(QDialog::Accepted));
    QCOMPARE(login.user().name, QStringLiteral("Bert"));
    QVERIFY(login.user().is_service_);
    QVERIFY(!login.user().is_super_user_);
}

void TestUserEditDialog::cancelAddsNothing()
{
    bool roleEnabled = true;
    whenModal([&](QWidget *modal) {
        UserForm form(modal);
        if (!closeIfIncomplete(modal, form))
            return;
        roleEnabled = form.service->isEnabled();
        form.name->setText(QStringLiteral("Bert"));
        form.password->setText(QStringLiteral("abc"));
        form.cancel->click();
    });
    // Marker values that differ from what the callback types, so any write to the outputs after a
    // cancel shows up.
    QString name = QStringLiteral("untouched");
    QString field = QStringLiteral("untouched");
    bool service = true;
    // The last argument is false here and true in addsUser(), and the service check box is
    // disabled or enabled accordingly.
    QVERIFY(!UserEditDialog::addUser(nullptr, name, field, service, {}, false));
    QVERIFY(!roleEnabled);
    QCOMPARE(name, QStringLiteral("untouched"));
    QCOMPARE(field, QStringLiteral("untouched"));
    QVERIFY(service);
}

void TestUserEditDialog::editsPassword_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("verifies"); // the password the field verifies afterwards
    QTest::newRow("empty keeps the password") << "" << "old";
    QTest::newRow("new password") << "new" << "new";
    QTest::newRow("new password, trimmed") << "  new " << "new";
}

void TestUserEditDialog::editsPassword()
{
    QFETCH(QString, entry);
    QFETCH(QString, verifies);
    const QString oldField = hashPassword(QStringLiteral("old"));
    QString title;
    bool nameReadOnly = false;
    bool roleEnabled = true;
    bool filled = false;
    whenModal([&](QWidget *modal) {
        UserForm form(modal);
        if (!closeIfIncomplete(modal, form))
            return;
        title = modal->windowTitle();
        nameReadOnly = form.name->isReadOnly();
        roleEnabled = form.service->isEnabled();
        // The password field must open empty, since the stored hash cannot be turned back into
        // text and an empty entry means keeping it.
        filled = form.name->text() == QStringLiteral("Anna") && form.password->text().isEmpty()
                 && form.service->isChecked();
        form.password->setText(entry);
        form.ok->click();
    });
    QString name = QStringLiteral("Anna");
    // Goes in as the old hash and comes out as the hash to store.
    QString field = oldField;
    bool service = true;
    QVERIFY(UserEditDialog::editUser(nullptr, name, field, service));
    QCOMPARE(title, QStringLiteral("Edit User"));
    QVERIFY(filled);
    QVERIFY(nameReadOnly);
    QVERIFY(!roleEnabled);
    QCOMPARE(name, QStringLiteral("Anna"));
    QVERIFY(service);
    QVERIFY(verifyPassword(field, verifies));
    // With an empty entry the stored string must come back unchanged, not merely as another hash
    // of "old". For "new" and "  new " it must differ.
    QCOMPARE(field == oldField, entry.isEmpty());
}

// Widgets need a QApplication, which this macro creates. The moc file is included after it because
// the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestUserEditDialog)
#include "tst_usereditdialog.moc"
