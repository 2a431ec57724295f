// Making several channels slaves of one master: what the selection offers from the panels'
// slave states, and the writes that reach the simulator once the operator has chosen.

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QPushButton>
#include <QtTest>

#include "app/dialogs/multislaveassignment.h"
#include "app/dialogs/multislaveselectdialog.h"
#include "tests/support/livecontroller.h"
#include "tests/support/screentest.h"

namespace {

using States = MultiSlaveAssignment::SlaveStates;

constexpr int Master = 2;

// Channel 1 and 5 are slaves of the master, channel 3 of channel 0, and channel 4 is free
// though its SlaveToChannel still names the master (a slave set free earlier).
States slaveStates()
{
    // The position in the list is the channel, and each pair holds the slave flag and the channel
    // it names.
    return {{false, 0}, {true, Master}, {false, 0}, {true, 0}, {false, Master}, {true, Master}};
}

QString prefix(int channel)
{
    // Starts an expected log line; the rows add the member, the byte count and the bytes in hex. A
    // 2-byte SlaveToChannel of 2 reads "2 0200", low byte first.
    return QStringLiteral("write GVL_Heating.Ch[%1].").arg(channel);
}

// Answers the selection dialog: the boxes of these channels are clicked, then OK, or Cancel.
void answerSelection(const QStringList &click, bool accept)
{
    // Has to be set up before the dialog opens, since the call that opens it blocks until the
    // dialog ends. The lambda runs after this function has returned, so it holds copies of the
    // arguments.
    whenModal([click, accept](QWidget *modal) {
        auto *dialog = dynamic_cast<MultiSlaveSelectDialog *>(modal);
        if (dialog == nullptr) {
            modal->close();
            return;
        }
        // A click flips a box, so naming a channel that is already a slave clears it. Labels count
        // from 1: "Channel 1" is entry 0.
        for (QCheckBox *box : dialog->checkBoxes()) {
            if (click.contains(box->text()))
                box->click();
        }
        for (QPushButton *b : dialog->findChildren<QPushButton *>()) {
            if (b->text() == QLatin1String(accept ? "OK" : "Cancel"))
                b->click();
        }
    });
}

} // namespace

class TestMultiSlaveAssignment : public QObject
{
    Q_OBJECT
private slots:
    void offeredAndSelected_data();
    void offeredAndSelected();
    void writes_data();
    void writes();
};

void TestMultiSlaveAssignment::offeredAndSelected_data()
{
    QTest::addColumn<int>("master");
    QTest::addColumn<QList<bool>>("available");
    QTest::addColumn<QList<bool>>("selected");

    // Only channel 3 is held back, as a slave of channel 0. The master's own entry counts as
    // available. Channel 4 is not selected because its flag is off, whatever channel it names.
    QTest::newRow("master 2") << Master << QList<bool>{true, true, true, false, true, true}
                              << QList<bool>{false, true, false, false, false, true};
    // Seen from channel 0 the roles swap: 1 and 5 belong to master 2 and are held back, while 3 is
    // its slave. Channel 2 names 0 but is not flagged, so it is not selected.
    QTest::newRow("master 0") << 0 << QList<bool>{true, false, true, true, true, false}
                              << QList<bool>{false, false, false, true, false, false};
}

void TestMultiSlaveAssignment::offeredAndSelected()
{
    QFETCH(int, master);
    QFETCH(QList<bool>, available);
    QFETCH(QList<bool>, selected);

    const MultiSlaveAssignment assignment(master, slaveStates());
    QCOMPARE(assignment.channelCount(), 6);
    QCOMPARE(assignment.available(), available);
    QCOMPARE(assignment.selectedChannels(), selected);
}

void TestMultiSlaveAssignment::writes_data()
{
    QTest::addColumn<QStringList>("click");
    QTest::addColumn<bool>("accept");
    QTest::addColumn<QStringList>("written");

    QTest::newRow("cancelled") << QStringList{"Channel 1", "Channel 2"} << false << QStringList();
    // Only the real slaves of the master are set free; channel 4 only names it.
    QTest::newRow("none kept") << QStringList{"Channel 2", "Channel 6"} << true
                               << QStringList{prefix(1) + "IsSlave 1 00",
                                              prefix(5) + "IsSlave 1 00"};
    // Channels 1 and 5 start checked; the clicks add 0 and clear 5, which leaves 0 and 1. The kept
    // slave is written again, in channel order, with SlaveToChannel ahead of b_Set_as_slave.
    QTest::newRow("one added, one set free")
        << QStringList{"Channel 1", "Channel 6"} << true
        << QStringList{prefix(0) + "SlaveToChannel 2 0200", prefix(0) + "b_Set_as_slave 1 01",
                       prefix(1) + "SlaveToChannel 2 0200", prefix(1) + "b_Set_as_slave 1 01",
                       prefix(5) + "IsSlave 1 00"};
    QTest::newRow("kept as they are") << QStringList() << true
                                      << QStringList{prefix(1) + "SlaveToChannel 2 0200",
                                                     prefix(1) + "b_Set_as_slave 1 01",
                                                     prefix(5) + "SlaveToChannel 2 0200",
                                                     prefix(5) + "b_Set_as_slave 1 01"};
}

void TestMultiSlaveAssignment::writes()
{
    QFETCH(QStringList, click);
    QFETCH(bool, accept);
    QFETCH(QStringList, written);

    LiveController live;
    QString why;
    QVERIFY2(live.start(&why), qPrintable(why));
    live.sim().clearLog();

    answerSelection(click, accept);
    QCOMPARE(runMultiSlaveSelection(nullptr, live.controller(), Master, slaveStates()), accept);
    QVERIFY(!QApplication::activeModalWidget());
    // At least as many, not exactly: a surplus write also ends the wait and then fails the
    // comparison. For the cancelled row, with no writes expected, this holds at once.
    QVERIFY(live.waitUntil([&]() { return live.logLines("write").size() >= written.size(); }));
    QVERIFY(live.settle());
    QCOMPARE(live.logLines(QStringLiteral("write")), written);
}

QTEST_MAIN(TestMultiSlaveAssignment)
#include "tst_multislaveassignment.moc"
