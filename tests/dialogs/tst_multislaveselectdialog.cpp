// The multi-slave selection as the operator sees it: which boxes are offered, Toggle All,
// the selection each box writes back, and the dialog on the screen.

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QtTest>

#include "app/dialogs/multislaveassignment.h"
#include "app/dialogs/multislaveselectdialog.h"
#include "tests/support/screentest.h"

namespace {

constexpr int Master = 2;

// Channel 1 and 5 (0-based) are slaves of the master, channel 3 of channel 0; 0 and 4 are free.
MultiSlaveAssignment::SlaveStates slaveStates()
{
    return {{false, 0}, {true, Master}, {false, 0}, {true, 0}, {false, 0}, {true, Master}};
}

QStringList texts(const QList<QCheckBox *> &boxes)
{
    QStringList list;
    for (const QCheckBox *box : boxes)
        list << box->text();
    return list;
}

QList<bool> checkedStates(const QList<QCheckBox *> &boxes)
{
    QList<bool> list;
    for (const QCheckBox *box : boxes)
        list << box->isChecked();
    return list;
}

QPushButton *button(QDialog &dialog, const QString &text)
{
    for (QPushButton *b : dialog.findChildren<QPushButton *>()) {
        if (b->text() == text)
            return b;
    }
    return nullptr;
}

} // namespace

class TestMultiSlaveSelectDialog : public QObject
{
    Q_OBJECT
private slots:
    void offeredBoxes();
    void boxesWriteTheSelection();
    void toggleAll_data();
    void toggleAll();
    void buttonsEndTheDialog_data();
    void buttonsEndTheDialog();
    void asShown();
};

void TestMultiSlaveSelectDialog::offeredBoxes()
{
    MultiSlaveAssignment assignment(Master, slaveStates());
    MultiSlaveSelectDialog dialog(6, Master, assignment.available(), assignment.selected());

    // Not the master's own box, nor the slave of another master.
    QCOMPARE(texts(dialog.checkBoxes()),
             (QStringList{"Channel 1", "Channel 2", "Channel 5", "Channel 6"}));
    QCOMPARE(checkedStates(dialog.checkBoxes()), (QList<bool>{false, true, false, true}));
    const QList<QCheckBox *> all = dialog.findChildren<QCheckBox *>();
    QCOMPARE(all.size(), 6);
    for (QCheckBox *box : all) {
        const bool offered = dialog.checkBoxes().contains(box);
        QCOMPARE(box->isHidden(), !offered);
    }
    QVERIFY(dialog.windowFlags().testFlag(Qt::CustomizeWindowHint));

    // Channels beyond the availability list are not offered.
    QList<bool> selected{false, false, false, false};
    MultiSlaveSelectDialog shortList(4, 0, {true, true}, &selected);
    QCOMPARE(texts(shortList.checkBoxes()), QStringList{"Channel 2"});
}

void TestMultiSlaveSelectDialog::boxesWriteTheSelection()
{
    // Channel 3 is not offered (a slave of another master) but comes selected: it stays so.
    QList<bool> selected{false, true, false, true, false, false};
    const QList<bool> available{true, true, true, false, true, true};
    MultiSlaveSelectDialog dialog(6, Master, available, &selected);
    QCOMPARE(texts(dialog.checkBoxes()),
             (QStringList{"Channel 1", "Channel 2", "Channel 5", "Channel 6"}));

    dialog.checkBoxes().at(0)->click();
    QCOMPARE(selected, (QList<bool>{true, true, false, true, false, false}));
    dialog.checkBoxes().at(1)->click();
    dialog.checkBoxes().at(3)->click();
    QCOMPARE(selected, (QList<bool>{true, false, false, true, false, true}));
}

void TestMultiSlaveSelectDialog::toggleAll_data()
{
    QTest::addColumn<QList<bool>>("before");
    QTest::addColumn<bool>("after");

    // Channels 0, 1, 4 and 5 are offered.
    QTest::newRow("first checked clears all")
        << QList<bool>{true, false, false, false, true, false} << false;
    QTest::newRow("first clear checks all")
        << QList<bool>{false, true, false, false, true, true} << true;
}

void TestMultiSlaveSelectDialog::toggleAll()
{
    QFETCH(QList<bool>, before);
    QFETCH(bool, after);

    QList<bool> selected = before;
    MultiSlaveSelectDialog dialog(6, Master, {true, true, true, false, true, true}, &selected);
    QPushButton *toggle = button(dialog, QStringLiteral("Toggle All"));
    QVERIFY(toggle);
    toggle->click();
    QCOMPARE(checkedStates(dialog.checkBoxes()), (QList<bool>{after, after, after, after}));
    // The master and the channel not offered keep what they came with.
    QCOMPARE(selected, (QList<bool>{after, after, before.at(2), before.at(3), after, after}));

    // Nothing offered: nothing to toggle.
    QList<bool> none{false};
    MultiSlaveSelectDialog empty(1, 0, {true}, &none);
    button(empty, QStringLiteral("Toggle All"))->click();
    QCOMPARE(none, QList<bool>{false});
}

void TestMultiSlaveSelectDialog::buttonsEndTheDialog_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("result");

    QTest::newRow("OK") << "OK" << int(QDialog::Accepted);
    QTest::newRow("Cancel") << "Cancel" << int(QDialog::Rejected);
}

void TestMultiSlaveSelectDialog::buttonsEndTheDialog()
{
    QFETCH(QString, button);
    QFETCH(int, result);

    MultiSlaveAssignment assignment(Master, slaveStates());
    MultiSlaveSelectDialog dialog(6, Master, assignment.available(), assignment.selected());
    whenModal([&](QWidget *modal) {
        if (modal == &dialog)
            ::button(dialog, button)->click();
        else
            modal->close();
    });
    QCOMPARE(dialog.exec(), result);
}

void TestMultiSlaveSelectDialog::asShown()
{
    MultiSlaveAssignment assignment(Master, slaveStates());
    MultiSlaveSelectDialog dialog(6, Master, assignment.available(), assignment.selected());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const QImage image = grabScreenshot(&dialog, QStringLiteral("multislaveselectdialog"));
    QVERIFY(!isBlank(image));
    // Four boxes, then Toggle All, then OK and Cancel side by side under it.
    const QList<QCheckBox *> &boxes = dialog.checkBoxes();
    for (int i = 1; i < boxes.size(); ++i)
        QVERIFY(boxes.at(i)->geometry().top() > boxes.at(i - 1)->geometry().top());
    QPushButton *toggle = button(dialog, QStringLiteral("Toggle All"));
    QPushButton *ok = button(dialog, QStringLiteral("OK"));
    QPushButton *cancel = button(dialog, QStringLiteral("Cancel"));
    QVERIFY(toggle->geometry().top() > boxes.last()->geometry().bottom());
    QVERIFY(ok->geometry().top() > toggle->geometry().bottom());
    QCOMPARE(ok->geometry().top(), cancel->geometry().top());
    QVERIFY(cancel->geometry().left() > ok->geometry().right());
    // The row is pushed to the right.
    QVERIFY(ok->geometry().left() > toggle->geometry().left());
}

QTEST_MAIN(TestMultiSlaveSelectDialog)
#include "tst_multislaveselectdialog.moc"
