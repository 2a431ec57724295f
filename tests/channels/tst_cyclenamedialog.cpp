/*
 * Clicks the buttons of a CycleNameDialog that is never shown or run, and checks the caller's
 * string, which the dialog holds by pointer: OK replaces it, CANCEL leaves it as it was.
 */
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include "channels/cyclenamedialog.h"

namespace {

QPushButton *button(QDialog &dialog, const QString &text)
{
    // The match is exact, capitals included; a caption no button bears gives null.
    for (QPushButton *b : dialog.findChildren<QPushButton *>()) {
        if (b->text() == text)
            return b;
    }
    return nullptr;
}

} // namespace

class TestCycleNameDialog : public QObject
{
    Q_OBJECT
private slots:
    void okStoresName();
    void cancelLeavesName();
};

void TestCycleNameDialog::okStoresName()
{
    QString name = QStringLiteral("old");
    CycleNameDialog dialog(&name);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("NAME HEAT CYCLE"));
    // Enter presses a focused auto-default button, so only OK may be one.
    QVERIFY(button(dialog, QStringLiteral("OK"))->autoDefault());
    QVERIFY(!button(dialog, QStringLiteral("CANCEL"))->autoDefault());
    dialog.nameEdit()->setText(QStringLiteral("PWHT 7"));
    button(dialog, QStringLiteral("OK"))->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(name, QStringLiteral("PWHT 7"));
}

void TestCycleNameDialog::cancelLeavesName()
{
    QString name = QStringLiteral("old");
    CycleNameDialog dialog(&name);
    // The edit differs from the stored name, so a write on CANCEL would show.
    dialog.nameEdit()->setText(QStringLiteral("PWHT 7"));
    button(dialog, QStringLiteral("CANCEL"))->click();
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(name, QStringLiteral("old"));
}

QTEST_MAIN(TestCycleNameDialog)
#include "tst_cyclenamedialog.moc"
