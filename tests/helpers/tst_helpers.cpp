/*
 * Checks the helpers for number and channel text, units, comparison, channel names, times and
 * window size, and those that open a modal dialog. Several tests are tables: Qt Test runs the slot
 * ending in _data first, and the slot of the same name then runs once per row, fetching the
 * columns by name and type. The modal helpers block until they are answered, so the answer is
 * arranged before the call, through whenModal or a MessageBoxScript that must stay alive while its
 * box is expected.
 */
#include <QAbstractButton>
#include <QInputDialog>
#include <QScreen>
#include <QtTest>

#include "app/helpers/channelnametable.h"
#include "app/helpers/helpers.h"
#include "app/helpers/messagebox.h"
#include "tests/support/screentest.h"

class TestHelpers : public QObject
{
    Q_OBJECT
private slots:
    void formatsNumbers_data();
    void formatsNumbers();
    void namesModes_data();
    void namesModes();
    void labelsChannels_data();
    void labelsChannels();
    void comparesFuzzily();
    void convertsFahrenheit();
    void keepsChannelNamesInRange();
    void showsTimesInLocalTime();
    void picksChannel_data();
    void picksChannel();
    void scriptsMessageBoxes();
    void sizesUnsizedWindowsToTheScreen_data();
    void sizesUnsizedWindowsToTheScreen();
};

void TestHelpers::formatsNumbers_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<int>("precision");
    QTest::addColumn<bool>("plus");
    QTest::addColumn<QString>("text");
    QTest::newRow("2.50 -> 2.5") << 2.5 << 2 << false << "2.5";
    QTest::newRow("3.00 -> 3") << 3.0 << 2 << false << "3";
    QTest::newRow("plus sign") << 2.5 << 2 << true << "+2.5";
    QTest::newRow("negative keeps minus") << -2.5 << 2 << true << "-2.5";
    QTest::newRow("zero has no sign") << 0.0 << 2 << true << "0";
    // Zeros are dropped after the decimal point alone: 10 at one decimal is 10.0 and becomes "10",
    // not "1".
    QTest::newRow("10 keeps its zero") << 10.0 << 1 << false << "10";
    QTest::newRow("100 keeps its zeros") << 100.0 << 8 << false << "100";
    QTest::newRow("rounds to precision") << 1.23456 << 2 << false << "1.23";
    QTest::newRow("eight digits") << 0.12345678 << 8 << false << "0.12345678";
    // Rounding comes before the sign: -0.001 at two decimals is -0.00, which must read "0" and not
    // "-0".
    QTest::newRow("tiny negative is zero") << -0.001 << 2 << false << "0";
    // Likewise 0.004 rounds to 0.00, and the requested plus sign is left out.
    QTest::newRow("tiny positive has no sign") << 0.004 << 2 << true << "0";
}

void TestHelpers::formatsNumbers()
{
    QFETCH(double, x);
    QFETCH(int, precision);
    QFETCH(bool, plus);
    QFETCH(QString, text);
    QCOMPARE(formatNumber(x, precision, plus), text);
}

void TestHelpers::namesModes_data()
{
    QTest::addColumn<bool>("output");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("longForm");
    QTest::addColumn<QString>("name");
    QTest::newRow("post weld") << true << 0 << false << "Post Weld";
    QTest::newRow("pre-heat") << true << 1 << true << "Pre-Heat";
    QTest::newRow("percentage long") << true << 2 << true << "Percentage Timer";
    QTest::newRow("percentage short") << true << 2 << false << "P.T.";
    QTest::newRow("unknown mode") << true << 7 << true << "";
    // A channel that is not an output has one name in these rows, whatever the mode and form: mode
    // 7 still gives it, while an output with mode 7 gets an empty name.
    QTest::newRow("monitoring, any mode") << false << 0 << true << "Monitoring Channel";
    QTest::newRow("monitoring, unknown mode") << false << 7 << false << "Monitoring Channel";
}

void TestHelpers::namesModes()
{
    QFETCH(bool, output);
    QFETCH(int, mode);
    QFETCH(bool, longForm);
    QFETCH(QString, name);
    QCOMPARE(modeName(output, mode, longForm), name);
}

void TestHelpers::labelsChannels_data()
{
    QTest::addColumn<int>("channel");
    QTest::addColumn<QString>("label");
    // Channels count from 0 and labels from 1, padded to two digits: 0 gives "01" and 9 gives
    // "10".
    QTest::newRow("first") << 0 << "Channel 01";
    QTest::newRow("tenth") << 9 << "Channel 10";
    QTest::newRow("last") << 23 << "Channel 24";
}

void TestHelpers::labelsChannels()
{
    QFETCH(int, channel);
    QFETCH(QString, label);
    QCOMPARE(channelLabel(channel, true), label);
    QCOMPARE(channelLabel(channel, false), label);
}

void TestHelpers::comparesFuzzily()
{
    // 0.1 + 0.2 misses 0.3 by about 5.6e-17 and must pass; a gap of 1e-12 at 1.0 must not, which
    // bounds the tolerance from above.
    QVERIFY(fuzzyEqual(0.1 + 0.2, 0.3));
    QVERIFY(!fuzzyEqual(1.0, 1.0 + 1e-12));
    QCOMPARE(temperatureUnitSuffix(true), QString::fromUtf8("°F"));
    QCOMPARE(temperatureUnitSuffix(false), QString::fromUtf8("°C"));
}

void TestHelpers::convertsFahrenheit()
{
    QCOMPARE(fahrenheitToCelsius(212.0), 100.0);
    // QCOMPARE allows a relative error on doubles, which is nothing at zero, so this result has to
    // be exact.
    QCOMPARE(fahrenheitToCelsius(32.0), 0.0);
    QCOMPARE(fahrenheitToCelsius(-40.0), -40.0);
}

