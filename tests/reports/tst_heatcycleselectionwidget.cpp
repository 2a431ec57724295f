/*
 * Drives the heat cycle selection box through its own combo boxes and buttons and checks what it
 * shows and which signals it sends. Small helpers build cycles at whole hours after one fixed
 * start and collect the texts of a combo box for comparison. Each test makes its own widget, fills
 * it through the setters and then acts as the user would. Where a signal spy is created matters,
 * because filling in cycles can itself emit an interval.
 */
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QtTest>

#include "reports/heatcycleselectionwidget.h"
#include "tests/support/screentest.h"

namespace {

const QDateTime T0 = QDateTime(QDate(2024, 3, 4), QTime(8, 0));

// Takes hours counted from T0, so cycle(6, 9) runs from 14:00 to 17:00. Without a name the cycle
// is listed by its times.
HeatCycle cycle(int startHour, int endHour, const QString &name = QString())
{
    HeatCycle c;
    c.start = T0.addSecs(startHour * 3600);
    c.end = T0.addSecs(endHour * 3600);
    c.name = name;
    return c;
}

QStringList texts(const QComboBox *box)
{
    QStringList list;
    for (int i = 0; i < box->count(); ++i)
        list << box->itemText(i);
    return list;
}

// Expected text of an unnamed cycle. It uses the shared time formatter, so it follows the locale
// of the machine; the format itself is checked separately against T0.
QString span(const HeatCycle &c)
{
    return formatCycleTime(c.start) + QStringLiteral(" \u2014 ") + formatCycleTime(c.end);
}

} // namespace

class TestHeatCycleSelectionWidget : public QObject
{
    Q_OBJECT
private slots:
    void startsWithOneCycleAndApplyDisabled();
    void withoutCyclesNothingIsApplied();
    void appliesTheNewestCycleAtOnce();
    void listsNamedCyclesByNameInOneCycleOnly();
    void rangeEndsAtTheGroupOfItsStart_data();
    void rangeEndsAtTheGroupOfItsStart();
    void appliesTheChosenRange();
    void fillingEmitsNothingButTheUserDoes();
    void reportsLineOptionsAndPointsToIgnore();
    void looksLikeABox();
};

// Before any cycles are set, the radio buttons alone decide which boxes are enabled, while Apply
// stays off.
void TestHeatCycleSelectionWidget::startsWithOneCycleAndApplyDisabled()
{
    HeatCycleSelectionWidget widget;
    QCOMPARE(widget.title(), QStringLiteral("Heat cycle"));
    QVERIFY(widget.oneCycleButton()->isChecked());
    QVERIFY(widget.oneCycleBox()->isEnabled());
    QVERIFY(!widget.fromBox()->isEnabled());
    QVERIFY(!widget.toBox()->isEnabled());
    QVERIFY(!widget.applyButton()->isEnabled());
    // In a dialog, Enter can press an auto-default button, which would apply an interval while the
    // user is still in another field.
    QVERIFY(!widget.applyButton()->autoDefault());
    widget.multipleCyclesButton()->setChecked(true);
    QVERIFY(!widget.oneCycleBox()->isEnabled());
    QVERIFY(widget.fromBox()->isEnabled());
    QVERIFY(widget.toBox()->isEnabled());
}

// Fills the widget first, so that the empty list has something to clear from all three boxes.
void TestHeatCycleSelectionWidget::withoutCyclesNothingIsApplied()
{
    HeatCycleSelectionWidget widget;
    widget.setHeatCycles({{cycle(0, 1)}});
    // Created after the first fill, because that fill emits an interval of its own and would spoil
    // the count of zero.
    QSignalSpy applied(&widget, &HeatCycleSelectionWidget::intervalSelected);
    widget.setHeatCycles({});
    QVERIFY(!widget.applyButton()->isEnabled());
    QCOMPARE(widget.oneCycleBox()->count(), 0);
    QCOMPARE(widget.fromBox()->count(), 0);
    QCOMPARE(widget.toBox()->count(), 0);
    // Calls the slot directly, since a disabled button ignores clicks. Neither the one-cycle nor
    // the range mode may emit when there is no cycle.
    widget.onApplyButton();
    widget.multipleCyclesButton()->setChecked(true);
    widget.onApplyButton();
    QCOMPARE(applied.count(), 0);
    QVERIFY(widget.cycleTime(0, true).isNull());
}

void TestHeatCycleSelectionWidget::appliesTheNewestCycleAtOnce()
{
    HeatCycleSelectionWidget widget;
    // Must exist before the fill, or the interval emitted by setHeatCycles() would go unnoticed.
    QSignalSpy applied(&widget, &HeatCycleSelectionWidget::intervalSelected);
    widget.setHeatCycles({{cycle(0, 2), cycle(3, 5), cycle(6, 9)}});
    QVERIFY(widget.applyButton()->isEnabled());
    QCOMPARE(applied.count(), 1);
    QCOMPARE(applied.at(0).at(0).toDateTime(), T0.addSecs(6 * 3600));
    QCOMPARE(applied.at(0).at(1).toDateTime(), T0.addSecs(9 * 3600));
    QCOMPARE(widget.oneCycleBox()->currentIndex(), 2);
    QCOMPARE(widget.fromBox()->currentIndex(), 2);

    // Choosing a cycle alone emits nothing: the count goes from 1 to 2 only with the click, so an
    // extra signal here would make it 3.
    widget.oneCycleBox()->setCurrentIndex(0);
    QTest::mouseClick(widget.applyButton(), Qt::LeftButton);
    QCOMPARE(applied.count(), 2);
    QCOMPARE(applied.at(1).at(0).toDateTime(), T0);
    QCOMPARE(applied.at(1).at(1).toDateTime(), T0.addSecs(2 * 3600));
}

// A name replaces the time span only in the one-cycle box. The From box keeps showing start times,
// even for a named cycle, and the angle brackets stay as typed.
void TestHeatCycleSelectionWidget::listsNamedCyclesByNameInOneCycleOnly()
{
    HeatCycleSelectionWidget widget;
    const HeatCycle plain = cycle(0, 2);
    const HeatCycle named = cycle(3, 5, QStringLiteral("Nozzle <N2>"));
    widget.setHeatCycles({{plain, named}});
    QCOMPARE(texts(widget.oneCycleBox()),
             (QStringList{span(plain), QStringLiteral("Nozzle <N2>")}));
    QCOMPARE(texts(widget.fromBox()),
             (QStringList{formatCycleTime(plain.start), formatCycleTime(named.start)}));
    QCOMPARE(widget.oneCycleBox()->itemData(1).toInt(), 1);
    QCOMPARE(formatCycleTime(T0),
             T0.toString(QStringLiteral("d MMM ") + QLocale().timeFormat(QLocale::ShortFormat)));
}

void TestHeatCycleSelectionWidget::rangeEndsAtTheGroupOfItsStart_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<QList<int>>("to");  // global indexes

    // Groups: cycles 0, 1, 2 | 3, 4.
    QTest::newRow("the newest cycle") << 4 << QList<int>{4};
    // From cycle 1, the group 0, 1, 2 leaves 1 and 2 as possible ends; cycles 3 and 4 belong to
    // the next group and are not offered.
    QTest::newRow("the middle of the first group") << 1 << QList<int>{1, 2};
    QTest::newRow("the first cycle") << 0 << QList<int>{0, 1, 2};
    QTest::newRow("the first of the second group") << 3 << QList<int>{3, 4};
}

void TestHeatCycleSelectionWidget::rangeEndsAtTheGroupOfItsStart()
{
    QFETCH(int, from);
    QFETCH(QList<int>, to);

    HeatCycleSelectionWidget widget;
    const HeatCycleGroups groups{{cycle(0, 1), cycle(2, 3), cycle(4, 5)},
                                 {cycle(6, 7), cycle(8, 9)}};
    widget.setHeatCycles(groups);
    // For the newest cycle this changes nothing, as filling selects it already, so the To list
    // must be right without an index change.
    widget.fromBox()->setCurrentIndex(from);
    QList<int> listed;
    QStringList shown;
    for (int i = 0; i < widget.toBox()->count(); ++i) {
        // The item data holds the index over all groups, not the row: with From at 3, row 0 of the
        // To box carries 3.
        const int index = widget.toBox()->itemData(i).toInt();
        listed << index;
        shown << formatCycleTime(widget.cycleTime(index, false));
    }
    QCOMPARE(listed, to);
    QCOMPARE(texts(widget.toBox()), shown);
    // The last cycle of the group is preselected, giving the longest range possible from the
    // chosen start.
    QCOMPARE(widget.toBox()->currentIndex(), to.size() - 1);
}

void TestHeatCycleSelectionWidget::appliesTheChosenRange()
{
    HeatCycleSelectionWidget widget;
    widget.setHeatCycles({{cycle(0, 1), cycle(2, 3), cycle(4, 5)}});
    QSignalSpy applied(&widget, &HeatCycleSelectionWidget::intervalSelected);
    widget.multipleCyclesButton()->setChecked(true);
    // From comes before To, because changing From rebuilds the To list and its selection. With
    // From at 0, row 1 of To is cycle 1.
    widget.fromBox()->setCurrentIndex(0);
    widget.toBox()->setCurrentIndex(1);
    widget.onApplyButton();
    QCOMPARE(applied.count(), 1);
    QCOMPARE(applied.at(0).at(0).toDateTime(), T0);
    // The range runs from the start of cycle 0 to the end of cycle 1, hour 0 to hour 3, including
    // the pause between them.
    QCOMPARE(applied.at(0).at(1).toDateTime(), T0.addSecs(3 * 3600));
}