void TestHelpers::keepsChannelNamesInRange()
{
    ChannelNameTable table;
    table.setName(0, QStringLiteral("Nozzle A"));
    table.setName(24, QStringLiteral("Spare"));
    table.setName(30, QStringLiteral("ignored"));
    table.setName(-1, QStringLiteral("ignored"));
    QCOMPARE(table.name(0), QStringLiteral("Nozzle A"));
    QCOMPARE(table.name(24), QStringLiteral("Spare"));
    // Index 25 was not set, so this checks the read alone; 30 and -1 were also written, and must
    // come back empty.
    QCOMPARE(table.name(25), QString());
    QCOMPARE(table.name(30), QString());
    QCOMPARE(table.name(-1), QString());
}

void TestHelpers::showsTimesInLocalTime()
{
    const QDateTime utc = QDateTime::fromMSecsSinceEpoch(1700000000000, Qt::UTC);
    const QDateTime shown = shownTime(utc);
    QCOMPARE(shown.timeSpec(), Qt::LocalTime);
    // The instant stays the same and the time specification changes. Comparing milliseconds keeps
    // the test independent of the machine's time zone.
    QCOMPARE(shown.toMSecsSinceEpoch(), utc.toMSecsSinceEpoch());
    QVERIFY(!shownTime(QDateTime()).isValid());
}

void TestHelpers::picksChannel_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("pick");   // item to choose, -1 to cancel
    QTest::addColumn<int>("result");
    QTest::newRow("fifth item") << 8 << 4 << 4;
    QTest::newRow("cancelled") << 8 << -1 << -1;
    // Accepting is not enough: with no channel to choose the result is -1, as for a cancel.
    QTest::newRow("no channels, accepted") << 0 << 0 << -1;
}

void TestHelpers::picksChannel()
{
    QFETCH(int, count);
    QFETCH(int, pick);
    QFETCH(int, result);
    // Filled inside the lambda and checked after the dialog has closed; capturing by reference
    // holds because selectChannel blocks in this scope.
    QStringList items;
    QString title;
    whenModal([&](QWidget *modal) {
        auto *dialog = qobject_cast<QInputDialog *>(modal);
        QVERIFY(dialog);
        title = dialog->windowTitle();
        items = dialog->comboBoxItems();
        if (pick < 0) {
            dialog->reject();
            return;
        }
        if (pick < items.size())
            dialog->setTextValue(items.at(pick));
        dialog->accept();
    });
    QCOMPARE(selectChannel(nullptr, 0, count), result);
    QCOMPARE(title, QStringLiteral("Select Channel"));
    QCOMPARE(items.size(), count);
    if (count > 0)
        QCOMPARE(items.first(), QStringLiteral("Channel 01"));
}

void TestHelpers::scriptsMessageBoxes()
{
    {
        // The script answers boxes while it lives; the end of this block removes it before the
        // real box below.
        MessageBoxScript script;
        script.expect(QStringLiteral("Stop all"), QMessageBox::Yes);
        MessageBoxSpec spec;
        spec.icon = QMessageBox::Question;
        spec.title = QStringLiteral("Stop");
        spec.text = QStringLiteral("Stop all channels?");
        spec.buttons = QMessageBox::Yes | QMessageBox::Cancel;
        QCOMPARE(showMessageBox(nullptr, spec), QMessageBox::Yes);
        // Nothing more is expected: the next box is answered with its escape button.
        QCOMPARE(askQuestion(nullptr, QStringLiteral("Other"), QStringLiteral("Sure?")),
                 QMessageBox::No);
        QCOMPARE(script.unexpected().size(), 1);
        QVERIFY(script.problems().contains(QStringLiteral("Other")));
    }
    // Without a script the hook is gone; a real box is shown and can be closed.
    whenModal([](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        QVERIFY(box);
        QCOMPARE(box->windowTitle(), QStringLiteral("Settings"));
        box->button(QMessageBox::Ok)->click();
    });
    showWarning(nullptr, QStringLiteral("Settings"), QStringLiteral("Invalid value"));
}

void TestHelpers::sizesUnsizedWindowsToTheScreen_data()
{
    QTest::addColumn<QSize>("callerSize");
    QTest::addColumn<QSize>("minimum");
    QTest::addColumn<bool>("expectShare");
    // A default QSize is invalid (-1 by -1), so the test leaves that setting alone.
    QTest::newRow("unsized window takes the share") << QSize() << QSize() << true;
    QTest::newRow("a caller's size stays") << QSize(300, 200) << QSize() << false;
    // Holds as long as the share is smaller than 5000 by 4000 in both directions; on a 1920 by
    // 1080 area it is 1632 by 918, and the minimum wins.
    QTest::newRow("never under the minimum") << QSize() << QSize(5000, 4000) << false;
}

void TestHelpers::sizesUnsizedWindowsToTheScreen()
{
    QFETCH(QSize, callerSize);
    QFETCH(QSize, minimum);
    QFETCH(bool, expectShare);
    QWidget window;
    if (minimum.isValid())
        window.setMinimumSize(minimum);
    if (callerSize.isValid())
        window.resize(callerSize);
    // Taken before the helper runs, since a caller's size is what must survive it.
    const QSize before = window.size();
    resizeToScreenShare(&window, 0.85);
    const QSize share = window.screen()->availableGeometry().size() * 0.85;
    if (expectShare)
        QCOMPARE(window.size(), share);
    else if (minimum.isValid())
        QCOMPARE(window.size(), minimum);
    else
        QCOMPARE(window.size(), before);
}

QTEST_MAIN(TestHelpers)
#include "tst_helpers.moc"