// Both spies are in place before the fills, so a signal leaking out of setControllers() or
// setChannels() would be counted.
void TestHeatCycleSelectionWidget::fillingEmitsNothingButTheUserDoes()
{
    HeatCycleSelectionWidget widget;
    QSignalSpy controllers(&widget, &HeatCycleSelectionWidget::controllerIpSelected);
    QSignalSpy channels(&widget, &HeatCycleSelectionWidget::channelSelected);
    const QStringList addresses{QStringLiteral("10.0.0.5"), QStringLiteral("10.0.0.5_BKP"),
                                QStringLiteral("10.0.0.7")};
    widget.setControllers(addresses, QStringLiteral("10.0.0.7"));
    QCOMPARE(texts(widget.controllerBox()), addresses);
    QCOMPARE(widget.controllerIp(), QStringLiteral("10.0.0.7"));
    // An address that is not in the list falls back to the first entry, again without a signal.
    widget.setControllers(addresses, QStringLiteral("10.9.9.9"));
    QCOMPARE(widget.controllerIp(), QStringLiteral("10.0.0.5"));
    // The channel argument counts from 0 but the texts count from 1, so 2 selects "Channel 03".
    widget.setChannels(3, 2);
    QCOMPARE(texts(widget.channelBox()),
             (QStringList{QStringLiteral("Channel 01"), QStringLiteral("Channel 02"),
                          QStringLiteral("Channel 03")}));
    QCOMPARE(widget.channelBox()->currentIndex(), 2);
    widget.setChannels(3, 0);
    QCOMPARE(widget.channelBox()->currentIndex(), 0);
    QCOMPARE(controllers.count(), 0);
    QCOMPARE(channels.count(), 0);

    // Outside the setters, an index change reaches the listeners just as a user's choice does,
    // carrying the 0-based channel.
    widget.channelBox()->setCurrentIndex(1);
    QCOMPARE(channels.count(), 1);
    QCOMPARE(channels.at(0).at(0).toInt(), 1);
    widget.controllerBox()->setCurrentIndex(1);
    QCOMPARE(controllers.count(), 1);
    QCOMPARE(controllers.at(0).at(0).toString(), QStringLiteral("10.0.0.5_BKP"));
}

void TestHeatCycleSelectionWidget::reportsLineOptionsAndPointsToIgnore()
{
    HeatCycleSelectionWidget widget;
    QVERIFY(!widget.setpointLineOn());
    QVERIFY(!widget.toleranceLinesOn());
    widget.setpointOnButton()->setChecked(true);
    QVERIFY(widget.setpointLineOn());
    QVERIFY(!widget.toleranceLinesOn());
    // Each group decides alone; the cycle choice is not touched.
    widget.toleranceOnButton()->setChecked(true);
    QVERIFY(widget.setpointLineOn());
    QVERIFY(widget.toleranceLinesOn());
    // Radio buttons under one parent exclude each other unless they are grouped, so a lost
    // grouping would uncheck this one.
    QVERIFY(widget.oneCycleButton()->isChecked());

    QCOMPARE(widget.ignoreBeginBox()->maximum(), 1000);
    widget.ignoreBeginBox()->setValue(12);
    widget.ignoreEndBox()->setValue(3);
    // Starting from -1, a value the test never enters, shows that both outputs are really written.
    int begin = -1;
    int end = -1;
    widget.pointsToIgnore(&begin, &end);
    QCOMPARE(begin, 12);
    QCOMPARE(end, 3);
}

void TestHeatCycleSelectionWidget::looksLikeABox()
{
    HeatCycleSelectionWidget widget;
    widget.setControllers({QStringLiteral("10.0.0.5")}, QString());
    widget.setChannels(4, 1);
    widget.setHeatCycles({{cycle(0, 1), cycle(2, 3, QStringLiteral("Second run"))}});
    widget.show();
    // The window must be exposed before the grab, or the picture could be blank and isVisible()
    // would say nothing about the layout.
    QVERIFY(QTest::qWaitForWindowExposed(&widget));
    const QImage shot = grabScreenshot(&widget, QStringLiteral("heatcycleselectionwidget"));
    QVERIFY(!isBlank(shot));
    QVERIFY(widget.oneCycleBox()->isVisible());
    QVERIFY(widget.applyButton()->isVisible());
}

// The tests need a widget application, which this macro creates. The moc file is included below
// because the Q_OBJECT class lives in this source file.
QTEST_MAIN(TestHeatCycleSelectionWidget)
#include "tst_heatcycleselectionwidget.moc"
